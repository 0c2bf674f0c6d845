/*
 * Paints all terrain art pixel by pixel and cuts it into atlas pieces, so no image files are read
 * here. Small painters each draw one tile, frame or object through a Pen placed at a cell's
 * corner, in coordinates local to that cell. DrawTerrain creates the sheets, runs the painters
 * over them and stores the resulting ids in a Terrain. Within a painter, later strokes cover
 * earlier ones, so statement order decides what shows. Random details come from fixed seeds, which
 * ties the look of a tile to the order of its random draws.
 */
#include "sample/terrain.h"

#include <cmath>

#include "sample/art.h"

namespace tarvik::sample {
namespace {

constexpr int kT = 32;  // tile side

// A smooth noise that wraps every 32 pixels, so tiles join without seams.
double Wave(int x, int y, uint64_t seed) {
  // Two phases in radians, from 0 to just under a full turn. As 97 and 89 share no factor, the
  // pair repeats only after 8633 consecutive seeds.
  const double a = double(seed % 97) / 97.0 * 6.283, b = double(seed % 89) / 89.0 * 6.283;
  const double k = 6.283 / kT;
  // The second wave has half the weight, so the result stays within -0.75 to 0.75; the thresholds
  // in Grass and Earth are chosen against that range. Both waves take a whole number of turns over
  // 32 pixels, which is what makes the edges meet.
  return 0.5 * std::sin(k * x + a) * std::cos(k * y + b) + 0.5 * std::sin(2 * k * (x + y) + b) * 0.5;
}

// The generator comes by reference so that the caller's sequence moves on; a copy would make the
// next scatter repeat the same spots.
void Speckle(Pen& pen, Rng& rng, int count, Ink ink) {
  for (int i = 0; i < count; ++i) pen.Dot(rng.Below(kT), rng.Below(kT), ink);
}

void Grass(Pen pen, uint64_t seed, bool flowers) {
  Rng rng(seed);
  for (int y = 0; y < kT; ++y)
    for (int x = 0; x < kT; ++x) {
      // Turns the noise into a dither level from -1 to 13: 0.25 gives 8.5, cut to 8, and the
      // lowest -0.75 gives -1.5, cut to -1.
      const int level = int((Wave(x, y, seed) + 0.6) * 10);
      pen.Dot(x, y, Dither(x, y, level) ? kGrassDark : kGrass);
    }
  for (int i = 0; i < 14; ++i) {  // blades: a lit tip over a dark root
    const int x = rng.Below(kT), y = 2 + rng.Below(kT - 4);
    pen.Dot(x, y, kGrassLight);
    pen.Dot(x, y + 1, kGrass);
    pen.Dot(x + 1, y + 1, kGrassDark);
  }
  Speckle(pen, rng, 6, kLeafLight);
  if (flowers)
    for (int i = 0; i < 4; ++i) {
      // The margin of 3 leaves room for the petals, which reach one pixel out from the centre.
      const int x = 3 + rng.Below(kT - 6), y = 3 + rng.Below(kT - 6);
      const Ink petal = i % 2 ? kWhite : kGold;
      pen.Dot(x, y - 1, petal), pen.Dot(x - 1, y, petal), pen.Dot(x + 1, y, petal), pen.Dot(x, y + 1, petal);
      pen.Dot(x, y, kRoofLight);
    }
}

// Shared by path, sand and forest floor, which differ only in inks, seed and pebble count.
void Earth(Pen pen, uint64_t seed, Ink dark, Ink mid, Ink light, int pebbles) {
  Rng rng(seed);
  for (int y = 0; y < kT; ++y)
    for (int x = 0; x < kT; ++x) {
      const double w = Wave(x, y, seed);
      // Only the extremes of the noise are dithered. Values from -0.4 to 0.35 stay plain mid ink,
      // so the ground reads as flat with soft patches.
      pen.Dot(x, y,
              w > 0.35   ? (Dither(x, y, 8) ? light : mid)
              : w < -0.4 ? (Dither(x, y, 6) ? dark : mid)
                         : mid);
    }
  Speckle(pen, rng, 10, dark);
  Speckle(pen, rng, 8, light);
  for (int i = 0; i < pebbles; ++i) {
    const int x = 2 + rng.Below(kT - 4), y = 2 + rng.Below(kT - 4);
    pen.Dot(x, y, kStoneLight), pen.Dot(x + 1, y, kStone), pen.Dot(x, y + 1, kStone),
        pen.Dot(x + 1, y + 1, kSlate);
  }
}

void Cobble(Pen pen, uint64_t seed) {
  Rng rng(seed);
  pen.Box(0, 0, kT, kT, kShadow);
  for (int row = 0; row < 4; ++row)
    for (int col = -1; col < 4; ++col) {
      // Stones are 6 pixels wide on an 8-pixel pitch, leaving 2 pixels of shadow as the joint. Odd
      // rows shift by 4, so column -1 starts at -3 and shows its last three pixels at 0 to 2,
      // while column 3 starts at 29 and shows its first three: one stone shape split over the tile
      // edge.
      const int x = col * 8 + (row % 2) * 4 + 1, y = row * 8 + 1;
      // Drawn even for the stones of even rows that lie wholly outside the tile, so changing the
      // column range would also reshuffle the faces of the stones that follow.
      const Ink face = rng.OneIn(3) ? kStoneLight : kStone;
      for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) {
          const int px = x + i, py = y + j;
          if (px < 0 || px >= kT) continue;
          if ((i == 0 || i == 5) && (j == 0 || j == 5)) continue;  // rounded corners
          Ink ink = face;
          if (i == 0 || j == 0) ink = kStoneLight;
          if (i == 5 || j == 5) ink = kSlate;
          pen.Dot(px, py, ink);
        }
    }
}

void Floor(Pen pen) {
  for (int y = 0; y < kT; ++y)
    for (int x = 0; x < kT; ++x) {
      // Four planks of 8 rows, with end seams at columns 0, 13, 26 and 7 (39 wrapped by 32), so
      // that neighbouring planks never break at the same place.
      const int plank = y / 8, seam = (plank * 13) % kT;
      Ink ink = (y % 8 == 7) ? kWoodDark : (y % 8 == 0) ? kWoodLight : kWood;
      if (x == seam && y % 8 != 7) ink = kWoodDark;
      // Grain goes only on plain wood; without the test it would break up the seams and the dark
      // plank gaps.
      if (ink == kWood && Dither(x * 3, y, 2)) ink = kWoodLight;
      pen.Dot(x, y, ink);
    }
}

// Water at frame f of four: crests drift east and bob; the north edge may hold foam on sand.
void Water(Pen pen, int f, bool shore) {
  for (int y = 0; y < kT; ++y)
    for (int x = 0; x < kT; ++x) {
      // The sum lies between -2 and 2. Across x it repeats every 32 pixels and down y every 16, so
      // open water joins itself on all sides.
      const double w = std::sin((x + f * 8) * 6.283 / kT + std::sin(y * 6.283 / 16) * 1.2) +
                       std::cos((y * 2 + f * 4) * 6.283 / kT);
      Ink ink = w > 1.3 ? kWaterLight : w < -1.2 ? kDeep : kWater;
      // These two steps soften the bands next to the hard thresholds. They test for kWater so that
      // pixels already light or deep are left alone.
      if (ink == kWater && w > 0.8 && Dither(x, y, 6)) ink = kWaterLight;
      if (ink == kWater && w < -0.6 && Dither(x, y, 8)) ink = kDeep;
      pen.Dot(x, y, ink);
    }
  // Indexed by frame, so f must be 0 to 3.
  const int sparkles[4][2] = {{5, 9}, {21, 4}, {13, 22}, {27, 17}};
  pen.Dot(sparkles[f][0], sparkles[f][1], kFoam);
  if (!shore) return;
  for (int x = 0; x < kT; ++x) {
    // The sand and foam reach down 3, 4 or 5 rows. With x at 4 and f at 0 the sine is almost 1,
    // the bracket just under 3 is cut to 2, and the reach is 5. Row number reach then gets the
    // solid foam line.
    const int reach = 3 + int(2 * std::sin((x + f * 6) * 6.283 / 16) + 1);
    for (int y = 0; y < reach; ++y)
      pen.Dot(x, y, y < 2 ? kSandLight : (Dither(x, y + f, 10) ? kFoam : kWaterLight));
    pen.Dot(x, reach, kFoam);
  }
}

// A timbered wall: plaster between dark beams, a stone footing.
void Wall(Pen pen, int kind) {
  // The plain wall is painted in full for every kind, and window, door or brace go over it. The
  // door has to come after the footing because it runs down to the last row.
  pen.Mix(0, 0, kT, kT, kSandLight, kSand, 4);
  pen.Box(0, 0, kT, 3, kWoodDark);
  pen.Box(0, 3, kT, 1, kWood);
  pen.Box(0, 0, 2, kT, kWoodDark);
  pen.Box(30, 0, 2, kT, kWoodDark);
  pen.Box(0, 25, kT, 7, kStone);
  // Joints fall at columns 0, 11, 16 and 27, since every second one moves by 3; the uneven spacing
  // suggests blocks of different widths.
  for (int x = 0; x < kT; x += 8) pen.Box(x + (x / 8 % 2) * 3, 25, 1, 7, kSlate);
  pen.Box(0, 25, kT, 1, kStoneLight);
  pen.Box(0, 31, kT, 1, kSlate);
  if (kind == 1) {  // window: glass with a cross and a sill
    pen.Box(9, 7, 14, 13, kWoodDark);
    pen.Mix(10, 8, 12, 11, kWater, kWaterLight, 5);
    pen.Box(10, 8, 4, 3, kFoam);
    pen.Box(15, 8, 2, 11, kWoodDark), pen.Box(10, 13, 12, 1, kWoodDark);
    pen.Box(8, 20, 16, 2, kWoodLight);
    pen.Dot(11, 19, kRoofLight), pen.Dot(13, 19, kGold), pen.Dot(19, 19, kRoofLight);  // flower box
  } else if (kind == 2) {                                                              // door
    pen.Box(7, 5, 18, 27, kWoodDark);
    pen.Box(8, 6, 16, 26, kWood);
    for (int x = 11; x < 24; x += 4) pen.Box(x, 6, 1, 26, kWoodDark);
    pen.Box(8, 6, 16, 1, kWoodLight);
    pen.Box(20, 18, 2, 2, kGold);
  } else if (kind == 3) {  // side wall seen from inside: beams only
    pen.Line(2, 4, 29, 24, kWoodDark);
  }
}

// Roof shingles: each piece knows whether it is the ridge, the slope or the eave, and an edge.
void Roof(Pen pen, int row, int col) {
  for (int y = 0; y < kT; ++y)
    for (int x = 0; x < kT; ++x) {
      // Courses are 6 rows high and every second one shifts its joints by 4, half a shingle. As 32
      // is not a multiple of 6, the last course has only two rows.
      const int course = y / 6, off = (course % 2) * 4;
      Ink ink = ((x + off) % 8 == 0) ? kRoofDark
                : (y % 6 == 5)       ? kRoofDark
                : (y % 6 == 0)       ? kRoofLight
                                     : kRoof;
      // Row 0 is lightened, the slope lightly darkened and the eave darkened most, giving one
      // gradient over the three rows of pieces. Only plain shingle pixels change, so joints and
      // course lines stay sharp.
      if (ink == kRoof && Dither(x, y, row == 0 ? 3 : row == 2 ? 9 : 5))
        ink = row == 0 ? kRoofLight : kRoofDark;
      pen.Dot(x, y, ink);
    }
  if (row == 0) pen.Box(0, 0, kT, 4, kWoodDark), pen.Box(0, 1, kT, 1, kWoodLight);  // ridge beam
  if (row == 2) pen.Box(0, 27, kT, 5, kShadow), pen.Box(0, 26, kT, 1, kRoofDark);   // eave shadow
  // Painted after ridge and eave so the boards run unbroken over the full height of the piece.
  if (col == 0) pen.Box(0, 0, 3, kT, kWoodDark), pen.Box(1, 0, 1, kT, kWoodLight);  // barge boards
  if (col == 2) pen.Box(29, 0, 3, kT, kWoodDark), pen.Box(30, 0, 1, kT, kWood);
}

void Oak(Pen pen, uint64_t seed) {  // 64 by 96
  Rng rng(seed);
  pen.Box(28, 60, 9, 34, kWood);
  pen.Box(28, 60, 3, 34, kWoodLight);
  pen.Box(34, 60, 3, 34, kWoodDark);
  pen.Line(30, 92, 24, 95, kWoodDark), pen.Line(35, 92, 41, 95, kWoodDark);
  const int blobs[][3] = {{32, 40, 22}, {18, 50, 14}, {46, 50, 14}, {24, 28, 14}, {40, 26, 15}, {32, 16, 13}};
  // The crown comes after the trunk and hides its top end.
  for (auto& b : blobs) pen.Ball(b[0], b[1], b[2], b[2] - 2, kForest, kGrassDark, kGrass);
  for (int i = 0; i < 40; ++i) {  // lit leaves on the upper left
    const int x = 12 + rng.Below(30), y = 6 + rng.Below(34);
    // Leaves land only on pixels already painted and above the diagonal: (20, 30) sums to 50 and
    // may be lit, (40, 30) sums to 70 and is not. The ink is drawn only on a hit, so reshaping the
    // crown also moves later leaves and the apples.
    if (pen.At(x, y) != kNone && x + y < 60) pen.Dot(x, y, rng.OneIn(3) ? kLeafLight : kGrassLight);
  }
  for (int i = 0; i < 5; ++i) {  // a few apples
    const int x = 14 + rng.Below(36), y = 20 + rng.Below(36);
    if (pen.At(x, y) != kNone) pen.Dot(x, y, kRoof), pen.Dot(x, y - 1, kRoofLight);
  }
  pen.Outline(64, 96);
}

void Pine(Pen pen) {  // 64 by 96
  pen.Box(29, 74, 6, 20, kWood);
  pen.Box(29, 74, 2, 20, kWoodLight);
  for (int tier = 0; tier < 4; ++tier) {
    // Tiers start 16 rows apart but are 26 high, so each covers the lowest 10 rows of the one
    // above. The last ends at row 79 and hides the trunk's top, which starts at 74.
    const int top = 6 + tier * 16, height = 26, half = 10 + tier * 6;
    for (int y = 0; y < height; ++y) {
      // Half width grows from 0 at the tip; in the last tier it reaches 28 * 25 / 26 = 26, so the
      // tree spans columns 6 to 58 of its 64.
      const int w = half * y / height;
      for (int x = -w; x <= w; ++x) {
        const bool lit = x < -w / 3;
        Ink ink = lit ? kGrassDark : x > w / 2 ? kForest : (Dither(x + 32, y, 6) ? kForest : kGrassDark);
        if (lit && Dither(x + 32, y + top, 5)) ink = kGrass;
        pen.Dot(32 + x, top + y, ink);
      }
    }
  }
  pen.Outline(64, 96);
}

void Bush(Pen pen) {
  pen.Ball(11, 20, 9, 8, kForest, kGrassDark, kGrass);
  pen.Ball(21, 19, 9, 9, kForest, kGrassDark, kGrass);
  pen.Ball(16, 14, 8, 7, kGrassDark, kGrass, kGrassLight);
  pen.Dot(12, 16, kRoofLight), pen.Dot(20, 13, kRoofLight), pen.Dot(23, 20, kRoofLight);
  pen.Outline(kT, kT);
}

void Rock(Pen pen, bool ore) {
  pen.Ball(16, 20, 12, 9, kSlate, kStone, kStoneLight);
  pen.Ball(10, 22, 6, 5, kShadow, kSlate, kStone);
  if (ore) {
    const int veins[][2] = {{14, 17}, {19, 21}, {22, 16}, {11, 23}};
    for (auto& v : veins) pen.Dot(v[0], v[1], kGold), pen.Dot(v[0] + 1, v[1], kSandLight);
  }
  pen.Outline(kT, kT);
}

void Stump(Pen pen) {
  pen.Box(9, 16, 14, 10, kWood);
  pen.Box(9, 16, 4, 10, kWoodLight), pen.Box(19, 16, 4, 10, kWoodDark);
  pen.Ball(16, 16, 7, 3, kDirtLight, kWoodLight, kSand);
  pen.Dot(16, 16, kWoodDark);
  pen.Outline(kT, kT);
}

void Fence(Pen pen) {
  for (int x : {4, 26}) pen.Box(x, 8, 3, 20, kWood), pen.Box(x, 8, 1, 20, kWoodLight);
  pen.Box(0, 12, kT, 3, kWood), pen.Box(0, 12, kT, 1, kWoodLight);
  pen.Box(0, 21, kT, 3, kWood), pen.Box(0, 21, kT, 1, kWoodLight);
  pen.Outline(kT, kT);
}

void Sign(Pen pen) {
  pen.Box(15, 14, 3, 16, kWoodDark);
  pen.Box(4, 5, 24, 12, kWood);
  pen.Box(4, 5, 24, 1, kWoodLight), pen.Box(4, 16, 24, 1, kWoodDark);
  pen.Box(7, 8, 14, 1, kWoodDark), pen.Box(7, 11, 18, 1, kWoodDark), pen.Box(7, 14, 10, 1, kWoodDark);
  pen.Outline(kT, kT);
}

void Barrel(Pen pen) {
  pen.Ball(16, 18, 10, 11, kWoodDark, kWood, kWoodLight);
  pen.Box(6, 11, 21, 2, kSlate), pen.Box(6, 24, 21, 2, kSlate);
  pen.Ball(16, 9, 8, 2, kWoodDark, kWood, kWoodLight);
  pen.Outline(kT, kT);
}

void Well(Pen pen) {
  pen.Ball(16, 22, 13, 8, kSlate, kStone, kStoneLight);
  pen.Ball(16, 20, 9, 4, kDeep, kDeep, kWater);
  pen.Box(4, 2, 3, 20, kWood), pen.Box(25, 2, 3, 20, kWood);
  pen.Box(2, 1, 28, 3, kRoof), pen.Box(2, 1, 28, 1, kRoofLight);
  pen.Box(15, 4, 2, 12, kStone);
  pen.Outline(kT, kT);
}

void Boat(Pen pen) {  // 64 by 32
  for (int y = 0; y < 12; ++y) {
    // The square makes the hull narrow slowly at first and fast near the keel: row 3 is inset by
    // 0, row 6 by 3 and row 11 by 10, leaving a width of 36.
    const int inset = y * y / 12;
    pen.Box(4 + inset, 14 + y, 56 - 2 * inset, 1, y < 3 ? kWoodLight : y < 8 ? kWood : kWoodDark);
  }
  pen.Box(10, 15, 44, 2, kWoodDark);
  pen.Box(31, 0, 2, 15, kWoodDark);
  pen.Box(22, 2, 9, 11, kWhite), pen.Box(22, 2, 2, 11, kStoneLight);
  pen.Outline(64, 32);
}

void Campfire(Pen pen, int f) {
  pen.Line(6, 26, 25, 20, kWoodDark), pen.Line(6, 20, 25, 26, kWood);
  pen.Ball(8, 27, 3, 2, kSlate, kStone, kStoneLight), pen.Ball(24, 27, 3, 2, kSlate, kStone, kStoneLight);
  // One entry per frame, so f must be 0 to 2.
  const int sway[3] = {0, 1, -1};
  for (int y = 0; y < 16; ++y) {
    // Here y counts upward from the base at row 22. The flame is 5 wide at the bottom, swells to 7
    // at y 3 and 4, and narrows to 3 at the top.
    const int w = (16 - y) / 3 + (y < 4 ? y : 3);
    // Only the part above y 6 sways, so the base stays on the logs.
    const int x0 = 16 + (y > 6 ? sway[f] : 0) - w / 2;
    for (int x = 0; x < w; ++x) {
      const int d = std::abs(x - w / 2);
      // Colour goes by distance from the middle: at width 7 the centre pixel is pale, its two
      // neighbours gold and the rest red. Above y 9 the pale core stops.
      pen.Dot(x0 + x, 22 - y, d < w / 4 && y < 10 ? kSandLight : d < w / 3 ? kGold : kRoofLight);
    }
  }
  pen.Dot(16 + sway[(f + 1) % 3] * 3, 4 + f, kGold);
  pen.Outline(kT, kT);
}

// Frame f of four of the rain: 128 by 128 streaks that tile, a quarter further down each frame.
void RainCurtain(Pen pen, int f) {
  // The same seed in every frame gives the same 90 streaks, so frames differ only by the shift; a
  // seed per frame would make the rain flicker.
  Rng rng(77);
  for (int i = 0; i < 90; ++i) {
    const int x = rng.Below(128), y = rng.Below(128) + f * 32, len = 4 + rng.Below(6);
    // Adding 256 keeps the left side of the remainder positive, since a negative one would give a
    // negative column. With x 5, f 1 and j 0 the sum is 5 - 10 + 256 = 251, which wraps to 123.
    for (int j = 0; j < len; ++j)
      pen.Dot((x - (j + f * 32) / 3 + 256) % 128, (y + j) % 128, j < 2 ? kFoam : kWaterLight);
  }
}

}  // namespace

