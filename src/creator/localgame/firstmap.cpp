/*
 * Picks one ground from those the packs offer, covers map 1 with it, and edits the TOML files that
 * hold the world's water and other settings. Grounds narrows the offers to one per category,
 * GroundOf finds the chosen one in the rules and refuses a fill with gaps, and GroundAt relies on
 * that check when FirstMap asks it for tile after tile. WriteShape works apart from these: it
 * strips the entries of an earlier run, sets the first range through PutTOML and appends the
 * others. State is kept on disk alone.
 */
#include "creator/localgame/firstmap.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "creator/studio/tomldoc.h"
#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "model/content/folder.h"
#include "model/grid/grid.h"
#include "model/grid/map_file.h"
#include "model/serverdata/server_map.h"

namespace tarvik::localgame {
namespace {

// The place in kGroundOrder, such as 0 for "pasto" and 2 for "nieve"; an unlisted category gets -1
// and so sorts ahead of the listed ones.
int64_t orderOf(std::string_view category) {
  const auto* found = std::find(std::begin(kGroundOrder), std::end(kGroundOrder), category);
  return found == std::end(kGroundOrder) ? -1 : found - std::begin(kGroundOrder);
}

// Takes a count and a way to reach each manifest, so that packs::Info and packs::Pack share one
// rule.
template <class Each>
std::vector<packs::Suelo> grounds(size_t count, const Each& manifestAt) {
  std::vector<packs::Suelo> kept;
  for (size_t i = 0; i < count; ++i) {
    for (const packs::Suelo& offer : manifestAt(i).Suelos) {
      // Only the category is compared: a later pack's "pasto" is dropped even if its group
      // differs.
      const bool seen = std::any_of(kept.begin(), kept.end(),
                                    [&](const packs::Suelo& k) { return k.Categoria == offer.Categoria; });
      if (!seen) kept.push_back(offer);
    }
  }
  // The sort must be stable because unlisted categories all share -1; they keep the order of the
  // packs.
  std::stable_sort(kept.begin(), kept.end(), [](const packs::Suelo& a, const packs::Suelo& b) {
    return orderOf(a.Categoria) < orderOf(b.Categoria);
  });
  return kept;
}

// The remainder of a divided by n > 0, from 0 to n - 1 whatever the sign of a.
int64_t wrap(int64_t a, int64_t n) { return ((a % n) + n) % n; }

// A tile layer holds a uint32_t, so a number outside that range would turn into another graphic
// when FirstMap casts it.
bool isGraphic(int64_t n) { return n >= 0 && n <= int64_t{std::numeric_limits<uint32_t>::max()}; }

// Must choose between sheet and phases just as GroundAt does, sheet first, or the part that was
// checked would not be the part that paints.
bool paintsAll(const GroundFill& fill) {
  const auto graphics = [](const std::vector<int64_t>& row) {
    return std::all_of(row.begin(), row.end(), isGraphic);
  };
  if (!fill.Sheet.empty() && !fill.Sheet.front().empty()) {
    const size_t width = fill.Sheet.front().size();
    // Rows may be longer than the first but not shorter, since GroundAt takes the number of
    // columns from the first row.
    return std::all_of(fill.Sheet.begin(), fill.Sheet.end(),
                       [&](const std::vector<int64_t>& row) { return row.size() >= width && graphics(row); });
  }
  return !fill.Phases.empty() &&
         std::all_of(fill.Phases.begin(), fill.Phases.end(),
                     [&](const std::vector<int64_t>& phase) { return !phase.empty() && graphics(phase); });
}

}  // namespace

std::vector<packs::Suelo> Grounds(std::span<const packs::Info> packs) {
  return grounds(packs.size(), [&](size_t i) -> const packs::Manifest& { return packs[i].Manifest; });
}

std::vector<packs::Suelo> Grounds(std::span<const packs::Pack> packs) {
  return grounds(packs.size(), [&](size_t i) -> const packs::Manifest& { return packs[i].Manifest; });
}

Result<GroundFill> GroundOf(std::span<const packs::Pack> packs, std::string_view category,
                            const terreno::Rules& rules) {
  const std::vector<packs::Suelo> offers = Grounds(packs);
  if (offers.empty())
    return Fail("ningún pack elegido trae un suelo para el primer mapa (pasto, arena, nieve)");
  // With no category asked for, the first in the order wins, so an unlisted category goes before
  // "pasto".
  const packs::Suelo* offer = &offers.front();
  if (!category.empty()) {
    const auto found = std::find_if(offers.begin(), offers.end(),
                                    [&](const packs::Suelo& s) { return s.Categoria == category; });
    if (found == offers.end()) {
      std::vector<std::string> names;
      for (const packs::Suelo& s : offers) names.push_back(s.Categoria);
      return Fail("los packs elegidos no traen {} (traen {})", category, fmt::join(names, ", "));
    }
    offer = &*found;
  }
  // The pack only names a group; the texture comes from the rules, which may lack that group.
  const terreno::Ground* ground = rules.FindGround(offer->Grupo);
  if (ground == nullptr) return Fail("el suelo {} no quedó en las reglas del juego", offer->Grupo);
  // An absent sheet or list of phases becomes an empty one, which is what paintsAll and GroundAt
  // test for.
  GroundFill fill{.Sheet = ground->Sheet.value_or(std::vector<std::vector<int64_t>>{}),
                  .X = ground->X,
                  .Y = ground->Y,
                  .Period = ground->Period,
                  .Phases = ground->Phases.value_or(std::vector<std::vector<int64_t>>{})};
  if (!paintsAll(fill)) return Fail("el suelo {} no trae con qué pintar todo el mapa", offer->Grupo);
  return fill;
}

int64_t GroundAt(const GroundFill& fill, int64_t x, int64_t y) {
  if (!fill.Sheet.empty() && !fill.Sheet.front().empty()) {
    const int64_t rows = int64_t(fill.Sheet.size());
    const int64_t columns = int64_t(fill.Sheet.front().size());
    // Tiles count from 1 and rows from 0, hence the 1 taken off. With two rows, Y = -1 and y = 1
    // this gives -1, which wraps to row 1.
    const int64_t row = wrap(text::SatSub(text::SatAdd(y, fill.Y), 1), rows);
    const int64_t column = wrap(text::SatSub(text::SatAdd(x, fill.X), 1), columns);
    return fill.Sheet[size_t(row)][size_t(column)];
  }
  // A period of 0 or less counts as 1, so wrap never divides by zero; the first phase then paints
  // everything.
  const int64_t period = std::max<int64_t>(fill.Period, 1);
  // Numbers the cells of a period by period square row by row: with period 2, tile (1, 2) gives 2
  // * 0 + 1 = 1.
  const int64_t at = text::SatAdd(text::SatMul(period, wrap(y, period)), wrap(x, period));
  // If there are fewer phases than cells, they repeat from the first.
  const std::vector<int64_t>& phase = fill.Phases[size_t(wrap(at, int64_t(fill.Phases.size())))];
  // Spreads the graphics of one phase over its tiles, the same way on each run: with four
  // graphics, (1, 1) gives 20 mod 4 = 0 and (2, 1) gives 27 mod 4 = 3.
  return phase[size_t(wrap(7 * x + 13 * y, int64_t(phase.size())))];
}

Result<void> FirstMap(const files::Path& base, std::string_view name, std::span<const packs::Pack> packs,
                      std::string_view category, const terreno::Rules& rules, int64_t width, int64_t height) {
  // Comes before any writing, so a refused ground leaves the base as it was.
  TRY(const GroundFill fill, GroundOf(packs, category, rules));
  grid::Grid map = width == 100 && height == 100 ? grid::Grid() : grid::Grid::Sized(width, height);
  for (int64_t y = 1; y <= map.Height(); ++y) {
    for (int64_t x = 1; x <= map.Width(); ++x) {
      grid::Tile tile;
      tile.Layers[0] = uint32_t(GroundAt(fill, x, y));
      map.Set(x, y, tile);
    }
  }
  TRY_VOID(files::MakeFolders(base / "shared" / "maps"));
  TRY_VOID(files::WriteReplace(base / "shared" / "maps" / "1.map", grid::EncodeGrid(map)));

  serverdata::ServerMap record;
  record.Info.Name = std::string(name);
  record.Info.Terrain = "bosque";
  record.Info.Zone = "field";
  TRY(const std::string text, json::Encode(record, json::kContent));
  TRY_VOID(files::MakeFolders(base / "server" / "maps"));
  return files::WriteReplace(base / "server" / "maps" / "1.json", text + "\n");
}

namespace {

// The text without the separator and the [[more_water]] entries that follow it; tables added
// after them stay.
std::string withoutPackWater(std::string_view text) {
  const size_t cut = text.find(kWaterSeparator);
  if (cut == std::string_view::npos) return std::string(text);
  std::string kept(text.substr(0, cut));
  std::string_view rest = text.substr(cut + kWaterSeparator.size());
  bool inWater = false;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    // The line keeps its line break, so what is kept is copied byte for byte.
    const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
    rest.remove_prefix(line.size());
    std::string_view bare = line;
    while (!bare.empty() && (bare.front() == ' ' || bare.front() == '\t')) bare.remove_prefix(1);
    if (bare.starts_with("[")) {
      std::string_view header = bare;
      while (!header.empty() && (header.back() == '\n' || header.back() == '\r' || header.back() == ' '))
        header.remove_suffix(1);
      // Lines that are not headers follow the last header seen, so the keys and blank lines of a
      // water entry go with it.
      inWater = header == "[[more_water]]";
    }
    if (!inWater) kept += line;
  }
  return kept;
}

}  // namespace

