/*
 * Builds four packs from one generated base: terrain, characters, animations alone, and the
 * complete set. MakePacks reads the base's records, sorts its graphic numbers into sets, and hands
 * each selection to a fresh PackWriter. The writer turns base numbers into library ids and base
 * sheets into the pack's own sheet numbers while graphics are added, so within Write the adding
 * comes first, then the encoding of the assets, then the copying of the sheets they ended up
 * using.
 */
#include "sample/packs.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "model/biblioteca/ids.h"
#include "model/content/anim.h"
#include "model/packs/merge.h"
#include "model/packs/pack.h"
#include "model/packs/parts.h"
#include "model/terreno/rules.h"
#include "platform/image/codec.h"
#include "sample/pack_archive.h"

namespace tarvik::sample {
namespace {

// Also the key under which the library's ids are looked up. With no entry there the id map stays
// empty, and every graphic is then skipped as unknown.
constexpr std::string_view kData = "ferrow";
constexpr std::string_view kLicence = "CC BY 4.0";

struct Source {
  files::Path base;
  content::Anim anim;
  terreno::Rules rules;
  std::map<int64_t, std::string> ids;  // the base's graphic numbers as library ids
};

// What goes into one pack before it is written.
struct Contents {
  std::set<int64_t> graphics;  // base numbers; the frames of animations are added
  bool parts = false;
  bool numbers = false;
  bool terrain = false;
  bool ownFrames = true;  // false: the frames of animations come from a pack this one uses
};

// Every graphic number the terrain rules name.
std::set<int64_t> terrainNumbers(const terreno::Rules& rules) {
  std::set<int64_t> out;
  const auto spans = [&](std::span<const terreno::Span> list) {
    // Spans include both ends: {0, 3} gives 1, 2, 3, because the start is raised to 1. The upper
    // cap keeps a span with a huge end from filling the set.
    for (const auto& [first, last] : list) {
      for (int64_t n = std::max<int64_t>(first, 1); n <= last && n < 1'000'000; ++n) out.insert(n);
    }
  };
  const auto list = [&](const terreno::List<int64_t>& numbers) {
    for (const int64_t n : terreno::Items(numbers)) out.insert(n);
  };
  for (const terreno::Terrain& t : terreno::Items(rules.Terrains)) {
    spans(terreno::Items(t.Graphics));
    for (const terreno::Edge& e : terreno::Items(t.Edges)) {
      for (const terreno::Block& b : terreno::Items(e.Blocks)) list(b.G1), list(b.G2);
    }
  }
  for (const terreno::Ground& g : terreno::Items(rules.Grounds)) {
    for (const auto& phase : terreno::Items(g.Phases)) out.insert(phase.begin(), phase.end());
    for (const auto& row : terreno::Items(g.Sheet)) out.insert(row.begin(), row.end());
  }
  for (const terreno::Beside& b : terreno::Items(rules.BesideGroups)) spans(terreno::Items(b.Graphics));
  // Spans cannot yield 0, but block lists, phases and sheets can, and 0 is not a graphic.
  out.erase(0);
  return out;
}

// Makes a single pack: the assets, seen ids and sheet numbers only grow, so a second Write on the
// same object would carry over the first one's graphics. The source is held by reference and must
// outlive the writer.
class PackWriter {
 public:
  explicit PackWriter(const Source& source) : source_(source) {}

