// The hidden window on the offscreen video driver under which drawing benchmarks draw. Header
// only: the programs that draw link the window package themselves.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/gfx/window.h"

namespace tarvik::bench {

// Null, with the reason printed, when no window opens.
inline std::unique_ptr<gfx::Window> HiddenWindow() {
  auto window =
      gfx::Window::Open({.Width = 64, .Height = 64, .Hidden = true, .VSync = false, .Offscreen = true});
  if (!window) {
    std::fprintf(stderr, "window: %s\n", window.error().Text().c_str());
    return nullptr;
  }
  return std::move(*window);
}

// Runs a benchmark program's `body` with the hidden window's drawing bound and returns its exit
// code; 2 when no window opens.
template <typename Body>
int InHiddenWindow(Body&& body) {
  const auto window = HiddenWindow();
  if (!window) return 2;
  auto bind = window->Bind();
  return body();
}

}  // namespace tarvik::bench
