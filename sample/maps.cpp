#include "sample/maps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/world/trigger.h"
#include "sample/art.h"
#include "sample/edges.h"

namespace tarvik::sample {
namespace {

constexpr int kSide = 100;
constexpr std::array<std::array<int, 2>, 8> kAround{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

// Paints one map: every write goes through here so that blocking follows what is placed.
class Painter {
 public:
  Painter(const Terrain& t, int64_t number) : t_(t), number_(number) {}

  grid::Tile& At(int x, int y) { return tiles_[size_t((y - 1) * kSide + (x - 1))]; }
  bool Inside(int x, int y) const { return x >= 1 && x <= kSide && y >= 1 && y <= kSide; }

  void Ground(int x, int y, int64_t g) {
    if (Inside(x, y)) At(x, y).Layers[0] = uint32_t(g);
  }
  void Overlay(int x, int y, int64_t g) {
    if (Inside(x, y)) At(x, y).Layers[1] = uint32_t(g);
  }
  void Thing(int x, int y, int64_t g, bool blocks = true) {
    if (!Inside(x, y)) return;
    At(x, y).Layers[2] = uint32_t(g);
    At(x, y).Blocked = At(x, y).Blocked || blocks;
  }
  void Roof(int x, int y, int64_t g) {
    if (Inside(x, y)) At(x, y).Layers[3] = uint32_t(g);
  }
  void Block(int x, int y) {
    if (Inside(x, y)) At(x, y).Blocked = true;
  }
  bool Free(int x, int y) { return Inside(x, y) && !At(x, y).Blocked && At(x, y).Layers[2] == 0; }

  // Grass with its variants, flowers and tufts scattered by a seed.
  void Meadow(int x0, int y0, int x1, int y1, uint64_t seed) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        Rng r(Seed(seed, uint64_t(x), uint64_t(y)));
        const int pick = r.Below(20);
        Ground(x, y, t_.Grass[size_t(pick < 9 ? 0 : pick < 15 ? 1 : pick < 19 ? 2 : 3)]);
        const int extra = r.Below(40);
        if (extra == 0)
          Overlay(x, y, t_.Flowers);
        else if (extra < 3)
          Overlay(x, y, t_.Tuft);
      }
  }
  void Fill(int x0, int y0, int x1, int y1, const std::array<int64_t, 2>& tiles) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        Ground(x, y, tiles[(x * 7 + y * 3) % 5 == 0 ? 1 : 0]);
        Overlay(x, y, 0);
      }
  }
  void Tree(int x, int y, bool pine) {
    if (!Free(x, y)) return;
    Thing(x, y, pine ? t_.Pine : t_.Oak);
    objects_.push_back({.X = x, .Y = y, .Item = pine ? ids::kPineTree : ids::kTree, .Amount = 1});
  }
  void Object(int x, int y, int64_t graphic, int64_t item) {
    Thing(x, y, graphic);
    objects_.push_back({.X = x, .Y = y, .Item = item, .Amount = 1});
  }
  // A wooded rim wide enough that the view never leaves the map.
  void Rim(int depth, uint64_t seed, bool pines) {
    for (int y = 1; y <= kSide; ++y)
      for (int x = 1; x <= kSide; ++x) {
        const int edge = std::min({x - 1, y - 1, kSide - x, kSide - y});
        if (edge >= depth) continue;
        Block(x, y);
        if (At(x, y).Layers[0] == t_.Water || At(x, y).Layers[0] == t_.Shore) continue;  // no trees at sea
        Rng r(Seed(seed, uint64_t(x), uint64_t(y)));
        if ((x + y) % 2 == 0 && r.Below(3) > 0) Thing(x, y, pines && r.OneIn(2) ? t_.Pine : t_.Oak);
      }
  }
  // A house: floor under a roof, timbered front with windows and a door at `door`.
  void House(int x0, int y0, int w, int h, int door, uint8_t group) {
    const int front = y0 + h - 1;
    for (int y = y0; y <= front; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        Ground(x, y, t_.Floor);
        Overlay(x, y, 0);
        // Every tile of the house, walls too, carries its roof group: the one inside opens only
        // this house's roof, eaves included, and hears the rain as indoors.
        At(x, y).Trigger = group;
        const bool edge = x == x0 || x == x0 + w - 1 || y == y0;
        if (y == front) {
          const bool isDoor = x == x0 + door;
          Thing(x, y, isDoor ? t_.Door : (x - x0) % 2 == 1 ? t_.Window : t_.Wall, !isDoor);
          if (isDoor) {
            objects_.push_back({.X = x, .Y = y, .Item = ids::kDoor, .Amount = 1});
          }
        } else if (edge) {
          Thing(x, y, t_.WallSide);
        }
      }
    // The roof hangs over the back wall row and stops above the front wall.
    for (int y = y0 - 1; y < front; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        const int row = y == y0 - 1 ? 0 : y == front - 1 ? 2 : 1;
        const int col = x == x0 ? 0 : x == x0 + w - 1 ? 2 : 1;
        Roof(x, y, t_.Roof[size_t(row * 3 + col)]);
      }
  }

  // Rounds off where water, sand and dirt meet the grass: each tile of them takes the piece for
  // the shape of its border, and each tile beside them the overlay of the ground reaching over
  // it. Tiles beyond the map's edge count as more of the same, so the edge gets no border.
  void Borders(const Edges& e) {
    enum Kind { kOther, kGrass, kSand, kPath, kWater };
    std::vector<Kind> kinds(tiles_.size());
    for (int y = 1; y <= kSide; ++y)
      for (int x = 1; x <= kSide; ++x) {
        const int64_t g = At(x, y).Layers[0];
        const auto of = [&](const auto& list) { return std::ranges::find(list, g) != list.end(); };
        kinds[size_t((y - 1) * kSide + (x - 1))] = of(t_.Grass)                     ? kGrass
                                                   : of(t_.Sand)                    ? kSand
                                                   : of(t_.Path)                    ? kPath
                                                   : g == t_.Water || g == t_.Shore ? kWater
                                                                                    : kOther;
      }
    const auto kindAt = [&](int x, int y, Kind self) {
      return Inside(x, y) ? kinds[size_t((y - 1) * kSide + (x - 1))] : self;
    };
    // The mask of the neighbours that `in` holds.
    const auto maskOf = [&](int x, int y, Kind self, auto in) {
      uint8_t mask = 0;
      for (size_t i = 0; i < kAround.size(); ++i)
        if (in(kindAt(x + kAround[i][0], y + kAround[i][1], self))) mask |= uint8_t(1u << i);
      return mask;
    };
    for (int y = 1; y <= kSide; ++y)
      for (int x = 1; x <= kSide; ++x) {
        const Kind k = kindAt(x, y, kOther);
        int grass = 0, sand = 0;
        for (const auto& [dx, dy] : kAround) {
          grass += kindAt(x + dx, y + dy, k) == kGrass;
          sand += kindAt(x + dx, y + dy, k) == kSand;
        }
        const auto lay = [&](const EdgeSet& set, uint8_t mask) {
          if (const auto it = set.In.find(InShape(mask)); it != set.In.end()) Ground(x, y, it->second);
        };
        // Sand runs on under the water's pieces, and dirt under sand: only grass rounds them off.
        if (k == kWater && (grass > 0 || sand > 0))
          lay(sand >= grass ? e.WaterSand : e.WaterGrass,
              maskOf(x, y, k, [](Kind n) { return n == kWater; }));
        if (k == kSand && grass > 0) lay(e.SandGrass, maskOf(x, y, k, [](Kind n) { return n != kGrass; }));
        if (k == kPath && grass > 0) lay(e.PathGrass, maskOf(x, y, k, [](Kind n) { return n != kGrass; }));
        // Overlays: water over sand or grass, sand or dirt over grass.
        const auto over = [&](const EdgeSet& set, Kind ground) {
          const uint8_t mask = OutShape(maskOf(x, y, k, [&](Kind n) { return n == ground; }));
          if (mask == 0) return false;
          Overlay(x, y, set.Out.at(mask));
          return true;
        };
        if (k == kSand || k == kGrass) {
          if (over(e.WaterGrass, kWater)) continue;
        }
        if (k == kGrass && !over(e.SandGrass, kSand)) over(e.PathGrass, kPath);
      }
  }

  SampleMap Finish(serverdata::MapInfo info, bool rain) {
    SampleMap m;
    m.Number = number_;
    m.Tiles = grid::Grid(kSide, kSide, tiles_);
    m.Tiles.SetRain(rain);
    m.Server.Info = std::move(info);
    m.Server.Objects = std::move(objects_);
    return m;
  }

 private:
  const Terrain& t_;
  int64_t number_;
  std::vector<grid::Tile> tiles_ = std::vector<grid::Tile>(size_t(kSide * kSide));
  std::vector<serverdata::GroundObject> objects_;
};

