// The tile world of a game drawn into its view image: the sprites of the scene, then night, the
// rain curtain and the projectiles in flight. The play screen, the spectator views and the
// studio's world view draw through here with scenes of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "game/clientcore/game.h"
#include "game/render/canvas.h"
#include "game/render/images.h"
#include "game/scene/build.h"
#include "model/content/shared.h"
#include "model/uilayout/layout.h"
#include "ui/widgets/text.h"

namespace tarvik::worldview {

// What drawing the world takes from the opened game: its pictures, its shared content and its
// interface layout, and the interface's text face. All outlive the drawing.
struct Art {
  render::Images& Images;
  const content::Shared& Shared;
  const uilayout::Layout& Layout;
  widgets::Sans Sans;
};

// The graphic of the built-in rain animation, used when the layout has no rain of its own.
inline constexpr int64_t kRainGraphic = 5556;

// One frame of the rain curtain, tiled over the view in steps of StepW by StepH.
struct RainFrame {
  gfx::Image Sheet;
  gfx::Rect Src;
  int64_t StepW = 0, StepH = 0;
};

// The rain frame at a screen tick: the layout's rain sheet at its frame rate, else the built-in
// animation at 18 frames a second; none when neither loads.
std::optional<RainFrame> RainFrameAt(const Art& art, int64_t tick);

// Darkens the view towards deep blue by the darkness (0 to 255); 0 draws nothing.
void Night(const render::Canvas& view, uint8_t darkness);
// The rain curtain while it rains on a map that allows rain, unless the camera's tile is under a
// roof or the view has weather particles, which replace it.
void Rain(const render::Canvas& view, const Art& art, const clientcore::Game& game, const scene::View& scene,
          int64_t tick);
// Whether a tile's trigger puts it under a roof.
bool UnderRoof(uint8_t trigger);
// Projectiles fly from tile centre to tile centre in 20 ticks.
void Flights(const render::Canvas& view, const Art& art, const clientcore::Game& game,
             const scene::View& scene);

// Builds the scene's sprites into `out`, draws them onto the view at (0, 0), then night, rain
// and flights; answers the sprites drawn, for the name layer.
std::span<const scene::Sprite> DrawWorld(const render::Canvas& view, const Art& art,
                                         const clientcore::Game& game, const scene::View& scene, int64_t tick,
                                         scene::Scene& out);

}  // namespace tarvik::worldview
