/*
 * Walks one character over the maps of loaded content, with Update moving it a tick at a time and
 * Draw painting the frame. New refuses a map or tile that is not there, and changeMap picks only
 * numbers found in the content, so grid() can look up map_ without a test. Draw builds the world
 * into the off-screen view_, shifted by the character's part-way offset, and lays it over the
 * interface pictures. Layout leaves in fit_ the scale that Draw then uses, so a resized window
 * needs Layout before Draw.
 */
#include "ui/viewer/viewer.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/text/numbers.h"
#include "game/render/blit.h"
#include "game/scene/build.h"
#include "platform/gfx/draw.h"

namespace tarvik::viewer {

namespace {

// The side of a tile in pixels. view_ is made a whole number of tiles wide and high, so drawWorld
// gets the exact columns and rows back by dividing.
constexpr int kTile = 32;

// The arrow keys in the order they win when several are held.
constexpr std::pair<gfx::Key, world::Heading> kArrows[] = {
    {gfx::Key::Up, world::Heading::North},
    {gfx::Key::Right, world::Heading::East},
    {gfx::Key::Down, world::Heading::South},
    {gfx::Key::Left, world::Heading::West},
};

// The view's size in tiles: the content's world shape's, the built-in one's when it has none.
grid::ViewSize viewSizeOf(const content::Shared& shared) {
  // Both sides must be at least 1, or the whole size is replaced: 17 x 0 gives the built-in view,
  // not 17 by the built-in height.
  const grid::ViewSize size = shared.WorldShape ? shared.WorldShape->View : grid::ViewSize{};
  if (size.Width >= 1 && size.Height >= 1) return size;
  return grid::DefaultShape().View;
}

}  // namespace

std::optional<world::Heading> PressedHeading(const gfx::Input& input) {
  // The table's order decides, not which key went down first: with Left and Down held, Down is met
  // first and gives South.
  for (const auto& [key, heading] : kArrows) {
    if (input.Held(key) > 0) return heading;
  }
  return std::nullopt;
}

void DrawPictures(const render::Canvas& target, render::Images& images,
                  std::span<const uilayout::Picture> pictures,
                  const std::function<bool(std::string_view when)>& shown, const uilayout::Values& values) {
  for (const uilayout::Picture& picture : pictures) {
    // Tested before the load, so a picture that is not shown is not loaded either.
    if (!shown(picture.When)) continue;
    const gfx::Image image = images.Load(picture.PathOf(values));
    if (!image) continue;
    // Interface pictures may be drawn through their high-resolution twins in a large window.
    render::Blit(target.WithTwins(&images), image, image.Bounds(), static_cast<double>(picture.X),
                 static_cast<double>(picture.Y), true, 1);
  }
}

Result<std::unique_ptr<Viewer>> Viewer::New(render::Images& images, int64_t map, int64_t x, int64_t y,
                                            content::Shared shared, uilayout::Layout layout) {
  // Must come before the at() below, which throws for a number that is not in the map.
  if (!shared.Maps.contains(map)) return Fail("map {} does not exist", map);
  if (const grid::Grid& g = shared.Maps.at(map); !g.InBounds(x, y)) {
    return Fail("tile ({},{}) is outside map {}, which is {} x {} tiles", x, y, map, g.Width(), g.Height());
  }
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<Viewer> viewer(new Viewer(images, map, std::move(shared), std::move(layout)));
  viewer->player_ = clientcore::Mover(x, y, world::Heading::South);
  // Set after the assignment above, which replaces the whole mover.
  viewer->player_.Pace(viewer->grid().WalkPace());
  return viewer;
}

Viewer::Viewer(render::Images& images, int64_t map, content::Shared shared, uilayout::Layout layout)
    : images_(images), shared_(std::move(shared)), layout_(std::move(layout)), map_(map) {
  // Reads the member: the parameter has already been moved from.
  const grid::ViewSize size = viewSizeOf(shared_);
  view_ = gfx::Image::New(text::SatCast<int>(size.Width) * kTile, text::SatCast<int>(size.Height) * kTile);
}

Result<> Viewer::Update(const gfx::Input& input) {
  ++tick_;
  // The step under way advances before the keys are read, so a step begun in this tick first moves
  // in the next one.
  player_.Tick();
  if (const auto heading = PressedHeading(input)) player_.TryStep(grid(), *heading, false);
  // With both page keys pressed in one tick the two changes cancel out: from map 5 to 9 and back
  // to 5.
  if (input.JustPressed(gfx::Key::PageDown)) changeMap(+1);
  if (input.JustPressed(gfx::Key::PageUp)) changeMap(-1);
  return {};
}

void Viewer::changeMap(int direction) {
  std::vector<int64_t> numbers;
  numbers.reserve(shared_.Maps.size());
  for (const auto& [number, grid] : shared_.Maps) numbers.push_back(number);  // ascending
  const auto n = static_cast<int64_t>(numbers.size());
  if (n == 0) return;  // a viewer is made only over a map that exists
  int64_t at = -1;
  for (int64_t i = 0; i < n; ++i) {
    if (numbers[i] == map_) at = i;
  }
  // In C++ the remainder of a negative number is negative or zero, hence the added n: with three
  // maps, going back from index 0 gives (-1 + 3) % 3 = 2, the last map.
  map_ = numbers[((at + direction) % n + n) % n];
  // The character keeps its tile and heading, or the nearest tile of a smaller map; the step it
  // was taking is dropped.
  const grid::Grid& g = grid();
  // Tiles count from 1, and g is already the new map: x = 28 becomes 20 on a map 20 wide.
  player_.Place(std::clamp<int64_t>(player_.X, 1, g.Width()), std::clamp<int64_t>(player_.Y, 1, g.Height()));
  player_.Pace(grid().WalkPace());
}

gfx::Size Viewer::Layout(int outsideWidth, int outsideHeight) {
  const gfx::Size logical{text::SatCast<int>(layout_.Screen.Width),
                          text::SatCast<int>(layout_.Screen.Height)};
  const screen::Fitted fitted = fit_.Layout(logical, outsideWidth, outsideHeight);
  return {fitted.Width, fitted.Height};
}

void Viewer::Draw(gfx::Image& screen) {
  gfx::Clear(screen);
  const double scale = fit_.Scale() > 0 ? fit_.Scale() : 1;
  const render::Canvas canvas = render::Canvas::Screen(screen, scale);
  const uilayout::Values values = {
      {"map", std::to_string(map_)}, {"x", std::to_string(player_.X)}, {"y", std::to_string(player_.Y)}};
  DrawPictures(
      canvas, images_, layout_.Images,
      [](std::string_view when) { return when.empty() || when == "inventory"; }, values);

  // Comes after the pictures, so the world covers whatever part of the frame lies under the view.
  drawWorld();
  const int vx = text::SatCast<int>(layout_.View.X), vy = text::SatCast<int>(layout_.View.Y);
  render::DrawImage(canvas, view_, {.Geo = gfx::Matrix::Translation(vx, vy)});
  // Printed on the screen itself and not through the canvas, so the scale has to be handed over.
  debug_.Print(screen,
               fmt::format("map {} ({},{})  arrows: walk  PgUp/PgDn: map", map_, player_.X, player_.Y), vx, 4,
               {255, 255, 255, 255}, scale);
}

void Viewer::drawWorld() {
  gfx::Clear(view_);
  // The same offset goes to the character and to the view, so the world scrolls while the
  // character stays in the middle.
  const clientcore::Offset offset = player_.OffsetAhead(0);
  const scene::Actor self{.X = player_.X,
                          .Y = player_.Y,
                          .OffX = offset.X,
                          .OffY = offset.Y,
                          .Heading = static_cast<int64_t>(player_.Heading),
                          .Walk = player_.WalkTicks(),
                          .Body = 1,
                          .Head = 1};
  // Tick multiplies before it divides: tick 10 gives 180 / 60 = 3, while 18 / 60 alone would be 0
  // in whole numbers. Actors only points at self, which must live until Build returns.
  const scene::View view{.Shared = &shared_,
                         .Grid = &grid(),
                         .X = player_.X,
                         .Y = player_.Y,
                         .OffX = offset.X,
                         .OffY = offset.Y,
                         .Tick = tick_ * 18 / 60,  // animations run at 18 frames a second
                         .Actors = {&self, 1},
                         .Cols = view_.Width() / kTile,
                         .Rows = view_.Height() / kTile};
  scene::Build(view, scene_);
  images_.Sprites(render::Canvas(view_), scene_.Sprites(), 0, 0);
}

}  // namespace tarvik::viewer
