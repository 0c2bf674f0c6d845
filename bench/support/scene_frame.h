// The world's frame as the drawing benchmarks time it: a view over a base's sheets built into a
// scene and its sprites queued onto a screen image at one place of it. Header-only, so that each
// benchmark links only the drawing packages it already uses.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/disk_tree.h"
#include "game/render/images.h"
#include "game/scene/build.h"
#include "platform/gfx/draw.h"

namespace tarvik::bench {

class SceneFrame {
 public:
  // `view` is drawn with `actors` (whose names point into `names`) at (x, y) of a screen of
  // width by height pixels; thirty frames are drawn first, so that the pictures are loaded.
  SceneFrame(const files::Path& base, int width, int height, int x, int y, std::vector<std::string> names,
             std::vector<scene::Actor> actors, scene::View view)
      : tree_(base),
        images_(tree_),
        screen_(gfx::Image::New(width, height)),
        names_(std::move(names)),
        actors_(std::move(actors)),
        view_(view),
        x_(x),
        y_(y) {
    view_.Actors = actors_;  // the vectors' buffers moved with them: the names still point into them
    for (int i = 0; i < 30; ++i) Frame();
    Finish();
  }
  SceneFrame(const SceneFrame&) = delete;
  SceneFrame& operator=(const SceneFrame&) = delete;

  void Frame() {
    view_.Tick = ++tick_;
    scene::Build(view_, scene_);
    const int w = int(view_.Cols * 32), h = int(view_.Rows * 32);
    images_.Sprites(render::Canvas(screen_).Clip({x_, y_, x_ + w, y_ + h}), scene_.Sprites(), x_, y_);
  }
  // Waits for the queued drawing, as a frame's end does.
  void Finish() { benchmark::DoNotOptimize(gfx::ReadPixels(screen_.Sub({0, 0, 1, 1}))); }
  const gfx::Image& Screen() const { return screen_; }
  const scene::View& View() const { return view_; }

 private:
  files::DiskTree tree_;
  render::Images images_;
  gfx::Image screen_;
  std::vector<std::string> names_;
  std::vector<scene::Actor> actors_;
  scene::View view_;
  scene::Scene scene_;
  int x_ = 0, y_ = 0;
  int64_t tick_ = 0;
};

}  // namespace tarvik::bench
