/*
 * Keeps the world map window's state and turns it into a record for the interface, into pixels for
 * two views and into teleport commands. State writes press strings holding list positions, and
 * Press reads those positions back against the layout, so both must see the lists in the same
 * order. The optional open_ is the one piece of state: it holds the picked map and the cached
 * drawing, and closing drops both. Drawing, marks and picks share Shown and gridOf, so they agree
 * on the map and its size.
 */
#include "ui/worldview/worldmap.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "game/render/blit.h"
#include "game/render/pens.h"
#include "ui/painter/pens.h"
#include "ui/worldview/minimap.h"

namespace tarvik::worldview {

namespace {

// Stands in when the layout gives a note no positive size.
constexpr double kNoteSize = 11;

uilayout::Rectangle rectangleOf(const gfx::Rect& r) { return {r.X0, r.Y0, r.X1, r.Y1}; }

gfx::Rect rectOf(const uilayout::Rectangle& r) {
  return {text::SatCast<int>(r.Left), text::SatCast<int>(r.Top), text::SatCast<int>(r.Right),
          text::SatCast<int>(r.Bottom)};
}

gfx::Color colourOf(std::string_view colour) {
  const uilayout::Rgba c = uilayout::RGBA(colour);
  return gfx::Color::Straight(c.R, c.G, c.B, c.A);
}

// The number after a kind's colon: an integer in [0, count), else none.
std::optional<size_t> indexOf(std::string_view number, size_t count) {
  // With two entries "0" and "1" pass, while "2", "-1", "x" and an empty text give none.
  const Result<int64_t> n = text::ParseInt(number);
  if (!n || *n < 0 || static_cast<uint64_t>(*n) >= count) return std::nullopt;
  return static_cast<size_t>(*n);
}

// The window's record for the base interface, field by field in the order the interface reads.
struct ButtonRecord {
  std::array<int64_t, 4> Area{};
  std::string Picture, Hover, Down, Press;
  // The strings are the keys the interface reads and the order of the calls is the order written,
  // so renaming or moving one changes the record. Note that "press" is in lower case beside its
  // capitalised neighbours.
  static constexpr auto Fields(auto& f) {
    return f("Area", &ButtonRecord::Area), f("Picture", &ButtonRecord::Picture),
           f("Hover", &ButtonRecord::Hover), f("Down", &ButtonRecord::Down), f("press", &ButtonRecord::Press);
  }
};

struct LabelRecord {
  std::string Text;
  int64_t X = 0, Y = 0;
  double Size = 0;
  std::string Color, Align, When;
  bool Bold = false;
  static constexpr auto Fields(auto& f) {
    return f("Text", &LabelRecord::Text), f("X", &LabelRecord::X), f("Y", &LabelRecord::Y),
           f("Size", &LabelRecord::Size), f("Color", &LabelRecord::Color), f("Align", &LabelRecord::Align),
           f("When", &LabelRecord::When), f("Bold", &LabelRecord::Bold);
  }
};

struct WindowRecord {
  std::string Kind = "worldmap";
  std::string Background;
  std::array<int64_t, 2> Origin{};
  std::array<int64_t, 4> Area{};
  std::vector<LabelRecord> Labels;
  std::vector<ButtonRecord> Buttons;
  static constexpr auto Fields(auto& f) {
    return f("kind", &WindowRecord::Kind), f("background", &WindowRecord::Background),
           f("origin", &WindowRecord::Origin), f("area", &WindowRecord::Area),
           f("labels", &WindowRecord::Labels), f("buttons", &WindowRecord::Buttons);
  }
};

// Layout areas are relative to the window, so the area is moved by the window's origin to lie on
// the screen.
ButtonRecord buttonOf(const uilayout::PictureButton& b, int64_t ox, int64_t oy, std::string press) {
  return {b.Area.Moved(ox, oy).V, b.Picture, b.Hover, b.Down, std::move(press)};
}

}  // namespace

// Opening builds a fresh state, so a map picked earlier is forgotten and the window starts on the
// current one.
void WorldMap::Toggle(const uilayout::Layout& layout) {
  if (!layout.WorldMap) return;
  if (open_) {
    Close();
  } else {
    open_.emplace();
  }
}

// The answer is still true on the tick that closes the window, so the key that closed it does not
// also act on the screen behind.
bool WorldMap::Update(const uilayout::Layout& layout, bool escape, bool worldMapKey) {
  if (!open_ || !layout.WorldMap) return false;
  if (escape || worldMapKey) Close();
  return true;
}

int64_t WorldMap::Shown(const clientcore::Game& game) const {
  // A stored 0 means no pick, and the game's map number is then read at each call, so the window
  // follows the player.
  return open_ && open_->shown != 0 ? open_->shown : game.MapID;
}

std::string WorldMap::State(const uilayout::Layout& layout, render::Images& images,
                            const uilayout::Values& fields) const {
  if (!open_ || !layout.WorldMap) return {};
  const uilayout::WorldMap& s = *layout.WorldMap;
  WindowRecord record;
  // The background is named in the record just when its picture loads; otherwise the field stays
  // empty.
  if (!s.Background.empty() && images.Load(s.Background)) record.Background = s.Background;
  record.Origin = {s.X, s.Y};
  // An area of 10, 20, 210, 220 in a window at 100, 50 becomes 110, 70, 310, 270.
  const uilayout::Rectangle area = s.Area.Rect().Moved(s.X, s.Y);
  record.Area = {area.Left, area.Top, area.Right, area.Bottom};
  for (const uilayout::Label& label : s.Labels) {
    record.Labels.push_back({label.Fill(fields), text::SatAdd(label.X, s.X), text::SatAdd(label.Y, s.Y),
                             label.Size, label.Color, label.Align, label.When, label.Bold});
  }
  if (s.Close.IsSet()) record.Buttons.push_back(buttonOf(s.Close, s.X, s.Y, "worldmap:close"));
  // The number in the action is the position in the layout's list, not the map's number: the first
  // button gives "worldmap:map:0" whichever map it shows.
  for (size_t i = 0; i < s.Maps.size(); ++i) {
    record.Buttons.push_back(buttonOf(s.Maps[i].Button, s.X, s.Y, "worldmap:map:" + std::to_string(i)));
  }
  for (size_t j = 0; j < s.Buttons.size(); ++j) {
    record.Buttons.push_back(buttonOf(s.Buttons[j].Button, s.X, s.Y, "worldmap:button:" + std::to_string(j)));
  }
  // Text that is not UTF-8 is written replaced; a size that is not a number writes nothing.
  return json::Encode(record).value_or("");
}

bool WorldMap::Press(std::string_view rest, const uilayout::Layout& layout, const clientcore::Game& game,
                     const WorldMapActions& actions) {
  if (!open_ || !layout.WorldMap) return false;
  const uilayout::WorldMap& s = *layout.WorldMap;
  const size_t colon = rest.find(':');
  // Without a colon substr takes the whole text, so "close" is a kind with an empty number, while
  // "map:1" splits into "map" and "1".
  const std::string_view kind = rest.substr(0, colon);
  const std::string_view number =
      colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  if (kind == "close") {
    Close();
  } else if (kind == "pick") {
    // A pick that cannot be carried out still counts as handled, so the caller gets true.
    if (!actions.Cursor) return true;
    if (auto command = Warp(layout, game, actions.Cursor()); command && actions.Send)
      actions.Send(std::move(*command));
  } else if (kind == "map") {
    if (const auto i = indexOf(number, s.Maps.size())) {
      const int64_t map = s.Maps[*i].Map;
      // Picking the map the player stands on stores 0 rather than its number. If the player then
      // walks from map 2 to map 1, the window changes with them instead of staying on map 2.
      open_->shown = map == game.MapID ? 0 : map;
    }
  } else if (kind == "button") {
    // The action is copied: carrying it out may change the layout.
    if (const auto j = indexOf(number, s.Buttons.size()); j && actions.Press) {
      const std::string action = s.Buttons[*j].Action;
      actions.Press(action);
    }
  }
  return true;
}

// A map missing from the content, or held as null, is measured by the current grid instead. The
// result can still be null when the game has no grid, so callers test it.
const grid::Grid* WorldMap::gridOf(const clientcore::Game& game, int64_t map) {
  if (const auto found = game.Content.Maps.find(map); found != game.Content.Maps.end() && found->second) {
    return found->second.get();
  }
  return game.Grid();
}

// Gives an empty image for a map that is missing or large, which leaves the black ground of
// DrawIn. The window must be open, since open_ is read without a test here; DrawIn makes sure of
// it.
gfx::Image WorldMap::shrunkWorld(const Art& art, const clientcore::Game& game, int64_t map, int w, int h) {
  const auto found = game.Content.Maps.find(map);
  if (found == game.Content.Maps.end() || !found->second || found->second->Large()) return {};
  // One drawing is kept, marked with its map's number. An empty one does not count as cached, so a
  // drawing that failed is tried again at the next paint.
  if (open_->shrunk && open_->shrunkMap == map) return open_->shrunk;
  // The old drawing is let go before the next is made, so the cache does not hold on to it
  // meanwhile.
  open_->shrunk = {};
  const grid::Grid& g = *found->second;
  // Tiles count from 1 and the far edges lie one past the last tile: a map of 100 by 100 gives 1,
  // 1, 101, 101.
  open_->shrunk = ShrinkMap(art.Images, art.Shared, g, {1, 1, g.Width() + 1, g.Height() + 1}, w, h);
  open_->shrunkMap = map;
  return open_->shrunk;
}

void WorldMap::DrawIn(const render::Canvas& target, const Art& art, const clientcore::Game& game,
                      const gfx::Rect& rect) {
  if (!open_ || !art.Layout.WorldMap || rect.Empty()) return;
  const uilayout::WorldMap& s = *art.Layout.WorldMap;
  // Black goes down before anything can fail, so a map without grid, picture or drawing still
  // covers what was there.
  render::FillRect(target, float(rect.X0), float(rect.Y0), float(rect.Width()), float(rect.Height()),
                   {0, 0, 0, 255});
  const int64_t map = Shown(game);
  const grid::Grid* grid = gridOf(game, map);
  if (!grid) return;
  const gfx::Rect mapRect = rectOf(s.MapRect(rectangleOf(rect), grid->Width(), grid->Height()));
  if (mapRect.Empty()) return;
  // A picture made for the map wins, and the shrunken drawing is then not built at all.
  if (const gfx::Image picture = art.Images.Load(s.PictureOf({{"map", std::to_string(map)}}))) {
    // The clip cuts off a picture larger than the map's rectangle.
    render::Blit(target.Clip(mapRect), picture, picture.Bounds(), mapRect.X0, mapRect.Y0, true, 1);
    return;
  }
  if (const gfx::Image shrunk = shrunkWorld(art, game, map, mapRect.Width(), mapRect.Height())) {
    render::DrawImage(target, shrunk, {.Geo = gfx::Matrix::Translation(mapRect.X0, mapRect.Y0)});
  }
}

void WorldMap::DrawMarks(const render::Canvas& target, const Art& art, const clientcore::Game& game,
                         const gfx::Rect& rect, world::Point cursor) const {
  if (!open_ || !art.Layout.WorldMap) return;
  const uilayout::WorldMap& s = *art.Layout.WorldMap;
  const int64_t map = Shown(game);
  const grid::Grid* grid = gridOf(game, map);
  if (!grid) return;
  const int64_t w = grid->Width(), h = grid->Height();
  // The player's position means nothing on another map, so the mark is left out there; the
  // coordinates below work on whichever map is shown.
  if (map == game.MapID) DrawHere(target, art, game, rect, w, h);
  if (s.Coords.Text.empty()) return;
  const std::optional<uilayout::Point> tile = s.TileAt(rectangleOf(rect), w, h, cursor.X, cursor.Y);
  if (!tile) return;
  const std::string note =
      uilayout::Fill(s.Coords.Text, {{"x", std::to_string(tile->X)}, {"y", std::to_string(tile->Y)}});
  const double size = s.Coords.Size > 0 ? s.Coords.Size : kNoteSize;
  const double width = painter::Measure(note, art.Sans, size, widgets::kBoldWeight);
  const uilayout::Rectangle mapRect = s.MapRect(rectangleOf(rect), w, h);
  // The smaller value keeps the note's end inside the map. With the right edge at 300, a cursor at
  // 295, an offset of 10 and a note 40 wide, it starts at 260 rather than 305.
  const double x = std::min(static_cast<double>(mapRect.Right) - width,
                            static_cast<double>(text::SatAdd(cursor.X, s.Coords.DX)));
  // Four pixels are kept under the letters: with the bottom at 250 and size 11 the note starts no
  // lower than 235.
  const double y = std::min(static_cast<double>(mapRect.Bottom) - size - 4,
                            static_cast<double>(text::SatAdd(cursor.Y, s.Coords.DY)));
  widgets::Write(target, art.Sans, note, x, y, colourOf(s.Coords.Color), gfx::Align::Start, size);
}

// The note is written first, so the mark lies on top where they meet.
void WorldMap::DrawHere(const render::Canvas& target, const Art& art, const clientcore::Game& game,
                        const gfx::Rect& rect, int64_t mapW, int64_t mapH) const {
  const clientcore::Actor* self = game.Self();
  if (!self || !art.Layout.WorldMap) return;
  const uilayout::WorldMap& s = *art.Layout.WorldMap;
  const uilayout::Point point = s.PixelOf(rectangleOf(rect), mapW, mapH, self->Mover.X, self->Mover.Y);
  // A side below 2 is raised to 2, so that half of it is at least one pixel. A side of 6 around
  // pixel 150 runs from 147 to 153.
  const int64_t side = std::max<int64_t>(s.Marker.Side, 2);
  const int64_t cx = text::SatSub(point.X, side / 2), cy = text::SatSub(point.Y, side / 2);

  const uilayout::HereNote& note = s.Here;
  if (!note.Text.empty()) {
    const uilayout::Rectangle mapRect = s.MapRect(rectangleOf(rect), mapW, mapH);
    std::string_view words = note.Text;
    int64_t x = text::SatAdd(cx, note.DX);
    // With the mark's corner at 147, DX 10, the map's left edge at 100 and FlipX 20, 157 lies
    // beyond 120, so the flipped text is used; a FlippedDX of -60 puts it at 87. Without a flipped
    // text the plain one stays where it is.
    if (x > text::SatAdd(mapRect.Left, note.FlipX) && !note.Flipped.empty()) {
      words = note.Flipped;
      x = text::SatAdd(cx, note.FlippedDX);
    }
    widgets::Write(target, art.Sans, words, static_cast<double>(x),
                   static_cast<double>(text::SatAdd(cy, note.DY)), colourOf(note.Color), gfx::Align::Start,
                   note.Size > 0 ? note.Size : kNoteSize);
  }
  // The mark is a circle: a square of its side rounded by half the side; its ring lies a pixel
  // inside, so that the two-pixel line ends at the circle's edge.
  const gfx::Point min{text::SatCast<int>(cx), text::SatCast<int>(cy)};
  const gfx::Point max{text::SatCast<int>(text::SatAdd(cx, side)),
                       text::SatCast<int>(text::SatAdd(cy, side))};
  const double radius = static_cast<double>(side) * 0.5;
  painter::FillRound(target, min, max, colourOf(s.Marker.Color), radius);
  if (!s.Marker.Border.empty()) {
    // For a side of 12 the ring's radius is 5, and its line covers 4 to 6 pixels from the centre.
    painter::StrokeRound(target, {min.X + 1, min.Y + 1}, {max.X - 1, max.Y - 1}, colourOf(s.Marker.Border),
                         radius - 1, 2);
  }
}

// Measures against the area in the layout, not a painted rectangle, so the point must be on the
// logical screen. WarpTo is given the player and may answer with no command.
std::optional<protocol::Message> WorldMap::Warp(const uilayout::Layout& layout, const clientcore::Game& game,
                                                world::Point at) const {
  if (!open_ || !layout.WorldMap) return std::nullopt;
  const uilayout::WorldMap& s = *layout.WorldMap;
  const uilayout::Rectangle area = s.Area.Rect().Moved(s.X, s.Y);
  const int64_t map = Shown(game);
  const grid::Grid* grid = gridOf(game, map);
  // Without a grid a side of kWholeMap is assumed, so a pick can still be turned into a tile.
  const int64_t w = grid ? grid->Width() : kWholeMap, h = grid ? grid->Height() : kWholeMap;
  const std::optional<uilayout::Point> tile = s.TileAt(area, w, h, at.X, at.Y);
  if (!tile) return std::nullopt;
  return WarpTo(game.Self(), map, tile->X, tile->Y);
}

}  // namespace tarvik::worldview
