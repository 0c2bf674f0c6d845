// Three small pictures the engine draws for the base interface's classic controls: a radio
// button, off and on, and the dotted face of a slider's track.
#pragma once

#include "game/render/canvas.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"
#include "ui/windows/windows.h"

namespace tarvik::windows {

// A radio button in the rectangle's top-left corner, at most 12 pixels across.
void Radio(const render::Canvas& canvas, const gfx::Rect& rect, bool on);

// The dotted pattern: white where x + y is even, the classic face colour where it is odd,
// aligned to the screen's pixels wherever the rectangle lies. The picture is made on the first
// draw: most plays never show a dotted control, and it is a megabyte.
class Dither {
 public:
  static constexpr int kSide = 512;
  void Draw(const render::Canvas& canvas, const gfx::Rect& rect) const;

 private:
  mutable gfx::Image picture_;
};

// "radio", "radio-on" and "dither", drawing with the given pattern, which must outlive them.
Views ClassicControlViews(const Dither& dither);

}  // namespace tarvik::windows
