// The world map window: a whole map, the current one with the player's mark or another picked
// from the window's map buttons. The base interface draws the window's frame, background, labels
// and buttons from its state record and places two views, "worldmap" (the map) and
// "worldmap-marks" (the player's mark and the tile under the cursor), painted here. Presses on the
// window come back as the rest of "worldmap:..." actions. A game master may pick a tile to be
// teleported there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/clientcore/game.h"
#include "game/render/canvas.h"
#include "model/uilayout/layout.h"
#include "ui/worldview/draw_world.h"
#include "wire/protocol/codec.h"

namespace tarvik::worldview {

// What a press on the window may do beyond the window itself.
struct WorldMapActions {
  std::function<void(protocol::Message)> Send;  // a teleport command
  std::function<void(std::string_view)> Press;  // a panel action of a window button
  std::function<world::Point()> Cursor;         // the cursor on the logical screen
};

// The world map window while it is open.
struct OpenWorldMap {
  int64_t shown = 0;  // 0: the current map
  gfx::Image shrunk;  // the cached shrunken drawing of a map, or none
  int64_t shrunkMap = 0;
};

class WorldMap {
 public:
  bool IsOpen() const { return open_.has_value(); }
  // Opens the window on the current map, or closes it; nothing without a world map section.
  void Toggle(const uilayout::Layout& layout);
  // Closes the window and lets go of its drawing.
  void Close() { open_.reset(); }
  // The window's keyboard for one tick: Escape or the world map key closes it. True while the
  // window was open, so that the screen's own keys and clicks stay out.
  bool Update(const uilayout::Layout& layout, bool escape, bool worldMapKey);

  // The map shown: the one picked, else the current one.
  int64_t Shown(const clientcore::Game& game) const;
  // The window's record for the base interface, its labels filled from the fields; empty while
  // the window is closed or the layout has no section.
  std::string State(const uilayout::Layout& layout, render::Images& images,
                    const uilayout::Values& fields) const;
  // A press on the window: the text after "worldmap:". False, doing nothing, while the window is
  // closed or the layout has no section; true otherwise, whether or not the press named anything.
  bool Press(std::string_view rest, const uilayout::Layout& layout, const clientcore::Game& game,
             const WorldMapActions& actions);

  // The "worldmap" view: the shown map's picture, or its shrunken drawing, in the rectangle.
  void DrawIn(const render::Canvas& target, const Art& art, const clientcore::Game& game,
              const gfx::Rect& rect);
  // The "worldmap-marks" view: the player's mark on the current map and the coordinates of the
  // tile under the cursor.
  void DrawMarks(const render::Canvas& target, const Art& art, const clientcore::Game& game,
                 const gfx::Rect& rect, world::Point cursor) const;
  // The player's mark and the note beside it.
  void DrawHere(const render::Canvas& target, const Art& art, const clientcore::Game& game,
                const gfx::Rect& rect, int64_t mapW, int64_t mapH) const;
  // The teleport command for a pick at a screen point.
  std::optional<protocol::Message> Warp(const uilayout::Layout& layout, const clientcore::Game& game,
                                        world::Point at) const;

 private:
  // The grid of a map: the content's, else the current grid.
  static const grid::Grid* gridOf(const clientcore::Game& game, int64_t map);
  gfx::Image shrunkWorld(const Art& art, const clientcore::Game& game, int64_t map, int w, int h);

  std::optional<OpenWorldMap> open_;
};

}  // namespace tarvik::worldview
