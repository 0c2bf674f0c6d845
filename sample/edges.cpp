#include "sample/edges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "sample/art.h"

namespace tarvik::sample {
namespace {

constexpr int kT = 32;
constexpr int kPerRow = 16;    // pieces to a sheet row
constexpr double kReach = 16;  // half the side of the square the outline is smoothed over

// Neighbour i's cell, as (column, row) offsets.
constexpr std::array<std::array<int, 2>, 8> kAround{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

double overlap(double a0, double a1, double b0, double b1) {
  return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// How much of the square around pixel (x, y) of the middle tile lies inside the ground, from 0
// to 1, for the middle tile inside or not and its neighbours by the mask.
double cover(bool middle, uint8_t mask, double x, double y) {
  const double px = kT + x + 0.5, py = kT + y + 0.5;
  double inside = 0;
  for (int cy = -1; cy <= 1; ++cy)
    for (int cx = -1; cx <= 1; ++cx) {
      bool in = middle;
      if (cx != 0 || cy != 0) {
        const auto at = std::ranges::find(kAround, std::array{cx, cy});
        in = (mask >> (at - kAround.begin()) & 1) != 0;
      }
      if (!in) continue;
      const double x0 = (cx + 1) * kT, y0 = (cy + 1) * kT;
      inside +=
          overlap(px - kReach, px + kReach, x0, x0 + kT) * overlap(py - kReach, py + kReach, y0, y0 + kT);
    }
  return inside / (4 * kReach * kReach);
}

// The outline's level at a pixel: a little inside the ground's own tiles, so that straight sides
// lie off the tile's edge and corners come out round, and wandering the same way in every tile,
// so that neighbours meet.
double level(int x, int y) {
  const double k = 6.283 / kT;
  return 0.64 + 0.09 * std::sin(k * x + 1.3) * std::cos(k * y * 2 + 0.4) + 0.05 * std::sin(k * (x + y) * 3);
}

image::Color texel(const image::Picture& p, int x, int y) {
  return p.At(p.Bounds().X0 + x, p.Bounds().Y0 + y);
}

// One piece into a cell: the ground's texture where the outline takes in, the other texture (or
// nothing, for an overlay) elsewhere; water keeps a seam of foam along its side of the line.
void piece(image::Picture& sheet, int cellX, int cellY, bool middle, uint8_t mask,
           const image::Picture& ground, const image::Picture* other, bool foam) {
  for (int y = 0; y < kT; ++y)
    for (int x = 0; x < kT; ++x) {
      const double c = cover(middle, mask, x, y), l = level(x, y);
      image::Color colour{0, 0, 0, 0};
      if (c > l)
        colour = foam && c < l + 0.07 ? Colour(kFoam) : texel(ground, x, y);
      else if (other != nullptr)
        colour = texel(*other, x, y);
      sheet.Set(cellX + x, cellY + y, colour);
    }
}

std::vector<uint8_t> shapes(bool inside) {
  std::vector<uint8_t> out;
  for (int m = 0; m < 256; ++m) {
    const auto mask = uint8_t(m);
    if (inside ? InShape(mask) == mask && mask != 255 : OutShape(mask) == mask && mask != 0)
      out.push_back(mask);
  }
  return out;
}

// A sheet of pieces, cut one by one in shape order.
class Cutter {
 public:
  Cutter(Atlas& atlas, size_t count) : atlas_(atlas) {
    const int rows = int((count + kPerRow - 1) / kPerRow);
    sheet_ = atlas.NewSheet(kPerRow * kT, rows * kT);
  }
  int64_t Next(const auto& draw) {
    const int x = (slot_ % kPerRow) * kT, y = (slot_ / kPerRow) * kT;
    ++slot_;
    draw(atlas_.Sheet(sheet_), x, y);
    return atlas_.Cut(sheet_, x, y, kT, kT);
  }

 private:
  Atlas& atlas_;
  int64_t sheet_ = 0;
  int slot_ = 0;
};

// Pieces of a still ground against another, and its overlays.
EdgeSet still(Atlas& atlas, int64_t ground, int64_t other) {
  EdgeSet set;
  const image::Picture g = atlas.Picture(ground).Clone(), o = atlas.Picture(other).Clone();
  const std::vector<uint8_t> in = shapes(true), out = shapes(false);
  Cutter cut(atlas, in.size() + out.size());
  for (const uint8_t m : in)
    set.In[m] = cut.Next([&](image::Picture& s, int x, int y) { piece(s, x, y, true, m, g, &o, false); });
  for (const uint8_t m : out)
    set.Out[m] =
        cut.Next([&](image::Picture& s, int x, int y) { piece(s, x, y, false, m, g, nullptr, false); });
  set.First = set.In.begin()->second;
  return set;
}

// Water's pieces against one ground, each moving through the water's four frames.
EdgeSet water(Atlas& atlas, const Terrain& t, int64_t other) {
  EdgeSet set;
  const image::Picture o = atlas.Picture(other).Clone();
  std::array<image::Picture, 4> frames;
  for (int f = 0; f < 4; ++f) frames[size_t(f)] = atlas.Picture(t.WaterFirst + f).Clone();
  const std::vector<uint8_t> in = shapes(true);
  Cutter cut(atlas, in.size() * 4);
  set.First = atlas.LastGraphic() + 1;
  for (const uint8_t m : in) {
    std::vector<int64_t> moving;
    for (const auto& frame : frames)
      moving.push_back(
          cut.Next([&](image::Picture& s, int x, int y) { piece(s, x, y, true, m, frame, &o, true); }));
    set.In[m] = atlas.Animate(moving, 8);
  }
  return set;
}

}  // namespace

uint8_t InShape(uint8_t mask) {
  uint8_t out = mask & 0x55;
  for (int corner = 1; corner < 8; corner += 2) {
    const int a = corner - 1, b = (corner + 1) % 8;
    if ((mask >> corner & 1) && (mask >> a & 1) && (mask >> b & 1)) out |= uint8_t(1u << corner);
  }
  return out;
}

uint8_t OutShape(uint8_t mask) {
  uint8_t out = mask & 0x55;
  for (int corner = 1; corner < 8; corner += 2) {
    const int a = corner - 1, b = (corner + 1) % 8;
    if ((mask >> corner & 1) && !(mask >> a & 1) && !(mask >> b & 1)) out |= uint8_t(1u << corner);
  }
  return out;
}

Edges DrawEdges(Atlas& atlas, const Terrain& t) {
  Edges e;
  e.WaterSand = water(atlas, t, t.Sand[0]);
  e.WaterGrass = water(atlas, t, t.Grass[0]);
  e.WaterFirst = e.WaterSand.First;
  e.WaterLast = atlas.LastGraphic();
  // The water's overlays, on sand and grass alike: the first frame, its foam, nothing else.
  EdgeSet overlays;
  {
    const image::Picture w = atlas.Picture(t.WaterFirst).Clone();
    const std::vector<uint8_t> out = shapes(false);
    Cutter cut(atlas, out.size());
    for (const uint8_t m : out)
      overlays.Out[m] =
          cut.Next([&](image::Picture& s, int x, int y) { piece(s, x, y, false, m, w, nullptr, true); });
  }
  e.WaterSand.Out = e.WaterGrass.Out = overlays.Out;
  e.SandGrass = still(atlas, t.Sand[0], t.Grass[0]);
  e.PathGrass = still(atlas, t.Path[0], t.Grass[0]);
  return e;
}

}  // namespace tarvik::sample
