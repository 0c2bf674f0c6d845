// The fixed 7 x 13 pixel bitmap face for ASCII labels in CPU pictures (map pictures, contact
// sheets): advance 7, ascent 11, descent 2. Any character outside printable ASCII is drawn as
// "?"; callers that want accents folded do that before drawing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/image/picture.h"

namespace tarvik::font {

struct BitmapFace {
  static constexpr int kWidth = 7;
  static constexpr int kHeight = 13;
  static constexpr int kAscent = 11;
  static constexpr int kDescent = 2;
  static constexpr int kAdvance = 7;

  // Whether pixel (x, y) of the character's cell is set; y = 0 is the cell's top row.
  static bool Pixel(char c, int x, int y);
  // The text's width in pixels: kAdvance per byte.
  static int Width(std::string_view text) { return static_cast<int>(text.size()) * kAdvance; }
};

// Draws the text over the picture with its first cell's left edge at x and its cells' top at
// `top` (the baseline is kAscent below), blending the colour over what is there.
void DrawBitmapText(image::Picture& dst, int x, int top, std::string_view text, image::Color color);

}  // namespace tarvik::font