using serverdata::Exit;

SampleMap Town(const Terrain& t, const Edges& e) {
  Painter p(t, 1);
  p.Meadow(1, 1, kSide, kSide, 11);
  p.Rim(9, 12, false);
  // Roads: east-west along row 45, north-south along column 50, a plaza where they cross.
  p.Fill(9, 44, 100, 46, t.Cobble);
  p.Fill(49, 46, 51, 100, t.Cobble);
  p.Fill(46, 40, 56, 50, t.Cobble);
  for (int x = 92; x <= 100; ++x)
    for (int y = 44; y <= 46; ++y) p.At(x, y).Blocked = x > 95;  // the road leaves east
  for (int y = 92; y <= 100; ++y)
    for (int x = 49; x <= 51; ++x) p.At(x, y).Blocked = y > 95;
  p.Object(51, 41, t.Well, 0);
  p.Object(47, 41, t.Sign, ids::kSign);
  p.Object(59, 47, t.Sign, ids::kSign);
  // Houses round the plaza, each its own roof group.
  struct H {
    int x, y, w, h, door;
  };
  const H houses[] = {{30, 33, 7, 5, 3}, {40, 30, 6, 5, 2}, {55, 29, 8, 6, 4}, {66, 35, 6, 5, 2},
                      {30, 50, 6, 5, 3}, {58, 53, 7, 5, 3}, {68, 50, 5, 4, 2}, {36, 58, 6, 5, 2}};
  uint8_t group = world::kFirstRoofGroup;
  for (const H& h : houses) {
    p.House(h.x, h.y, h.w, h.h, h.door, group++);
    p.Fill(h.x + h.door, h.y + h.h, h.x + h.door, h.y + h.h + 1, t.Path);  // a path to each door
  }
  for (int x = 28; x <= 38; ++x) p.Thing(x, 25, t.Fence);
  for (int i = 0; i < 6; ++i) p.Thing(74 + i, 60 + (i % 2), t.Barrel);
  const int oaks[][2] = {{20, 20}, {24, 62}, {78, 24}, {82, 70}, {18, 40},
                         {62, 70}, {44, 72}, {86, 38}, {26, 75}};
  for (auto& o : oaks) p.Tree(o[0], o[1], false);
  // Green round the plaza: trees at its corners, bushes and flowers along the road.
  const int green[][2] = {{44, 39}, {58, 39}, {44, 52}, {60, 52}, {62, 41}, {41, 48}};
  for (auto& g : green) p.Tree(g[0], g[1], false);
  for (int x = 38; x <= 66; x += 4) {
    if (x >= 46 && x <= 56) continue;
    if (p.Free(x, 43)) p.Thing(x, 43, t.Bush);
    p.Overlay(x + 1, 47, t.Flowers);
  }
  p.Borders(e);
  serverdata::MapInfo info{.Name = "Ferrow", .Music = ids::kTownMusic, .Start = {1, 58, 45}, .Zone = "city"};
  SampleMap m = p.Finish(info, false);
  // Exits stand on the last tiles a player can walk to: the view's half is kept from each edge.
  m.Server.Exits = {Exit{.X = 92, .Y = 45, .To = {2, 12, 50}, .Radius = 1},
                    Exit{.X = 50, .Y = 94, .To = {3, 50, 12}, .Radius = 1}};
  m.Server.NPCs = {{.X = 46, .Y = 42, .NPC = ids::kMerchant},
                   {.X = 56, .Y = 42, .NPC = ids::kBanker},
                   {.X = 90, .Y = 44, .NPC = ids::kGuard}};
  return m;
}

