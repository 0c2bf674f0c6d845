// OpenType fonts: parsing (TrueType, OpenType and WOFF2 files), shaping a line of text into
// positioned glyphs, measuring, and rasterising single glyphs to coverage masks. It needs no
// window and no GPU, so text can be measured anywhere. A font may be used from any thread;
// calls on one font are serialised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"

namespace tarvik::font {

inline constexpr ErrorKind kBadFont{"font: bad font"};

struct AxisRange {
  float Min = 0;
  float Default = 0;
  float Max = 0;
};

class Font;

// A font at a size in pixels (fractional sizes are kept) and a weight (the "wght" variation;
// ignored by fonts without that axis, clamped to the axis's range by those with it). A face is
// a small value: copy it freely and compare it as a cache key.
struct Face {
  std::shared_ptr<const Font> Source;
  double Size = 16;
  float Weight = 400;

  friend bool operator==(const Face&, const Face&) = default;
};

// Vertical metrics in pixels at the face's size, y growing downward from the baseline: Ascent
// is above it (positive), Descent below it (positive).
struct Metrics {
  double Ascent = 0;
  double Descent = 0;
  double LineGap = 0;
  double Height() const { return Ascent + Descent; }
};

struct ShapedGlyph {
  uint32_t Id = 0;       // glyph index in the font
  uint32_t Cluster = 0;  // byte offset in the text of the character it came from
  double X = 0;          // pen position of the glyph's origin, from the line's start
  double Y = 0;          // offset from the baseline, downward
};

struct Line {
  std::vector<ShapedGlyph> Glyphs;
  double Advance = 0;  // the width the line occupies
};

// A glyph's coverage: Width x Height bytes of alpha, row by row. Its top-left pixel sits at
// (origin x + Left, origin y - Top).
struct GlyphMask {
  int Width = 0;
  int Height = 0;
  int Left = 0;
  int Top = 0;
  std::vector<uint8_t> Alpha;
};

class Font {
 public:
  // Parses a font file; the bytes are copied.
  static Result<std::shared_ptr<const Font>> Load(std::span<const std::byte> data);
  // Parses a font file whose bytes outlive the font (the program's own), reading them in place.
  static Result<std::shared_ptr<const Font>> LoadLasting(std::span<const std::byte> data);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Unique for the life of the program (a cache key that no later font can reuse).
  uint64_t Id() const;
  std::string FamilyName() const;
  std::optional<AxisRange> WeightAxis() const;

  Metrics MetricsOf(double size, float weight) const;
  // Shapes one line (line feeds are not interpreted); invalid UTF-8 shows as U+FFFD.
  Line Shape(std::string_view text, double size, float weight) const;
  // The same line without a copy: lines are kept once shaped, and most are drawn every frame.
  std::shared_ptr<const Line> ShapeShared(std::string_view text, double size, float weight) const;
  // What the kept lines take, in bytes; they stay within a fixed budget.
  size_t KeptLineBytes() const;
  // The coverage of a glyph whose origin lies `subpixel` (0 to 1) pixels right of a pixel
  // edge, so that glyphs at fractional positions keep their spacing.
  GlyphMask Rasterize(uint32_t glyph, double size, float weight, double subpixel = 0) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  static Result<std::shared_ptr<const Font>> open(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Shorthands over a face.
Metrics MetricsOf(const Face& face);
Line Shape(const Face& face, std::string_view text);
std::shared_ptr<const Line> ShapeShared(const Face& face, std::string_view text);
double Measure(const Face& face, std::string_view text);

}  // namespace tarvik::font
