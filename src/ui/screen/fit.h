// How a logical screen (the launcher's 1024 x 600, a game's layout size) fits a window of any
// size: the drawing scale, the size of the screen image in device pixels, and the cursor mapped
// back from device pixels to logical ones. The scale is never below 1: a window smaller than the
// logical screen gets an image at 1:1, which the window shrinks to fit.
#pragma once

#include <functional>

#include "platform/gfx/geometry.h"
#include "platform/gfx/window.h"

namespace tarvik::screen {

struct Fitted {
  int Width = 0;  // of the screen image, in device pixels
  int Height = 0;
  double Scale = 1;  // device pixels per logical pixel
  friend bool operator==(const Fitted&, const Fitted&) = default;
};

// The largest scale at which the whole logical screen fits the window's device pixels
// (outside size times the device scale), snapped to a whole number when within 0.01 of one, and
// at least 1. A device scale of 0 or less counts as 1; a logical side below 1 gives scale 1.
Fitted FitScreen(gfx::Size logical, int outsideWidth, int outsideHeight, double deviceScale);

// A cursor in device pixels of the screen image, in logical pixels: divided by the scale and
// rounded down. A scale of exactly 1, or of 0 or less (no layout yet), leaves it as it is.
gfx::Point CursorAt(gfx::Point device, double scale);

// The fit of one window, kept across frames: each layout reads the scale source, fits, and
// remembers the scale that the cursor is mapped back with until the next layout. Lives on the
// frame loop with the window it serves.
class Fitter {
 public:
  // Device pixels per window unit of the monitor the window is on.
  using ScaleSource = std::function<double()>;

  // Without a source the device scale is 1.
  explicit Fitter(ScaleSource source = {}) : source_(std::move(source)) {}

  // The window's own device scale as the source.
  static Fitter Of(const gfx::Window& window);

  Fitted Layout(gfx::Size logical, int outsideWidth, int outsideHeight);
  // The scale of the last layout; 0 before the first.
  double Scale() const { return scale_; }
  gfx::Point CursorAt(gfx::Point device) const { return screen::CursorAt(device, scale_); }
  void SetSource(ScaleSource source) { source_ = std::move(source); }

 private:
  ScaleSource source_;
  double scale_ = 0;
};

}  // namespace tarvik::screen
