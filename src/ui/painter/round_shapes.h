// Rounded rectangles drawn from kept coverage pictures. Filling or stroking a path rasterises a
// coverage mask on the CPU and uploads it, which for a panel of a few hundred pixels costs more
// than the rest of its item together; an interface draws the same panels and buttons every frame.
// So each shape (its size, radius and stroke width in device pixels, and where it falls within a
// device pixel) is drawn once in white onto a picture of its own and then drawn tinted. Used on
// the frame loop only.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <tuple>

#include "game/render/canvas.h"
#include "platform/gfx/image.h"

namespace tarvik::painter {

class RoundShapes {
 public:
  // At most this many bytes of pictures are kept; past it the least recently drawn go.
  explicit RoundShapes(int64_t budget = int64_t{16} << 20) : budget_(budget) {}

  // The rounded rectangle from min to max filled (width 0) or stroked with the width, in the
  // colour, as FillRound and StrokeRound draw it.
  void Draw(const render::Canvas& canvas, gfx::Point min, gfx::Point max, double radius, double width,
            gfx::Color color);

  int64_t Used() const { return used_; }
  size_t Kept() const { return kept_.size(); }

 private:
  // Sizes in 1/64 device pixels.
  using Key = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, int64_t>;
  struct Shape {
    gfx::Image picture;
    int padding = 0;
    std::list<Key>::iterator at;
  };

  int64_t budget_;
  int64_t used_ = 0;
  std::map<Key, Shape> kept_;
  std::list<Key> recent_;  // most recent first
};

}  // namespace tarvik::painter
