// The picture every launcher screen is drawn over: a dusk landscape with a sun, two ridges and a
// castle on a hill, darkened towards the left and the bottom where the panels sit. It is painted
// once on the processor (it may be painted ahead, while the window opens) and kept; each frame
// only the moving parts are added (flickering windows, a waving flag, rising embers), all a
// function of the frame counter's ambient step. A blurred copy, also made once, is what the
// glass panels show through.
#pragma once

#include <cstdint>
#include <future>

#include "game/render/canvas.h"
#include "platform/image/picture.h"
#include "ui/launcherkit/kit.h"

namespace tarvik::launcherkit {

class Backdrop {
 public:
  // The kit must outlive the backdrop; the kit's glass shows this backdrop's blurred copy.
  explicit Backdrop(Kit& kit);

  // The still picture painted ahead for a drawing scale, on another thread: taken when the
  // backdrop is first drawn at that scale, instead of painting it then.
  void Ahead(double scale, std::shared_future<image::Picture> picture);
  // The still picture for a drawing scale, already made.
  void Ahead(double scale, gfx::Image hero);
  // The still picture, 1024 by 600 logical pixels, built for a drawing scale on first use. Only
  // the last scale asked for is kept.
  const gfx::Image& Hero(double scale);
  // The blurred copy, 1024 by 600, made from the picture at scale 1 (kept only when that is
  // the scale drawn at). Only its last small step is kept: glass is built rarely, and each
  // call enlarges that step into a fresh picture.
  gfx::Image Blurred();
  // The still picture at the canvas's origin, replacing whatever the canvas held (no clear is
  // needed first).
  void Still(const render::Canvas& dst);
  // The still picture and the moving parts of the frame.
  void Scenery(const render::Canvas& dst, uint64_t frame);

 private:
  Kit& kit_;
  int64_t heroScale_ = 0;  // in 1/64
  gfx::Image hero_;
  gfx::Image blurSeed_;  // the picture at scale 1 halved four times
  int64_t aheadScale_ = 0;
  std::shared_future<image::Picture> ahead_;
};

// The scenery's pseudo-random number of k, in [0, 1).
double Rnd(int64_t k);
// The still picture at a drawing scale (ceil(1024 scale) by ceil(600 scale) device pixels),
// painted on the processor: any thread may call it.
image::Picture PaintHero(double scale);

}  // namespace tarvik::launcherkit
