/*
 * Composes one frame of the game screen around an offscreen world image. Draw clears last frame's
 * state, runs the lower layer callbacks, paints the world into its own image, copies that to the
 * screen, adds names and overlays, and then runs the upper callbacks. A game that is not ready
 * stops after the loading text.
 */
#include "ui/worldview/frame.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/numbers.h"
#include "ui/worldview/overlays.h"

namespace tarvik::worldview {

namespace {

constexpr gfx::Color kLoading{235, 235, 235, 255};
constexpr double kLoadingSize = 20;

// Calling an empty std::function throws, so a layer left unset is skipped here.
void run(const std::function<void()>& step) {
  if (step) step();
}

// The world view's size in pixels: the world shape's view, also before a map is known.
scene::ViewSize viewPixels(const content::Shared& shared) {
  const grid::ViewSize tiles = shared.WorldShape ? shared.WorldShape->View : grid::ViewSize{};
  scene::View sized;
  // A missing or degenerate size leaves the defaults of scene::View in place, so the size does not
  // depend on a valid shape.
  if (tiles.Width >= 1 && tiles.Height >= 1) sized.Cols = tiles.Width, sized.Rows = tiles.Height;
  return sized.Pixels();
}

}  // namespace

double LeadOf(double secondsSinceUpdate) {
  const double ticks = secondsSinceUpdate * 60;
  // std::clamp would let NaN through, hence the separate test. 0.008 s is 0.48 of a tick.
  return std::isnan(ticks) ? 0 : std::clamp(ticks, 0.0, 1.0);
}

void WorldFrame::Draw(const render::Canvas& screen, const Art& art, clientcore::Game& game,
                      const stage::Moment& at, const Layers& layers, Minimap& minimap) {
  const int64_t x0 = art.Layout.View.X, y0 = art.Layout.View.Y;
  minimap.Forget();
  // Reset ahead of the layer callbacks, so that a value one of them sets during this frame is
  // kept.
  game.SightCols = 0;
  game.SightRows = 0;
  if (layers.BaseRunning) run(layers.BaseUnder);
  run(layers.ScriptsUnder);

  const scene::ViewSize pixels = viewPixels(art.Shared);
  const int vw = text::SatCast<int>(pixels.Cols), vh = text::SatCast<int>(pixels.Rows);
  if (!game.Ready()) {
    widgets::Write(screen, art.Sans, "Cargando...", static_cast<double>(x0) + vw / 2.0,
                   static_cast<double>(y0) + vh / 2.0 - kLoadingSize / 2, kLoading, gfx::Align::Center,
                   kLoadingSize);
    return;
  }

  const scene::View view = stage_.Scene(game, art.Shared, at);
  // The image is reused between frames, which is why it must be cleared before drawing.
  if (!view_ || view_.Width() != vw || view_.Height() != vh) view_ = gfx::Image::New(vw, vh);
  gfx::Clear(view_);
  const bool hidden = game.Is(clientcore::kBlind) || layers.HideWorld;
  // A hidden world leaves sprites_ as the last visible frame built it, so the names below must be
  // skipped too.
  if (!hidden) DrawWorld(render::Canvas(view_), art, game, view, at.Tick, sprites_);
  render::DrawImage(screen, view_, {.Geo = gfx::Matrix::Translation(double(x0), double(y0))});
  if (!hidden) {
    // The clipped canvas still uses screen coordinates, so names and overlays are given the view's
    // origin, whereas DrawWorld draws from (0, 0).
    const render::Canvas world = screen.Clip({text::SatCast<int>(x0), text::SatCast<int>(y0),
                                              text::SatCast<int>(x0 + vw), text::SatCast<int>(y0 + vh)});
    names_.Draw(world, art.Images, sprites_, art.Sans, {.X = double(x0), .Y = double(y0)});
    Overlays(world, art.Sans, game, view, at.Lead, {.X = double(x0), .Y = double(y0)});
  }

  if (layers.BaseRunning) run(layers.BaseLow);
  run(layers.Scripts);
  run(layers.BaseRunning ? layers.BaseHigh : layers.Failure);
}

}  // namespace tarvik::worldview