Result<void> WriteShape(const files::Path& base, std::span<const terreno::Span> water) {
  const files::Path file = base / files::FromUtf8(content::kWorldFile);
  // A cloned game's shape may be a link: one out of the base would copy what it leads to in.
  TRY(const std::string text, files::ReadBeneath(base, content::kWorldFile, files::kDataCap));
  // The old entries go first; otherwise each run would append another set below them.
  TRY_VOID(files::WriteReplace(file, withoutPackWater(text)));
  // No water at all is written as the range 0 to 0, so both keys stay in the file.
  const terreno::Span first = water.empty() ? terreno::Span{0, 0} : water.front();
  const TomlSetting settings[] = {{"water", "first", std::to_string(first[0])},
                                  {"water", "last", std::to_string(first[1])}};
  TRY_VOID(PutTOML(file, settings));
  if (water.size() < 2) return {};
  // Read again because PutTOML has just rewritten the file.
  TRY(std::string shaped, files::Read(file));
  shaped += kWaterSeparator;
  for (const terreno::Span& range : water.subspan(1)) {
    shaped += fmt::format("[[more_water]]\nfirst = {}\nlast = {}\n", range[0], range[1]);
  }
  return files::WriteReplace(file, shaped);
}

Result<void> PutTOML(const files::Path& file, std::span<const TomlSetting> settings) {
  auto read = files::Read(file);
  if (!read && read.error().Is(kNotFound)) return {};
  TRY(std::string text, std::move(read));
  const std::string name = files::ToUtf8(file.filename());
  for (const TomlSetting& setting : settings) {
    // Parsed anew for each setting, since Put returns new text and the next setting must build on
    // it.
    TRY(const studio::Doc doc, studio::ParseDoc(text).transform_error(Wrap(name)));
    TRY(text, doc.Put(setting.Table, setting.Key, setting.Literal).transform_error(Wrap(name)));
  }
  // Written once, after all the settings went in, so a failure in any of them leaves the file
  // unchanged.
  return files::WriteReplace(file, text);
}

}  // namespace tarvik::localgame
