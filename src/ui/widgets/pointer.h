// What the shared widgets read of the player's input on one tick: the pointer in logical pixels
// (the screen maps the window's cursor back through its drawing scale first) and the left
// button, and the auto-repeat of held keys. Widgets take the Pointer as a value, so a test, a
// recording or a script-driven screen can hand them any pointer it likes.
#pragma once

#include <cstdint>

#include "platform/gfx/geometry.h"
#include "platform/gfx/input.h"

namespace tarvik::widgets {

struct Pointer {
  gfx::Point Cursor;     // logical pixels
  bool Held = false;     // the left button is down
  bool Pressed = false;  // the left button went down on this tick

  // The tick's left button with the cursor already in logical pixels.
  static Pointer Of(const gfx::Input& input, gfx::Point logicalCursor);
};

// The cursor lies in the rectangle: minimum corner included, maximum excluded, on both axes.
bool CursorIn(const Pointer& pointer, const gfx::Rect& rect);
// The left button went down on this tick with the cursor inside.
bool Clicked(const Pointer& pointer, const gfx::Rect& rect);
// The left button went down on this tick with the cursor outside (closes a pop-up).
bool ClickedOutside(const Pointer& pointer, const gfx::Rect& rect);

// Auto-repeat of a key held for `heldTicks` (1 on the tick it went down): it acts at once, then
// from the 36th tick held on every 6th (0.6 s, then ten times a second at 60 ticks a second).
constexpr bool Repeating(uint32_t heldTicks) {
  return heldTicks == 1 || (heldTicks > 30 && heldTicks % 6 == 0);
}
inline bool Repeating(const gfx::Input& input, gfx::Key key) { return Repeating(input.Held(key)); }

}  // namespace tarvik::widgets
