// The game screen's frame in its paint order: the base interface's and the server scripts'
// layers below the world, the tile world in its view, the names and overlays clipped to the
// view, then the layers above it, or the base interface's failure box in place of its own. The
// play screen supplies the interface layers; the world, names and overlays are drawn here.
#pragma once

#include <functional>

#include "game/clientcore/game.h"
#include "game/render/canvas.h"
#include "game/scene/build.h"
#include "game/stage/stage.h"
#include "ui/worldview/draw_world.h"
#include "ui/worldview/minimap.h"
#include "ui/worldview/names.h"

namespace tarvik::worldview {

// The fraction of a tick elapsed since the last update, from the seconds since then: 0 to 1.
double LeadOf(double secondsSinceUpdate);

// The interface's part of a frame. Each step may be empty.
struct Layers {
  bool BaseRunning = false;            // the base interface runs: its layers, else its failure box
  bool HideWorld = false;              // the server scripts asked to hide the world
  std::function<void()> BaseUnder;     // the base interface's layers below 0
  std::function<void()> ScriptsUnder;  // the server scripts' layers below 0
  std::function<void()> BaseLow;       // the base interface's layers 0 to 9
  std::function<void()> Scripts;       // the server scripts' layers 0 and above
  std::function<void()> BaseHigh;      // the base interface's layers 10 and above
  std::function<void()> Failure;       // the base interface's failure box
};

// What the play screen keeps from frame to frame to draw the world.
class WorldFrame {
 public:
  // One frame of the game view onto the screen. The world's view lies at the layout's view
  // position; the game's sight size is reset to the normal view, and the minimap forgets its
  // last painting so that only a painting of this frame counts.
  void Draw(const render::Canvas& screen, const Art& art, clientcore::Game& game, const stage::Moment& at,
            const Layers& layers, Minimap& minimap);

  const scene::Scene& Sprites() const { return sprites_; }

 private:
  stage::Stage stage_;
  scene::Scene sprites_;
  NameLayer names_;
  gfx::Image view_;  // the world view, made again only when its size changes
};

}  // namespace tarvik::worldview
