/*
 * Draws everything that moves or is worn or carried, plus effects, projectiles and icons, and
 * enters it in the atlas. DrawFigures owns the order of work: it makes a sheet, gives each cell to
 * one of the drawing functions through a Pen set at that cell's corner, cuts the cell into a
 * graphic, and joins frames into animations. Bodies, heads, gear and effects go into the atlas's
 * animation lists, and Figures keeps their indices there; icons and projectiles keep plain graphic
 * numbers. The lists only grow after their reset at the start, so an entry's index is the list's
 * size less one just after it is added.
 */
#include "sample/figures.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "sample/art.h"

namespace tarvik::sample {
namespace {

constexpr int kBodyW = 32, kBodyH = 48;
// The values serve as sheet rows or columns and as indices into a body's walk. East has to come
// before west, because the west cell is copied from the finished east one.
enum Heading { kNorth, kEast, kSouth, kWest };

struct Ramp {
  Ink Dark, Mid, Light;
};
// Indexed by race. The second ramp is the first moved one tone darker, the third one tone lighter.
constexpr Ramp kSkins[] = {
    {kSkinDark, kSkin, kSkinLight}, {kDirtDark, kSkinDark, kSkin}, {kSkin, kSkinLight, kWhite}};
constexpr Ramp kBlue{kShadow, kCloth, kClothLight}, kRed{kRoofDark, kRoof, kRoofLight},
    kGreen{kForest, kGrassDark, kGrass}, kBrown{kWoodDark, kWood, kWoodLight},
    kIron{kSlate, kStone, kStoneLight}, kLinen{kStone, kStoneLight, kWhite},
    kGoldRamp{kWoodLight, kGold, kSandLight};

struct Look {
  Ramp Skin, Shirt, Legs;
  bool Short = false;  // dwarves
  bool Robe = false;   // a long skirt over the legs
};

// Copies a cell mirrored left to right: west is east seen in a mirror.
void Mirror(image::Picture& sheet, int fromX, int fromY, int toX, int toY, int w, int h) {
  // With w = 32, column 0 lands on column 31. The source has to be fully drawn by now, and the two
  // cells must not overlap, or pixels already written would be read back.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sheet.Set(toX + w - 1 - x, toY + y, sheet.At(fromX + x, fromY + y));
}

// A body at one heading and walking frame (0 and 2 stand, 1 and 3 step).
void Body(Pen p, Heading h, int frame, const Look& look) {
  // Tall and short bodies both have legs ending at row 46; a short one starts its shoulders six
  // rows lower and its hips two, leaving a torso of 14 rows against 18.
  const int top = look.Short ? 22 : 16;  // where the shoulders are
  const int hip = look.Short ? 34 : 32;
  // Step runs 0, 2, 0, -2 over the four frames and bob 0, 1, 0, 1. From the side the legs stand at
  // 13 and 16, close to 15 and 14 in frame 1, and spread to 11 and 18 in frame 3. From the front
  // or back, a step shortens one leg by a pixel and lifts its boot instead.
  const int step = frame == 1 ? 2 : frame == 3 ? -2 : 0;
  const int bob = frame % 2;
  // Legs.
  if (h == kEast) {
    p.Box(13 + step, hip, 4, 46 - hip, look.Legs.Mid);
    p.Box(16 - step, hip, 4, 46 - hip, look.Legs.Dark);
    p.Box(12 + step, 45, 6, 2, kWoodDark), p.Box(15 - step, 45, 6, 2, kOutline);
  } else {
    p.Box(11, hip, 4, 46 - hip - (step > 0 ? 1 : 0), look.Legs.Mid);
    p.Box(17, hip, 4, 46 - hip - (step < 0 ? 1 : 0), look.Legs.Dark);
    // This strip keeps its full length even when the leg is raised; the boot, drawn next, covers
    // its lower end.
    p.Box(11, hip, 1, 46 - hip, look.Legs.Light);
    p.Box(10, 45 - (step > 0 ? 1 : 0), 5, 2, kWoodDark), p.Box(17, 45 - (step < 0 ? 1 : 0), 5, 2, kWoodDark);
  }
  // Torso, lit from the upper left.
  const int w = h == kEast ? 10 : 14, x0 = 16 - w / 2;
  // The bob lowers only the top of the torso. The belt and hips stay where they are, so the body
  // dips without sliding off its legs.
  for (int y = top + bob; y < hip + 2; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const int rel = x - x0;
      Ink ink = rel < 2 ? look.Shirt.Light : rel >= w - 3 ? look.Shirt.Dark : look.Shirt.Mid;
      // Only the middle tone is dithered, towards light on the left half and towards dark on the
      // right, which softens the step between the three bands.
      if (ink == look.Shirt.Mid && Dither(x, y, rel < w / 2 ? 3 : 10))
        ink = rel < w / 2 ? look.Shirt.Light : look.Shirt.Dark;
      p.Dot(x, y, ink);
    }
  p.Box(x0, hip, w, 2, kWoodDark);  // belt
  if (h != kNorth) p.Dot(16, hip, kGold);
  if (look.Robe)
    for (int y = hip + 2; y < 44; ++y) {
      // The skirt widens by one pixel on each side every three rows. On a tall body seen from the
      // front it goes from 14 wide at row 34 to 20 at row 43, and the boots show below.
      const int spread = (y - hip) / 3;
      p.Box(x0 - spread, y, w + 2 * spread, 1, (y % 3 == 0) ? look.Shirt.Dark : look.Shirt.Mid);
      p.Dot(x0 - spread, y, look.Shirt.Light);
    }
  // Neck and arms.
  p.Box(14, top - 2 + bob, 4, 2, look.Skin.Mid);
  if (h == kEast) {
    // Half the step is one pixel. From the side it moves the arm across the body; from the front
    // or back one arm grows to 13 rows while the other shrinks to 11, and each hand moves with the
    // end of its sleeve.
    p.Box(15 - step / 2, top + 1 + bob, 3, 12, look.Shirt.Dark);
    p.Box(15 - step / 2, top + 13 + bob, 3, 3, look.Skin.Mid);
  } else {
    p.Box(x0 - 3, top + 1 + bob, 3, 12 + step / 2, look.Shirt.Mid);
    p.Box(x0 + w, top + 1 + bob, 3, 12 - step / 2, look.Shirt.Dark);
    p.Box(x0 - 3, top + 13 + bob + step / 2, 3, 3, look.Skin.Light);
    p.Box(x0 + w, top + 13 + bob - step / 2, 3, 3, look.Skin.Mid);
  }
  // The outline comes last, so that it follows the finished figure and not a part of it.
  p.Outline(kBodyW, kBodyH);
}

// A head of 16 by 16: face and hair, the face hidden from behind.
void Head(Pen p, Heading h, const Ramp& skin, const Ramp& hair, bool woman, bool beard) {
  p.Ball(8, 9, 5, 5, skin.Dark, skin.Mid, skin.Light);
  // Hair: a cap over the top, down the back; long for women.
  for (int y = 2; y < 16; ++y)
    for (int x = 2; x < 14; ++x) {
      // Offsets from the middle of the cell. The first test gives a cap above the brow, and the
      // heading then replaces it (north) or adds to it. From the side, the pixel at dx = -3, dy =
      // 5 has a squared distance of 34, under 40: it is hair on a woman, whose limit is dy < 9,
      // but not on a man, whose limit is dy < 3.
      const int dx = x - 8, dy = y - 8;
      bool hairHere = dy < -2 && dx * dx + dy * dy < 40;
      if (h == kNorth) hairHere = dx * dx + (dy + 1) * (dy + 1) < 36 || (woman && y < 15 && std::abs(dx) < 5);
      if (h == kEast) hairHere = hairHere || (dx < -1 && dy < 3 + (woman ? 6 : 0) && dx * dx + dy * dy < 40);
      if (h == kSouth && woman) hairHere = hairHere || (std::abs(dx) >= 4 && dy < 7 && dy > -5);
      if (hairHere) p.Dot(x, y, Dither(x, y, 4) ? hair.Light : (x + y) % 5 == 0 ? hair.Dark : hair.Mid);
    }
  if (h == kSouth) {
    p.Dot(6, 9, kOutline), p.Dot(10, 9, kOutline);
    p.Dot(6, 8, kWhite), p.Dot(10, 8, kWhite);
    p.Dot(8, 12, skin.Dark);
    // The beard's box covers the mouth drawn just before, so the mouth is drawn again on top.
    if (beard) p.Box(5, 12, 7, 3, hair.Mid), p.Box(6, 15, 5, 1, hair.Dark), p.Dot(8, 12, skin.Dark);
  } else if (h == kEast) {
    p.Dot(11, 9, kOutline), p.Dot(11, 8, kWhite), p.Dot(13, 10, skin.Mid);
    if (beard) p.Box(9, 12, 5, 3, hair.Mid);
  }
  p.Outline(16, 16);
}

void Helmet(Pen p, Heading h, int kind) {
  const Ramp metal = kind == 0 ? kIron : kGoldRamp;
  for (int y = 1; y < 9; ++y)
    for (int x = 2; x < 14; ++x) {
      const int dx = x - 8, dy = y - 8;
      // The dome's limit of 42 is a little wider than the 40 of the hair's cap, so a helmet laid
      // over a head in the same 16 by 16 cell hides that cap.
      if (dx * dx + dy * dy >= 42) continue;
      p.Dot(x, y, x < 6 ? metal.Light : x > 10 ? metal.Dark : metal.Mid);
    }
  p.Box(2, 8, 12, 2, metal.Dark);
  if (kind == 1) p.Box(7, 0, 2, 3, kRoof);                     // a plume on the gilded one
  if (h == kSouth && kind == 0) p.Box(7, 8, 2, 5, metal.Mid);  // nose guard
  p.Outline(16, 16);
}

// Weapons and shields in the body's frame: held in the hand on the side facing us.
void Weapon(Pen p, Heading h, int kind) {
  // The grip sits in the hand of a tall body standing still. Facing south, Body puts that hand at
  // columns 23 to 25 and rows 29 to 31, and the grip is at 25, 30. If the arms move in Body, these
  // numbers have to follow.
  const int hx = h == kEast ? 17 : h == kSouth ? 25 : 7, hy = 30;
  // The cast lets the drawing and the return share one statement. Leaving here skips the outline,
  // and every kind looks the same from behind.
  if (h == kNorth) return void(p.Line(hx, hy, hx - 2, hy - 14, kStone));  // mostly hidden behind
  if (kind == 0) {  // sword: a lit blade, a guard, a grip
    p.Box(hx, hy - 16, 2, 16, kStoneLight);
    p.Box(hx + 1, hy - 16, 1, 16, kStone);
    p.Box(hx - 2, hy, 6, 1, kGold);
    p.Box(hx, hy + 1, 2, 3, kWoodDark);
  } else if (kind == 1) {  // staff with a gem
    p.Box(hx, hy - 20, 2, 30, kWood);
    p.Box(hx, hy - 20, 1, 30, kWoodLight);
    p.Ball(hx + 1, hy - 22, 2, 2, kCloth, kClothLight, kFoam);
  } else {  // axe
    p.Box(hx, hy - 12, 2, 18, kWood);
    p.Ball(hx + 3, hy - 10, 3, 4, kSlate, kStone, kStoneLight);
  }
  p.Outline(kBodyW, kBodyH);
}

void Shield(Pen p, Heading h, int kind) {
  // From behind, both kinds of shield are the same brown one, without an outline.
  if (h == kNorth) return void(p.Ball(16, 26, 7, 8, kWoodDark, kWood, kWoodLight));  // on the back
  const int cx = h == kEast ? 12 : h == kSouth ? 7 : 24;
  const Ramp face = kind == 0 ? kBrown : kBlue;
  p.Ball(cx, 28, h == kSouth ? 6 : 4, 7, face.Dark, face.Mid, face.Light);
  p.Dot(cx, 28, kGold);
  p.Outline(kBodyW, kBodyH);
}

// Creature frames: two of each heading, drawn as the kind asks.
void Slime(Pen p, int frame) {
  // Squashing lowers the centre by one and the height by one, so the base stays at row 46 (38 + 8
  // or 39 + 7) and the slime doesn't hop.
  const int squash = frame % 2;
  p.Ball(16, 38 + squash, 11 + squash, 8 - squash, kForest, kGrass, kLeafLight);
  p.Dot(12, 35, kWhite), p.Dot(13, 35, kWhite), p.Dot(12, 36, kOutline);
  p.Dot(19, 35, kWhite), p.Dot(20, 35, kWhite), p.Dot(19, 36, kOutline);
  p.Dot(10, 33 + squash, kSandLight);
  p.Outline(kBodyW, kBodyH);
}

void Wolf(Pen p, Heading h, int frame) {
  const int leg = frame % 2 ? 2 : 0;
  if (h == kEast) {
    p.Ball(14, 32, 10, 6, kSlate, kStone, kStoneLight);
    p.Ball(25, 27, 5, 4, kSlate, kStone, kStoneLight);
    p.Box(28, 27, 4, 3, kStone), p.Dot(31, 27, kOutline);
    p.Box(23, 21, 2, 3, kSlate), p.Dot(26, 26, kGold);
    // The quotient x / 4 is 2, 3, 4 and 5 for the four legs, so its parity moves neighbouring legs
    // in opposite directions, one pixel each on odd frames.
    for (int x : {8, 12, 17, 21}) p.Box(x + ((x / 4) % 2 ? leg : -leg) / 2, 36, 2, 8, kSlate);
    p.Line(4, 30, 1, 25 + leg, kStone);
  } else {
    p.Ball(16, 32, 7, 9, kSlate, kStone, kStoneLight);
    // The two legs trade lengths: 6 and 4 rows on even frames, 4 and 6 on odd ones.
    p.Box(11, 38, 3, 6 - leg, kSlate), p.Box(18, 38, 3, 6 - (2 - leg), kSlate);
    if (h == kSouth) {
      p.Ball(16, 25, 5, 5, kSlate, kStone, kStoneLight);
      p.Box(12, 18, 2, 3, kSlate), p.Box(18, 18, 2, 3, kSlate);
      p.Dot(14, 24, kGold), p.Dot(18, 24, kGold), p.Dot(16, 28, kOutline);
    }
  }
  p.Outline(kBodyW, kBodyH);
}

void Crab(Pen p, int frame) {
  const int claw = frame % 2;
  p.Ball(16, 38, 9, 5, kRoofDark, kRoof, kRoofLight);
  // One claw is always a pixel higher than the other, and they swap on each frame.
  p.Ball(6, 33 - claw, 3, 3, kRoofDark, kRoof, kRoofLight),
      p.Ball(26, 33 - (1 - claw), 3, 3, kRoofDark, kRoof, kRoofLight);
  for (int i = 0; i < 3; ++i)
    p.Line(9 + i * 2, 41, 6 + i * 2, 45, kRoofDark), p.Line(23 - i * 2, 41, 26 - i * 2, 45, kRoofDark);
  p.Dot(13, 33, kOutline), p.Dot(19, 33, kOutline);
  p.Outline(kBodyW, kBodyH);
}

void Ghost(Pen p, int frame) {
  for (int y = 10; y < 44; ++y) {
    // Half the width: it grows from 2 at row 10 to 11 at row 19, holds at 12, then narrows to 7 at
    // the last row of the hem.
    const int w = y < 20 ? (y - 8) : 12 - (y > 38 ? (y - 38) : 0);
    for (int x = 16 - w; x < 16 + w; ++x) {
      if (y > 38 && ((x + frame * 2) / 3) % 2) continue;  // a ragged hem that flutters
      if (!Dither(x, y, 11)) continue;                    // see-through
      p.Dot(x, y, x < 12 ? kWhite : x > 22 ? kStone : kStoneLight);
    }
  }
  p.Box(11, 18, 3, 3, kShadow), p.Box(18, 18, 3, 3, kShadow);
}

// An effect frame: a ring of sparks that grows and fades.
void Burst(Pen p, int frame, const Ramp& colour, int size) {
  // The ring starts at radius 6 and grows by a fifth of the size each frame: for size 64, 6 and
  // then 18.8. It also turns by 0.3 radians a frame.
  const double radius = 6 + frame * size / 5.0;
  // The seed is the frame and size alone, so bursts of equal size scatter their eight loose sparks
  // alike and differ only in colour.
  Rng rng(Seed(uint64_t(frame), uint64_t(size)));
  for (int i = 0; i < 24; ++i) {
    const double a = i * 6.283 / 24 + frame * 0.3;
    const int x = size / 2 + int(radius * std::cos(a)), y = size / 2 + int(radius * std::sin(a));
    const Ink ink = frame < 2 ? colour.Light : frame < 3 ? colour.Mid : colour.Dark;
    p.Dot(x, y, ink);
    if (frame < 3) p.Dot(x + 1, y, colour.Mid), p.Dot(x, y + 1, colour.Mid);
  }
  if (frame < 2) p.Ball(size / 2, size / 2, 5 - frame * 2, 5 - frame * 2, colour.Mid, colour.Light, kWhite);
  for (int i = 0; i < 8; ++i) p.Dot(rng.Below(size), rng.Below(size), colour.Light);
}

void Flame(Pen p, int frame, int size) {
  for (int y = 0; y < size * 3 / 4; ++y) {
    // Counts upward from the foot. At size 32 there are 24 rows, and the half width peaks at 11
    // when y is 11; the added 1 keeps the tip from vanishing.
    const int w = int((size / 3.0) * std::sin(3.1416 * (y + 1) / (size * 0.75))) + 1;
    const int sway = int(2 * std::sin((y + frame * 5) / 4.0));
    for (int x = -w; x <= w; ++x) {
      const int d = std::abs(x);
      // The colour bands follow the row's own width: with w = 11, light reaches d = 2 and gold d =
      // 6. At w = 1 both limits round down to 0, so the tip is all outer colour.
      p.Dot(size / 2 + x + sway, size - 4 - y, d < w / 3 ? kSandLight : d < 2 * w / 3 ? kGold : kRoofLight);
    }
  }
}

// Icons of 32 by 32, each a small still life lit from the upper left.
void Icon(Pen p, std::string_view name) {
  // The names must match the list in DrawFigures exactly. One that is not found here raises no
  // error but draws the sack, which is how "saco" gets its picture.
  if (name == "espada") {
    p.Line(8, 24, 24, 8, kStoneLight), p.Line(9, 24, 25, 8, kStone), p.Line(9, 25, 25, 9, kSlate);
    p.Line(6, 20, 12, 26, kGold), p.Line(5, 27, 8, 24, kWoodDark);
  } else if (name == "hacha") {
    p.Line(8, 26, 22, 8, kWood), p.Ball(21, 10, 5, 6, kSlate, kStone, kStoneLight);
  } else if (name == "baculo") {
    p.Line(8, 28, 22, 6, kWood), p.Line(9, 28, 23, 6, kWoodDark),
        p.Ball(22, 6, 3, 3, kCloth, kClothLight, kFoam);
  } else if (name == "escudo") {
    p.Ball(16, 16, 11, 12, kWoodDark, kWood, kWoodLight), p.Ball(16, 16, 3, 3, kSlate, kStone, kStoneLight);
  } else if (name == "casco") {
    // Painting kNone over rows 18 to 26 cuts the ball down to a dome. The rim and nose guard have
    // to come after it, or they would be cut away too. The tunic's neck and the key's ring are
    // opened in the same way.
    p.Ball(16, 17, 10, 9, kSlate, kStone, kStoneLight), p.Box(6, 18, 21, 9, kNone),
        p.Box(6, 17, 21, 2, kSlate);
    p.Box(15, 17, 3, 6, kStone);
  } else if (name == "tunica") {
    p.Box(9, 8, 14, 18, kCloth), p.Box(5, 8, 4, 8, kCloth), p.Box(23, 8, 4, 8, kShadow);
    p.Box(9, 8, 3, 18, kClothLight), p.Box(13, 8, 6, 2, kNone), p.Box(9, 20, 14, 2, kWoodDark);
  } else if (name == "pocion_roja" || name == "pocion_azul") {
    const Ramp r = name == "pocion_roja" ? kRed : kBlue;
    p.Ball(16, 20, 8, 8, r.Dark, r.Mid, r.Light), p.Box(14, 6, 5, 7, kStoneLight), p.Box(13, 5, 7, 2, kWood);
    p.Dot(12, 17, kWhite);
  } else if (name == "manzana") {
    p.Ball(16, 18, 8, 8, kRoofDark, kRoof, kRoofLight), p.Line(16, 10, 18, 6, kWoodDark);
    p.Ball(20, 8, 3, 2, kGrassDark, kGrass, kGrassLight);
  } else if (name == "pan") {
    p.Ball(16, 18, 11, 6, kWood, kWoodLight, kSand), p.Line(10, 16, 12, 14, kWood),
        p.Line(16, 16, 18, 14, kWood);
  } else if (name == "pez") {
    p.Ball(15, 16, 9, 5, kDeep, kWater, kWaterLight), p.Line(24, 16, 28, 11, kWater),
        p.Line(24, 16, 28, 21, kWater);
    p.Dot(10, 15, kOutline);
  } else if (name == "lena") {
    for (int i = 0; i < 3; ++i)
      p.Ball(16, 10 + i * 6, 11, 3, kWoodDark, kWood, kWoodLight),
          p.Ball(26, 10 + i * 6, 2, 2, kDirt, kDirtLight, kSand);
  } else if (name == "mineral") {
    p.Ball(16, 18, 10, 8, kSlate, kStone, kStoneLight), p.Dot(12, 16, kGold), p.Dot(18, 20, kGold),
        p.Dot(20, 14, kGold);
  } else if (name == "lingote") {
    p.Box(6, 14, 20, 8, kStone), p.Box(6, 14, 20, 2, kStoneLight), p.Box(6, 20, 20, 2, kSlate);
  } else if (name == "oro") {
    for (int i = 0; i < 4; ++i) p.Ball(10 + i * 4, 22 - (i % 2) * 4, 5, 3, kWoodLight, kGold, kSandLight);
  } else if (name == "cana") {
    p.Line(6, 28, 26, 4, kWood), p.Line(26, 4, 26, 22, kStoneLight), p.Dot(26, 23, kRoof);
  } else if (name == "pico") {
    p.Line(10, 28, 20, 10, kWood), p.Line(10, 8, 28, 14, kStone), p.Line(10, 7, 28, 13, kStoneLight);
  } else if (name == "flecha") {
    p.Line(6, 26, 26, 6, kWood), p.Line(26, 6, 22, 7, kStoneLight), p.Line(26, 6, 25, 10, kStoneLight);
    p.Line(6, 26, 6, 22, kWhite), p.Line(6, 26, 10, 26, kWhite);
  } else if (name == "arco") {
    // Half a sine wave bends the bow from x = 10 at its ends to x = 18 at row 16, while the string
    // stays straight at 10.
    for (int y = 4; y < 28; ++y) p.Dot(10 + int(8 * std::sin(3.1416 * (y - 4) / 24)), y, kWood);
    p.Line(10, 4, 10, 27, kStoneLight);
  } else if (name == "llave") {
    p.Ball(10, 12, 4, 4, kWoodLight, kGold, kSandLight), p.Box(10, 11, 2, 2, kNone),
        p.Line(13, 14, 24, 24, kGold);
    p.Line(21, 23, 23, 21, kGold);
  } else if (name == "pergamino") {
    p.Box(8, 6, 16, 20, kSandLight), p.Box(6, 5, 20, 3, kSand), p.Box(6, 25, 20, 3, kSand);
    for (int y = 10; y < 23; y += 3) p.Box(10, y, 12, 1, kDirt);
  } else {  // a sack for anything else
    p.Ball(16, 19, 10, 9, kDirtDark, kDirt, kDirtLight), p.Box(13, 8, 6, 3, kDirtDark);
  }
  p.Outline(32, 32);
}

}  // namespace

Figures DrawFigures(Atlas& atlas, const Terrain& terrain) {
  Figures out;
  auto& anim = atlas.Anim();
  // The reset drops whatever the lists held, so it has to come before any figure is added. The
  // first body, helmet or weapon added afterwards gets index 1.
  anim.Bodies.assign(1, {});  // entry 0 of every list is "none"
  anim.Heads.assign(1, {});
  anim.Helmets.assign(1, {});
  anim.Weapons.assign(1, {});
  anim.Shields.assign(1, {});
  anim.FXs.assign(1, {});

  // A walking body: a sheet of four frames by four headings; west mirrors east.
  auto walker = [&](auto draw, int64_t speed = 4) {
    // Rows are headings and columns are frames. Draw is called for north, east and south only, so
    // the drawing functions never see west from here. The result is the new body's index.
    const int64_t sheet = atlas.NewSheet(4 * kBodyW, 4 * kBodyH);
    image::Picture& pic = atlas.Sheet(sheet);
    content::Body body{.HeadX = 0, .HeadY = -32};
    for (int h = 0; h < 4; ++h) {
      std::vector<int64_t> frames;
      for (int f = 0; f < 4; ++f) {
        if (h == kWest) {
          Mirror(pic, f * kBodyW, kEast * kBodyH, f * kBodyW, h * kBodyH, kBodyW, kBodyH);
        } else {
          draw(Pen(pic, f * kBodyW, h * kBodyH), Heading(h), f);
        }
        frames.push_back(atlas.Cut(sheet, f * kBodyW, h * kBodyH, kBodyW, kBodyH));
      }
      body.Walk[size_t(h)] = atlas.Animate(frames, speed);
    }
    anim.Bodies.push_back(body);
    return int64_t(anim.Bodies.size()) - 1;
  };
  // Still pieces: one cell per heading on a sheet of their own.
  auto still = [&](int w, int hgt, auto draw) {
    // Unlike a walker's result, the four graphics are handed back without being entered in a list,
    // so the caller chooses between heads, helmets, weapons and shields.
    const int64_t sheet = atlas.NewSheet(4 * w, hgt);
    image::Picture& pic = atlas.Sheet(sheet);
    content::Directional dirs{};
    for (int h = 0; h < 4; ++h) {
      if (h == kWest) {
        Mirror(pic, kEast * w, 0, h * w, 0, w, hgt);
      } else {
        draw(Pen(pic, h * w, 0), Heading(h));
      }
      dirs[size_t(h)] = atlas.Cut(sheet, h * w, 0, w, hgt);
    }
    return dirs;
  };

  const Ramp hairs[] = {{kDirtDark, kDirt, kDirtLight},
                        {kOutline, kShadow, kSlate},
                        {kWoodLight, kGold, kSandLight},
                        {kRoofDark, kRoof, kRoofLight}};
  const Ramp pants[] = {kBrown, kBlue, kGreen};
  for (int race = 0; race < 3; ++race) {
    out.Races.emplace_back();
    for (int gender = 0; gender < 2; ++gender) {
      Figures::Kind kind;
      // The skin ramp doubles as the shirt, which leaves the chest bare over linen legs. Race 1 is
      // the short one.
      const Look bare{kSkins[race], kSkins[race], kLinen, race == 1, false};
      kind.Naked = walker([&](Pen p, Heading h, int f) { Body(p, h, f, bare); });
      // The heads of one kind must be added in an unbroken run, because only its first and last
      // index are kept, both inclusive: 1 and 2 for the first kind, 3 and 4 for the next.
      kind.FirstHead = int64_t(anim.Heads.size());
      for (int v = 0; v < 2; ++v) {
        // Women start two colours further on, so the two sexes of a race share no hair: race 0 has
        // colours 0 and 1 for men, 2 and 3 for women.
        const Ramp hair = hairs[size_t((race + gender * 2 + v) % 4)];
        anim.Heads.push_back(still(16, 16, [&](Pen p, Heading h) {
          Head(p, h, kSkins[race], hair, gender == 1, race == 1 && gender == 0 && v == 0);
        }));
      }
      kind.LastHead = int64_t(anim.Heads.size()) - 1;
      out.Races.back().push_back(kind);
    }
    (void)pants;
  }
  // Clothes: tall, then short.
  const Look clothes[] = {{kSkins[0], kBlue, kBrown},
                          {kSkins[0], kRed, kRed, false, true},
                          {kSkins[0], kIron, kIron},
                          {kSkins[0], kGreen, kBrown}};
  for (int size = 0; size < 2; ++size)
    for (Look look : clothes) {
      // The loop works on a copy, so the table itself stays tall. With four entries, the short
      // form of outfit k is at k + 4: the red robe is at 1 and 5.
      look.Short = size == 1;
      out.Clothes.push_back(walker([&](Pen p, Heading h, int f) { Body(p, h, f, look); }));
    }

  out.Ghost = walker([](Pen p, Heading, int f) { Ghost(p, f); }, 6);
  anim.Heads.push_back(
      still(16, 16, [](Pen p, Heading) { p.Ball(8, 9, 5, 5, kStone, kStoneLight, kWhite); }));
  out.GhostHead = int64_t(anim.Heads.size()) - 1;
  {  // The ship: the boat seen from the side, and end on from north and south.
    const image::Picture boat = atlas.Picture(terrain.Boat);
    content::Body ship{};
    const int64_t sheet = atlas.NewSheet(4 * 64, 32);
    image::Picture& pic = atlas.Sheet(sheet);
    for (int h = 0; h < 4; ++h)
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
          // East copies the picture and west reads it backwards. North and south draw only columns
          // 16 to 47 and take each of the source's columns 16 to 31 twice; the rest of their cells
          // is skipped.
          const int sx = h == kWest ? 63 - x : h == kEast ? x : 16 + (x - 16) / 2;
          if (h % 2 == 0 && (x < 16 || x >= 48)) continue;
          pic.Set(h * 64 + x, y, boat.At(boat.Bounds().X0 + sx, boat.Bounds().Y0 + y));
        }
    // The ship's walk holds plain graphics, not animations, so it looks the same moving or still.
    for (int h = 0; h < 4; ++h) ship.Walk[size_t(h)] = atlas.Cut(sheet, h * 64, 0, 64, 32);
    anim.Bodies.push_back(ship);
    out.Ship = int64_t(anim.Bodies.size()) - 1;
  }
  // The walker asks for four frames, and a creature that uses only the frame's parity shows its
  // two poses twice in a cycle.
  out.Creatures["slime"] = walker([](Pen p, Heading, int f) { Slime(p, f); }, 6);
  out.Creatures["lobo"] = walker([](Pen p, Heading h, int f) { Wolf(p, h, f); });
  out.Creatures["cangrejo"] = walker([](Pen p, Heading, int f) { Crab(p, f); }, 6);
  out.Creatures["elemental_fuego"] = walker([](Pen p, Heading, int f) { Flame(p, f, 32); }, 3);
  out.Creatures["elemental_tierra"] = walker(
      [](Pen p, Heading, int f) {
        p.Ball(16, 34, 10, 11 - f % 2, kDirtDark, kDirt, kDirtLight);
        p.Outline(kBodyW, kBodyH);
      },
      5);

