/*
 * Paints the minimap and turns its pixels back into tiles. DrawIn uses the layout's picture when
 * it loads and otherwise a cached shrunken drawing of the map; both paths yield a MinimapFrame,
 * the mapping shared by marks and clicks. That frame is kept in seen_, from which View reports the
 * painting and Warp resolves a click, so both depend on an earlier DrawIn. Tiles count from 1, and
 * rectangles exclude their far edges.
 */
#include "ui/worldview/minimap.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "foundation/text/numbers.h"
#include "game/render/blit.h"
#include "game/render/pens.h"
#include "wire/protocol/actions.h"
#include "wire/protocol/world.h"

namespace tarvik::worldview {

namespace {

// Pixels of a map tile in the shrunken drawing before it is stretched.
constexpr int64_t kShrunkTile = 8;

// Casting a double outside the int64_t range is undefined, so the limits sit just inside it.
// Larger values go to the nearest end, and NaN, which fails every comparison, becomes 0.
int64_t truncated(double d) {
  if (!(d > -9.2e18 && d < 9.2e18)) return d > 0 ? INT64_MAX : d < 0 ? INT64_MIN : 0;
  return static_cast<int64_t>(d);
}

// Tile 1 has its centre half a tile in, hence the - 1 + 0.5. With edge 10, one picture unit per
// tile, src 0 and scale 4, tile 3 lands on 10 + 2.5 * 4 = 20.
int64_t centre(int64_t edge, int64_t tile, double perTile, int64_t src, double scale) {
  return text::SatAdd(
      edge, truncated(((static_cast<double>(tile) - 1 + 0.5) * perTile - static_cast<double>(src)) * scale));
}

// The tile of a pixel along one axis: the first of the tiles around the estimate whose centre
// lands on the pixel, kept within the map.
int64_t tileAlong(int64_t p, int64_t edge, int64_t src, double perTile, double scale, int64_t size) {
  // Inverts centre() from the middle of the pixel. With the same numbers, pixel 20 gives 10.5 / 4
  // = 2.625, so g is 2 and the estimate is tile 3.
  const double estimate =
      ((static_cast<double>(p - edge) + 0.5) / scale + static_cast<double>(src)) / perTile;
  const int64_t g = truncated(std::floor(estimate));
  int64_t tile = text::SatAdd(g, 1);
  // The estimate is tried before its neighbours, because truncation in centre() can put a
  // neighbour's centre on this pixel. If none matches, the estimate stands: pixel 21 still gives
  // tile 3.
  for (const int64_t t : {text::SatAdd(g, 1), g, text::SatAdd(g, 2)}) {
    if (centre(edge, t, perTile, src, scale) == p) {
      tile = t;
      break;
    }
  }
  // The lower bound is applied last, so the answer is at least 1 even for a size of 0.
  return std::max<int64_t>(std::min(tile, size), 1);
}

// Stands in for an unknown map size and keeps the divisions in MinimapFrameOf away from 0.
int64_t sizeOf(int64_t n) { return n == 0 ? kWholeMap : n; }

bool paintable(const gfx::Rect& r) {
  return r.X0 < r.X1 && r.Y0 < r.Y1 && r.Width() <= kMaxMinimapSide && r.Height() <= kMaxMinimapSide;
}

}  // namespace

int64_t MinimapFrame::CentreX(int64_t tile) const { return centre(Area.X0, tile, TileX, Src.X0, ScaleX); }
int64_t MinimapFrame::CentreY(int64_t tile) const { return centre(Area.Y0, tile, TileY, Src.Y0, ScaleY); }

std::optional<world::Point> MinimapShown::TileAt(int64_t x, int64_t y) const {
  const MinimapFrame& f = Frame;
  if (MapID == 0 || x < f.Area.X0 || x >= f.Area.X1 || y < f.Area.Y0 || y >= f.Area.Y1) return std::nullopt;
  // Written as a negated test so that NaN is refused along with zero and negative factors, by
  // which tileAlong would divide.
  if (!(f.TileX > 0 && f.TileY > 0 && f.ScaleX > 0 && f.ScaleY > 0)) return std::nullopt;
  return world::Point{tileAlong(x, f.Area.X0, f.Src.X0, f.TileX, f.ScaleX, Width),
                      tileAlong(y, f.Area.Y0, f.Src.Y0, f.TileY, f.ScaleY, Height)};
}

scene::TileRect MinimapWindow(const grid::Grid& grid, int64_t x, int64_t y, const scene::TileRect& current) {
  const int64_t w = grid.Width(), h = grid.Height();
  // A map that fits is shown whole; the + 1 makes the far edges exclusive.
  if (w <= kWholeMap && h <= kWholeMap) return {1, 1, w + 1, h + 1};
  const bool empty = current.X1 <= current.X0 || current.Y1 <= current.Y0;
  // Keeps the window while the player has at least 25 tiles to every side of it. Small steps
  // therefore leave the window alone, and with it the cached drawing. X1 is exclusive, which is
  // why its limit is one higher.
  if (!empty && x - current.X0 > 24 && current.X1 - x > 25 && y - current.Y0 > 24 && current.Y1 - y > 25) {
    return current;
  }
  const auto start = [](int64_t p, int64_t size) {
    // Puts the player 50 tiles in, then keeps the window on the map: position 30 gives -20, raised
    // to 1. The upper limit makes the last window end on the map's last tile. An axis shorter than
    // the window starts at 1 and reaches past the map.
    return std::max<int64_t>(std::min(text::SatSub(p, 50), size - (kWholeMap - 1)), 1);
  };
  const int64_t left = start(x, w), top = start(y, h);
  return {left, top, left + kWholeMap, top + kWholeMap};
}

MinimapFrame MinimapFrameOf(const gfx::Rect& area, int64_t w, int64_t h, int64_t mapW, int64_t mapH,
                            int64_t x, int64_t y, bool follow) {
  MinimapFrame f{.Area = area};
  // Picture pixels per tile: a picture 200 wide for 50 tiles gives 4.
  f.TileX = static_cast<double>(w) / static_cast<double>(sizeOf(mapW));
  f.TileY = static_cast<double>(h) / static_cast<double>(sizeOf(mapH));
  if (!follow) {
    // The whole picture is stretched over the area. In an area 100 wide that picture has scale
    // 0.5, so tile 10 lies 9.5 * 4 * 0.5 = 19 pixels in.
    f.Src = {0, 0, text::SatCast<int>(w), text::SatCast<int>(h)};
    f.ScaleX = static_cast<double>(area.Width()) / static_cast<double>(w);
    f.ScaleY = static_cast<double>(area.Height()) / static_cast<double>(h);
    return f;
  }
  // Finds the picture edge that puts the player's tile in the middle of the area, kept inside the
  // picture. At 4 pixels per tile, tile 50 and an area of 100 it is 198 - 50 = 148. A picture
  // smaller than the area gets 0.
  const auto edge = [](double perTile, int64_t p, int64_t areaSide, int64_t pictureSide) {
    const int64_t e =
        truncated(perTile * (static_cast<double>(p) - 1 + 0.5) - static_cast<double>(areaSide) * 0.5);
    return std::max<int64_t>(std::min(e, pictureSide - areaSide), 0);
  };
  const int64_t left = edge(f.TileX, x, area.Width(), w), top = edge(f.TileY, y, area.Height(), h);
  // The intersection trims the source to a picture smaller than the area.
  f.Src = gfx::Rect{text::SatCast<int>(left), text::SatCast<int>(top),
                    text::SatCast<int>(left + area.Width()), text::SatCast<int>(top + area.Height())}
              .Intersect({0, 0, text::SatCast<int>(w), text::SatCast<int>(h)});
  f.ScaleX = f.ScaleY = 1;
  return f;
}

gfx::Image ShrinkMap(render::Images& images, const content::Shared& shared, const grid::Grid& grid,
                     const scene::TileRect& window, int w, int h) {
  if (w <= 0 || h <= 0 || w > kMaxMinimapSide || h > kMaxMinimapSide) return {};
  std::vector<scene::Sprite> sprites;
  scene::Part(shared, grid, window, sprites);
  // The clamp keeps the intermediate image from being empty or growing with the map: 20 tiles make
  // 160 pixels.
  const auto side = [](int64_t tiles) {
    return text::SatCast<int>(std::clamp<int64_t>(tiles, 1, kWholeMap) * kShrunkTile);
  };
  gfx::Image quarter = gfx::Image::New(side(window.X1 - window.X0), side(window.Y1 - window.Y0));
  // A quarter of the 32-pixel tile is the 8 pixels of kShrunkTile, so the two must change
  // together.
  images.Shrunk(render::Canvas(quarter), sprites, 0.25);
  gfx::Image out = gfx::Image::New(w, h);
  // Black goes down first and shows wherever the map drawing is transparent.
  gfx::Fill(out, {0, 0, 0, 255});
  gfx::DrawImage(out, quarter,
                 {.Geo = gfx::Matrix::Scaling(double(w) / quarter.Width(), double(h) / quarter.Height()),
                  .Sampling = gfx::Filter::Linear});
  return out;
}

void DrawMarks(const render::Canvas& target, render::Images& images, std::span<const exchange::Marker> marks,
               const MinimapFrame& frame) {
  const gfx::Rect bounds = target.Bounds();
  for (const exchange::Marker& m : marks) {
    const int64_t x = frame.CentreX(m.X), y = frame.CentreY(m.Y);
    // A marker whose picture is unnamed or does not load falls through to the coloured square.
    if (const gfx::Image picture = m.Image.empty() ? gfx::Image{} : images.Load(m.Image)) {
      render::Blit(target, picture, picture.Bounds(),
                   static_cast<double>(text::SatSub(x, picture.Width() / 2)),
                   static_cast<double>(text::SatSub(y, picture.Height() / 2)), true, 1);
      continue;
    }
    if (m.Size <= 0) continue;
    const int64_t size = std::min(m.Size, exchange::kMaxMarkerSize);
    // Integer halves centre odd sizes exactly: size 5 covers x - 2 to x + 2.
    const int64_t left = text::SatSub(x, size / 2), top = text::SatSub(y, size / 2);
    // Trimming to the canvas drops squares wholly outside and keeps extreme marker positions out
    // of the float conversion.
    const gfx::Rect square =
        gfx::Rect{text::SatCast<int>(left), text::SatCast<int>(top),
                  text::SatCast<int>(text::SatAdd(left, size)), text::SatCast<int>(text::SatAdd(top, size))}
            .Intersect(bounds);
    if (square.Empty()) continue;
    render::FillRect(target, float(square.X0), float(square.Y0), float(square.Width()),
                     float(square.Height()),
                     gfx::Color::Straight(m.Color.R, m.Color.G, m.Color.B, m.Color.A));
  }
}

std::optional<protocol::Message> WarpTo(const clientcore::Actor* self, int64_t map, int64_t x, int64_t y) {
  // The flag on the player's own look decides whether a warp is offered. Map and tile numbers
  // start at 1, so zero and negative ones give no message.
  if (!self || (self->Look.Flags & protocol::kLookMayWarp) == 0 || map <= 0 || x <= 0 || y <= 0) {
    return std::nullopt;
  }
  // Map 3, tile (10, 20) becomes "telep 3 10 20".
  return protocol::Message(protocol::Command{.Text = fmt::format("telep {} {} {}", map, x, y)});
}

std::string ClockPicture(const uilayout::Layout& layout, int hour) {
  return layout.Clock ? layout.Clock->Picture(hour) : std::string();
}

void Minimap::DrawIn(const render::Canvas& target, const Art& art, const clientcore::Game& game,
                     const gfx::Rect& rect, std::span<const exchange::Marker> coreMarks,
                     std::span<const exchange::Marker> scriptMarks) {
  const auto& section = art.Layout.Minimap;
  if (!section || !paintable(rect)) return;
  const clientcore::Actor* self = game.Self();
  const grid::Grid* grid = game.Grid();
  if (!self || !grid) return;  // nothing to show before the game is ready
  const int64_t w = grid->Width(), h = grid->Height();

  gfx::Image picture;
  if (!section->Picture.empty()) {
    picture = art.Images.Load(section->PictureOf({{"map", std::to_string(game.MapID)}}));
  }
  MinimapFrame frame;
  if (picture) {
    frame = MinimapFrameOf(rect, picture.Width(), picture.Height(), w, h, self->Mover.X, self->Mover.Y,
                           section->Follow);
    // The picture may be smaller than the area or partly transparent, so the area is blacked out
    // first.
    render::FillRect(target, float(rect.X0), float(rect.Y0), float(rect.Width()), float(rect.Height()),
                     {0, 0, 0, 255});
    // Scaling comes before the move to the area's corner; the other way round would scale the
    // corner's position as well.
    render::DrawRegion(target, picture, frame.Src,
                       {.Geo = gfx::Matrix::Scaling(frame.ScaleX, frame.ScaleY)
                                   .Then(gfx::Matrix::Translation(rect.X0, rect.Y0)),
                        .Sampling = gfx::Filter::Linear});
  } else {
    frame = drawShrunk(target, art, game, *grid, rect);
  }
  // Reached only when something was painted: the early returns above leave the previous record as
  // it was.
  seen_ = {.Frame = frame, .MapID = game.MapID, .Width = w, .Height = h};

  // Marks near the border are cut at the minimap's edge, and script marks cover core marks where
  // they overlap.
  const render::Canvas inside = target.Clip(rect);
  DrawMarks(inside, art.Images, coreMarks, frame);
  DrawMarks(inside, art.Images, scriptMarks, frame);
}

MinimapFrame Minimap::drawShrunk(const render::Canvas& target, const Art& art, const clientcore::Game& game,
                                 const grid::Grid& grid, const gfx::Rect& rect) {
  // Relies on DrawIn having checked that the player exists.
  const clientcore::Actor& self = *game.Self();
  // A large grid is filed under the negated id, 7 as -7, so it does not share an entry with a grid
  // of the same id that is not large.
  const int64_t key = grid.Large() ? -game.MapID : game.MapID;
  Drawing& drawing = drawings_[key];
  // Each map keeps the window of its own drawing, so coming back to a large map never takes a
  // drawing of another window for current.
  const scene::TileRect window = MinimapWindow(grid, self.Mover.X, self.Mover.Y, drawing.Window);
  // The drawing is redone when it is missing, its window moved or the area changed size; otherwise
  // the cached one is painted again.
  const bool same = drawing.Picture && window == drawing.Window && drawing.Picture.Width() == rect.Width() &&
                    drawing.Picture.Height() == rect.Height();
  if (!same) {
    drawing.Picture = {};
    drawing.Picture = ShrinkMap(art.Images, art.Shared, grid, window, rect.Width(), rect.Height());
    drawing.Window = window;
  }
  render::DrawImage(target, drawing.Picture, {.Geo = gfx::Matrix::Translation(rect.X0, rect.Y0)});
  const int64_t ww = window.X1 - window.X0, wh = window.Y1 - window.Y0;
  // Here one picture unit is one tile, so Src is the window counted from 0. For a window starting
  // at tile 71, Src.X0 is 70, and tile 71 is centred half a scaled tile from the area's edge.
  return {.Area = rect,
          .Src = {text::SatCast<int>(window.X0 - 1), text::SatCast<int>(window.Y0 - 1),
                  text::SatCast<int>(window.X1 - 1), text::SatCast<int>(window.Y1 - 1)},
          .TileX = 1,
          .TileY = 1,
          .ScaleX = static_cast<double>(rect.Width()) / static_cast<double>(ww),
          .ScaleY = static_cast<double>(rect.Height()) / static_cast<double>(wh)};
}

std::optional<exchange::MinimapFrame> Minimap::View(const clientcore::Game& game) const {
  // Map 0 means nothing has been painted since the last Forget. A painting of a map the game has
  // since left is not reported either.
  if (seen_.MapID == 0 || seen_.MapID != game.MapID) return std::nullopt;
  const MinimapFrame& f = seen_.Frame;
  return exchange::MinimapFrame{.Area = {f.Area.X0, f.Area.Y0, f.Area.Width(), f.Area.Height()},
                                .SrcX = static_cast<double>(f.Src.X0),
                                .SrcY = static_cast<double>(f.Src.Y0),
                                .TileX = f.TileX,
                                .TileY = f.TileY,
                                .ScaleX = f.ScaleX,
                                .ScaleY = f.ScaleY,
                                .Width = seen_.Width,
                                .Height = seen_.Height};
}

std::optional<protocol::Message> Minimap::Warp(const clientcore::Game& game, int64_t x, int64_t y) const {
  const std::optional<world::Point> tile = seen_.TileAt(x, y);
  if (!tile) return std::nullopt;
  // Uses the map that was painted, because the tile was worked out from that painting and not from
  // the game's current map.
  return WarpTo(game.Self(), seen_.MapID, tile->X, tile->Y);
}

}  // namespace tarvik::worldview
