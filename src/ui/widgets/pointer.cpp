/*
 * Reduces a tick's input to a Pointer and tests it against rectangles. Both click tests need a
 * press on this very tick, so a button merely kept down triggers neither.
 */
#include "ui/widgets/pointer.h"

namespace tarvik::widgets {

Pointer Pointer::Of(const gfx::Input& input, gfx::Point logicalCursor) {
  return {logicalCursor, input.Held(gfx::Button::Left) > 0, input.JustPressed(gfx::Button::Left)};
}

bool CursorIn(const Pointer& pointer, const gfx::Rect& rect) { return rect.Contains(pointer.Cursor); }

bool Clicked(const Pointer& pointer, const gfx::Rect& rect) {
  return pointer.Pressed && CursorIn(pointer, rect);
}

bool ClickedOutside(const Pointer& pointer, const gfx::Rect& rect) {
  return pointer.Pressed && !CursorIn(pointer, rect);
}

}  // namespace tarvik::widgets
