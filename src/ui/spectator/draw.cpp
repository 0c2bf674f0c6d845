// The spectator screen's drawing: the background, the zoomed map (built at full size into a
// kept image, then scaled in one step) with the zones, names, bubbles and the free camera's
// chart, and the kit screen's draw list or its failure over it.
#include <algorithm>
#include <cmath>

#include "foundation/text/numbers.h"
#include "game/clientcore/input.h"
#include "game/render/images.h"
#include "game/render/pens.h"
#include "game/stage/weather.h"
#include "platform/gfx/draw.h"
#include "ui/spectator/overlay.h"
#include "ui/spectator/spectator.h"
#include "ui/spectator/texts.h"
#include "ui/widgets/text.h"

namespace tarvik::spectator {

namespace {

constexpr gfx::Color kBackground{14, 16, 22, 255};
constexpr gfx::Color kSeparator{52, 58, 78, 255};
constexpr gfx::Color kLoading{200, 200, 200, 255};

// The bit of Look.Flags that sets a creature's dot on the chart apart from the others.
constexpr uint8_t kCreature = 0x8;

}  // namespace

// Returns None before touching the canvas when nobody is watching; otherwise it paints the whole
// screen and returns Everything, even while the map is still loading.
play::DrawTurn Spectator::DrawInstead(play::PlayHost& host, const render::Canvas& canvas) {
  if (!host.Game().Watching()) return play::DrawTurn::None;
  const gfx::Rect bounds = canvas.Bounds();
  render::FillRect(canvas, static_cast<float>(bounds.X0), static_cast<float>(bounds.Y0),
                   static_cast<float>(bounds.Width()), static_cast<float>(bounds.Height()), kBackground);
  const WatchLayout layout = LayoutWatch(bounds.Width(), bounds.Height());
  const clientcore::Game& game = host.Game();
  // The map needs both a grid and the followed character; until both are there the loading text
  // stands in.
  if (game.Grid() && game.Self()) {
    drawMap(host, canvas, layout.View);
  } else if (host.Assets().Text) {
    widgets::Write(canvas, host.Assets().Text, "Cargando...", layout.View.Width() / 2,
                   layout.View.Height() / 2, kLoading, gfx::Align::Center, 20);
  }
  // The kit goes on after the map so that it lies over it. A failure is shown just when the kit is
  // not running.
  if (kit_.Running()) {
    host.PaintKit(canvas, kit_.GUI(), 0, INT64_MAX);
  } else if (const std::string failure = kit_.Failure(); !failure.empty()) {
    host.DrawFailure(canvas, failure);
  }
  return play::DrawTurn::Everything;
}

// Takes the scene from the free camera or the followed game, then replaces its size in tiles with
// what the view holds at the current zoom.
Spectator::Framed Spectator::watchScene(play::PlayHost& host, const gfx::Rect& view) {
  Framed f{.Scale = ZoomScale(zoom_)};
  f.View = cam_.On ? freeScene(host) : host.Scene(host.Game());
  const Tiles tiles = ViewTiles(view, f.Scale);
  f.View.Cols = tiles.Cols;
  f.View.Rows = tiles.Rows;
  return f;
}

// The order of the steps is the stacking order: map, weather, zones, names, bubbles, chart,
// separator. Names and bubbles are drawn after scaling, directly on the screen, so their text is
// not stretched with the map.
void Spectator::drawMap(play::PlayHost& host, const render::Canvas& canvas, const gfx::Rect& view) {
  Framed f = watchScene(host, view);
  // The weather is drawn after the scaled map, unscaled and repeated over it. Its particles stay
  // in the view without their spot: they still stand in for the rain curtain.
  f.View.WeatherAt = {};
  clientcore::Game& game = host.Game();
  // The visible size changes with the zoom, so the game is given it anew on every frame, before
  // the world is drawn.
  game.SightCols = f.View.Cols;
  game.SightRows = f.View.Rows;
  const scene::ViewSize px = f.View.Pixels();
  const int w = text::SatCast<int>(px.Cols), h = text::SatCast<int>(px.Rows);
  // The image is replaced just when its size changes. Because it is otherwise reused, it has to be
  // cleared, or the last frame would show through.
  if (!wide_ || wide_.Width() != w || wide_.Height() != h) wide_ = gfx::Image::New(w, h);
  gfx::Clear(wide_);
  // The scene returned here is the one DrawNames gets below, so the names belong to what was just
  // drawn.
  const scene::Scene& drawn = host.DrawWorld(render::Canvas(wide_), f.View);
  const gfx::PointF origin = MapOrigin(view, f.Scale, {f.View.Cols, f.View.Rows});
  // The scaled map can be larger than the view; the clip keeps it and everything over it out of
  // the rest of the screen.
  const render::Canvas clipped = canvas.Clip(view);
  render::DrawImage(clipped, wide_,
                    {.Geo = gfx::Matrix::Scaling(f.Scale, f.Scale).Translate(origin.X, origin.Y),
                     .Sampling = gfx::Filter::Linear});
  if (f.View.Weather) drawWeather(host, clipped, *f.View.Weather, f.Scale, origin, f.View);
  drawZones(host, clipped, f.Scale, origin, f.View);
  // DrawNames takes whole pixels, so the origin is rounded for it; the other layers keep the
  // fraction.
  const gfx::Point at{text::SatCast<int>(RoundAway(origin.X)), text::SatCast<int>(RoundAway(origin.Y))};
  host.DrawNames(clipped, drawn, 1, 2, f.Scale, at);
  drawBubbles(host, clipped, f.Scale, origin, f.View);
  if (cam_.On) drawChart(host, clipped, view, f.Scale);
  // This column lies just right of the view, so it goes to the full canvas; the clipped one would
  // cut it off.
  rects_.Fill(view.X1, 0, 1, canvas.Bounds().Y1, kSeparator);
  rects_.Draw(canvas);
}

// The weather over the part of the screen the map covers, at the size it has on a classic view.
void Spectator::drawWeather(play::PlayHost& host, const render::Canvas& canvas, const scene::Aura& weather,
                            double scale, gfx::PointF origin, const scene::View& view) {
  if (!host.Assets().Images || !view.Shared) return;
  const gfx::Rect area = MapPlace{.View = &view, .Scale = scale, .Origin = origin}.MapArea(canvas.Bounds());
  if (area.Empty()) return;
  // The area is measured in screen pixels, so zooming changes how much ground the weather covers
  // and not the size of its drops.
  const std::vector<scene::Point> spots = stage::WeatherSpots(*view.Shared, area.Width(), area.Height());
  const std::span<const scene::Sprite> drops =
      scene::Weather(*view.Shared, weather, spots, view.Tick, {area.Width(), area.Height()}, weather_);
  // The drops are laid out from the area's own corner, which is added here.
  host.Assets().Images->Sprites(canvas.Clip(area), drops, area.X0, area.Y0);
}

// Each shown actor's chat bubble: wrapped at 24 characters, centred over it, the last line 13
// above the point 16 right and 16 up from its tile as it walks.
void Spectator::drawBubbles(play::PlayHost& host, const render::Canvas& canvas, double scale,
                            gfx::PointF origin, const scene::View& view) {
  if (!host.Assets().Text) return;
  for (const playback::SeenActor& seen : shownActors(host)) {
    const clientcore::Actor& a = *seen.Actor;
    if (a.Bubble.empty()) continue;
    const std::vector<std::string> lines = clientcore::Wrap(a.Bubble, 24);
    // Tile and walking offset are in unscaled map pixels, and so are the two 16s below; all of
    // them are scaled before the origin is added.
    const scene::Point tile = view.ScreenOf(a.Mover.X, a.Mover.Y);
    const clientcore::Offset walk = a.Mover.OffsetAhead(host.Lead());
    const double x = (static_cast<double>(tile.X) + walk.X + 16) * scale + origin.X;
    const double y = (static_cast<double>(tile.Y) + walk.Y - 16) * scale + origin.Y;
    const auto n = static_cast<double>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      // The line step of 13 is not scaled, so the spacing is the same at every zoom. Three lines
      // stand 39, 26 and 13 above the point, growing upwards as lines are added.
      widgets::Write(canvas, host.Assets().Text, lines[i], x, y - (n - static_cast<double>(i)) * 13, kLoading,
                     gfx::Align::Center, 11);
    }
  }
}