  Result<std::string> Write(packs::Manifest manifest, const Contents& contents, std::string thumb) {
    // Must be set before the first addGraphic, which reads it to decide whether frames are added
    // too.
    ownFrames_ = contents.ownFrames;
    for (const int64_t n : contents.graphics) addGraphic(n);
    if (contents.parts) addParts();
    std::vector<TarEntry> entries;
    if (!thumb.empty()) entries.push_back({"miniatura.png", std::move(thumb)});
    // Graphics and parts must all be in by now: one added later would be counted in the manifest
    // but missing from assets.json.
    TRY(std::string assets, json::Encode(assets_, json::kContent));
    entries.push_back({"assets.json", std::move(assets)});
    if (contents.terrain) {
      // This also appends the grounds and terrains to the manifest, so it has to run before
      // PackArchive encodes it.
      TRY(std::string terrain, terrainSet(manifest));
      entries.push_back({"terreno.json", std::move(terrain)});
    }
    if (contents.numbers) {
      packs::Numbers numbers;
      // The table holds every number that has a library id, not just those of the graphics in this
      // pack.
      for (const auto& [n, id] : source_.ids) numbers[std::to_string(n)] = id;
      TRY(std::string text, json::Encode(numbers, json::kContent));
      entries.push_back({fmt::format("numeros/{}.json", kData), std::move(text)});
    }
    for (const auto& [local, sheet] : sheetsByLocal()) {
      TRY(std::string bytes, files::Read(source_.base / "graphics" / fmt::format("{}.png", sheet)));
      entries.push_back({fmt::format("hojas/{}.png", local), std::move(bytes)});
    }
    manifest.Format = packs::kFormat;
    manifest.Autores = {"Tarvik"};
    manifest.Origen = {std::string(kData)};
    manifest.Licencia = std::string(kLicence);
    manifest.Comercial = true;
    manifest.Conteos.Graficos = std::ssize(assets_.Orden);
    manifest.Conteos.Animaciones = std::ssize(assets_.Animaciones);
    manifest.Conteos.Partes = std::ssize(assets_.Partes);
    manifest.Conteos.Cuadros = std::ssize(assets_.Cuadros);
    // Sums the thumbnail, the JSON records and the sheets. The manifest itself is not among the
    // entries and stays out of the count.
    for (const TarEntry& e : entries) manifest.Conteos.Bytes += std::ssize(e.Bytes);
    return PackArchive(std::move(manifest), entries);
  }

 private:
  // An empty string means the number has no library id; callers take it as absent.
  std::string idOf(int64_t n) const {
    const auto found = source_.ids.find(n);
    return found == source_.ids.end() ? std::string() : found->second;
  }

  // Adds a graphic once per library id, so two numbers that share an id give one entry. Numbers
  // without an id or without a graphic are dropped. The id is marked as seen before the frames are
  // visited, which also ends the recursion if an animation lists itself.
  void addGraphic(int64_t n) {
    const std::string id = idOf(n);
    const auto graphic = source_.anim.Graphics.find(n);
    if (id.empty() || graphic == source_.anim.Graphics.end() || !seen_.insert(id).second) return;
    const content::Graphic& g = graphic->second;
    if (!g.Frames.empty()) {
      biblioteca::Anim anim;
      // Frames go in before the animation, so they precede it in Orden. A frame without an id is
      // kept as an empty string, which leaves the number of frames unchanged.
      for (const int64_t frame : g.Frames) {
        if (ownFrames_) addGraphic(frame);
        anim.Cuadros.push_back(idOf(frame));
      }
      anim.Velocidad = g.Speed;
      assets_.Animaciones[id] = std::move(anim);
    } else {
      // Sheets are numbered from 1 in order of first use: base sheets 12, 7, 12 become 1, 2, 1.
      if (!locals_.contains(g.Sheet)) locals_.emplace(g.Sheet, std::ssize(locals_) + 1);
      assets_.Cuadros[id] = {locals_.at(g.Sheet), g.X, g.Y, g.W, g.H};
    }
    assets_.Orden.push_back(id);
  }

