// The placeholder title screen: the program's name on a dark field, drawn in logical pixels of
// a 1024 x 600 screen at whatever scale the window gives it. Escape ends it.
#pragma once

#include <string>

#include "platform/font/builtin.h"
#include "platform/gfx/window.h"

namespace tarvik::skarnclient {

class TitleScreen : public gfx::Game {
 public:
  TitleScreen(font::Typefaces faces, gfx::Window* window, std::string version);

  Result<> Update(const gfx::Input& input) override;
  void Draw(gfx::Image& screen) override;
  gfx::Size Layout(int outsideWidth, int outsideHeight) override;

 private:
  // Text with letter spacing, centred on x; sizes and places in logical pixels.
  void tracked(gfx::Image& screen, std::string_view text, const font::Face& face, double x, double y,
               double spacing, gfx::Color color);

  font::Typefaces faces_;
  gfx::Window* window_;
  std::string version_;
  gfx::Image glow_;
  double scale_ = 1;
  uint64_t tick_ = 0;
};

}  // namespace tarvik::skarnclient
