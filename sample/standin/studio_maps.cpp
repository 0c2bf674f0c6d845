/*
 * Reads and edits the maps of the draft for the studio's map ops. MapOp loads a map's tiles and
 * server record into one Map, hands it to the function for the op, and that function changes it in
 * memory and saves it at the end. A failure before the save therefore leaves the draft as it was.
 * The bytes first read stay beside the decoded values, since saving needs their sum and the server
 * record is compared with them to see whether it changed. Coordinates start at 1, and replies
 * count the tiles that really differ, not those touched.
 */
#include "sample/standin/studio_maps.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/json/json.h"
#include "model/content/anim.h"
#include "model/content/folder.h"
#include "model/content/world_file.h"
#include "model/grid/map_file.h"
#include "model/prefabs/catalog.h"
#include "model/serverdata/server_map.h"
#include "model/terreno/paint.h"
#include "model/terreno/rules.h"

namespace tarvik::standin {

using studio::MapRequest;
using studio::Pair;
using studio::Reply;
using studio::Request;

namespace {

// Counted over all the rectangles of one call, so a tile covered twice counts twice.
constexpr int64_t kMaxPainted = 10'000;
// The limit for each side of a read, so one reply carries at most 100 x 100 tiles.
constexpr int64_t kMaxRead = 100;

// One map of the draft: its tiles and its server record, with the bytes they were read from.
struct Map {
  int64_t Number = 0;
  grid::Grid Tiles;
  // Kept as read, never refreshed after an edit: save sums these bytes, not the new ones.
  std::string TilesBytes;
  serverdata::ServerMap Server;
  // Empty when the map has no server file, which save and the change checks rely on.
  std::string ServerBytes;
  std::shared_ptr<const grid::Shape> Shape;
};

std::string tilesPath(int64_t map) { return fmt::format("{}/{}.map", content::kMapsFolder, map); }
std::string serverPath(int64_t map) { return fmt::format("{}/{}.json", content::kServerMapsFolder, map); }

// A missing file becomes kNotFound, so load can tell a map that doesn't exist from one that failed
// to read.
Result<std::string> readDraft(const studio::Workspace& w, const std::string& path) {
  TRY(const studio::Contents contents, w.Read(path));
  if (!contents.Bytes) return Fail(kNotFound, "{}: no existe", path);
  return *contents.Bytes;
}

Result<Map> load(const studio::Workspace& w, int64_t number) {
  if (number < 1 || number > 65535) return Fail("no hay un mapa {}", number);
  Map m{.Number = number};
  // The shape comes first because the tile bytes are decoded against it.
  TRY(content::LoadedShape shape, content::LoadShape(w.Dir));
  m.Shape = shape.Value;
  auto bytes = readDraft(w, tilesPath(number));
  if (!bytes && bytes.error().Is(kNotFound)) return Fail("no hay un mapa {}", number);
  if (!bytes) return Fail(bytes.error());
  m.TilesBytes = *bytes;
  TRY(m.Tiles, grid::ReadGrid(m.TilesBytes, m.Shape));
  // The server file is optional: without it the record keeps its defaults and ServerBytes stays
  // empty.
  if (auto server = readDraft(w, serverPath(number))) {
    m.ServerBytes = *server;
    TRY_VOID(json::DecodeInto(m.ServerBytes, m.Server));
  }
  return m;
}

// The exact text that save writes. place and restore compare it with ServerBytes, so any change to
// the format here, even the final newline, makes unchanged records look edited.
std::string serverText(const serverdata::ServerMap& server) {
  return json::Encode(server, json::kContent).value_or("{}") + "\n";
}

// Writes what changed of the map; the id of the last change made, 0 when nothing changed.
Result<int64_t> save(const studio::Workspace& w, std::string_view who, const Map& m, bool tiles,
                     bool server) {
  int64_t id = 0;
  if (tiles) {
    TRY(const studio::Written written,
        w.Write(who, tilesPath(m.Number), grid::EncodeGrid(m.Tiles), studio::Sum(m.TilesBytes)));
    id = std::max(id, written.ID);
  }
  if (server) {
    const std::string text = serverText(m.Server);
    // An empty sum stands for a server file that wasn't there when the map was loaded.
    TRY(const studio::Written written,
        w.Write(who, serverPath(m.Number), text, m.ServerBytes.empty() ? "" : studio::Sum(m.ServerBytes)));
    id = std::max(id, written.ID);
  }
  return id;
}

// The rectangle clipped to the map: x, y, w, h.
std::array<int64_t, 4> clip(const grid::Grid& g, int64_t x, int64_t y, int64_t w, int64_t h) {
  // The start is clamped first and the end can't fall before it, so at least one tile always
  // remains. On a map 100 wide, x 95 with w 20 gives 95 to 100, a width of 6; x 150 with w 5 gives
  // just column 100. Callers that mustn't accept an outside corner check it themselves. The map
  // must be at least 1 x 1.
  const int64_t x1 = std::clamp<int64_t>(x, 1, g.Width()), y1 = std::clamp<int64_t>(y, 1, g.Height());
  const int64_t x2 = std::clamp<int64_t>(x + std::max<int64_t>(w, 1) - 1, x1, g.Width());
  const int64_t y2 = std::clamp<int64_t>(y + std::max<int64_t>(h, 1) - 1, y1, g.Height());
  return {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

// The far edges are exclusive: x 95 with width 6 takes 95 to 100.
bool inside(const std::array<int64_t, 4>& r, int64_t x, int64_t y) {
  return x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
}

Result<Reply> read(const Map& m, const MapRequest& a) {
  // A side that is missing or not positive reads 20 tiles.
  const auto r =
      clip(m.Tiles, a.X, a.Y, std::min(a.W > 0 ? a.W : 20, kMaxRead), std::min(a.H > 0 ? a.H : 20, kMaxRead));
  studio::MapArea area{.Map = m.Number,
                       .Name = m.Server.Info.Name,
                       .Width = m.Tiles.Width(),
                       .Height = m.Tiles.Height(),
                       .Layers = m.Shape->Layers,
                       .X = r[0],
                       .Y = r[1],
                       .W = r[2],
                       .H = r[3],
                       .Info = m.Server.Info};
  area.Graphics.resize(m.Shape->Layers.size());
  // Tiles go out row by row, and every list shares that order: x, y sits at (y - Y) * W + (x - X).
  // With X 5, Y 3 and W 4, tile 6,4 is at index 5.
  for (int64_t y = r[1]; y < r[1] + r[3]; ++y) {
    for (int64_t x = r[0]; x < r[0] + r[2]; ++x) {
      const grid::Tile t = m.Tiles.At(x, y);
      for (size_t l = 0; l < area.Graphics.size() && l < t.Layers.size(); ++l)
        area.Graphics[l].push_back(t.Layers[l]);
      area.Blocked.push_back(t.Blocked);
      area.Triggers.push_back(t.Trigger);
    }
  }
  for (const auto& n : m.Server.NPCs)
    if (inside(r, n.X, n.Y)) area.NPCs.push_back({.X = n.X, .Y = n.Y, .NPC = n.NPC});
  for (const auto& o : m.Server.Objects)
    if (inside(r, o.X, o.Y)) area.Objects.push_back({.X = o.X, .Y = o.Y, .Item = o.Item, .Amount = o.Amount});
  for (const auto& e : m.Server.Exits)
    if (inside(r, e.X, e.Y)) area.Exits.push_back(e);
  return Reply{.OK = true, .MapArea = std::move(area)};
}

Result<std::set<int64_t>> graphics(const studio::Workspace& w) {
  TRY(const std::string text, readDraft(w, "shared/anim.json"));
  TRY(const content::Anim anim, json::Decode<content::Anim>(text));
  std::set<int64_t> out;
  for (const auto& [number, graphic] : anim.Graphics) out.insert(number);
  return out;
}

// Compares the end states, so painting a tile with what it already had counts as 0, and painting
// it twice counts once at most.
int64_t countChanged(const grid::Grid& before, const grid::Grid& after) {
  int64_t changed = 0;
  for (size_t i = 0; i < std::min(before.TileCount(), after.TileCount()); ++i)
    changed += before.AtIndex(i) == after.AtIndex(i) ? 0 : 1;
  return changed;
}

// Rectangles apply in order, later ones over earlier ones, and nothing is saved until all have
// passed. An error in the last one discards the whole call.
Result<Reply> paint(const studio::Workspace& w, std::string_view who, Map& m, const MapRequest& a) {
  TRY(const std::set<int64_t> known, graphics(w));
  const grid::Grid before = m.Tiles.Clone();
  int64_t tiles = 0;
  for (const studio::TilePaint& p : a.Paint) {
    // Only the starting corner must lie on the map; the far sides are clipped.
    if (!m.Tiles.InBounds(p.X, p.Y)) return Fail("el tile {},{} está fuera del mapa", p.X, p.Y);
    const auto r = clip(m.Tiles, p.X, p.Y, p.W, p.H);
    // The total is checked before painting each rectangle: three of 60 x 60 add up to 10,800, so
    // the third is refused.
    tiles += r[2] * r[3];
    if (tiles > kMaxPainted) return Fail("son más de {} tiles en una llamada", kMaxPainted);
    // Layers are numbered from 1, and 0 or less means the first.
    const int64_t layer = p.Layer > 0 ? p.Layer : 1;
    if (p.Graphic && (layer > int64_t(m.Shape->Layers.size()) || layer > int64_t(grid::kTileLayers)))
      return Fail("el mapa no tiene una capa {}", layer);
    // Graphic 0 is accepted without being in the catalogue; any other number must be there, which
    // also rules out negatives before the cast below.
    if (p.Graphic && *p.Graphic != 0 && !known.contains(*p.Graphic))
      return Fail("la base no tiene el gráfico {}", *p.Graphic);
    if (p.Trigger && (*p.Trigger < 0 || *p.Trigger > 255)) return Fail("el trigger {} no existe", *p.Trigger);
    for (int64_t y = r[1]; y < r[1] + r[3]; ++y) {
      for (int64_t x = r[0]; x < r[0] + r[2]; ++x) {
        grid::Tile t = m.Tiles.At(x, y);
        // Only the properties given are written, so a paint can block tiles and keep their
        // graphics.
        if (p.Graphic) t.Layers[size_t(layer - 1)] = uint32_t(*p.Graphic);
        if (p.Blocked) t.Blocked = *p.Blocked;
        if (p.Trigger) t.Trigger = uint8_t(*p.Trigger);
        m.Tiles.Set(x, y, t);
      }
    }
  }
  const int64_t changed = countChanged(before, m.Tiles);
  TRY(const int64_t id, save(w, who, m, changed > 0, false));
  return Reply{.OK = true, .Change_ = id, .Tiles = changed};
}

// The creature, object, exit and information edits of the server record.
Result<Reply> place(const studio::Workspace& w, std::string_view who, Map& m, const Request& r) {
  // MapOp has already checked that the area is present.
  const MapRequest& a = *r.Area;
  auto& s = m.Server;
  if (r.Op != "map_info" && !m.Tiles.InBounds(a.X, a.Y))
    return Fail("el tile {},{} está fuera del mapa", a.X, a.Y);
  const auto at = [&](const auto& e) { return e.X == a.X && e.Y == a.Y; };
  if (r.Op == "map_npc") {
    // Checked only when adding, so a creature can still be removed from a tile blocked later.
    if (a.NPC > 0 && m.Tiles.At(a.X, a.Y).Blocked) return Fail("el tile {},{} está bloqueado", a.X, a.Y);
    // Erasing first keeps one creature per tile, and makes a request without a creature a removal.
    // Objects and exits below work the same way.
    std::erase_if(s.NPCs, at);
    if (a.NPC > 0) s.NPCs.push_back({.X = a.X, .Y = a.Y, .NPC = a.NPC});
  } else if (r.Op == "map_object") {
    std::erase_if(s.Objects, at);
    if (a.Item > 0)
      s.Objects.push_back({.X = a.X, .Y = a.Y, .Item = a.Item, .Amount = std::max<int64_t>(a.Amount, 1)});
  } else if (r.Op == "map_exit") {
    std::erase_if(s.Exits, at);
    // An exit with no destination, or with map 0, is a removal.
    if (a.To && a.To->Map != 0) s.Exits.push_back({.X = a.X, .Y = a.Y, .To = *a.To, .Radius = a.Radius});
  } else {
    if (a.Info.Text.empty()) return Fail("falta la info a cambiar");
    // Decoded onto the current information, not onto a blank one. An error returns before the
    // save, so a partly filled record is dropped with the Map.
    TRY_VOID(json::DecodeInto(a.Info.Text, s.Info, {.Strict = true}).transform_error([](const Error& e) {
      return Error::Caused(fmt::format("la info no sirve: {}", e.Text()), {e});
    }));
  }
  // With no server file ServerBytes is empty and never equal to the text, so the first accepted
  // edit creates the file.
  const bool changed = serverText(s) != m.ServerBytes;
  TRY(const int64_t id, save(w, who, m, false, changed));
  return Reply{.OK = true, .Change_ = id};
}

// A width or height of 0 or less chooses nothing, whereas clip would raise it to one tile. A
// terrain request with only a route thus adds no area of its own.
std::vector<terreno::Point> rectangle(const grid::Grid& g, const MapRequest& a) {
  std::vector<terreno::Point> out;
  if (a.W <= 0 || a.H <= 0) return out;
  const auto r = clip(g, a.X, a.Y, a.W, a.H);
  for (int64_t y = r[1]; y < r[1] + r[3]; ++y)
    for (int64_t x = r[0]; x < r[0] + r[2]; ++x) out.push_back({x, y});
  return out;
}

Result<Reply> terrain(const studio::Workspace& w, std::string_view who, Map& m, const MapRequest& a) {
  TRY(const terreno::Rules set, TerrainRules(w));
  terreno::Paint paint{.Terrain = a.Terrain, .Route = Points(a.Route), .Remove = a.Remove};
  // Tiles listed one by one take precedence, and the rectangle is then ignored.
  paint.Tiles = a.Tiles.empty() ? rectangle(m.Tiles, a) : Points(a.Tiles);
  // Apply works on the map's own grid, so the copy must be taken before it to have something to
  // compare.
  const grid::Grid before = m.Tiles.Clone();
  TRY(const terreno::Painted painted, terreno::Apply(set, m.Tiles, paint));
  const int64_t changed = countChanged(before, m.Tiles);
  TRY(const int64_t id, save(w, who, m, changed > 0, false));
  studio::TerrainReply t{.Terrain = painted.Terrain,
                         .Block = painted.Block,
                         .X1 = painted.X1,
                         .Y1 = painted.Y1,
                         .X2 = painted.X2,
                         .Y2 = painted.Y2,
                         .Changed = painted.Changed,
                         .Edges = painted.Edges,
                         .Nearest = painted.Nearest,
                         .Ground = painted.Ground,
                         .Replaced = painted.Replaced};
  for (const terreno::Point& p : painted.Covered) t.Covered.push_back({.Map = m.Number, .X = p.X, .Y = p.Y});
  return Reply{.OK = true, .Change_ = id, .Tiles = changed, .Terrain = std::move(t)};
}

// Puts the chosen tiles back as published, along with the creatures, objects and exits on them.
// The map's information isn't touched.
Result<Reply> restore(const studio::Workspace& w, const files::Path& published, std::string_view who, Map& m,
                      const MapRequest& a) {
  TRY(const std::string bytes, files::ReadBeneath(published, tilesPath(m.Number), studio::kMaxEditedBytes));
  TRY(const grid::Grid origin, grid::ReadGrid(bytes, m.Shape));
  serverdata::ServerMap server;
  if (auto text = files::ReadBeneath(published, serverPath(m.Number), studio::kMaxEditedBytes)) {
    TRY_VOID(json::DecodeInto(*text, server));
  }
  const std::vector<terreno::Point> area = a.Tiles.empty() ? rectangle(m.Tiles, a) : Points(a.Tiles);
  const grid::Grid before = m.Tiles.Clone();
  std::set<std::pair<int64_t, int64_t>> chosen;
  for (const terreno::Point& p : area) {
    // The draft and the published map may differ in size; a tile missing from either is skipped
    // and left out of `chosen`, so what stands on it stays too.
    if (!m.Tiles.InBounds(p.X, p.Y) || !origin.InBounds(p.X, p.Y)) continue;
    m.Tiles.Set(p.X, p.Y, origin.At(p.X, p.Y));
    chosen.insert({p.X, p.Y});
  }
  const auto in = [&](const auto& e) { return chosen.contains({e.X, e.Y}); };
  // Replaces only what lies on restored tiles: first the draft's entries there go, then the
  // published ones are added. Without the removal, an unchanged creature would appear twice.
  const auto put = [&](auto& mine, const auto& theirs) {
    std::erase_if(mine, in);
    for (const auto& e : theirs)
      if (in(e)) mine.push_back(e);
  };
  put(m.Server.NPCs, server.NPCs);
  put(m.Server.Objects, server.Objects);
  put(m.Server.Exits, server.Exits);
  const int64_t changed = countChanged(before, m.Tiles);
  TRY(const int64_t id, save(w, who, m, changed > 0, serverText(m.Server) != m.ServerBytes));
  return Reply{.OK = true, .Change_ = id, .Tiles = changed};
}

}  // namespace

Result<terreno::Rules> TerrainRules(const studio::Workspace& w) {
  TRY(const std::string text, readDraft(w, "shared/terreno.json"));
  return terreno::Read(text);
}

std::vector<terreno::Point> Points(const std::vector<Pair>& pairs) {
  std::vector<terreno::Point> out;
  for (const Pair& p : pairs) out.push_back({p[0], p[1]});
  return out;
}

Result<Reply> MapOp(const studio::Workspace& w, const files::Path& published, std::string_view who,
                    const Request& r) {
  if (!r.Area) return Fail("falta el área (area)");
  const MapRequest& a = *r.Area;
  // The map is loaded before the op is looked at, so a bad map number is reported first.
  TRY(Map m, load(w, a.Map));
  if (r.Op == "map_read") return read(m, a);
  if (r.Op == "map_paint") return paint(w, who, m, a);
  if (r.Op == "map_npc" || r.Op == "map_object" || r.Op == "map_exit" || r.Op == "map_info")
    return place(w, who, m, r);
  if (r.Op == "map_terrain") return terrain(w, who, m, a);
  if (r.Op == "map_restore") return restore(w, published, who, m, a);
  if (r.Op == "map_prefab" || r.Op == "map_stroke" || r.Op == "map_fill") {
    // LayPrefab receives the grid itself, so the comparison needs a copy from before.
    const grid::Grid before = m.Tiles.Clone();
    TRY(Reply reply, LayPrefab(w, who, m.Number, m.Tiles, *m.Shape, r));
    // A trial returns here, ahead of the save, so its result is reported and the draft stays as it
    // was.
    if (reply.Laid && reply.Laid->Tried) return reply;
    reply.Tiles = countChanged(before, m.Tiles);
    if (reply.Laid) reply.Laid->Changed = reply.Tiles;
    TRY(reply.Change_, save(w, who, m, reply.Tiles > 0, false));
    return reply;
  }
  return Fail("studio: {} no es una operación de este servidor", r.Op);
}

}  // namespace tarvik::standin
