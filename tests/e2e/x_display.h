// A player's hands and eyes on the X display a test runs under: the pointer moved and clicked,
// keys pressed and released, and the screen read back, as the X server's test extension lets a
// client fake them. The window under the pointer takes the keys (no window manager runs).
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "foundation/error/error.h"
#include "platform/image/picture.h"

namespace tarvik::e2e {

class XDisplay {
 public:
  // The display DISPLAY names, with its test extension.
  static Result<std::unique_ptr<XDisplay>> Open();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  void MoveTo(int x, int y);
  // Button 1 is the left, 2 the middle, 3 the right.
  void Click(int button);
  // A button held down, or let go: a drag is a hold, moves and a release.
  void Button(int button, bool down);
  // A key by its X name ("Return", "Escape", "Right", "a"), pressed and released after `held`.
  void Tap(std::string_view key, std::chrono::milliseconds held = std::chrono::milliseconds(60));
  // A key held down until Release.
  void Press(std::string_view key);
  void Release(std::string_view key);
  // Each character of plain ASCII letters, digits, blanks and slashes, tapped in turn.
  void Type(std::string_view text);
  // The whole screen as it shows now.
  image::Picture Screen();

 private:
  struct Impl;
  explicit XDisplay(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvik::e2e
