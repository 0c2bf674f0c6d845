// Actors' names and guilds over the world, on a layer of their own from which every picture
// drawn after the actor is cut out: a name hides behind the roofs, trees and characters in front
// of its actor, not only behind the next one.
#pragma once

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
  // Draws the labels of the scene just drawn onto the target. Nothing is done when no sprite is
  // a label. The layer image is kept from frame to frame and made again when the target's size
  // changes.
  void Draw(const render::Canvas& target, render::Images& images, const scene::Scene& scene,
            const widgets::Sans& sans, const NamePlacing& at);

 private:
  gfx::Image img_;
};

}  // namespace tarvik::worldview