SampleMap Forest(const Terrain& t, const Edges& e) {
  Painter p(t, 2);
  p.Meadow(1, 1, kSide, kSide, 21);
  p.Fill(1, 1, kSide, kSide, t.Forest);
  // Patches of grass among the trees.
  for (int y = 1; y <= kSide; ++y)
    for (int x = 1; x <= kSide; ++x) {
      Rng r(Seed(22, uint64_t(x / 6), uint64_t(y / 6)));
      if (r.Below(3) == 0) p.Ground(x, y, t.Grass[size_t((x + y) % 3)]);
    }
  p.Rim(9, 23, true);
  // A winding path from the west edge to a clearing.
  for (int x = 1; x <= 70; ++x) {
    const int y = 50 + int(4 * std::sin(x / 9.0));
    p.Fill(x, y - 1, x, y + 1, t.Path);
    for (int d = -1; d <= 1; ++d) p.At(x, y + d).Blocked = x < 5;
  }
  p.Fill(60, 40, 75, 58, t.Path);
  p.Meadow(62, 42, 73, 56, 24);
  p.Object(67, 49, t.Campfire, ids::kCampfire);
  for (int y = 10; y <= 90; ++y)
    for (int x = 10; x <= 90; ++x) {
      Rng r(Seed(25, uint64_t(x), uint64_t(y)));
      const bool clear =
          (x >= 58 && x <= 77 && y >= 38 && y <= 60) || std::abs(y - (50 + int(4 * std::sin(x / 9.0)))) < 3;
      if (clear) continue;
      const int roll = r.Below(100);
      if (roll < 10)
        p.Tree(x, y, roll < 5);
      else if (roll < 12)
        p.Thing(x, y, t.Bush);
      else if (roll < 13)
        p.Object(x, y, t.Ore, ids::kIronOre);
      else if (roll < 14)
        p.Thing(x, y, t.Rock);
      else if (roll < 15)
        p.Thing(x, y, t.Stump);
    }
  p.Borders(e);
  serverdata::MapInfo info{
      .Name = "Bosque de Ferrow", .Music = ids::kForestMusic, .Start = {2, 12, 50}, .Zone = "field"};
  SampleMap m = p.Finish(info, false);
  m.Server.Exits = {Exit{.X = 9, .Y = 50, .To = {1, 89, 45}, .Radius = 1}};
  m.Server.Spawns = {{.X = 20, .Y = 20, .W = 60, .H = 60, .NPC = ids::kWolf, .Count = 4, .Respawn = 60},
                     {.X = 30, .Y = 30, .W = 40, .H = 40, .NPC = ids::kSlime, .Count = 6, .Respawn = 30}};
  m.Effects.Particles = {{.X = 67, .Y = 49, .Particle = ids::kCampfireParticle}};
  return m;
}

