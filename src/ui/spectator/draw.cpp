// The spectator screen's drawing: the background, the zoomed map (built at full size into a
// kept image, then scaled in one step) with the zones, names, bubbles and the free camera's
// chart, and the kit screen's draw list or its failure over it.
#include <algorithm>
#include <cmath>

#include "foundation/text/numbers.h"
#include "game/render/pens.h"
#include "platform/gfx/draw.h"
#include "ui/spectator/spectator.h"
#include "ui/spectator/texts.h"
#include "ui/widgets/text.h"

namespace tarvik::spectator {

namespace {

constexpr gfx::Color kBackground{14, 16, 22, 255};
constexpr gfx::Color kSeparator{52, 58, 78, 255};
constexpr gfx::Color kLoading{200, 200, 200, 255};
constexpr gfx::Color kGold{242, 207, 99, 255};
constexpr gfx::Color kWhite{255, 255, 255, 255};
constexpr gfx::Color kZoneTones[] = {{70, 200, 110, 255}, {240, 200, 60, 255}, {235, 70, 60, 255}};

constexpr gfx::Color kChartFrame{58, 65, 80, 255};
constexpr gfx::Color kCreatureDot{224, 87, 79, 255};
constexpr gfx::Color kOtherDot{233, 235, 240, 255};
constexpr gfx::Color kFollowedUnder{110, 139, 255, 255};
constexpr gfx::Color kKeptFill{40, 40, 40, 40};  // white at 40/255, premultiplied
constexpr uint8_t kCreature = 0x8;

// A colour at 80/255 opacity, premultiplied.
gfx::Color faint(gfx::Color c) {
  const auto k = [](uint8_t v) { return static_cast<uint8_t>(v * 80 / 255); };
  return {k(c.R), k(c.G), k(c.B), 80};
}

void dot(const render::Canvas& canvas, gfx::PointF at, float side, gfx::Color color) {
  render::FillRect(canvas, static_cast<float>(at.X) - side / 2, static_cast<float>(at.Y) - side / 2, side,
                   side, color);
}

}  // namespace

play::DrawTurn Spectator::DrawInstead(play::PlayHost& host, const render::Canvas& canvas) {
  if (!host.Game().Watching()) return play::DrawTurn::None;
  const gfx::Rect bounds = canvas.Bounds();
  render::FillRect(canvas, static_cast<float>(bounds.X0), static_cast<float>(bounds.Y0),
                   static_cast<float>(bounds.Width()), static_cast<float>(bounds.Height()), kBackground);
  const WatchLayout layout = LayoutWatch(bounds.Width(), bounds.Height());
  const clientcore::Game& game = host.Game();
  if (game.Grid() && game.Self()) {
    drawMap(host, canvas, layout.View);
  } else if (host.Assets().Text) {
    widgets::Write(canvas, host.Assets().Text, "Cargando...", layout.View.Width() / 2,
                   layout.View.Height() / 2, kLoading, gfx::Align::Center, 20);
  }
  if (kit_.Running()) {
    host.PaintKit(canvas, kit_.GUI(), 0, INT64_MAX);
  } else if (const std::string failure = kit_.Failure(); !failure.empty()) {
    host.DrawFailure(canvas, failure);
  }
  return play::DrawTurn::Everything;
}

Spectator::Framed Spectator::watchScene(play::PlayHost& host, const gfx::Rect& view) {
  Framed f{.Scale = ZoomScale(zoom_)};
  f.View = cam_.On ? freeScene(host) : host.Scene(host.Game());
  const Tiles tiles = ViewTiles(view, f.Scale);
  f.View.Cols = tiles.Cols;
  f.View.Rows = tiles.Rows;
  return f;
}

void Spectator::drawMap(play::PlayHost& host, const render::Canvas& canvas, const gfx::Rect& view) {
  const Framed f = watchScene(host, view);
  clientcore::Game& game = host.Game();
  game.SightCols = f.View.Cols;
  game.SightRows = f.View.Rows;
  const scene::ViewSize px = f.View.Pixels();
  const int w = text::SatCast<int>(px.Cols), h = text::SatCast<int>(px.Rows);
  if (!wide_ || wide_.Width() != w || wide_.Height() != h) wide_ = gfx::Image::New(w, h);
  gfx::Clear(wide_);
  const scene::Scene& drawn = host.DrawWorld(render::Canvas(wide_), f.View);
  const gfx::PointF origin = MapOrigin(view, f.Scale, {f.View.Cols, f.View.Rows});
  const render::Canvas clipped = canvas.Clip(view);
  render::DrawImage(clipped, wide_,
                    {.Geo = gfx::Matrix::Scaling(f.Scale, f.Scale).Translate(origin.X, origin.Y),
                     .Sampling = gfx::Filter::Linear});
  drawZones(host, clipped, f.Scale, origin, f.View);
  const gfx::Point at{text::SatCast<int>(RoundAway(origin.X)), text::SatCast<int>(RoundAway(origin.Y))};
  host.DrawNames(clipped, drawn, 1, 2, f.Scale, at);
  if (!cam_.On) host.DrawOverlays(clipped, at, f.Scale, f.View);
  if (cam_.On) drawChart(host, clipped, view, f.Scale);
  render::StrokeLine(canvas, static_cast<float>(view.X1) + 0.5f, 0, static_cast<float>(view.X1) + 0.5f,
                     static_cast<float>(canvas.Bounds().Y1), 1, kSeparator, false);
}

void Spectator::drawZones(play::PlayHost& host, const render::Canvas& canvas, double scale,
                          gfx::PointF origin, const scene::View& view) {
  if (!bots_ || !view.Grid) return;
  const std::optional<int64_t> target = bots_->TargetPlace();
  const bool all = bots_->ZonesOn();
  if (!all && !target) return;
  int64_t goal = 0;
  if (const clientcore::Watched* w = host.Game().Watch.Watched()) {
    if (const botmind::Mind* mind = bots_->Watched(w->Name)) goal = mind->Goal.Place;
  }
  const int64_t map = cam_.On ? cam_.Map : host.Game().MapID;
  const std::vector<Zone> zones =
      ZonesOn(bots_->Grounds(), bots_->Board(), map, view.Grid->Width(), view.Grid->Height());
  const gfx::Rect bounds = canvas.Bounds();
  const auto screen = [&](int64_t x, int64_t y) {
    const scene::Point p = view.ScreenOf(x, y);
    return gfx::PointF{static_cast<float>(p.X * scale + origin.X),
                       static_cast<float>(p.Y * scale + origin.Y)};
  };
  for (const Zone& z : zones) {
    const bool isTarget = target && *target == z.Ground.Place;
    if (!isTarget && !all) continue;
    const gfx::PointF a = screen(z.Tiles.X0, z.Tiles.Y0), b = screen(z.Tiles.X1, z.Tiles.Y1);
    const gfx::Rect whole{text::SatCast<int>(FloorSat(a.X)), text::SatCast<int>(FloorSat(a.Y)),
                          text::SatCast<int>(FloorSat(b.X)), text::SatCast<int>(FloorSat(b.Y))};
    const gfx::Rect shown = whole.Intersect(bounds);
    if (whole.Empty() || shown.Empty()) continue;
    const gfx::Color tone =
        kZoneTones[std::clamp<int64_t>(ZoneTone(z.At.Hunters, z.At.Coming, z.At.Berths), 0, 2)];
    const float x = static_cast<float>(a.X), y = static_cast<float>(a.Y);
    const float zw = static_cast<float>(b.X - a.X), zh = static_cast<float>(b.Y - a.Y);
    render::FillRect(canvas, x, y, zw, zh, faint(tone));
    if (isTarget) {
      render::StrokeRect(canvas, x, y, zw, zh, 5, kGold);
    } else if (goal != 0 && goal == z.Ground.Place) {
      render::StrokeRect(canvas, x, y, zw, zh, 3, kWhite);
    } else {
      render::StrokeRect(canvas, x, y, zw, zh, 2, tone);
    }
    if (host.Assets().Text) {
      widgets::Write(canvas.Clip(shown), host.Assets().Text, ZoneLabel(z), shown.X0 + 6, shown.Y0 + 4, tone,
                     gfx::Align::Start, 11);
    }
  }
}

void Spectator::drawChart(play::PlayHost& host, const render::Canvas& canvas, const gfx::Rect& view,
                          double scale) {
  const grid::Grid* grid = freeGrid(host);
  if (!grid || !host.Assets().Images) return;
  const int64_t w = grid->Width(), h = grid->Height();
  const gfx::Rect box = ChartBox(view, w, h);
  render::FillRect(canvas, static_cast<float>(box.X0 - 2), static_cast<float>(box.Y0 - 2),
                   static_cast<float>(box.Width() + 4), static_cast<float>(box.Height() + 4), kChartFrame);
  const ChartPic& pic =
      charts_.Of(cam_.Map, *grid,
                 {.Shared = &host.Assets().Shared, .Images = host.Assets().Images.get(), .Clock = clock_});
  render::DrawImage(canvas, pic.Img,
                    {.Geo = gfx::Matrix::Scaling(static_cast<double>(box.Width()) / pic.Img.Width(),
                                                 static_cast<double>(box.Height()) / pic.Img.Height())
                                .Translate(box.X0, box.Y0),
                     .Sampling = gfx::Filter::Linear});
  const render::Canvas inside = canvas.Clip(box);
  const std::vector<const clientcore::Game*> games = freeGames(host);
  std::vector<MapTile> selves;
  for (const clientcore::Game* g : games) {
    if (const clientcore::Actor* self = g->Self()) selves.push_back({self->Mover.X, self->Mover.Y});
  }
  const auto point = [&](double x, double y) { return ChartPoint(box, w, h, x, y); };
  if (grid->Large()) {
    for (const scene::TileRect& r : KeptSectors(selves, w, h)) {
      const gfx::PointF a = point(static_cast<double>(r.X0) - 0.5, static_cast<double>(r.Y0) - 0.5);
      const gfx::PointF b = point(static_cast<double>(r.X1) - 0.5, static_cast<double>(r.Y1) - 0.5);
      render::FillRect(inside, static_cast<float>(a.X), static_cast<float>(a.Y),
                       static_cast<float>(b.X - a.X), static_cast<float>(b.Y - a.Y), kKeptFill);
    }
  }
  for (const playback::SeenActor& seen : playback::ActorsOf(games)) {
    const bool creature = (seen.Actor->Look.Flags & kCreature) != 0;
    dot(inside, point(static_cast<double>(seen.Actor->Mover.X), static_cast<double>(seen.Actor->Mover.Y)), 2,
        creature ? kCreatureDot : kOtherDot);
  }
  for (const MapTile& t : selves)
    dot(inside, point(static_cast<double>(t.X), static_cast<double>(t.Y)), 4, kGold);
  const clientcore::Game& game = host.Game();
  if (const clientcore::Actor* self = game.Self(); self && game.MapID == cam_.Map) {
    const gfx::PointF at = point(static_cast<double>(self->Mover.X), static_cast<double>(self->Mover.Y));
    dot(inside, at, 8, kWhite);
    dot(inside, at, 6, kFollowedUnder);
  }
  const double halfW = view.Width() / (kTile * scale) / 2, halfH = view.Height() / (kTile * scale) / 2;
  const gfx::PointF a = point(cam_.X - halfW + 0.5, cam_.Y - halfH + 0.5);
  const gfx::PointF b = point(cam_.X + halfW + 0.5, cam_.Y + halfH + 0.5);
  render::StrokeRect(inside, static_cast<float>(a.X), static_cast<float>(a.Y),
                     static_cast<float>(std::max(b.X - a.X, 4.0)),
                     static_cast<float>(std::max(b.Y - a.Y, 4.0)), 2, kWhite);
}

}  // namespace tarvik::spectator
