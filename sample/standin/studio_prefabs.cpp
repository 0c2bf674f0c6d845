// Laying prefabs of the catalogue on a map of the stand-in's draft: stamps (with their trial),
// lines (terrain lines through the painter, fences as pieces along the way) and scattered
// fillings. Library ids become the sample world's graphic numbers through the catalogue's own
// index of that data set.
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <random>

#include "foundation/json/json.h"
#include "model/grid/grid.h"
#include "model/prefabs/catalog.h"
#include "model/terreno/paint.h"
#include "model/terreno/rules.h"
#include "sample/standin/studio_maps.h"

namespace tarvik::standin {

using studio::MapRequest;
using studio::Pair;
using studio::Reply;
using studio::Request;

namespace {

// Names the JSON file that numbering() opens, data/mods/ferrow.json.
constexpr std::string_view kDataSet = "ferrow";

// Decoded form of that file. The numbers are text because they are keys of a JSON object;
// numbering() turns them into integers and swaps both sides of the map.
struct Index {
  std::string Base;
  std::map<std::string, std::string> Graphics;  // number -> library id
  static constexpr auto Fields(auto& f) { return f("base", &Index::Base), f("graphics", &Index::Graphics); }
};

// Library id -> graphic number in the sample world.
Result<std::map<std::string, int64_t>> numbering() {
  // The file is read and decoded at each call with no cache, so callers fetch the map once, ahead
  // of their tile loops.
  TRY(const std::string text, prefabs::Shipped().ReadFile(fmt::format("data/mods/{}.json", kDataSet)));
  TRY(const Index index, json::Decode<Index>(text));
  std::map<std::string, int64_t> out;
  for (const auto& [number, id] : index.Graphics) {
    int64_t n = 0;
    // Builds the number digit by digit, so "907" goes 9, 90, 907. The keys must hold nothing but
    // decimal digits.
    for (const char c : number) n = n * 10 + (c - '0');
    // When two numbers share an id, emplace keeps the first, and the map walks its keys as text:
    // "10" comes before "9", so 10 would stay.
    out.emplace(id, n);
  }
  return out;
}

// Turns a missing id into an error that names it, which the callers pass on through TRY instead of
// drawing graphic 0.
Result<int64_t> number(const std::map<std::string, int64_t>& numbers, const std::string& id) {
  const auto found = numbers.find(id);
  if (found == numbers.end()) return Fail("esta base no tiene el gráfico {} del prefab", id);
  return found->second;
}

// Gives the layer counted from 1, so callers subtract 1 to index Layers. Any other word lands on
// layer 3, the one clash() and fill() look at to see if a tile is taken.
int64_t layerOf(std::string_view pass) {
  if (pass == "suelo") return 2;
  if (pass == "techo") return 4;
  return 3;
}

bool water(const grid::Shape& shape, const grid::Tile& t) { return shape.IsWaterGraphic(t.Layers[0]); }

// What stands on a tile that a stamp needs free, and whether forcing would clear it.
std::optional<studio::PrefabClash> clash(const grid::Grid& g, const grid::Shape& shape, int64_t x,
                                         int64_t y) {
  // The bounds test has to come before At reads the tile.
  if (!g.InBounds(x, y)) return studio::PrefabClash{.X = x, .Y = y, .What = "fuera del mapa"};
  const grid::Tile t = g.At(x, y);
  if (water(shape, t)) return studio::PrefabClash{.X = x, .Y = y, .What = "agua"};
  // Tested before Blocked on purpose of the result: a tile with both a layer 3 piece and a block
  // reports the piece and can be forced, while a block with layer 3 empty cannot.
  if (t.Layers[2] != 0)
    return studio::PrefabClash{.X = x, .Y = y, .What = "algo en la capa 3", .Force = true};
  if (t.Blocked) return studio::PrefabClash{.X = x, .Y = y, .What = "bloqueado"};
  return std::nullopt;
}

// Lists the clashes row by row from the top left, so the first entry, which stamp() quotes in its
// refusal, is the topmost one.
std::vector<studio::PrefabClash> clashes(const grid::Grid& g, const grid::Shape& shape,
                                         const prefabs::Body& body, int64_t x0, int64_t y0) {
  std::vector<studio::PrefabClash> out;
  for (int64_t dy = 0; dy < body.H(); ++dy)
    for (int64_t dx = 0; dx < body.W(); ++dx) {
      // Tiles that Huella marks with something other than x are not tested. A missing or short row
      // counts as footprint, so a body without Huella needs its whole rectangle free.
      const bool foot = size_t(dy) < body.Huella.size() && size_t(dx) < body.Huella[size_t(dy)].size()
                            ? body.Huella[size_t(dy)][size_t(dx)] == 'x'
                            : true;
      if (!foot) continue;
      if (auto c = clash(g, shape, x0 + dx, y0 + dy)) out.push_back(*c);
    }
  return out;
}

// True for an empty list too, and false as soon as one clash is water, a plain block or off the
// map.
bool forceable(const std::vector<studio::PrefabClash>& list) {
  return std::ranges::all_of(list, [](const auto& c) { return c.Force; });
}

// The tile one step out of the door. y grows southwards, so norte subtracts 1, and any side not
// named here counts as south: a door at 23,86 gives 23,87.
Pair front(const Pair& door, std::string_view side) {
  if (side == "norte") return {door[0], door[1] - 1};
  if (side == "este") return {door[0] + 1, door[1]};
  if (side == "oeste") return {door[0] - 1, door[1]};
  return {door[0], door[1] + 1};
}

// Works in a fixed order: choose the corner, describe it in the reply, leave if it is a trial,
// refuse on clashes, and only then write tiles. Nothing in g changes before the loop over Capas.
Result<Reply> stamp(grid::Grid& g, const grid::Shape& shape, const prefabs::Prefab& p,
                    const prefabs::StampDef& s, const MapRequest& a) {
  const auto [body, variant] = s.Variant(a.Variant);
  int64_t x0 = a.X, y0 = a.Y;
  auto found = clashes(g, shape, *body, x0, y0);
  // With a radius, the nearest free corner (by rings), or with forcing the nearest that only
  // trees and rocks hold.
  if (!found.empty() && a.Near > 0) {
    // Two whole passes, so a free corner five tiles away wins over a forceable one next door. If
    // neither finds a place, the asked corner and its clashes stand.
    for (const bool allowForce : {false, true}) {
      if (allowForce && !a.Force) break;
      bool done = false;
      for (int64_t ring = 1; ring <= std::min<int64_t>(a.Near, 20) && !done; ++ring)
        for (int64_t dy = -ring; dy <= ring && !done; ++dy)
          for (int64_t dx = -ring; dx <= ring && !done; ++dx) {
            // Keeps just the border of the square, as the inner offsets were tried by smaller
            // rings: ring 2 tests 16 of its 25 offsets.
            if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
            const auto there = clashes(g, shape, *body, a.X + dx, a.Y + dy);
            if (there.empty() || (allowForce && forceable(there))) {
              // The clash list moves along with the corner, since the trial, the refusal and the
              // Removed list below all read it.
              x0 = a.X + dx, y0 = a.Y + dy, found = there, done = true;
            }
          }
      if (done) break;
    }
  }
  // The far corner is inclusive: a body 6 wide and 7 high at 20,80 ends at 25,86.
  studio::PrefabReply l{.Prefab = p.Id,
                        .Name = p.Nombre,
                        .Kind = p.Tipo,
                        .X1 = x0,
                        .Y1 = y0,
                        .X2 = x0 + body->W() - 1,
                        .Y2 = y0 + body->H() - 1,
                        .Variant = variant};
  if (body->Puerta) {
    l.Door = Pair{x0 + body->Puerta->X, y0 + body->Puerta->Y};
    l.Front = front(*l.Door, body->Puerta->SaleA);
  }
  // A trial that does not fit is still a good answer, with OK true, Fits false and the clashes
  // listed.
  if (a.Try) {
    l.Tried = true;
    l.Fits = found.empty();
    l.Clashes = found;
    return Reply{.OK = true, .Laid = std::move(l)};
  }
  if (!found.empty() && !(a.Force && forceable(found))) {
    return Fail("«{}» no entra en {},{}: {} {},{}", p.Nombre, x0, y0, found.front().What, found.front().X,
                found.front().Y);
  }
  // What remains in found is layer 3 pieces alone, because the test above returned for anything
  // else.
  for (const auto& c : found) l.Removed.push_back(fmt::format("lo de la capa 3 en {},{}", c.X, c.Y));
  TRY(const auto numbers, numbering());
  for (const auto& [key, rows] : body->Capas) {
    const auto layer = prefabs::LayerKey(key);
    // Keys count layers from 1. One that gives no layer, or a layer the grid lacks, is passed over
    // without failing the stamp.
    if (!layer || *layer < 1 || size_t(*layer) > grid::kTileLayers) continue;
    for (size_t dy = 0; dy < rows.size(); ++dy)
      for (size_t dx = 0; dx < rows[dy].size(); ++dx) {
        // An empty id leaves what the map already has on that layer.
        if (rows[dy][dx].empty()) continue;
        TRY(const int64_t n, number(numbers, rows[dy][dx]));
        const int64_t x = x0 + int64_t(dx), y = y0 + int64_t(dy);
        // Tiles outside the footprint were not tested by clashes(), so they may fall off the map
        // and are dropped one by one.
        if (!g.InBounds(x, y)) continue;
        grid::Tile t = g.At(x, y);
        t.Layers[size_t(*layer - 1)] = uint32_t(n);
        g.Set(x, y, t);
      }
  }
  for (size_t dy = 0; dy < body->Bloquea.size(); ++dy)
    for (size_t dx = 0; dx < body->Bloquea[dy].size(); ++dx) {
      const int64_t x = x0 + int64_t(dx), y = y0 + int64_t(dy);
      if (!g.InBounds(x, y)) continue;
      grid::Tile t = g.At(x, y);
      // Writes both ways: # blocks the tile and any other mark opens it, even if it was blocked
      // before.
      t.Blocked = body->Bloquea[dy][dx] == '#';
      // Triggers are taken only where Bloquea has a cell too. The clamp comes before the
      // narrowing, so 300 becomes 255 and does not wrap to 44.
      if (body->Triggers && dy < body->Triggers->size() && dx < (*body->Triggers)[dy].size())
        t.Trigger = uint8_t(std::clamp<int64_t>((*body->Triggers)[dy][dx], 0, 255));
      g.Set(x, y, t);
    }
  return Reply{.OK = true, .Laid = std::move(l)};
}

// Shared by strokes, which bring a Route, and by terrain areas, which bring Tiles. The corners in
// the reply are those Apply reports, not those of the request.
Result<Reply> paintTerrain(grid::Grid& g, const terreno::Rules& rules, const prefabs::Prefab& p,
                           const std::string& terrain, terreno::Paint paint) {
  paint.Terrain = terrain;
  TRY(const terreno::Painted painted, terreno::Apply(rules, g, paint));
  studio::PrefabReply l{.Prefab = p.Id,
                        .Name = p.Nombre,
                        .Kind = p.Tipo,
                        .X1 = painted.X1,
                        .Y1 = painted.Y1,
                        .X2 = painted.X2,
                        .Y2 = painted.Y2};
  return Reply{.OK = true, .Laid = std::move(l)};
}

Result<Reply> line(const studio::Workspace& w, grid::Grid& g, const prefabs::Prefab& p,
                   const prefabs::StrokeDef& s, const MapRequest& a) {
  if (a.Points.size() < 2) return Fail("un trazo necesita al menos dos puntos");
  std::vector<terreno::Point> way = Points(a.Points);
  // Repeating the first point makes the way return to its start: three points become four, and
  // three sides.
  if (a.Closed) way.push_back(way.front());
  // The request's width wins over the prefab's own; with neither the result is 1, and 12 comes
  // down to 8.
  const int64_t width = std::clamp<int64_t>(a.Width > 0 ? a.Width : std::max<int64_t>(s.Ancho, 1), 1, 8);
  if (s.Clase == "terreno" && !s.Terreno.empty()) {
    TRY(const terreno::Rules set, TerrainRules(w));
    return paintTerrain(g, set, p, s.Terreno.front(), {.Route = way});
  }
  // Fences and walls: a piece on every tile of the way but the gaps, each tile blocked.
  TRY(const auto numbers, numbering());
  const auto path = terreno::Route(way, width);
  studio::PrefabReply l{.Prefab = p.Id, .Name = p.Nombre, .Kind = p.Tipo};
  for (const Pair& q : a.Points) l.Way.push_back(q);
  bool first = true;
  for (size_t i = 0; i < path.size(); ++i) {
    const terreno::Point& t = path[i];
    if (!g.InBounds(t.X, t.Y)) continue;
    // A gap tile keeps whatever it had, its block included.
    if (std::ranges::find(a.Gaps, Pair{t.X, t.Y}) != a.Gaps.end()) continue;
    // Direction comes from the next tile, or from the previous one at the end. On 5,5 to 9,5 to
    // 9,9 the corner 9,5 looks at 9,6 and takes the vertical piece. Gaps stay in path, so they do
    // not alter their neighbours.
    const bool across = i + 1 < path.size() ? path[i + 1].Y == t.Y : i > 0 && path[i - 1].Y == t.Y;
    // Without a piece for the direction the post stands in; with no post either, the graphics stay
    // and only Blocked is written.
    const auto& piece =
        across ? (s.Horizontal ? s.Horizontal : s.Poste) : (s.Vertical ? s.Vertical : s.Poste);
    grid::Tile tile = g.At(t.X, t.Y);
    if (piece) {
      TRY(const int64_t n, number(numbers, piece->Grafico));
      tile.Layers[size_t(layerOf(piece->Pasada) - 1)] = uint32_t(n);
    }
    tile.Blocked = s.Clase == "linea";
    g.Set(t.X, t.Y, tile);
    // The first tile laid seeds the rectangle; otherwise the zeros it starts with would hold X1
    // and Y1 at 0.
    if (first) {
      l.X1 = l.X2 = t.X, l.Y1 = l.Y2 = t.Y, first = false;
    }
    l.X1 = std::min(l.X1, t.X), l.Y1 = std::min(l.Y1, t.Y), l.X2 = std::max(l.X2, t.X),
    l.Y2 = std::max(l.Y2, t.Y);
  }
  return Reply{.OK = true, .Laid = std::move(l)};
}

// Whether the point lies in the polygon (even-odd rule, tile centres).
bool inPolygon(const std::vector<Pair>& poly, int64_t x, int64_t y) {
  bool in = false;
  // j trails i and starts at the last vertex, so the closing edge counts without repeating a
  // point.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double xi = double(poly[i][0]), yi = double(poly[i][1]), xj = double(poly[j][0]),
                 yj = double(poly[j][1]);
    // The two y tests differ only when the edge crosses the row, which also keeps yj - yi from
    // being zero. On a square from 0,0 to 4,4 this takes in the left and top borders and leaves
    // out the right and bottom ones.
    if ((yi > double(y)) != (yj > double(y)) && double(x) < (xj - xi) * (double(y) - yi) / (yj - yi) + xi)
      in = !in;
  }
  return in;
}

// The area comes from the first source present: listed tiles, then a polygon, then a rectangle.
// With none of them the area is empty and the reply says nothing was placed.
Result<Reply> fill(grid::Grid& g, const grid::Shape& shape, const prefabs::Prefab& p,
                   const prefabs::FillDef& f, const MapRequest& a) {
  std::vector<terreno::Point> area;
  if (!a.Tiles.empty()) {
    area = Points(a.Tiles);
  } else if (a.Polygon.size() >= 3) {
    int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = INT64_MIN, y2 = INT64_MIN;
    for (const Pair& q : a.Polygon)
      x1 = std::min(x1, q[0]), y1 = std::min(y1, q[1]), x2 = std::max(x2, q[0]), y2 = std::max(y2, q[1]);
    // Clips the box to the map, whose tiles count from 1, so a huge polygon costs no more than the
    // map's own tiles.
    x1 = std::max<int64_t>(x1, 1), y1 = std::max<int64_t>(y1, 1);
    x2 = std::min(x2, g.Width()), y2 = std::min(y2, g.Height());
    for (int64_t y = y1; y <= y2; ++y)
      for (int64_t x = x1; x <= x2; ++x)
        if (inPolygon(a.Polygon, x, y)) area.push_back({x, y});
  } else if (a.W > 0 && a.H > 0) {
    for (int64_t y = std::max<int64_t>(a.Y, 1); y < a.Y + a.H && y <= g.Height(); ++y)
      for (int64_t x = std::max<int64_t>(a.X, 1); x < a.X + a.W && x <= g.Width(); ++x)
        area.push_back({x, y});
  }
  // An empty list would leave total at 0, which the modulo below cannot take, and front() with
  // nothing to return.
  if (f.Piezas.empty()) return Fail("el relleno {} no tiene piezas", p.Id);
  TRY(const auto numbers, numbering());
  const int64_t density = std::clamp<int64_t>(a.Density > 0 ? a.Density : f.Densidad, 1, 100);
  const int64_t spacing = std::clamp<int64_t>(a.Spacing > 0 ? a.Spacing : f.Distancia, 0, 8);
  // The same seed over the same area and tiles gives the same filling. Numbers are drawn in the
  // order of area, so changing that order or adding a draw changes the result.
  std::mt19937_64 random(uint64_t(a.Seed));
  int64_t total = 0;
  // A weight below 1 counts as 1, here and in the pick below; both must agree for the pick to end
  // on a piece.
  for (const auto& piece : f.Piezas) total += std::max<int64_t>(piece.Peso, 1);
  studio::PrefabReply l{.Prefab = p.Id, .Name = p.Nombre, .Kind = "relleno", .Area = int64_t(area.size())};
  std::vector<terreno::Point> placed;
  for (const terreno::Point& t : area) {
    if (!g.InBounds(t.X, t.Y)) continue;
    const grid::Tile tile = g.At(t.X, t.Y);
    const char* reason = water(shape, tile)    ? "agua"
                         : tile.Layers[2] != 0 ? "ocupado"
                         : tile.Blocked        ? "bloqueado"
                                               : nullptr;
    if (reason) {
      ++l.Skipped[reason];
      continue;
    }
    // Counts tiles that could take a piece, before density and spacing thin them out.
    ++l.Free;
    // The draw runs from 0 to 99, so density 100 keeps every free tile and 1 keeps about one in a
    // hundred.
    if (int64_t(random() % 100) >= density) continue;
    // Distance is the larger of both axes: spacing 1 keeps the eight neighbours clear, and 0
    // rejects only a tile listed twice.
    const bool near = std::ranges::any_of(placed, [&](const terreno::Point& q) {
      return std::max(std::abs(q.X - t.X), std::abs(q.Y - t.Y)) <= spacing;
    });
    if (near) continue;
    // Weighted choice by subtraction. With weights 3 and 1 the draw is 0 to 3: a 2 drops to -1 at
    // the first piece, a 3 drops to 0 there and to -1 at the second.
    int64_t pick = int64_t(random() % uint64_t(total));
    const prefabs::FillPiece* chosen = &f.Piezas.front();
    for (const auto& piece : f.Piezas) {
      pick -= std::max<int64_t>(piece.Peso, 1);
      if (pick < 0) {
        chosen = &piece;
        break;
      }
    }
    TRY(const int64_t n, number(numbers, chosen->Grafico));
    grid::Tile out = tile;
    out.Layers[size_t(layerOf(chosen->Pasada) - 1)] = uint32_t(n);
    if (chosen->Bloquea) out.Blocked = true;
    g.Set(t.X, t.Y, out);
    placed.push_back(t);
  }
  l.Placed = int64_t(placed.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    const terreno::Point& q = placed[i];
    if (i == 0) l.X1 = l.X2 = q.X, l.Y1 = l.Y2 = q.Y;
    l.X1 = std::min(l.X1, q.X), l.Y1 = std::min(l.Y1, q.Y), l.X2 = std::max(l.X2, q.X),
    l.Y2 = std::max(l.Y2, q.Y);
  }
  return Reply{.OK = true, .Laid = std::move(l)};
}

}  // namespace