SampleMap Coast(const Terrain& t, const Edges& e) {
  Painter p(t, 3);
  p.Meadow(1, 1, kSide, kSide, 31);
  auto beach = [](int x) { return 40 + int(3 * std::sin(x / 7.0) + 2 * std::sin(x / 3.0)); };
  auto sea = [](int x) { return 52 + int(3 * std::sin(x / 11.0 + 1)); };
  // Dunes: tongues of the beach reaching up into the meadow, rounded at their tips.
  const auto dune = [](int x) {
    const int tips[][3] = {{22, 4, 33}, {37, 3, 35}, {63, 5, 32}, {80, 3, 34}};  // middle, half width, top
    for (const auto& [mid, half, top] : tips)
      if (std::abs(x - mid) <= half) return top + (std::abs(x - mid) == half ? 1 : 0);
    return 100;
  };
  for (int x = 1; x <= kSide; ++x) {
    p.Fill(x, std::min(beach(x), dune(x)), x, sea(x) - 1, t.Sand);
    for (int y = sea(x); y <= kSide; ++y) {
      p.Ground(x, y, y == sea(x) ? t.Shore : t.Water);
      p.Overlay(x, y, 0);
      p.Block(x, y);
    }
  }
  // Ponds in the meadow and a sandbank out at sea, of many shapes, so that every border is seen.
  struct Pond {
    int x, y;
    double rx, ry;
    uint64_t seed;
  };
  std::vector<Pond> ponds;
  for (int i = 0; i < 18; ++i) {
    const int x = 14 + i * 9 / 2 + (i >= 8 ? 8 : 0);  // the road north runs between them
    const double r = 2.2 + (i * 7 % 5) * 0.35;
    ponds.push_back({x, i % 2 == 0 ? 13 : 19, r + (i % 3 == 0 ? 0.6 : 0), r, uint64_t(i)});
  }
  for (const Pond& pond : ponds)
    for (int y = pond.y - 5; y <= pond.y + 5; ++y)
      for (int x = pond.x - 6; x <= pond.x + 6; ++x) {
        Rng r(Seed(33, pond.seed, uint64_t(x * 131 + y)));
        const double dx = (x - pond.x) / pond.rx, dy = (y - pond.y) / pond.ry;
        if (dx * dx + dy * dy > 1.0 + (r.Below(3) - 1) * 0.06 || x < 11 || x > 89 || (x > 45 && x < 55))
          continue;
        p.Ground(x, y, t.Water);
        p.Overlay(x, y, 0);
        p.Block(x, y);
      }
  for (int y = 62; y <= 68; ++y)
    for (int x = 60; x <= 84; ++x) {
      const double dx = (x - 72) / 11.0, dy = (y - 65) / 2.6 + 0.3 * std::sin(x / 2.0);
      if (dx * dx + dy * dy <= 1.0) p.Fill(x, y, x, y, t.Sand);
    }
  p.Rim(9, 32, false);
  for (int y = 1; y < 40; ++y) p.Fill(49, y, 51, y, t.Path);
  // A dirt track across the meadow, between the ponds.
  for (int x = 10; x <= 90; ++x) {
    const int y = 26 + int(2.5 * std::sin(x / 7.0));
    p.Fill(x, y - 1, x, y + 1, t.Path);
  }
  for (int y = 1; y <= 4; ++y)
    for (int x = 49; x <= 51; ++x) p.At(x, y).Blocked = true;
  for (int x = 49; x <= 51; ++x) p.At(x, 5).Blocked = false;
  p.Thing(62, sea(62) + 2, t.Boat);
  for (int x : {30, 36, 70, 76}) p.Thing(x, beach(x) + 2, t.Rock);
  for (int x = 14; x <= 86; x += 9) p.Tree(x, 30 + (x % 4), x % 2 == 0);
  p.Borders(e);
  serverdata::MapInfo info{
      .Name = "Costa Gris", .Music = ids::kCoastMusic, .Start = {3, 50, 12}, .Zone = "field"};
  SampleMap m = p.Finish(info, true);
  m.Server.Exits = {Exit{.X = 50, .Y = 7, .To = {1, 50, 91}, .Radius = 1}};
  m.Server.Spawns = {{.X = 15, .Y = 42, .W = 70, .H = 8, .NPC = ids::kCrab, .Count = 5, .Respawn = 45}};
  return m;
}

}  // namespace

std::vector<SampleMap> BuildMaps(const Terrain& t, const Edges& e) {
  return {Town(t, e), Forest(t, e), Coast(t, e)};
}

}  // namespace tarvik::sample