void Spectator::drawZones(play::PlayHost& host, const render::Canvas& canvas, double scale,
                          gfx::PointF origin, const scene::View& view) {
  if (!bots_ || !view.Grid) return;
  const std::optional<int64_t> target = bots_->TargetPlace();
  const bool all = bots_->ZonesOn();
  // With the zones switched off, a target place alone is still reason to draw.
  if (!all && !target) return;
  // Stays 0 when nobody is watched or the notes hold no mind under that name.
  int64_t goal = 0;
  if (const clientcore::Watched* w = host.Game().Watch.Watched()) {
    if (const botmind::Mind* mind = bots_->Watched(w->Name)) goal = mind->Goal.Place;
  }
  // The free camera may be on another map than the followed game, and the zones must match the map
  // on screen.
  const int64_t map = cam_.On ? cam_.Map : host.Game().MapID;
  const std::vector<Zone> zones =
      ZonesOn(bots_->Grounds(), bots_->Board(), map, view.Grid->Width(), view.Grid->Height());
  DrawZones(canvas, rects_, host.Assets().Text, zones, {.View = &view, .Scale = scale, .Origin = origin},
            target, all, goal);
}

void Spectator::drawChart(play::PlayHost& host, const render::Canvas& canvas, const gfx::Rect& view,
                          double scale) {
  const grid::Grid* grid = freeGrid(host);
  if (!grid || !host.Assets().Images) return;
  const int64_t w = grid->Width(), h = grid->Height();
  // This call also advances the picture, so the chart fills in over successive frames while the
  // free camera is on.
  const ChartPic& pic =
      charts_.Of(cam_.Map, *grid,
                 {.Shared = &host.Assets().Shared, .Images = host.Assets().Images.get(), .Clock = clock_});
  const std::vector<const clientcore::Game*> games = freeGames(host);
  // Each game's own character is collected apart from the dots, which cover all the actors those
  // games see.
  std::vector<MapTile> selves;
  for (const clientcore::Game* g : games) {
    if (const clientcore::Actor* self = g->Self()) selves.push_back({self->Mover.X, self->Mover.Y});
  }
  std::vector<ChartDot> dots;
  for (const playback::SeenActor& seen : playback::ActorsOf(games)) {
    // Dots use whole tiles without the walking offset, so they step from tile to tile.
    dots.push_back({.X = static_cast<double>(seen.Actor->Mover.X),
                    .Y = static_cast<double>(seen.Actor->Mover.Y),
                    .Creature = (seen.Actor->Look.Flags & kCreature) != 0});
  }
  ChartMarks marks{.Box = ChartBox(view, w, h),
                   .Width = w,
                   .Height = h,
                   .Large = grid->Large(),
                   .Dots = dots,
                   .Selves = selves,
                   .X = cam_.X,
                   .Y = cam_.Y,
                   .HalfW = view.Width() / (kTile * scale) / 2,
                   .HalfH = view.Height() / (kTile * scale) / 2};
  const clientcore::Game& game = host.Game();
  // The followed character is marked just when it is on the charted map; on another map its
  // coordinates would point at an unrelated tile.
  if (const clientcore::Actor* self = game.Self(); self && game.MapID == cam_.Map) {
    marks.Followed = MapTile{self->Mover.X, self->Mover.Y};
  }
  DrawChart(canvas, rects_, pic.Img, marks);
}

}  // namespace tarvik::spectator
