// The sample world's drawing kit: one palette of 32 colours, a seeded random source, and the
// few strokes every sheet is drawn with (ordered dithering, shaded shapes lit from the upper
// left, a dark outline around whatever was drawn). Everything is a pure function of its inputs,
// so the same program always draws the same bytes.
#pragma once

#include <cstdint>

#include "platform/image/picture.h"

namespace tarvik::sample {

// The palette, dark to light within each ramp.
enum Ink : uint8_t {
  kNone,
  kOutline,  // the darkest colour, every outline
  kShadow,   // deep violet shade
  kSlate,
  kStone,
  kStoneLight,
  kWhite,
  kForest,  // grass ramp
  kGrassDark,
  kGrass,
  kGrassLight,
  kLeafLight,
  kDirtDark,  // earth ramp
  kDirt,
  kDirtLight,
  kSand,
  kSandLight,
  kDeep,  // water ramp
  kWater,
  kWaterLight,
  kFoam,
  kWoodDark,
  kWood,
  kWoodLight,
  kRoofDark,
  kRoof,
  kRoofLight,
  kSkinDark,
  kSkin,
  kSkinLight,
  kGold,
  kCloth,  // blue cloth
  kClothLight,
  kInkCount
};

image::Color Colour(Ink ink);

// A deterministic random source (splitmix64), seeded per drawing.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  int Below(int n) { return int(Next() % uint64_t(n)); }
  bool OneIn(int n) { return Below(n) == 0; }

 private:
  uint64_t state_;
};

// A seed from a few numbers, so that neighbouring tiles differ.
uint64_t Seed(uint64_t a, uint64_t b = 0, uint64_t c = 0);

// Whether the 4x4 ordered-dither threshold at (x, y) lies below `level` (0..16 sixteenths).
bool Dither(int x, int y, int level);

// Drawing on a picture in palette colours; coordinates are relative to an origin so a sheet's
// cell can be drawn as if it were a picture of its own.
class Pen {
 public:
  Pen(image::Picture& picture, int x0, int y0) : pic_(picture), x0_(x0), y0_(y0) {}

  void Dot(int x, int y, Ink ink);
  Ink At(int x, int y) const;  // kNone where nothing (or a colour off the palette) is drawn
  void Box(int x, int y, int w, int h, Ink ink);
  // Fills the box mixing two inks: `level` sixteenths of `b` over `a`.
  void Mix(int x, int y, int w, int h, Ink a, Ink b, int level);
  // A filled ellipse shaded from `light` (upper left) through `mid` to `dark` (lower right).
  void Ball(int cx, int cy, int rx, int ry, Ink dark, Ink mid, Ink light);
  void Line(int x0, int y0, int x1, int y1, Ink ink);
  // Draws the outline colour on every empty pixel next to a drawn one inside the cell.
  void Outline(int w, int h, Ink ink = kOutline);

 private:
  image::Picture& pic_;
  int x0_, y0_;
};

}  // namespace tarvik::sample
