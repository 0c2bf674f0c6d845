/*
 * Runs the world view that stands in for the classic one: it decides when the view is shown, draws
 * the scaled map with the chat on top, and resizes the window around it. Shown gates the wheel,
 * the mapping and the drawing, and Geometry gives them the same grid, worked out on each call from
 * the side panel's box and zoom_. View must size the camera the way Draw does, or points would map
 * to other tiles than those seen. Switch relies on the windowOpen_ that Keep stores, so Keep has
 * to run every tick.
 */
#include "ui/studio/world.h"

#include "foundation/text/numbers.h"
#include "game/stage/weather.h"
#include "platform/gfx/draw.h"
#include "ui/app/app.h"
#include "ui/studio/panel.h"
#include "ui/studio/studio.h"
#include "ui/widgets/text.h"

namespace tarvik::studiomode {
namespace {

constexpr gfx::Color kBack{8, 9, 12, 255};
constexpr gfx::Color kLight{235, 235, 235, 255};
constexpr gfx::Color kChatBack{0, 0, 0, 150};
constexpr gfx::Color kChatEdge{120, 120, 150, 255};
constexpr int64_t kChatWidth = 560;
constexpr int64_t kCaretTicks = 30;

// The classic view's size in tiles: the world shape's, else the built-in one.
grid::ViewSize classicTiles(const play::PlayHost& host) {
  const content::Shared& shared = const_cast<play::PlayHost&>(host).Assets().Shared;
  const grid::ViewSize size = shared.WorldShape ? shared.WorldShape->View : grid::ViewSize{};
  if (size.Width >= 1 && size.Height >= 1) return size;
  return grid::DefaultShape().View;
}

}  // namespace

void StudioWorld::Switch(Studio& studio, bool on) {
  if (!on) {
    world_ = false;
    return;
  }
  if (!studio.On()) return;
  if (windowOpen_) return studio.Say(std::string(kWindowFirst), true);
  world_ = true;
}

gfx::Size StudioWorld::Grow(const app::WindowControl& window, bool world, gfx::Size size) {
  // Acts only when world changes, and the change is noted before the checks below, so a switch
  // made in fullscreen is not made up for later.
  if (world == wasWorld_) return size;
  wasWorld_ = world;
  if ((window.IsFullscreen && window.IsFullscreen()) || (window.IsMaximized && window.IsMaximized())) {
    // Opening in fullscreen and closing in a plain window must not restore a classic_ that was not
    // saved for this opening.
    grown_ = false;
    return size;
  }
  if (!window.SetSize) return size;
  if (world) {
    // On a 1920 by 1080 monitor, 1180 by 600 grows to 1680 by 972, and closing gives 1180 by 600
    // back.
    classic_ = size;
    grown_ = true;
    const gfx::Size target = GrownWindow(window.MonitorSize ? window.MonitorSize() : gfx::Size{}, size);
    window.SetSize(target.Width, target.Height);
    return target;
  }
  if (!grown_) return size;
  grown_ = false;
  window.SetSize(classic_.Width, classic_.Height);
  return classic_;
}

bool StudioWorld::Shown(const play::PlayHost& host) const {
  return world_ && studio_.On() && !const_cast<play::PlayHost&>(host).Game().Watching();
}

void StudioWorld::Keep(play::PlayHost& host) {
  // Stored before the early return, since Switch asks for it while the classic view is up.
  windowOpen_ = host.WindowOpen();
  if (!Shown(host) || !windowOpen_) return;
  world_ = false;
  studio_.Say(std::string(kBackToClassic), false);
}

bool StudioWorld::Keyed(play::PlayHost& host) {
  if (!studio_.On() || host.Game().Watching()) return false;
  if (!host.Pressed(ViewKeyCode(host.Bindings()))) return false;
  Switch(studio_, !world_);
  // The key counts as taken even when Switch refuses and only leaves its notice.
  return true;
}

bool StudioWorld::Wheel(play::PlayHost& host) {
  if (!Shown(host)) return false;
  const double wheel = host.Input().WheelY;
  if (wheel == 0 || !Geometry(host).Area.Contains(host.Cursor())) return false;
  // Only the wheel's sign counts, one step a call; true comes back at the end of the range too.
  ZoomBy(host, wheel > 0 ? 1 : -1);
  return true;
}

void StudioWorld::ZoomBy(const play::PlayHost& host, int64_t steps) {
  const Wide now = Geometry(host);
  const grid::ViewSize tiles = classicTiles(host);
  const Zooms range = WideZooms(now.Area.Width(), now.Area.Height(), tiles.Width, tiles.Height);
  // Steps from the zoom in use, not from zoom_, which may be 0 or out of range after a resize: at
  // 1600 by 900 with 0 stored the view is at 2, and one step down stores 1.
  zoom_ = std::clamp(text::SatAdd(now.Zoom, steps), range.Low, range.High);
}

Wide StudioWorld::Geometry(const play::PlayHost& host) const {
  const exchange::Box side = StudioSide(host, true);
  // The box is x, y, width and height, so the area ends at the panel's left edge and at its lower
  // edge.
  const gfx::Rect area =
      gfx::Rect::Ordered(0, 0, text::SatCast<int>(side[0]), text::SatCast<int>(side[1] + side[3]));
  const grid::ViewSize tiles = classicTiles(host);
  return WideView(area, tiles.Width, tiles.Height, zoom_);
}

std::optional<play::WorldView> StudioWorld::View(const play::PlayHost& host) const {
  if (!Shown(host)) return std::nullopt;
  const Wide wide = Geometry(host);
  play::PlayHost& h = const_cast<play::PlayHost&>(host);
  scene::View camera = h.SceneAt(h.Game());
  camera.Cols = wide.Cols;
  camera.Rows = wide.Rows;
  return play::WorldView{.Screen = wide.Area,
                         .OriginX = WideWorldX(wide, camera),
                         .OriginY = WideWorldY(wide, camera),
                         .Scale = double(wide.Zoom)};
}

play::DrawTurn StudioWorld::Draw(play::PlayHost& host, const render::Canvas& canvas) {
  if (!Shown(host)) return play::DrawTurn::None;
  const Wide wide = Geometry(host);
  const gfx::Rect& area = wide.Area;
  widgets::Fill(canvas, area, kBack);
  clientcore::Game& game = host.Game();
  const widgets::Sans& sans = host.Assets().Text;
  if (!game.Grid() || !game.Self()) {
    if (sans)
      widgets::Write(canvas, sans, "Cargando...", (area.X0 + area.X1) / 2.0, (area.Y0 + area.Y1) / 2.0 - 10,
                     kLight, gfx::Align::Center, 20);
    return play::DrawTurn::World;
  }
  game.SightCols = wide.Cols;
  game.SightRows = wide.Rows;
  scene::View view = host.Scene(game);
  view.Cols = wide.Cols;
  view.Rows = wide.Rows;
  const scene::ViewSize px = view.Pixels();
  if (view.Weather) {
    spots_ = stage::WeatherSpots(host.Assets().Shared, px.Cols, px.Rows);
    view.WeatherAt = spots_;
  }
  const int w = text::SatCast<int>(px.Cols), h = text::SatCast<int>(px.Rows);
  // Made anew only when the view's tile count changes.
  if (!canvas_ || canvas_.Width() != w || canvas_.Height() != h) canvas_ = gfx::Image::New(w, h);
  gfx::Clear(canvas_);
  const bool blind = game.Is(clientcore::kBlind);
  // When blind, drawn stays null and the cleared image is still scaled over the area: no map,
  // names or overlays appear, but the chat does.
  const scene::Scene* drawn = blind ? nullptr : &host.DrawWorld(render::Canvas(canvas_), view);
  // The grid overhangs the area, so without the clip its right edge would paint over the side
  // panel's place.
  const render::Canvas clipped = canvas.Clip(area);
  const double z = double(wide.Zoom);
  render::DrawImage(
      clipped, canvas_,
      {.Geo = gfx::Matrix::Scaling(z, z).Translate(double(wide.OriginX), double(wide.OriginY))});
  if (drawn != nullptr) {
    const gfx::Point origin{text::SatCast<int>(wide.OriginX), text::SatCast<int>(wide.OriginY)};
    host.DrawNames(clipped, *drawn, 0, 0, z, origin);
    host.DrawOverlays(clipped, origin, z, view);
  }
  drawChat(host, canvas, area);
  return play::DrawTurn::World;
}

void StudioWorld::drawChat(play::PlayHost& host, const render::Canvas& canvas, const gfx::Rect& area) {
  const int b = std::min<int>(area.Width() - 16, kChatWidth);
  const widgets::Sans& sans = host.Assets().Text;
  if (b <= 0 || !sans) return;
  const int ax = area.X0, by = area.Y1;
  const int left = ax + 8, right = ax + b + 8;
  int bottom = by - 8;
  if (host.Typing()) {
    const gfx::Rect box{left, by - 28, right, by - 8};
    widgets::Fill(canvas, box, kChatBack);
    widgets::Outline(canvas, box, kChatEdge);
    const bool caret = (host.Tick() / kCaretTicks) % 2 == 0;
    widgets::Write(canvas, sans, "> " + host.ChatLine().Value + (caret ? "_" : ""), ax + 14, by - 25, kLight,
                   gfx::Align::Start, 11);
    bottom = by - 32;
  }
  // Six pixels are reckoned per character, so the full width of 560 wraps at 93.
  const std::vector<ChatPiece> pieces = ChatPieces(host.Game().Console.Lines(), b / 6);
  if (pieces.empty()) return;
  const int n = int(pieces.size());
  // Seven pieces of 14 pixels plus 6 of padding make a box 104 high.
  widgets::Fill(canvas, {left, bottom - 14 * n - 6, right, bottom}, kChatBack);
  for (int i = 0; i < n; ++i)
    widgets::Write(canvas, sans, pieces[size_t(i)].Text, ax + 14, bottom - 14 * n + 14 * i - 3,
                   host.Tone(int(pieces[size_t(i)].Tone)), gfx::Align::Start, 11);
}

}  // namespace tarvik::studiomode
