// The offline map viewer: one character (body 1, head 1) walks the maps of a base with the arrow
// keys, PageUp and PageDown switch maps, and the base's interface layout stands around the world
// view as fixed pictures, so a creator sees the game's frame around the world without a server.
// It is the window's game for the launcher's offline walk and needs no App, link or play screen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "game/clientcore/mover.h"
#include "game/render/canvas.h"
#include "game/render/images.h"
#include "game/scene/build.h"
#include "model/content/shared.h"
#include "model/uilayout/layout.h"
#include "model/world/heading.h"
#include "platform/gfx/window.h"
#include "ui/screen/debug_text.h"
#include "ui/screen/fit.h"

namespace tarvik::viewer {

class Viewer final : public gfx::Game {
 public:
  // Stands the character on the tile of the map, facing south, at the map's walking pace. Fails
  // with "map %d does not exist" when the content has no grid for the map, and names the map's
  // size when the tile lies outside it. The images must outlive the viewer.
  static Result<std::unique_ptr<Viewer>> New(render::Images& images, int64_t map, int64_t x, int64_t y,
                                             content::Shared shared, uilayout::Layout layout);

  // One tick: the step in progress goes on, a held arrow key tries a step, PageDown and PageUp
  // change maps. Never fails.
  Result<> Update(const gfx::Input& input) override;
  void Draw(gfx::Image& screen) override;
  // The layout's screen fitted to the window: enlarged by the largest scale at which it fits, so
  // the world keeps sharp pixels in a large window, and never shrunk.
  gfx::Size Layout(int outsideWidth, int outsideHeight) override;
  void SetScaleSource(screen::Fitter::ScaleSource source) { fit_.SetSource(std::move(source)); }

  int64_t Map() const { return map_; }
  const clientcore::Mover& Player() const { return player_; }
  int64_t Ticks() const { return tick_; }

 private:
  Viewer(render::Images& images, int64_t map, content::Shared shared, uilayout::Layout layout);
  const grid::Grid& grid() const { return shared_.Maps.at(map_); }
  // The next map (+1) or the previous one (-1) in number order, wrapping around.
  void changeMap(int direction);
  void drawWorld();

  render::Images& images_;
  content::Shared shared_;
  uilayout::Layout layout_;
  gfx::Image view_;     // the world view, its size from the content's world shape
  scene::Scene scene_;  // kept from frame to frame, so building allocates nothing once warm
  int64_t map_;
  clientcore::Mover player_;
  int64_t tick_ = 0;
  screen::DebugText debug_;
  screen::Fitter fit_;
};

// The heading of the first arrow key held, in the order up, right, down, left.
std::optional<world::Heading> PressedHeading(const gfx::Input& input);

// Draws, in list order, the pictures whose When passes the test, loaded by their paths with the
// placeholders filled from the values, unscaled at their places. A picture that does not load
// is skipped.
void DrawPictures(const render::Canvas& target, render::Images& images,
                  std::span<const uilayout::Picture> pictures,
                  const std::function<bool(std::string_view when)>& shown, const uilayout::Values& values);

}  // namespace tarvik::viewer
