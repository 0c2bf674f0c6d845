/*
 * Builds a playable local game from a rules base and a set of resource packs, and recomposes that
 * game when its packs change. Creation checks the request and resolves the packs, then copies the
 * rules base without its art and maps, composes graphics from the packs, renumbers the copied data
 * to match, and writes the first map, manifest, options and listing. The pack references stored in
 * the manifest link the two halves: a later sync resolves them again and compares the result with
 * the composed table. Steps run in a fixed order because each works on files or tables left by the
 * one before.
 */
#include "creator/localgame/packgame.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "creator/localgame/bases.h"
#include "creator/localgame/copy.h"
#include "creator/localgame/firstmap.h"
#include "creator/localgame/names.h"
#include "creator/localgame/options.h"
#include "creator/localgame/repository.h"
#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/text/utf8.h"
#include "model/base/listing.h"
#include "model/content/anim.h"
#include "model/content/folder.h"
#include "model/packs/compose.h"
#include "model/packs/remap.h"
#include "model/packs/table.h"
#include "platform/os/process.h"

namespace tarvik::localgame {
namespace {

// Where a first map's cities, jail and graduation lie: its centre.
struct Centre {
  int64_t X = 0, Y = 0;
};
// Integer halves of side + 1: a side of 100 gives 50, 101 gives 51, and 1 gives 1, so a positive
// side never yields coordinate 0.
Centre centreOf(int64_t width, int64_t height) { return Centre{(width + 1) / 2, (height + 1) / 2}; }

// Keeps the order of the chosen packs, which kitParts depends on when two packs claim one number.
// The first pack that fails to open ends the whole call with its error.
Result<std::vector<packs::Pack>> openAll(const std::vector<packs::Info>& chosen) {
  std::vector<packs::Pack> opened;
  opened.reserve(chosen.size());
  for (const packs::Info& info : chosen) {
    TRY(packs::Pack pack, packs::Open(files::FromUtf8(info.Path)));
    opened.push_back(std::move(pack));
  }
  return opened;
}

std::vector<std::string> fullRefs(const std::vector<packs::Info>& chosen) {
  std::vector<std::string> refs;
  for (const packs::Info& info : chosen) refs.push_back(info.Ref());
  return refs;
}

// Gathers what composing needs from the rules base: its animation table, read from the base's own
// folder because KitLeft keeps that file out of the copy, and a map from the base's graphic
// numbers to pack ids.
Result<packs::KitParts> kitParts(const base::Base& rules, std::span<const packs::Pack> opened) {
  packs::KitParts kit{.Base = rules.Manifest.ID};
  // The rules base came from a server: its table is read as the game's own content files are.
  TRY(const std::string text, files::ReadBeneath(rules.Dir, content::kAnimFile, files::kDataCap));
  TRY(kit.Anim, content::DecodeJson<content::Anim>(text).transform_error([&](const Error& e) {
    return Wrapf(e, "{}: {}", rules.Manifest.ID, "shared/anim.json");
  }));
  for (const packs::Pack& pack : opened) {
    const auto numbers = pack.Numbers.find(kit.Base);
    // A pack that carries no numbers for this base is no error; it just adds nothing to the map.
    if (numbers == pack.Numbers.end()) continue;
    // Plain assignment, so when two packs name the same number the later one in the list wins.
    for (const auto& [number, id] : numbers->second) kit.Numbers[number] = id;
  }
  return kit;
}

// Puts the jail cell, its door and the graduation spot on one tile of map 1, and empties the posts
// list. For a 100 by 100 map the value written is { map = 1, x = 50, y = 50 }. Both files must
// already have been copied from the rules base.
Result<void> placesTo(const files::Path& base, Centre centre) {
  const std::string place = fmt::format("{{ map = 1, x = {}, y = {} }}", centre.X, centre.Y);
  const TomlSetting places[] = {
      {"places", "jail_cell", place}, {"places", "jail_door", place}, {"places", "graduation", place}};
  TRY_VOID(PutTOML(base / "rules" / "world.toml", places));
  const TomlSetting posts[] = {{"", "posts", "[]"}};
  return PutTOML(base / "rules" / "faction.toml", posts);
}

// Has to run after Compose, whose table holds the new numbers, and before the listing is rebuilt.
// Renumbering and city moves are both done in memory and written once, so a failure in either
// leaves data.json as it was.
Result<void> remapKitData(const files::Path& base, const packs::KitParts& kit, const packs::Table& table,
                          int64_t width, int64_t height) {
  const files::Path file = base / "server" / "data.json";
  TRY(const std::string text, files::Read(file));
  // Two lookups: old number to pack id, then id to composed number. If the kit maps "12" to some
  // id and the table gives that id 340, 12 becomes 340. Keys are decimal text, hence to_string. A
  // miss in either step yields nullopt.
  const auto mapping = [&](int64_t n) -> std::optional<int64_t> {
    const auto id = kit.Numbers.find(std::to_string(n));
    if (id == kit.Numbers.end()) return std::nullopt;
    const auto number = table.Graficos.find(id->second);
    if (number == table.Graficos.end()) return std::nullopt;
    return number->second;
  };
  TRY(const packs::Remapped remapped, packs::RemapData(text, mapping));
  const Centre centre = centreOf(width, height);
  TRY(const std::string moved, packs::SetCities(remapped.Bytes, 1, centre.X, centre.Y));
  TRY_VOID(files::WriteReplace(file, moved));
  return placesTo(base, centre);
}

// Engine, client, and the rules and data licences come from the rules base, while the asset
// licence and commercial terms come from the composed table.
Result<void> writeManifest(const files::Path& base, const packs::Table& table, const Game& game,
                           const base::Manifest& rules, const std::vector<std::string>& refs) {
  base::Manifest manifest{.ID = game.World, .Version = "1.0.0", .Engine = rules.Engine, .Name = game.Name};
  manifest.License = {
      .Rules = rules.License.Rules, .Data = rules.License.Data, .Assets = table.Licencia + " (de sus packs)"};
  if (!table.Comercial) {
    manifest.Flags = {"noncommercial"};
    manifest.Assets.Mode = "bundled-nc";
  } else {
    manifest.Assets.Mode = "bundled";
  }
  manifest.Client = rules.Client;
  // SyncPacks reads this list back to find the packs again; an empty one would make it treat the
  // game as having none.
  manifest.Packs.Usa = refs;
  TRY(const std::string text, base::EncodeManifest(manifest));
  return files::WriteReplace(
      base / base::kManifestFile,
      fmt::format("# Juego armado con packs de recursos en CREAR SERVIDOR.\n"
                  "# Juega las reglas de {} con los dibujos de sus packs ([packs] usa).\n{}",
                  rules.ID, text));
}

// The asset listing rebuilt from the folder, written through a temporary and a rename.
Result<void> relist(const files::Path& base) {
  // Call this after the last change to the base's files, since it records the folder as it stands
  // at that moment.
  TRY(const base::Files listing, base::Scan(base));
  TRY(const std::string text, base::Encode(listing));
  return files::WriteReplace(base / base::kListingFile, text);
}

// What CreatePacks settles before any folder is asked for. Chosen is what gets opened and
// composed; Refs is what the manifest stores.
struct Making {
  std::vector<packs::Info> Chosen;
  std::vector<std::string> Refs;  // as WithDeps gives them
  int64_t W = 100, H = 100;
};

// The composed table feeds the renumbering and the manifest, and the composed rules feed the first
// map, so Compose comes before all of them.
Result<void> makeOfPacks(const Making& making, std::string_view ground, const Game& game,
                         const base::Base& rules) {
  TRY(const std::vector<packs::Pack> opened, openAll(making.Chosen));
  TRY(const packs::KitParts kit, kitParts(rules, opened));
  const files::Path base = game.BaseDir();
  TRY(const packs::Composed composed, packs::Compose(base, game.World, opened, kit));
  TRY_VOID(remapKitData(base, kit, composed.Table, making.W, making.H));
  TRY_VOID(FirstMap(base, game.Name, opened, ground, composed.Rules, making.W, making.H));
  TRY_VOID(WriteShape(base, composed.Water));
  return writeManifest(base, composed.Table, game, rules.Manifest, making.Refs);
}

// Changes its argument in place: 0 means no size was given and becomes 100. Both limits are
// themselves accepted.
Result<void> checkSide(int64_t& side) {
  if (side == 0) side = 100;
  if (side < kMinMapSide || side > kMaxMapSide) {
    return Fail("el mapa va de {} a {} tiles de lado", kMinMapSide, kMaxMapSide);
  }
  return {};
}

}  // namespace

// True for paths of the rules base that a pack game must not inherit; CreatePacks copies the rest.
// "graphics/a.png" and "shared/maps/1.json" are left out, while "rules/world.toml" and
// "server/data.json" are copied, as placesTo and remapKitData need them.
bool KitLeft(std::string_view path) {
  for (std::string_view composed : {"shared/anim.json", "shared/terreno.json", "shared/packs.json"}) {
    if (path == composed) return true;
  }
  const std::string_view first = path.substr(0, path.find('/'));
  if (first == "graphics" || first == "tests") return true;
  for (std::string_view folder : {"shared/maps/", "server/maps/", "shared/effects/"}) {
    if (path.starts_with(folder)) return true;
  }
  // Applies to documents at the root alone; one inside a folder is judged by the other tests.
  if (path.find('/') == std::string_view::npos && base::Document(path)) return true;
  return path == "report.json";
}

// Cuts the version at its first dot: 1.4.2 gives "id@1". A version with no dot is kept whole, as
// find returns npos.
std::string PackCard::Ref() const {
  const std::string& version = Info.Manifest.Version;
  return Info.Manifest.ID + "@" + version.substr(0, version.find('.'));
}

// A library's own list replaces the defaults instead of adding to them.
std::vector<files::Path> Library::PackDirs() const { return Packs.empty() ? DefaultPackDirs() : Packs; }

std::vector<files::Path> DefaultPackDirs() {
  std::vector<files::Path> dirs;
  // The whole value is taken as one folder, placed ahead of the defaults; an empty value counts as
  // unset.
  if (const auto named = os::Getenv("VEXAL_PACKS"); named && !named->empty()) {
    dirs.push_back(files::FromUtf8(*named));
  }
  for (files::Path& dir : packs::DefaultDirs()) dirs.push_back(std::move(dir));
  return dirs;
}

std::vector<packs::Info> Library::AvailablePacks() const { return packs::Find(PackDirs()); }

std::vector<PackCard> Library::PackCards() const {
  std::vector<PackCard> cards;
  for (packs::Info& info : AvailablePacks()) {
    // Not offered as a choice, because CreatePacks adds the characters reference by itself.
    if (info.Manifest.ID == kCharactersPack) continue;
    // Read before info is moved into the card below. A thumbnail that can't be read becomes an
    // empty string and the card still appears.
    std::string thumb = packs::ReadThumb(files::FromUtf8(info.Path)).value_or("");
    cards.push_back(PackCard{.Info = std::move(info), .Thumb = std::move(thumb)});
  }
  return cards;
}

// Input checks, pack resolution and loading the rules base all come before NewFolder, so a refused
// request returns without asking for a folder.
Result<Game> CreatePacks(const Library& library, const tasks::StopToken& stop, const Spec& spec,
                         std::string_view name, const std::vector<Source>& sources,
                         const ProgressFn& progress) {
  Making making{.W = spec.MapW, .H = spec.MapH};
  TRY_VOID(checkSide(making.W));
  TRY_VOID(checkSide(making.H));
  if (spec.Packs.empty()) return Fail("elegí al menos un pack");
  Options options = spec.Options;
  // Set to zero whatever the request says.
  options.Bots = 0;
  // Counts code points, not bytes, so an accented letter such as a precomposed "ñ" counts once.
  if (text::CountCodePoints(options.Welcome) > kMaxWelcome) {
    return Fail("el mensaje de bienvenida pasa de {} letras", kMaxWelcome);
  }
  const auto source = std::find_if(sources.begin(), sources.end(),
                                   [](const Source& s) { return s.ID == kRulesBase && s.Ready; });
  if (source == sources.end()) {
    return Fail("un juego de packs juega las reglas de {}, y no está en esta máquina", kRulesBase);
  }
  // The rates and the highest level are held to the rules base's bounds, as for a copy of it.
  TRY_VOID(Check(options, source->Dir, false));

  std::vector<std::string> asked = spec.Packs;
  asked.emplace_back(kCharactersRef);
  // One scan serves both calls below, so references and chosen packs are worked out from the same
  // set.
  const std::vector<packs::Info> available = library.AvailablePacks();
  TRY(making.Refs, packs::WithDeps(asked, available));
  TRY(making.Chosen, packs::Resolve(making.Refs, available));
  TRY(const base::Base rules, base::Load(source->Dir));

  TRY(const std::string id, library.NewFolder(name));
  Game game{.ID = id,
            .Name = std::string(name),
            .From = "packs",
            .World = "local/" + id,
            .Version = "1.0.0",
            .Options = options,
            .Created = Now(),
            .Packs = fullRefs(making.Chosen),
            .Dir = library.Dir / files::FromUtf8(id)};
  return Finish(stop, std::move(game), [&](const Game& made) -> Result<void> {
    TRY_VOID(
        CopyListed(stop, made.BaseDir(), progress, rules, [](std::string_view p) { return !KitLeft(p); }));
    Report(progress, "Armando los gráficos desde los packs...");
    TRY_VOID(makeOfPacks(making, spec.Ground, made, rules));
    Report(progress, "Escribiendo tus opciones...");
    TRY_VOID(Write(made.Options, CreationWorkspace(made), made.BaseDir(), false));
    TRY_VOID(relist(made.BaseDir()));
    Report(progress, "Guardando la primera versión (git)...");
    // A base that does not load has no first version to make; git failing fails nothing.
    if (auto own = base::Load(made.BaseDir()))
      (void)StartRepo(stop, library, made, AuthorOf(spec.Author), *own);
    return {};
  });
}

// Returns true after recomposing and false when nothing needed doing. Unlike creation, it doesn't
// renumber data or draw the first map again.
Result<bool> Library::SyncPacks(std::string_view id) const {
  TRY(Game game, Get(id));
  const files::Path base = game.BaseDir();
  TRY(const base::Manifest manifest, base::ReadManifest(base / base::kManifestFile));
  if (manifest.Packs.Usa.empty()) return false;
  TRY(const packs::Table table, packs::LoadTable(base));
  TRY(const std::vector<packs::Info> chosen, packs::Resolve(manifest.Packs.Usa, AvailablePacks()));
  const files::Path mark = game.Dir / std::string(kComposingMark);
  // The size test comes first because std::equal is given no end for the second range. Order
  // matters: the same packs in another order count as a change. Contents are compared, not
  // versions.
  const bool same =
      chosen.size() == table.Packs.size() &&
      std::equal(chosen.begin(), chosen.end(), table.Packs.begin(),
                 [](const packs::Info& info, const packs::TablePack& had) {
                   return info.Manifest.ID == had.ID && info.Manifest.Contenido == had.Contenido;
                 });
  // A mark still present means an earlier sync stopped partway, so the work is redone even if the
  // table already matches.
  if (same && !files::Exists(mark)) return false;

  // Written before the first change and removed after the last; an error return in between leaves
  // it for the next call to find.
  TRY_VOID(files::WriteReplace(mark, manifest.ID + "\n"));
  TRY(const std::vector<packs::Pack> opened, openAll(chosen));
  TRY(const packs::Composed composed, packs::Compose(base, manifest.ID, opened, std::nullopt));
  TRY_VOID(WriteShape(base, composed.Water));
  game.Packs = fullRefs(chosen);
  TRY_VOID(relist(base));
  TRY_VOID(Save(game));
  TRY_VOID(files::Remove(mark));
  return true;
}

}  // namespace tarvik::localgame