  // The characters' pieces, under the ids that a game composed with this base as its kit gives them.
  void addParts() {
    const auto add = [&](std::string_view kind, const content::Directional& dirs,
                         std::vector<int64_t> offsets) {
      std::vector<std::string> ids;
      // Missing directions stay as empty strings so that the others keep their places; a piece
      // with no known direction at all is dropped below.
      for (const int64_t n : dirs) ids.push_back(n == 0 ? std::string() : idOf(n));
      if (std::ranges::all_of(ids, [](const std::string& id) { return id.empty(); })) return;
      for (const int64_t n : dirs) addGraphic(n);
      // The id is computed from the kind, the graphics and the offsets, so pieces alike in all
      // three are stored once.
      const std::string id = biblioteca::PartID(kind, ids, offsets);
      if (assets_.Partes.contains(id)) return;
      assets_.Partes[id] = {std::string(kind), ids, offsets};
      assets_.PartesOrden.push_back(id);
    };
    const content::Anim& a = source_.anim;
    for (const content::Body& b : a.Bodies) add(packs::kBody, b.Walk, {b.HeadX, b.HeadY});
    for (const auto& d : a.Heads) add(packs::kHead, d, {});
    for (const auto& d : a.Helmets) add(packs::kHelmet, d, {});
    for (const auto& d : a.Weapons) add(packs::kWeapon, d, {});
    for (const auto& d : a.Shields) add(packs::kShield, d, {});
    // An effect has one graphic instead of a set of directions, so it is built here and not
    // through `add`, with the same rules for unknown ids and duplicates.
    for (const content::FX& fx : a.FXs) {
      const std::string id = fx.Graphic == 0 ? std::string() : idOf(fx.Graphic);
      if (id.empty()) continue;
      addGraphic(fx.Graphic);
      const std::vector<std::string> ids{id};
      const std::vector<int64_t> offsets{fx.OffX, fx.OffY};
      const std::string part = biblioteca::PartID(packs::kEffect, ids, offsets);
      if (assets_.Partes.contains(part)) continue;
      assets_.Partes[part] = {std::string(packs::kEffect), ids, offsets};
      assets_.PartesOrden.push_back(part);
    }
  }

  // The rules in positions of the pack's own terrain list.
  Result<std::string> terrainSet(packs::Manifest& manifest) {
    std::vector<std::string> ids;
    std::map<std::string, int64_t> position;
    // Positions count from 1, as the size is taken after the push, and go by id. If numbers 40 and
    // 41 share id A and 57 has id B, the list is A, B; 40 and 41 map to 1 and 57 maps to 2.
    for (const int64_t n : terrainNumbers(source_.rules)) {
      const std::string id = idOf(n);
      if (id.empty() || position.contains(id)) continue;
      ids.push_back(id);
      position[id] = std::ssize(ids);
    }
    int64_t last = 0;
    for (const auto& entry : source_.ids) last = std::max(last, entry.first);
    // A number without an id finds no position, since empty ids were never entered, and maps to
    // nothing.
    const packs::GraphicMapping mapping{last, [&](int64_t n) -> std::optional<int64_t> {
                                          const auto found = position.find(idOf(n));
                                          if (found == position.end()) return std::nullopt;
                                          return found->second;
                                        }};
    terreno::Rules local = packs::mapRules(source_.rules, mapping);
    for (const terreno::Ground& g : terreno::Items(local.Grounds)) {
      std::string name = g.Group;
      // The display name is the group with its first letter raised: "pasto" becomes "Pasto". The
      // cast to unsigned char is needed because toupper is undefined for negative values, which a
      // non-ASCII byte can be.
      if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
      manifest.Suelos.push_back({g.Category, g.Group, name});
    }
    for (const terreno::Terrain& t : terreno::Items(local.Terrains)) manifest.Terrenos.push_back(t.ID);
    packs::TerrainSet set{std::move(ids), {std::move(local)}};
    return json::Encode(set, json::kContent);
  }

  // Turns the map round so that sheets are written in the order of their new numbers; the content
  // hash is taken over the entries in that order.
  std::map<int64_t, int64_t> sheetsByLocal() const {
    std::map<int64_t, int64_t> out;
    for (const auto& [sheet, local] : locals_) out[local] = sheet;
    return out;
  }

