/*
 * Each Compose function loads the base's part first and then walks the mods in stack order, laying
 * their files over the running result, so a later mod works on what the earlier ones left.
 * Optional files go through one bounded reader that tells a missing file from a failed one. The
 * first failure ends the composition, and the caller gets the error without a partial result.
 */
#include "model/stack/compose.h"

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/text/numbers.h"
#include "foundation/toml/toml.h"
#include "model/content/folder.h"
#include "model/grid/map_file.h"
#include "model/stack/delta.h"

namespace tarvik::stack {

namespace {

constexpr std::string_view kMapSuffix = ".map";

// The file beneath the mod's folder, or nothing when it is not there. A file the mod's listing
// names holds no more than its listed size; another no more than its kind's cap.
Result<std::optional<std::string>> readOptional(const Mod& mod, std::string_view name, size_t cap) {
  const auto listed = mod.Files.find(std::string(name));
  const size_t limit = listed == mod.Files.end() ? cap : static_cast<size_t>(listed->second.Size);
  auto file = files::OpenBeneath(mod.Dir, name);
  // Only a missing file counts as nothing. Other failures, such as a link that leads out of the
  // mod, are passed on with their kind kept, so callers can still test for it.
  if (!file) {
    if (file.error().Is(kNotFound)) return std::optional<std::string>();
    return Fail(file.error());
  }
  TRY(std::string bytes, files::ReadWhole(*file, limit));
  return std::optional<std::string>(std::move(bytes));
}

void collect(const files::Path& layer, const std::string& folder, std::vector<std::string>& into) {
  auto entries = files::ListBeneath(layer, folder);
  if (!entries) return;
  for (const files::FolderEntry& entry : *entries) {
    std::string path = folder + "/" + entry.Name;
    if (entry.Type == files::FileType::kFolder) {
      collect(layer, path, into);
    } else {
      into.push_back(std::move(path));
    }
  }
}

Result<void> layGraphics(content::Shared& shared, const Mod& mod, const std::string& ref) {
  TRY(const std::optional<Delta> delta, ReadDelta(mod.Dir, "graphics").transform_error(Wrap(ref)));
  if (!delta) return {};
  TRY(shared.Animations.Graphics, Apply(shared.Animations.Graphics, ref + ": graphics", *delta));
  // Covers the whole table after the change, not just this mod's entries; a mod without a delta
  // has already returned above.
  for (const auto& [number, graphic] : shared.Animations.Graphics) {
    if (number > kMaxGraphic) return Fail("{}: graphic {}: graphics go up to {}", ref, number, kMaxGraphic);
  }
  return {};
}

// As the base's maps: every file's header is judged against the budget, with the maps already
// laid, before the first of the mod's grids is made.
Result<void> layMaps(content::Shared& shared, const Mod& mod, const std::string& ref,
                     const content::Budget& budget) {
  struct MapFile {
    int64_t number;
    std::string bytes;
  };
  std::vector<MapFile> files;
  content::TileBudget tiles(budget, shared.Maps);
  for (const std::string& path : LayerFiles(mod.Dir, content::kMapsFolder)) {
    // The match is case-sensitive: 2.MAP is passed over just as notes.txt is. A stem that is not
    // an integer is skipped too, without an error.
    if (!path.ends_with(kMapSuffix)) continue;
    // Only the last path component gives the number, so shared/maps/deep/7.map is map 7. The walk
    // puts the folder and a slash before every name, so rfind finds one.
    std::string_view stem = std::string_view(path).substr(path.rfind('/') + 1);
    stem.remove_suffix(kMapSuffix.size());
    auto number = text::ParseInt(stem);
    if (!number) continue;
    TRY(std::optional<std::string> bytes, readOptional(mod, path, content::kMapFileCap));
    // Absence is an error here, unlike for the other optional files, because the walk has just
    // listed this path.
    if (!bytes) return Fail(kNotFound, "open {}: file does not exist", path);
    TRY_VOID(tiles.Take(path, *number, *bytes).transform_error(Wrap(ref)));
    files.push_back({*number, std::move(*bytes)});
  }
  for (MapFile& file : files) {
    TRY(grid::Grid map, grid::ReadGrid(file.bytes, shared.WorldShape).transform_error([&](const Error& e) {
      return Wrapf(e, "{}: map {}", ref, file.number);
    }));
    // Swapping with a temporary frees the raw bytes now; clear() could keep the buffer, and the
    // files already read would stay in memory beside their grids.
    std::string().swap(file.bytes);
    shared.Maps.insert_or_assign(file.number, std::move(map));
  }
  return {};
}

// Notices and body entries are replaced whole, key by key, so a notice that gives only a tone
// loses its earlier text. An empty list of wounds changes nothing, unlike an empty list of tips.
void layTexts(texts::Texts& into, texts::Texts mod) {
  for (auto& [key, notice] : mod.Notices) into.Notices.insert_or_assign(key, std::move(notice));
  if (!mod.Wounds.empty()) into.Wounds = std::move(mod.Wounds);
  for (auto& [key, body] : mod.Body) into.Body.insert_or_assign(key, std::move(body));
  const texts::Seen& seen = mod.Standing;
  // One filled name is enough to replace all three, so a mod that sets only the newbie text also
  // empties the other two.
  if (!seen.Newbie.empty() || !seen.Criminal.empty() || !seen.Citizen.empty())
    into.Standing = std::move(mod.Standing);
  // Present in the file, even as an empty list, replaces; absent leaves the tips as they were.
  if (mod.Tips) into.Tips = std::move(mod.Tips);
}

}  // namespace

std::vector<std::string> LayerFiles(const files::Path& layer, std::string_view folder) {
  std::vector<std::string> found;
  const std::string top = files::CleanSlash(folder);
  if (files::CheckName("list", top)) collect(layer, top, found);
  return found;
}

Result<content::Shared> ComposeShared(const Stack& stack, const content::Budget& budget) {
  TRY(content::LoadedShared loaded, content::LoadShared(stack.Base.Dir, budget));
  content::Shared shared = std::move(loaded.Content);
  for (const Mod& mod : stack.Mods) {
    const std::string ref = mod.Ref();
    // Each mod gets its own tile count, started from the maps laid so far, so the budget covers
    // the running total and not each mod apart.
    TRY_VOID(layGraphics(shared, mod, ref));
    TRY_VOID(layMaps(shared, mod, ref, budget));
  }
  return shared;
}

Result<texts::Texts> ComposeTexts(const Stack& stack, std::string_view language) {
  TRY(texts::Texts composed, texts::LoadTexts(stack.Base.Dir, language));
  const std::string name = fmt::format("{}/{}.toml", content::kTextFolder, language);
  for (const Mod& mod : stack.Mods) {
    TRY(const std::optional<std::string> bytes, readOptional(mod, name, files::kDataCap));
    if (!bytes) continue;
    TRY(texts::Texts layer, toml::Decode<texts::Texts>(*bytes).transform_error(Wrap(mod.Ref() + ": texts")));
    layTexts(composed, std::move(layer));
  }
  return composed;
}

Result<Interface> ComposeInterface(const Stack& stack) {
  TRY(uilayout::Layout layout, uilayout::Load(stack.Base.Dir));
  TRY(uilayout::Keys keys, uilayout::LoadKeys(stack.Base.Dir));
  constexpr std::string_view kWidgetsFile = "ui/widgets.toml";
  for (const Mod& mod : stack.Mods) {
    TRY(const std::optional<std::string> bytes, readOptional(mod, kWidgetsFile, files::kDataCap));
    if (!bytes) continue;
    TRY(std::vector<uilayout::Widget> widgets,
        uilayout::ParseWidgets(*bytes).transform_error(
            [&](const Error& e) { return Wrapf(e, "{}: {}", mod.Ref(), kWidgetsFile); }));
    layout.Widgets.insert(layout.Widgets.end(), std::make_move_iterator(widgets.begin()),
                          std::make_move_iterator(widgets.end()));
  }
  // Runs once over the joined list, where the mod a widget came from is no longer known. Failures
  // in reading a mod's file were labelled with the mod above.
  TRY_VOID(layout.Check());
  return Interface{std::move(layout), std::move(keys)};
}

}  // namespace tarvik::stack
