// What the home screen's tests share: a driver that steps the screen frame by frame with the
// input a test makes up, giving the screen's jobs real time between frames.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>
#include <thread>

#include "ui/home/home.h"

namespace tarvik::home {

inline gfx::Point centre(const gfx::Rect& r) { return {(r.X0 + r.X1) / 2, (r.Y0 + r.Y1) / 2}; }

struct Driver {
  Home& home;
  uint64_t frame = 1;
  void step(const gfx::Input& input = {}, widgets::Pointer pointer = {}) {
    home.Update(input, pointer, frame++);
  }
  // Steps until the condition holds, giving the jobs real time.
  bool until(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
      step();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void click(gfx::Point at) {
    gfx::Input input;
    input.ButtonPressed[0] = true;
    step(input, {.Cursor = at, .Held = true, .Pressed = true});
    gfx::Input up;
    up.ButtonReleased[0] = true;
    step(up, {.Cursor = at});
  }
  void click(const gfx::Rect& r) { click(centre(r)); }
  void key(gfx::Key k, bool alt = false) {
    gfx::Input input;
    input.Pressed.push_back(k);
    input.KeyTicks[size_t(k)] = 1;
    if (alt) input.KeyTicks[size_t(gfx::Key::LeftAlt)] = 3;
    step(input);
  }
  void type(std::string_view text) {
    gfx::Input input;
    input.Typed = std::string(text);
    step(input);
  }
};

}  // namespace tarvik::home
