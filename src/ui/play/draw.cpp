// One frame of the play screen: the interface layers below the world, the world with its names
// and overlays clipped to the view, then the layers above (or the failure box of a stopped base
// interface), and the modes' drawings last.
#include <algorithm>

#include "foundation/text/numbers.h"
#include "game/clientcore/input.h"
#include "game/render/blit.h"
#include "game/render/images.h"
#include "platform/gfx/draw.h"
#include "ui/play/play_screen.h"
#include "ui/widgets/text.h"
#include "ui/worldview/colours.h"
#include "ui/worldview/overlays.h"

namespace tarvik::play {

void PlayScreen::Draw(const render::Canvas& canvas) {
  if (ended_ || closed_) return;  // the session is over: nothing of it is painted again
  // Set before a mode is handed the screen, since moment() and DrawOverlays read it and names,
  // actors and overlays must agree on one lead within a frame.
  lead_ = worldview::LeadOf(static_cast<double>(app_.Now() - updated_) / 1e9);
  // Whatever draws this frame, only a minimap painted in it counts, and particles are kept for
  // the normal view unless a wider view says otherwise.
  minimap_.Forget();
  game_->SightCols = game_->SightRows = 0;
  for (auto& mode : modes_) {
    const DrawTurn turn = mode->DrawInstead(*this, canvas);
    // The first mode to answer Everything or World ends the search. Everything skips the DrawOver
    // pass as well; World replaces only drawGame, so the modes still draw over it.
    if (turn == DrawTurn::Everything) return;
    if (turn == DrawTurn::World) {
      for (auto& over : modes_) over->DrawOver(*this, canvas);
      return;
    }
  }
  drawGame(canvas);
  for (auto& mode : modes_) mode->DrawOver(*this, canvas);
}

void PlayScreen::drawGame(const render::Canvas& canvas) {
  const auto a = art();
  // Without art the game is left out of the frame, but Draw still goes on to the modes' DrawOver.
  if (!a) return;
  const bool scriptsRun = scripts_ && scripts_->Running();
  // The base list is cut into three runs, below 0, 0 to 9 and from 10 up, so that the scripts'
  // items from 0 up can be painted between the last two. The callbacks hold references to canvas
  // and must not outlive this call.
  worldview::Layers layers{
      .BaseRunning = core_.Running(),
      .HideWorld = scriptsRun && scripts_->Out().HideWorld,
      .BaseUnder = [&] { drawLayer(canvas, core_.GUI(), true); },
      .ScriptsUnder = [&] { drawScripts(canvas, true); },
      .BaseLow = [&] { PaintKit(canvas, core_.GUI(), 0, 10); },
      .Scripts = [&] { drawScripts(canvas, false); },
      .BaseHigh = [&] { PaintKit(canvas, core_.GUI(), 10, INT64_MAX); },
      .Failure = [&] { DrawFailure(canvas, core_.Failure()); },
  };
  frame_.Draw(canvas, *a, *game_, moment(), layers, minimap_);
}

// The run of items from the first at or above `lowest` to the first at or above `end`, the
// list being ordered by layer.
void PlayScreen::PaintKit(const render::Canvas& canvas, std::span<const dmgui::Draw> list, int64_t lowest,
                          int64_t end) {
  // With layers -5, 0, 3 and 10, the range 0 to 10 picks 0 and 3. The end is excluded, so
  // neighbouring ranges never paint an item twice.
  const auto first = std::ranges::find_if(list, [&](const dmgui::Draw& d) { return d.Layer >= lowest; });
  if (first == list.end()) return;
  const auto last = std::find_if(first, list.end(), [&](const dmgui::Draw& d) { return d.Layer >= end; });
  const std::span<const dmgui::Draw> run(first, last);
  // If the first item found is already past the range, say layer 12 for 0 to 10, first and last
  // are the same and nothing is painted.
  if (run.empty()) return;
  app_.DrawGUI(canvas, run, tick_, &GuiViews());
}

// Layer 0 is the divide: negative layers go under the world, the others above it.
void PlayScreen::drawLayer(const render::Canvas& canvas, std::span<const dmgui::Draw> list, bool under) {
  if (under) {
    PaintKit(canvas, list, INT64_MIN, 0);
  } else {
    PaintKit(canvas, list, 0, INT64_MAX);
  }
}

void PlayScreen::drawScripts(const render::Canvas& canvas, bool under) {
  if (!scripts_ || !scripts_->Running()) return;
  drawLayer(canvas, scripts_->GUI(), under);
}

// Wraps at 70 and keeps at most eight lines: a failure of twelve lines shows its first seven and
// then the dots.
std::vector<std::string> FailureLines(std::string_view failure) {
  std::vector<std::string> lines = clientcore::Wrap(failure, 70);
  if (lines.size() > 8) {
    lines.resize(8);
    lines[7] = "...";
  }
  return lines;
}

void PlayScreen::DrawFailure(const render::Canvas& canvas, std::string_view failure) {
  DrawFailureBox(canvas, app_.Assets().Text, failure);
}

// The box is centred on the canvas, 520 wide, and grows by 15 a line over a fixed 64 for the
// heading and the hint. Eight lines make it 184 high: the last line is placed at 32 + 105 = 137
// and the hint at 164, clear of each other.
void DrawFailureBox(const render::Canvas& canvas, const widgets::Sans& sans, std::string_view failure) {
  const std::vector<std::string> lines = FailureLines(failure);
  const gfx::Rect bounds = canvas.Bounds();
  const int cx = bounds.X0 + bounds.Width() / 2, cy = bounds.Y0 + bounds.Height() / 2;
  const int half = (static_cast<int>(lines.size()) * 15 + 64) / 2;
  const gfx::Rect box = gfx::Rect::Ordered(cx - 260, cy - half, cx + 260, cy + half);
  widgets::Fill(canvas, box, {0, 0, 0, 190});
  widgets::Outline(canvas, box, {120, 120, 150, 255});
  // Without a font the empty box still shows that something stopped.
  if (!sans) return;
  widgets::Write(canvas, sans, "La interfaz del cliente falló", cx, box.Y0 + 10, {230, 80, 70, 255},
                 gfx::Align::Center, 13);
  for (size_t i = 0; i < lines.size(); ++i) {
    widgets::Write(canvas, sans, lines[i], cx, box.Y0 + 32 + 15 * static_cast<int>(i), {235, 235, 235, 255},
                   gfx::Align::Center, 11);
  }
  widgets::Write(canvas, sans, "Esc: salir", cx, box.Y1 - 20, {150, 150, 150, 255}, gfx::Align::Center, 11);
}

const app::GuiViews& PlayScreen::GuiViews() { return views_; }

stage::Moment PlayScreen::moment() const {
  return {.Tick = tick_, .Lead = lead_, .HideNames = app_.Prefs().HideNames};
}

scene::View PlayScreen::SceneAt(const clientcore::Game& game) {
  return stage_.SceneAt(game, app_.Assets().Shared, moment());
}

// Returns a reference to the one kept view, so the next call overwrites what an earlier caller
// still holds; SceneAt returns a view of its own.
const scene::View& PlayScreen::Scene(const clientcore::Game& game) {
  scene_ = stage_.Scene(game, app_.Assets().Shared, moment());
  return scene_;
}

scene::Actor PlayScreen::SceneActor(const clientcore::Game& game, const clientcore::Actor& actor) {
  return stage_.SceneActor(game, actor, app_.Assets().Shared, moment());
}

// Without art nothing is drawn and the result is whatever an earlier call left in sprites_.
const scene::Scene& PlayScreen::DrawWorld(const render::Canvas& view, const scene::View& scene) {
  if (auto a = art()) worldview::DrawWorld(view, *a, *game_, scene, tick_, sprites_);
  return sprites_;
}

void PlayScreen::DrawNames(const render::Canvas& canvas, const scene::Scene& drawn, int filter, int shift,
                           double scale, gfx::Point origin) {
  if (!app_.Assets().Images) return;
  names_.Draw(canvas, *app_.Assets().Images, drawn, app_.Assets().Text,
              {.Filter = filter == 0 ? gfx::Filter::Nearest : gfx::Filter::Linear,
               .Drop = static_cast<double>(shift),
               .Scale = scale,
               .X = static_cast<double>(origin.X),
               .Y = static_cast<double>(origin.Y)});
}

void PlayScreen::DrawOverlays(const render::Canvas& canvas, gfx::Point origin, double scale,
                              const scene::View& scene) {
  worldview::Overlays(
      canvas, app_.Assets().Text, *game_, scene, lead_,
      {.X = static_cast<double>(origin.X), .Y = static_cast<double>(origin.Y), .Scale = scale});
}

gfx::Color PlayScreen::Tone(int tone) const {
  // Clamped before the cast, so -3 becomes 0 and 999 becomes 255.
  return worldview::ToneColor(static_cast<clientcore::Tone>(std::clamp(tone, 0, 255)));
}

}  // namespace tarvik::play
