// Text on GPU images: shaped with the font package, each glyph rasterised once at the face's
// size and kept in a glyph atlas, then drawn as textured quads (one batch per atlas).
#pragma once

#include <string_view>

#include "platform/font/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"

namespace tarvik::gfx {

enum class Align : uint8_t { Start, Center, End };

struct TextOptions {
  // Maps text space onto the target. In text space the first line box's top is at y = 0 and
  // lines are aligned at x = 0.
  Matrix Geo;
  ColorScale Scale;
  Blend Mode = Blend::SourceOver;
  Align Primary = Align::Start;
  // Distance between baselines; 0 takes the face's ascent + descent + line gap.
  double LineSpacing = 0;
};

// Draws the text (lines end at line feeds) in the colour.
void DrawText(Image& target, std::string_view text, const font::Face& face, Color color,
              const TextOptions& options = {});

}  // namespace tarvik::gfx
