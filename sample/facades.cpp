/*
 * Draws the wall and roof tiles of buildings, 128 walls and then 160 roofs, and records the atlas
 * number of each. DrawFacades gives each list a sheet of its own, hands one 32 by 32 cell at a
 * time to WallPiece or RoofPiece, and cuts the cell once it is drawn. The piece's number alone
 * decides the drawing: divisions and remainders of it choose material, feature and colours, and it
 * seeds the random details too. So pieces share no state, and entry i of a list is the drawing of
 * number i.
 */
#include "sample/facades.h"

#include "sample/art.h"

namespace tarvik::sample {
namespace {

constexpr int kT = 32;
// Both counts must be multiples of kPerRow, since the sheets' heights come from a whole division:
// 128 makes 8 rows, while 130 would still make 8 and leave two pieces below the sheet. They must
// also stay within 256, because Marks tells pieces apart by eight bits.
constexpr int kWalls = 128;
constexpr int kRoofs = 160;
constexpr int kPerRow = 16;

struct Ramp {
  Ink dark, mid, light;
};

// The stones of a wall's footing, or the nails of a roof's eave, light or dark by the bits of the
// piece's number: no two pieces of a run are drawn alike.
void Marks(Pen& pen, int y, int number, Ink off, Ink on) {
  // Bit 0 is the leftmost mark: number 5 lights the first and the third.
  for (int bit = 0; bit < 8; ++bit) pen.Box(bit * 4, y, 3, 2, (number >> bit & 1) ? on : off);
}

void WallPiece(Pen pen, int i) {
  // The stonework and brickwork draw from this generator before the ivy does, so a draw added
  // there also moves the leaves of the same piece, but of no other.
  Rng rng(Seed(71, uint64_t(i)));
  // Neighbouring numbers share their walls' make, so that a building taking a run of them reads as one.
  const int style = i * 3 / kWalls, feature = i % 6;
  // Numbers 0 to 42 are plaster, 43 to 85 stone, 86 to 127 brick. Number 103 gives 309 / 128 = 2,
  // brick; 103 % 6 = 1, a shuttered window; and 103 / 6 % 4 = 1, the cloth colours.
  const Ramp shutters[] = {{kWoodDark, kWood, kWoodLight},
                           {kCloth, kClothLight, kWhite},
                           {kRoofDark, kRoof, kRoofLight},
                           {kGrassDark, kGrass, kGrassLight}};
  const Ramp& shutter = shutters[i / 6 % 4];
  if (style == 0) {  // plaster between beams
    pen.Mix(0, 0, kT, kT, kSandLight, kSand, 3 + i % 4);
    pen.Box(0, 0, kT, 3, kWoodDark);
    pen.Box(0, 0, 2, kT, kWoodDark), pen.Box(30, 0, 2, kT, kWoodDark);
    if (i / 6 % 2) pen.Line(2, 3, 29, 24, kWoodDark);
  } else if (style == 1) {  // dressed stone
    pen.Box(0, 0, kT, kT, kStone);
    // Odd rows shift by half a stone, so columns start at -1 to fill the left edge that the shift
    // leaves open.
    for (int row = 0; row < 4; ++row)
      for (int col = -1; col < 4; ++col) {
        const int x = col * 10 + (row % 2) * 5, y = row * 6;
        pen.Box(x, y, 9, 5, rng.OneIn(3) ? kStoneLight : kStone);
        pen.Box(x, y + 5, 10, 1, kSlate), pen.Box(x + 9, y, 1, 5, kSlate);
      }
  } else {  // brick
    pen.Box(0, 0, kT, kT, kRoofDark);
    for (int row = 0; row < 8; ++row)
      for (int col = -1; col < 5; ++col) {
        const int x = col * 8 + (row % 2) * 4, y = row * 3;
        pen.Box(x, y, 7, 2, rng.OneIn(4) ? kRoofLight : kRoof);
      }
  }
  switch (feature) {
    case 1:  // a window with shutters
      pen.Box(9, 6, 14, 12, kWoodDark), pen.Mix(10, 7, 12, 10, kWater, kWaterLight, 5);
      pen.Box(15, 7, 2, 10, kWoodDark);
      pen.Box(5, 6, 4, 12, shutter.mid), pen.Box(23, 6, 4, 12, shutter.mid);
      pen.Box(5, 6, 1, 12, shutter.light), pen.Box(26, 6, 1, 12, shutter.dark);
      break;
    case 2:  // two narrow windows
      for (const int x : {5, 19}) {
        pen.Box(x, 5, 8, 14, kWoodDark), pen.Mix(x + 1, 6, 6, 12, kWater, kWaterLight, 4);
        pen.Box(x, 19, 8, 2, shutter.light);
      }
      break;
    case 3:  // a lamp on a bracket
      pen.Box(14, 8, 5, 2, kOutline), pen.Box(15, 10, 3, 6, kGold), pen.Box(16, 11, 1, 4, kSandLight);
      pen.Box(14, 16, 5, 1, kOutline);
      break;
    case 4:  // ivy climbing
      for (int k = 0; k < 40; ++k) {
        const int x = rng.Below(14) + (i % 2 ? 0 : 18), y = 4 + rng.Below(20);
        pen.Dot(x, y, rng.OneIn(3) ? kGrassLight : kGrassDark);
      }
      break;
    case 5:  // a hanging sign
      pen.Box(6, 4, 20, 2, kWoodDark), pen.Box(8, 6, 1, 3, kOutline), pen.Box(23, 6, 1, 3, kOutline);
      pen.Box(7, 9, 18, 9, shutter.mid), pen.Box(7, 9, 18, 1, shutter.light);
      pen.Box(10, 12, 12, 1, kOutline), pen.Box(10, 15, 8, 1, kOutline);
      break;
    default:
      break;
  }
  pen.Box(0, 26, kT, 6, kSlate);
  Marks(pen, 27, i, kStone, kStoneLight);
  pen.Box(0, 31, kT, 1, kShadow);
}

void RoofPiece(Pen pen, int i) {
  Rng rng(Seed(73, uint64_t(i)));
  const Ramp r{kRoofDark, kRoof, kRoofLight};
  // Every fifth piece carries a feature, the four taken in turn: 0 moss, 5 a chimney, 10 a dormer,
  // 15 a patch, 20 moss again. Courses are 5, 6 or 7 pixels high, changing every seven pieces.
  const int feature = i % 5 == 0 ? i / 5 % 4 + 1 : 0, course = 5 + i / 7 % 3;
  for (int y = 0; y < kT; ++y)
    for (int x = 0; x < kT; ++x) {
      const int row = y / course, off = (row % 2) * 4;
      Ink ink =
          ((x + off) % 8 == 0) || (y % course == course - 1) ? r.dark : (y % course == 0 ? r.light : r.mid);
      // Shading touches the middle tone only, so joints and lit edges stay clear.
      if (ink == r.mid && Dither(x, y, 3 + i % 5)) ink = r.dark;
      pen.Dot(x, y, ink);
    }
  switch (feature) {
    case 1:  // moss
      for (int k = 0; k < 30; ++k) pen.Dot(rng.Below(kT), rng.Below(24), rng.OneIn(2) ? kGrassDark : kForest);
      break;
    case 2:  // a chimney
      pen.Box(18, 2, 8, 20, kStone), pen.Box(18, 2, 2, 20, kStoneLight), pen.Box(17, 0, 10, 3, kSlate);
      break;
    case 3:  // a dormer window
      pen.Box(8, 8, 16, 14, kWoodDark), pen.Mix(11, 11, 10, 9, kWater, kWaterLight, 6);
      pen.Line(7, 8, 16, 2, r.dark), pen.Line(16, 2, 25, 8, r.dark);
      break;
    case 4:  // a patch of newer shingles
      pen.Mix(4 + rng.Below(10), 4 + rng.Below(8), 12, 10, r.light, r.mid, 6);
      break;
    default:
      break;
  }
  Marks(pen, 29, i, r.dark, kGold);
}

}  // namespace

Facades DrawFacades(Atlas& atlas) {
  Facades f;
  const int64_t walls = atlas.NewSheet(kPerRow * kT, kWalls / kPerRow * kT);
  for (int i = 0; i < kWalls; ++i) {
    const int x = i % kPerRow * kT, y = i / kPerRow * kT;
    WallPiece(Pen(atlas.Sheet(walls), x, y), i);
    f.Walls.push_back(atlas.Cut(walls, x, y, kT, kT));
  }
  const int64_t roofs = atlas.NewSheet(kPerRow * kT, kRoofs / kPerRow * kT);
  for (int i = 0; i < kRoofs; ++i) {
    const int x = i % kPerRow * kT, y = i / kPerRow * kT;
    RoofPiece(Pen(atlas.Sheet(roofs), x, y), i);
    f.Roofs.push_back(atlas.Cut(roofs, x, y, kT, kT));
  }
  return f;
}

}  // namespace tarvik::sample
