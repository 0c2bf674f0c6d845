// The debug text printer: a small fixed-width bitmap font (5 x 8 pixels in 6 x 9 cells) for help
// lines and figures drawn straight onto an image, legible at one to one on any picture behind it
// thanks to a one-pixel dark shadow. Printable ASCII only; any other byte shows as "?".
#pragma once

#include <array>
#include <string_view>

#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"

namespace tarvik::screen {

namespace detail {
inline constexpr int kGlyphCount = 95;  // ' ' to '~'
using Glyph = std::array<const char*, 8>;
extern const std::array<Glyph, kGlyphCount> kGlyphs;
}  // namespace detail

class DebugText {
 public:
  static constexpr int kAdvance = 6;     // pixels from one character to the next
  static constexpr int kLineHeight = 9;  // from one line to the next
  static constexpr int kGlyphWidth = 5;
  static constexpr int kGlyphHeight = 8;

  // Draws the text with its top-left corner at (x, y), line feeds starting new lines; positions
  // and glyphs are enlarged by the scale (device pixels per pixel of the text), texels kept
  // sharp. Frame loop only.
  void Print(gfx::Image& target, std::string_view text, int x, int y, gfx::Color color = {255, 255, 255, 255},
             double scale = 1);

  // The pixels a text takes (shadow not counted).
  static gfx::Rect Measure(std::string_view text, int x, int y);

 private:
  gfx::Image atlas_;  // every glyph in one row, white; made on first use
};

}  // namespace tarvik::screen