  for (int k = 0; k < 2; ++k) {
    // The kinds are added in order after the empty entry, so kind k ends up at index k + 1, as do
    // weapons and shields below.
    anim.Helmets.push_back(still(16, 16, [k](Pen p, Heading h) { Helmet(p, h, k); }));
    out.Helmets.push_back(int64_t(anim.Helmets.size()) - 1);
  }
  for (int k = 0; k < 3; ++k) {
    anim.Weapons.push_back(still(kBodyW, kBodyH, [k](Pen p, Heading h) { Weapon(p, h, k); }));
    out.Weapons.push_back(int64_t(anim.Weapons.size()) - 1);
  }
  for (int k = 0; k < 2; ++k) {
    anim.Shields.push_back(still(kBodyW, kBodyH, [k](Pen p, Heading h) { Shield(p, h, k); }));
    out.Shields.push_back(int64_t(anim.Shields.size()) - 1);
  }

  // Effects: five frames of 64 pixels each.
  auto effect = [&](const std::string& name, auto draw, bool additive) {
    // The same five cells are used for drawing and cutting, so a draw function is given frames 0
    // to 4. The list index, not the animation's graphic, is what Effects keeps under the name.
    const int64_t sheet = atlas.NewSheet(5 * 64, 64);
    std::vector<int64_t> frames;
    for (int f = 0; f < 5; ++f) {
      draw(Pen(atlas.Sheet(sheet), f * 64, 0), f);
      frames.push_back(atlas.Cut(sheet, f * 64, 0, 64, 64));
    }
    anim.FXs.push_back({.Graphic = atlas.Animate(frames, 3), .OffY = -16, .Additive = additive});
    out.Effects[name] = int64_t(anim.FXs.size()) - 1;
  };
  effect("magia", [](Pen p, int f) { Burst(p, f, kBlue, 64); }, true);
  effect("curar", [](Pen p, int f) { Burst(p, f, kGreen, 64); }, true);
  effect("fuego", [](Pen p, int f) { Flame(p, f, 64); }, true);
  effect("sangre", [](Pen p, int f) { Burst(p, f, kRed, 40); }, false);
  // The frames run from 4 down to 0, so the ring closes in and ends on the bright core.
  effect("portal", [](Pen p, int f) { Burst(p, 4 - f, kGoldRamp, 64); }, true);
  effect("aura", [](Pen p, int f) { Burst(p, f % 3, kLinen, 48); }, true);

