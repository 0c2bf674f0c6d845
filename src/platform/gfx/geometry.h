// The value types of GPU drawing: 2 x 3 affine matrices, colour scales, blends, filters and
// the options records that every draw call takes.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/image/picture.h"

namespace tarvik::gfx {

using image::Color;
using image::Point;
using image::Rect;

struct PointF {
  double X = 0;
  double Y = 0;
  friend bool operator==(PointF, PointF) = default;
};

// x' = A x + C y + Tx, y' = B x + D y + Ty.
struct Matrix {
  double A = 1, B = 0, C = 0, D = 1, Tx = 0, Ty = 0;

  static Matrix Scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix Rotation(double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
  }
  // This transform followed by `next`.
  Matrix Then(const Matrix& next) const {
    return {next.A * A + next.C * B,
            next.B * A + next.D * B,
            next.A * C + next.C * D,
            next.B * C + next.D * D,
            next.A * Tx + next.C * Ty + next.Tx,
            next.B * Tx + next.D * Ty + next.Ty};
  }
  Matrix& Scale(double sx, double sy) { return *this = Then(Scaling(sx, sy)); }
  Matrix& Translate(double x, double y) { return *this = Then(Translation(x, y)); }
  Matrix& Rotate(double radians) { return *this = Then(Rotation(radians)); }
  PointF Apply(double x, double y) const { return {A * x + C * y + Tx, B * x + D * y + Ty}; }
  // How much the transform enlarges along each source axis.
  double ScaleX() const { return std::hypot(A, B); }
  double ScaleY() const { return std::hypot(C, D); }
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// Factors for the four premultiplied channels of what is drawn. Factors above 1 brighten: the
// excess is drawn as an additive pass, so source-over stays exact while alpha is at most 1.
struct ColorScale {
  float R = 1, G = 1, B = 1, A = 1;

  static ColorScale Of(Color c) { return {c.R / 255.f, c.G / 255.f, c.B / 255.f, c.A / 255.f}; }
  static ColorScale Uniform(float k) { return {k, k, k, k}; }
  ColorScale Times(const ColorScale& o) const { return {R * o.R, G * o.G, B * o.B, A * o.A}; }
  friend bool operator==(const ColorScale&, const ColorScale&) = default;
};

// The nearest byte of a colour factor from 0 to 1 (NaN and below 0 give 0, above 1 gives 255).
// Every vertex of every frame passes here, so it avoids the library's rounding call.
inline uint8_t ByteOf(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(v * 255 + 0.5f);  // NOLINT(bugprone-incorrect-roundings): v is in (0, 1) here
}

// A premultiplied colour in the form the GPU takes, a byte a channel.
struct ColorBytes {
  uint8_t R = 255, G = 255, B = 255, A = 255;

  static ColorBytes Of(float r, float g, float b, float a) {
    return {ByteOf(r), ByteOf(g), ByteOf(b), ByteOf(a)};
  }
  friend bool operator==(ColorBytes, ColorBytes) = default;
};

// How drawn (premultiplied) pixels combine with the target's.
enum class Blend : uint8_t {
  SourceOver,      // s + d (1 - sa)
  Additive,        // s + d
  DestinationOut,  // d (1 - sa): erases where the source covers
  DestinationIn,   // d sa: keeps the target only where the source covers
  Copy,            // s: replaces
};

enum class Filter : uint8_t {
  Nearest,
  Linear,
  // Pixel art under fractional scales: texels look nearest-sampled and all of one size, their
  // edges shaded over one device pixel. Same as Nearest at whole scales.
  Crisp,
};

struct DrawOptions {
  Matrix Geo;  // applied to the source with its top-left corner at (0, 0)
  ColorScale Scale;
  Blend Mode = Blend::SourceOver;
  Filter Sampling = Filter::Nearest;
};

// One corner of a triangle: where it lands on the target, the source pixel it takes, and a
// premultiplied colour factor (above 1 brightens, as ColorScale does).
struct Vertex {
  float DstX = 0, DstY = 0;
  float SrcX = 0, SrcY = 0;
  float R = 1, G = 1, B = 1, A = 1;
};

struct TriangleOptions {
  ColorScale Scale;
  Blend Mode = Blend::SourceOver;
  Filter Sampling = Filter::Nearest;
};

}  // namespace tarvik::gfx
