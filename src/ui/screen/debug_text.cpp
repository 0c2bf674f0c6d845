/*
 * Prints text from a table of glyphs drawn as rows of characters. The first Print turns the table
 * into one white picture, and each call cuts its glyphs from that and tints them, so a single
 * atlas serves every colour. Measure works by arithmetic alone, with the same steps as the pen in
 * Print.
 */
#include "ui/screen/debug_text.h"

#include <algorithm>

#include "foundation/text/numbers.h"
#include "platform/gfx/draw.h"
#include "platform/image/picture.h"

namespace tarvik::screen {
namespace {

int glyphIndex(char c) {
  // Unsigned, so that bytes from 128 up are not negative. 'A' gives 65 - 32 = 33; a byte outside
  // the range gives 31, the "?".
  const auto u = static_cast<unsigned char>(c);
  return u >= ' ' && u <= '~' ? u - ' ' : '?' - ' ';
}

gfx::Image makeAtlas() {
  image::Picture atlas(detail::kGlyphCount * DebugText::kAdvance, DebugText::kGlyphHeight);
  for (int g = 0; g < detail::kGlyphCount; ++g) {
    for (int row = 0; row < DebugText::kGlyphHeight; ++row) {
      const char* ink = detail::kGlyphs[g][row];
      for (int col = 0; col < DebugText::kGlyphWidth; ++col) {
        // White, so that the tint alone sets the colour.
        if (ink[col] == '#') atlas.Set(g * DebugText::kAdvance + col, row, {255, 255, 255, 255});
      }
    }
  }
  return gfx::Image::FromPicture(atlas);
}

}  // namespace

void DebugText::Print(gfx::Image& target, std::string_view text, int x, int y, gfx::Color color,
                      double scale) {
  if (!atlas_) atlas_ = makeAtlas();
  constexpr gfx::Color kShadow{0, 0, 0, 200};
  // The shadow of every line first, so that no shadow falls over a neighbouring glyph's ink.
  // The pen runs in 64 bits: a text may start anywhere an int can say, and run past its end.
  for (const auto& [tint, dx] : {std::pair{kShadow, 1}, std::pair{color, 0}}) {
    int64_t cx = x, cy = y;
    for (const char c : text) {
      if (c == '\n') {
        cx = x;
        cy += kLineHeight;
        continue;
      }
      if (c != ' ') {
        const int g = glyphIndex(c);
        // 'A' (33) is cut from 198 to 203, leaving out the empty sixth column.
        const gfx::Image glyph = atlas_.Sub({g * kAdvance, 0, g * kAdvance + kGlyphWidth, kGlyphHeight});
        gfx::DrawImage(target, glyph,
                       {.Geo = gfx::Matrix::Scaling(scale, scale)
                                   .Translate(scale * static_cast<double>(cx + dx),
                                              scale * static_cast<double>(cy + dx)),
                        .Scale = gfx::ColorScale::Of(tint),
                        .Sampling = gfx::Filter::Crisp});
      }
      cx += kAdvance;
    }
  }
}

gfx::Rect DebugText::Measure(std::string_view text, int x, int y) {
  int64_t longest = 0, current = 0, lines = 1;
  for (const char c : text) {
    if (c == '\n') {
      ++lines;
      current = 0;
      continue;
    }
    longest = std::max(longest, ++current);
  }
  // No gap follows the last glyph: two characters take 6 + 5 = 11.
  const int64_t width = longest == 0 ? 0 : (longest - 1) * kAdvance + kGlyphWidth;
  const int64_t height = (lines - 1) * kLineHeight + kGlyphHeight;
  // A sum past the int range stops at its end instead of wrapping.
  return {x, y, text::SatCast<int>(x + width), text::SatCast<int>(y + height)};
}

}  // namespace tarvik::screen
