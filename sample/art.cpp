/*
 * Draws pixel art from a fixed palette. The Pen's shapes reach the picture through Dot, which adds
 * the pen's origin and turns an ink into its colour; At goes back from colour to ink, and Outline
 * relies on it to tell figure from background. Shades come from a 4x4 pattern of whole inks, not
 * from blended colours.
 */
#include "sample/art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tarvik::sample {
namespace {

// Straight RGB of each ink; kNone is transparent.
constexpr std::array<uint32_t, kInkCount> kRgb = {
    0x000000, 0x1a1423, 0x3b2d4a, 0x5d5f7a, 0x8c8fa3, 0xc3c5d1, 0xf4f1e8,  // neutrals
    0x1f3d2e, 0x2e5a3a, 0x4a8a3c, 0x7cba4a, 0xb5d86a,                      // greens
    0x5a3b2a, 0x8a5a3a, 0xb88a5a, 0xd8c08a, 0xefdcae,                      // earth
    0x1e3a6a, 0x2d6aa8, 0x4fa0d8, 0xa8e0f0,                                // water
    0x4a2e1e, 0x7a4a2a, 0xa86e3a,                                          // wood
    0x6a2228, 0xa8383a, 0xd86048,                                          // roof
    0xa86a4a, 0xe0a878, 0xf4d0a8,                                          // skin
    0xe8b838, 0x3a4aa0, 0x6a8ad8,                                          // gold, cloth
};

// Holds each of 0 to 15 once, so a level of n picks n pixels of every 4x4 block; level 8 gives a
// checkerboard.
constexpr std::array<int, 16> kBayer = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

}  // namespace

image::Color Colour(Ink ink) {
  if (ink == kNone) return {};
  const uint32_t rgb = kRgb[ink];
  return image::Color::Straight(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// The SplitMix64 generator: the state steps by an odd constant and wraps, so it takes all 2^64
// values before repeating.
uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint64_t Seed(uint64_t a, uint64_t b, uint64_t c) {
  // The shifts make the order of the arguments matter: (1, 2, 0) and (2, 1, 0) start from
  // different states.
  Rng r(a * 0x100000001b3ULL ^ (b << 21) ^ (c << 42) ^ 0x5a17);
  return r.Next();
}

bool Dither(int x, int y, int level) { return kBayer[size_t((y & 3) * 4 + (x & 3))] < level; }

void Pen::Dot(int x, int y, Ink ink) { pic_.Set(x0_ + x, y0_ + y, Colour(ink)); }

Ink Pen::At(int x, int y) const {
  const image::Color c = pic_.At(x0_ + x, y0_ + y);
  if (c.A == 0) return kNone;
  for (int i = 1; i < kInkCount; ++i)
    if (Colour(Ink(i)) == c) return Ink(i);
  // A colour outside the palette also reads as kNone, so Outline treats it as background.
  return kNone;
}

void Pen::Box(int x, int y, int w, int h, Ink ink) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Dot(i, j, ink);
}

void Pen::Mix(int x, int y, int w, int h, Ink a, Ink b, int level) {
  // The pattern follows pen coordinates, not the box's corner, so neighbouring boxes join without
  // a seam.
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Dot(i, j, Dither(i, j, level) ? b : a);
}

void Pen::Ball(int cx, int cy, int rx, int ry, Ink dark, Ink mid, Ink light) {
  for (int j = -ry; j <= ry; ++j)
    for (int i = -rx; i <= rx; ++i) {
      // The extra half pixel keeps the tips inside and avoids dividing by zero at radius 0; radius
      // 1 fills 3x3.
      const double dx = double(i) / (rx + 0.5), dy = double(j) / (ry + 0.5);
      if (dx * dx + dy * dy > 1.0) continue;
      // Light falls from the upper left: the shade grows toward the lower right.
      const double shade = (dx + dy) * 0.5 + 0.5 * (dx * dx + dy * dy);
      const int level = std::clamp(int((shade + 0.2) * 16), 0, 32);
      // The bands meet smoothly: level 8 is all light, 15 is 14/16 mid, 16 is all mid, and dark
      // pixels enter from 17.
      Ink ink = level < 8    ? light
                : level < 16 ? (Dither(cx + i, cy + j, (level - 8) * 2) ? mid : light)
                             : (Dither(cx + i, cy + j, std::min(16, level - 16)) ? dark : mid);
      Dot(cx + i, cy + j, ink);
    }
}

void Pen::Line(int x0, int y0, int x1, int y1, Ink ink) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Dot(x0, y0, ink);
    if (x0 == x1 && y0 == y1) break;
    // Both tests use the error from before this step, so both may pass and move diagonally: (0,0)
    // to (2,1) draws (0,0), (1,1), (2,1).
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void Pen::Outline(int w, int h, Ink ink) {
  std::vector<bool> marks(size_t(w * h), false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (At(x, y) != kNone) continue;
      // Only the four side neighbours count, so corners stay open, and pixels already in `ink` do
      // not, so outlining twice adds no second ring.
      const bool near = (x > 0 && At(x - 1, y) != kNone && At(x - 1, y) != ink) ||
                        (x + 1 < w && At(x + 1, y) != kNone && At(x + 1, y) != ink) ||
                        (y > 0 && At(x, y - 1) != kNone && At(x, y - 1) != ink) ||
                        (y + 1 < h && At(x, y + 1) != kNone && At(x, y + 1) != ink);
      marks[size_t(y * w + x)] = near;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (marks[size_t(y * w + x)]) Dot(x, y, ink);
}

}  // namespace tarvik::sample