// Each call adds new sheets to the atlas. A reference to a sheet's picture is never used here
// after the next NewSheet, so nothing depends on it staying valid; keep that when adding sheets.
Terrain DrawTerrain(Atlas& atlas) {
  Terrain t;
  // Sheet of ground tiles: 8 by 4 cells.
  t.GroundSheet = atlas.NewSheet(8 * kT, 4 * kT);
  image::Picture& ground = atlas.Sheet(t.GroundSheet);
  int cell = 0;
  // Hands out cells left to right, then down: cell 8 is at (0, 32). Drawing and cutting share one
  // position, so the two cannot drift apart. The sheet has 32 cells and 13 are taken.
  auto groundCell = [&](auto draw) {
    const int x = (cell % 8) * kT, y = (cell / 8) * kT;
    ++cell;
    draw(Pen(ground, x, y));
    return atlas.Cut(t.GroundSheet, x, y, kT, kT);
  };
  for (int i = 0; i < 4; ++i)
    t.Grass[size_t(i)] = groundCell([&](Pen p) { Grass(p, Seed(1, uint64_t(i)), i == 3); });
  for (int i = 0; i < 2; ++i)
    t.Path[size_t(i)] =
        groundCell([&](Pen p) { Earth(p, Seed(2, uint64_t(i)), kDirtDark, kDirt, kDirtLight, 2); });
  for (int i = 0; i < 2; ++i)
    t.Sand[size_t(i)] =
        groundCell([&](Pen p) { Earth(p, Seed(3, uint64_t(i)), kDirtLight, kSand, kSandLight, 1); });
  for (int i = 0; i < 2; ++i)
    t.Cobble[size_t(i)] = groundCell([&](Pen p) { Cobble(p, Seed(4, uint64_t(i))); });
  t.Floor = groundCell([](Pen p) { Floor(p); });
  for (int i = 0; i < 2; ++i)
    t.Forest[size_t(i)] =
        groundCell([&](Pen p) { Earth(p, Seed(5, uint64_t(i)), kForest, kGrassDark, kGrass, 0); });

  // Water: four frames each of open water and of water meeting sand on its north edge.
  const int64_t waterSheet = atlas.NewSheet(4 * kT, 2 * kT);
  std::vector<int64_t> open, shore;
  for (int f = 0; f < 4; ++f) {
    Water(Pen(atlas.Sheet(waterSheet), f * kT, 0), f, false);
    Water(Pen(atlas.Sheet(waterSheet), f * kT, kT), f, true);
    open.push_back(atlas.Cut(waterSheet, f * kT, 0, kT, kT));
  }
  // WaterFirst and WaterLast bracket everything made for water: four open frames, four shore
  // frames and the two animations. With ids handed out in rising order the pair works as a range,
  // so cut nothing unrelated in between.
  t.WaterFirst = open.front();
  for (int f = 0; f < 4; ++f) shore.push_back(atlas.Cut(waterSheet, f * kT, kT, kT, kT));
  t.Water = atlas.Animate(open, 8);
  t.Shore = atlas.Animate(shore, 8);
  t.WaterLast = t.Shore;

  // Buildings: walls in a row, then the nine roof pieces.
  const int64_t houseSheet = atlas.NewSheet(8 * kT, 2 * kT);
  image::Picture& house = atlas.Sheet(houseSheet);
  // The kind is also the column, so the four cuts below must follow the order plain, window, door,
  // side.
  for (int k = 0; k < 4; ++k) Wall(Pen(house, k * kT, 0), k);
  t.Wall = atlas.Cut(houseSheet, 0, 0, kT, kT);
  t.Window = atlas.Cut(houseSheet, kT, 0, kT, kT);
  t.Door = atlas.Cut(houseSheet, 2 * kT, 0, kT, kT);
  t.WallSide = atlas.Cut(houseSheet, 3 * kT, 0, kT, kT);
  const int64_t roofSheet = atlas.NewSheet(3 * kT, 3 * kT);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      Roof(Pen(atlas.Sheet(roofSheet), c * kT, r * kT), r, c);
      // Row by row, so index 0 is the left ridge piece, 4 the middle slope and 8 the right eave.
      t.Roof[size_t(r * 3 + c)] = atlas.Cut(roofSheet, c * kT, r * kT, kT, kT);
    }

  // Things that stand: two trees on a tall sheet, the small ones in 32-pixel cells.
  const int64_t treeSheet = atlas.NewSheet(2 * 64, 96);
  Oak(Pen(atlas.Sheet(treeSheet), 0, 0), 9);
  Pine(Pen(atlas.Sheet(treeSheet), 64, 0));
  t.Oak = atlas.Cut(treeSheet, 0, 0, 64, 96);
  t.Pine = atlas.Cut(treeSheet, 64, 0, 64, 96);
  const int64_t propSheet = atlas.NewSheet(8 * kT, 2 * kT);
  image::Picture& props = atlas.Sheet(propSheet);
  int slot = 0;
  // Each prop has a cell of its own; `side` pixels of its corner are cut.
  auto prop = [&](auto draw, int side = kT) {
    // Slots fill in call order, and the sheet holds 16. The spark takes slot 13, at (160, 32), so
    // two remain before a taller sheet is needed.
    const int x = (slot % 8) * kT, y = (slot / 8) * kT;
    ++slot;
    draw(Pen(props, x, y));
    return atlas.Cut(propSheet, x, y, side, side);
  };
  t.Bush = prop([](Pen p) { Bush(p); });
  t.Rock = prop([](Pen p) { Rock(p, false); });
  t.Ore = prop([](Pen p) { Rock(p, true); });
  t.Stump = prop([](Pen p) { Stump(p); });
  t.Fence = prop([](Pen p) { Fence(p); });
  t.Sign = prop([](Pen p) { Sign(p); });
  t.Barrel = prop([](Pen p) { Barrel(p); });
  t.Well = prop([](Pen p) { Well(p); });
  std::vector<int64_t> fire;
  for (int f = 0; f < 3; ++f) fire.push_back(prop([f](Pen p) { Campfire(p, f); }));
  t.Campfire = atlas.Animate(fire, 6);
  t.Tuft = prop([](Pen p) {
    // Blade roots stand 2 pixels apart and tips 3, so the tuft fans out; odd blades are shorter
    // and lighter.
    for (int i = 0; i < 5; ++i)
      p.Line(12 + i * 2, 26, 10 + i * 3, 18 + (i % 2) * 3, i % 2 ? kGrassLight : kGrass);
    p.Outline(kT, kT, kGrassDark);
  });
  t.Flowers = prop([](Pen p) {
    const int spots[][2] = {{8, 10}, {20, 8}, {14, 20}, {25, 22}, {6, 25}};
    for (int i = 0; i < 5; ++i) {
      const auto [x, y] = std::pair(spots[i][0], spots[i][1]);
      const Ink petal = i % 2 ? kWhite : kRoofLight;
      p.Dot(x, y - 1, petal), p.Dot(x - 1, y, petal), p.Dot(x + 1, y, petal), p.Dot(x, y + 1, petal),
          p.Dot(x, y, kGold);
      p.Dot(x, y + 2, kGrassDark);
    }
  });
  // Two crossed boxes make a 4 by 4 dot without corners, and side 4 cuts just that instead of the
  // whole cell.
  t.Spark = prop([](Pen p) { p.Box(1, 0, 2, 4, kWhite), p.Box(0, 1, 4, 2, kWhite); }, 4);
  const int64_t boatSheet = atlas.NewSheet(64, 32);
  Boat(Pen(atlas.Sheet(boatSheet), 0, 0));
  t.Boat = atlas.Cut(boatSheet, 0, 0, 64, 32);

  t.RainSheet = atlas.NewSheet(4 * 128, 128);
  const int64_t rainSheet = t.RainSheet;
  for (int f = 0; f < 4; ++f) RainCurtain(Pen(atlas.Sheet(rainSheet), f * 128, 0), f);
  // Only frame 0 is cut, under the id t.Rain already holds in a fresh Terrain. The other frames
  // lie at steps of 128 pixels to the right on the sheet that t.RainSheet names.
  atlas.CutAt(t.Rain, rainSheet, 0, 0, 128, 128);
  return t;
}

}  // namespace tarvik::sample
