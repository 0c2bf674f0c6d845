// The drawing helpers every shell screen uses, in logical pixels on a render Canvas: text with
// the launcher's one-pixel black shadow below and to the right, filled and outlined rectangles,
// and the plain button. Text is drawn with the interface's sans-serif font, which the program
// loads once at start and hands down.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/render/canvas.h"
#include "platform/font/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/text.h"
#include "ui/widgets/pointer.h"

namespace tarvik::widgets {

using Sans = std::shared_ptr<const font::Font>;

inline constexpr float kRegularWeight = 400;
inline constexpr float kBoldWeight = 700;

inline font::Face RegularFace(const Sans& sans, double size) { return {sans, size, kRegularWeight}; }
inline font::Face BoldFace(const Sans& sans, double size) { return {sans, size, kBoldWeight}; }

// The text in the bold face at `size`, aligned at x (start, centre or end), y being the top of
// its line: first in black one pixel down and right, then in the colour.
void Write(const render::Canvas& canvas, const Sans& sans, std::string_view text, double x, double y,
           gfx::Color color, gfx::Align align, double size);
// The rectangle filled, and its outline: its own border pixels, one wide. No anti-aliasing.
void Fill(const render::Canvas& canvas, const gfx::Rect& rect, gfx::Color color);
void Outline(const render::Canvas& canvas, const gfx::Rect& rect, gfx::Color color);

struct Button {
  gfx::Rect Rect;
  std::string Label;

  static constexpr gfx::Color kBack{0, 0, 0, 190};
  static constexpr gfx::Color kEdge{120, 120, 150, 255};
  static constexpr gfx::Color kHoverEdge{250, 220, 90, 255};
  static constexpr gfx::Color kLabel{235, 235, 235, 255};
  static constexpr double kLabelSize = 13;

  // A dark box, outlined in gold while the cursor is over it, with its label centred at the top.
  void Draw(const render::Canvas& canvas, const Sans& sans, const Pointer& pointer) const;
  bool Clicked(const Pointer& pointer) const { return widgets::Clicked(pointer, Rect); }
};

}  // namespace tarvik::widgets
