// The minimap: the current map painted wherever an interface places the "minimap" view, as the
// map's own picture or as a shrunken drawing of its tiles, with the marks of the base interface
// and of the server's scripts on top. It remembers where and at what scale it painted, so that
// the scripts learn the frame in the next tick and a game master can click a tile to go there.
//
// Shrunken drawings are kept per map, each with the tile window it shows: a large map shows a
// window of 100 by 100 tiles that moves only when the player nears its edges.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/clientcore/game.h"
#include "game/render/canvas.h"
#include "game/render/images.h"
#include "game/scene/build.h"
#include "scripting/exchange/output.h"
#include "scripting/exchange/view.h"
#include "ui/worldview/draw_world.h"
#include "wire/protocol/codec.h"

namespace tarvik::worldview {

// Maps up to this many tiles a side show whole; larger ones show a window this size.
inline constexpr int64_t kWholeMap = 100;
// A minimap rectangle larger than this a side is not painted: larger than any screen, and each
// map keeps a drawing of that size.
inline constexpr int64_t kMaxMinimapSide = 2048;

// Where and how the minimap was painted. Src is in source units: pixels of the map's picture, or
// tiles counted from 0 for the shrunken drawing.
struct MinimapFrame {
  gfx::Rect Area;
  gfx::Rect Src;
  double TileX = 0, TileY = 0;    // source units per map tile
  double ScaleX = 0, ScaleY = 0;  // screen pixels per source unit
  friend bool operator==(const MinimapFrame&, const MinimapFrame&) = default;

  // The screen point of a tile's centre (tiles counted from 1).
  int64_t CentreX(int64_t tile) const;
  int64_t CentreY(int64_t tile) const;
};

struct MinimapShown {
  MinimapFrame Frame;
  int64_t MapID = 0;  // 0: nothing painted
  int64_t Width = 0, Height = 0;
  // The tile under a screen point, kept within the map; none outside the painted area.
  std::optional<world::Point> TileAt(int64_t x, int64_t y) const;
};

// The tile window a map shows with the player on (x, y), given the window it showed last.
scene::TileRect MinimapWindow(const grid::Grid& grid, int64_t x, int64_t y, const scene::TileRect& current);
// The frame of a map picture of w x h pixels painted in the area.
MinimapFrame MinimapFrameOf(const gfx::Rect& area, int64_t w, int64_t h, int64_t mapW, int64_t mapH,
                            int64_t x, int64_t y, bool follow);
// A picture of w x h pixels of the map's tiles in the window, at 8 pixels a tile stretched to
// the size over black; none when the size is empty or too large.
gfx::Image ShrinkMap(render::Images& images, const content::Shared& shared, const grid::Grid& grid,
                     const scene::TileRect& window, int w, int h);
// Each mark at its tile's centre: its picture centred there, else a square of its size.
void DrawMarks(const render::Canvas& target, render::Images& images, std::span<const exchange::Marker> marks,
               const MinimapFrame& frame);
// The teleport command a game master sends to go to a tile of a map; none for anybody else.
std::optional<protocol::Message> WarpTo(const clientcore::Actor* self, int64_t map, int64_t x, int64_t y);
// The clock picture for the hour, 0 to 23; empty without a clock in the layout.
std::string ClockPicture(const uilayout::Layout& layout, int hour);

class Minimap {
 public:
  // Forgets the last painting: called at the start of every draw of the game view.
  void Forget() { seen_ = {}; }
  // Paints the "minimap" view in the rectangle, then the interface's marks and the scripts'.
  void DrawIn(const render::Canvas& target, const Art& art, const clientcore::Game& game,
              const gfx::Rect& rect, std::span<const exchange::Marker> coreMarks,
              std::span<const exchange::Marker> scriptMarks);
  // The frame for the scripts: none unless the current map was painted in the last frame.
  std::optional<exchange::MinimapFrame> View(const clientcore::Game& game) const;
  // The teleport command for a click on the last painting.
  std::optional<protocol::Message> Warp(const clientcore::Game& game, int64_t x, int64_t y) const;
  const MinimapShown& Seen() const { return seen_; }
  // Lets go of every cached drawing.
  void Release() { drawings_.clear(); }

 private:
  struct Drawing {
    gfx::Image Picture;
    scene::TileRect Window;
  };
  MinimapFrame drawShrunk(const render::Canvas& target, const Art& art, const clientcore::Game& game,
                          const grid::Grid& grid, const gfx::Rect& rect);

  std::map<int64_t, Drawing> drawings_;  // by map number, negated for maps shown through a window
  MinimapShown seen_;
};

}  // namespace tarvik::worldview