  const Source& source_;
  packs::Assets assets_;
  std::set<std::string> seen_;
  std::map<int64_t, int64_t> locals_;  // base sheet to the pack's sheet
  bool ownFrames_ = true;
};

// The first ground's picture, for the pack picker.
Result<std::string> thumbnail(const Source& source) {
  // Takes the first phase number that has a graphic on a real sheet. If that sheet cannot be read
  // or decoded the whole run fails; no later candidate is tried. When nothing qualifies the result
  // is empty and Write leaves the thumbnail out.
  for (const terreno::Ground& g : terreno::Items(source.rules.Grounds)) {
    for (const auto& phase : terreno::Items(g.Phases)) {
      for (const int64_t n : phase) {
        const auto graphic = source.anim.Graphics.find(n);
        if (graphic == source.anim.Graphics.end() || graphic->second.Sheet <= 0) continue;
        const content::Graphic& c = graphic->second;
        TRY(const std::string png, files::Read(source.base / "graphics" / fmt::format("{}.png", c.Sheet)));
        TRY(const image::Picture sheet, image::Decode(text::AsBytes(png)));
        const image::Picture cut = sheet.Sub(image::Rect::Sized(int(c.X), int(c.Y), int(c.W), int(c.H)));
        TRY(const auto encoded, image::EncodePng(cut));
        return std::string(reinterpret_cast<const char*>(encoded.data()), encoded.size());
      }
    }
  }
  return std::string();
}

packs::Manifest manifest(std::string_view id, std::string_view nombre, std::string_view resumen) {
  packs::Manifest m;
  m.ID = std::string(id);
  m.Version = "1.0.0";
  m.Nombre = std::string(nombre);
  m.Resumen = std::string(resumen);
  return m;
}

}  // namespace

Result<Output> MakePacks(const files::Path& base, const LibraryMade& library) {
  Source source;
  source.base = base;
  TRY(const std::string animText, files::Read(base / "shared" / "anim.json"));
  TRY(source.anim, json::Decode<content::Anim>(animText));
  TRY(const std::string rulesText, files::Read(base / "shared" / "terreno.json"));
  TRY(source.rules, terreno::Read(rulesText));
  if (const auto found = library.ByData.find(std::string(kData)); found != library.ByData.end()) {
    source.ids = found->second;
  }

  std::set<int64_t> terrain = terrainNumbers(source.rules);
  std::set<int64_t> rest, animated, all;
  // With terrain {1, 2} and graphics 1 to 4, of which 2 and 4 have frames, rest is {3, 4},
  // animated is {4} and all is {1, 2, 3, 4}.
  for (const auto& [n, graphic] : source.anim.Graphics) {
    all.insert(n);
    if (!terrain.contains(n)) rest.insert(n);
    if (!graphic.Frames.empty() && !terrain.contains(n)) animated.insert(n);
  }

  Output out;
  const auto put = [&](std::string_view id, Result<std::string> bytes) -> Result<void> {
    // A failed Write arrives here as an error and is returned before anything is stored.
    TRY(std::string archive, std::move(bytes));
    // The file is named after the part of the id behind the first slash. Without a slash, find
    // gives npos, adding 1 wraps to 0, and the whole id is used.
    out.Put(fmt::format("{}.skarnpack", id.substr(id.find('/') + 1)), std::move(archive));
    return {};
  };
  TRY(std::string thumb, thumbnail(source));
  // The flags in braces are positional: parts, numbers, terrain, then ownFrames, which stays true
  // when left out.
  TRY_VOID(put(kTerrainPack,
               PackWriter(source).Write(
                   manifest(kTerrainPack, "Terreno clásico", "Pasto, arena, agua y caminos, con sus bordes"),
                   {terrain, false, false, true}, std::move(thumb))));
  TRY_VOID(put(kCharactersPack,
               PackWriter(source).Write(manifest(kCharactersPack, "Personajes clásicos",
                                                 "Cuerpos, cabezas, equipo y efectos de los personajes"),
                                        {rest, true, true, false}, {})));
  packs::Manifest themed = manifest(kAnimationsPack, "Animados clásicos", "Las animaciones de los objetos");
  // The characters pack is made from `rest`, which includes these same animations, and adds their
  // frames, so the frame ids named here can be found there.
  themed.Usa = {std::string(kCharactersPack) + "@1"};
  // The animations alone: their frames come from the pack they use.
  Contents animations{animated, false, false, false, false};
  TRY_VOID(put(kAnimationsPack, PackWriter(source).Write(themed, animations, {})));
  packs::Manifest complete =
      manifest(kCompletePack, "Ferrow completo", "Todo lo que dibuja la base de ejemplo");
  complete.Completo = true;
  TRY_VOID(put(kCompletePack, PackWriter(source).Write(complete, {all, true, true, true}, {})));
  return out;
}

}  // namespace tarvik::sample