  // Projectiles in flight, 16 by 16.
  const int64_t travelSheet = atlas.NewSheet(3 * 16, 16);
  {
    // Each projectile has its own pen, 16 pixels on from the last; the cuts below must use the
    // same offsets. The arrow's tip is at x = 14, so it points right.
    Pen arrow(atlas.Sheet(travelSheet), 0, 0);
    arrow.Line(1, 8, 14, 8, kWood), arrow.Line(14, 8, 11, 6, kStoneLight),
        arrow.Line(14, 8, 11, 10, kStoneLight);
    arrow.Line(1, 6, 3, 8, kWhite), arrow.Line(1, 10, 3, 8, kWhite);
    Pen fire(atlas.Sheet(travelSheet), 16, 0);
    fire.Ball(8, 8, 5, 5, kRoof, kGold, kSandLight), fire.Line(1, 8, 4, 8, kRoofLight);
    Pen spark(atlas.Sheet(travelSheet), 32, 0);
    spark.Ball(8, 8, 4, 4, kCloth, kClothLight, kFoam), spark.Dot(2, 4, kFoam), spark.Dot(13, 12, kFoam);
  }
  out.Travel["flecha"] = atlas.Cut(travelSheet, 0, 0, 16, 16);
  out.Travel["bola_fuego"] = atlas.Cut(travelSheet, 16, 0, 16, 16);
  out.Travel["chispa"] = atlas.Cut(travelSheet, 32, 0, 16, 16);

  const char* icons[] = {"espada",      "hacha",       "baculo",    "escudo", "casco", "tunica",
                         "pocion_roja", "pocion_azul", "manzana",   "pan",    "pez",   "lena",
                         "mineral",     "lingote",     "oro",       "cana",   "pico",  "flecha",
                         "arco",        "llave",       "pergamino", "saco"};
  // There are 22 names for 24 cells, so a 25th would need another row. Slots follow the list's
  // order: "mineral" is number 12, in column 4 of row 1.
  const int64_t iconSheet = atlas.NewSheet(8 * 32, 3 * 32);
  int slot = 0;
  for (const char* name : icons) {
    const int x = (slot % 8) * 32, y = (slot / 8) * 32;
    ++slot;
    Icon(Pen(atlas.Sheet(iconSheet), x, y), name);
    out.Icons[name] = atlas.Cut(iconSheet, x, y, 32, 32);
  }
  return out;
}

}  // namespace tarvik::sample