// Finds the prefab, then picks the routine by operation; any operation other than map_prefab and
// map_stroke goes to the filling. The request must carry an Area, which is read unchecked.
Result<Reply> LayPrefab(const studio::Workspace& w, std::string_view, int64_t, grid::Grid& tiles,
                        const grid::Shape& shape, const Request& r) {
  const MapRequest& a = *r.Area;
  const Result<prefabs::Catalog>& catalog = prefabs::Load();
  if (!catalog) return Fail(catalog.error());
  const auto found = catalog->ByID.find(a.Prefab);
  if (found == catalog->ByID.end()) return Fail("no hay un prefab {}", a.Prefab);
  const prefabs::Prefab& p = *found->second;
  if (r.Op == "map_prefab") {
    if (const auto* s = p.Stamp()) return stamp(tiles, shape, p, *s, a);
    if (const auto* t = p.Terrain(); t && !t->Terreno.empty()) {
      TRY(const terreno::Rules set, TerrainRules(w));
      // A size missing from the request falls back to the prefab's own, each side by itself.
      const int64_t width = a.W > 0 ? a.W : t->Tamano[0], height = a.H > 0 ? a.H : t->Tamano[1];
      terreno::Paint paint;
      // Tiles off the map are left out, so an area over the edge is painted in part and not
      // refused.
      for (int64_t y = a.Y; y < a.Y + height; ++y)
        for (int64_t x = a.X; x < a.X + width; ++x)
          if (tiles.InBounds(x, y)) paint.Tiles.push_back({x, y});
      return paintTerrain(tiles, set, p, t->Terreno.front(), std::move(paint));
    }
    return Fail("{} no es una estampa ni un terreno: va con mapa_trazo o mapa_relleno", p.Id);
  }
  if (r.Op == "map_stroke") {
    const auto* s = p.Stroke();
    if (!s) return Fail("{} no es un trazo", p.Id);
    return line(w, tiles, p, *s, a);
  }
  const auto* f = p.Fill();
  if (!f) return Fail("{} no es un relleno", p.Id);
  return fill(tiles, shape, p, *f, a);
}

}  // namespace tarvik::standin
