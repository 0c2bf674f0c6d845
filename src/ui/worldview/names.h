// Actors' names and guilds over the world, on a layer of their own from which every picture
// drawn after the actor is cut out: a name hides behind the roofs, trees and characters in front
// of its actor, not only behind the next one.
#pragma once

#include <optional>
#include <vector>

#include "game/render/canvas.h"
#include "game/render/images.h"
#include "game/scene/build.h"
#include "ui/widgets/text.h"

namespace tarvik::worldview {

// Where and how the names land on the target: the world's sprites scaled by Scale, moved to the
// origin, and the labels dropped by Drop pixels; the cuts are sampled with Filter.
struct NamePlacing {
  gfx::Filter Filter = gfx::Filter::Nearest;
  double Drop = 0;
  double Scale = 1;
  double X = 0, Y = 0;
};

class NameLayer {
 public:
  // Where a label or a cut-out sprite lands on the layer, in the layer's logical pixels.
  struct Box {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    bool Meets(const Box& o) const { return X0 < o.X1 && o.X0 < X1 && Y0 < o.Y1 && o.Y0 < Y1; }
  };

  // Draws the labels of the scene just drawn onto the target. Nothing is done when no sprite is
  // a label. The layer image holds the part of the target that the labels touch; it is kept
  // from frame to frame and made again when that part outgrows it or needs far less.
  void Draw(const render::Canvas& target, render::Images& images, const scene::Scene& scene,
            const widgets::Sans& sans, const NamePlacing& at);

 private:
  // One step of drawing the layer: writing a label, or cutting a sprite out of what is written.
  struct Step {
    const scene::Sprite* Sprite = nullptr;
    Box Where;
  };
  // Steps that may run together. Passes alternate, writing first: a step joins the earliest pass
  // of its kind after the last pass holding a step it overlaps, so every pair of steps whose
  // order shows keeps it, and each pass is one GPU call per texture instead of one per label.
  struct Pass {
    std::vector<Step> Steps;
  };
  void schedule(const Step& step, bool writes);

  // The steps so far filed by the cells of a coarse grid over the layer that their boxes
  // touch: boxes that meet share a cell, so a step looks only at the steps near it, not at
  // every label and cut of the frame. Boxes beyond the grid go to its edge cells.
  struct Filed {
    Box Where;
    size_t Pass = 0;
    bool Label = false;
  };
  void fileReset(const gfx::Rect& area);
  template <class Visit>
  void eachCell(const Box& b, Visit&& visit);
  bool meetsLabel(const Box& b);
  // The last pass holding a step that meets the box, or none.
  std::optional<size_t> lastMeeting(const Box& b);

  gfx::Image img_;
  std::vector<Pass> passes_;  // kept with their capacity from frame to frame
  size_t used_ = 0;           // passes of this frame
  std::vector<Box> written_;  // the labels so far
  gfx::Rect area_;            // what the grid covers, in the layer's logical pixels
  int cols_ = 0, rows_ = 0;
  std::vector<std::vector<Filed>> cells_;  // row by row; kept with their capacity
};

}  // namespace tarvik::worldview
