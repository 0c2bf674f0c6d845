// What the play screen writes over the world view besides names: damage numbers rising over the
// actors they hit and speech bubbles over the speakers' heads, scaled and moved like the world.
#pragma once

#include "game/clientcore/game.h"
#include "game/render/canvas.h"
#include "game/scene/view.h"
#include "ui/widgets/text.h"

namespace tarvik::worldview {

// Where the world lies on the target: its view scaled by Scale with its corner at the origin.
struct Placing {
  double X = 0, Y = 0;
  double Scale = 1;
};

// Damage numbers and bubbles of every actor in the game's drawing order, each actor placed a
// lead of a tick ahead in its walk.
void Overlays(const render::Canvas& target, const widgets::Sans& sans, const clientcore::Game& game,
              const scene::View& scene, double lead, const Placing& at);

}  // namespace tarvik::worldview
