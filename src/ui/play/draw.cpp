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

namespace tarvik::play {

namespace {

constexpr gfx::Color kLoading{235, 235, 235, 255};

grid::ViewSize viewTiles(const content::Shared& shared) {
  const grid::ViewSize size = shared.WorldShape ? shared.WorldShape->View : grid::ViewSize{};
  if (size.Width >= 1 && size.Height >= 1) return size;
  return grid::DefaultShape().View;
}

}  // namespace

void PlayScreen::Draw(const render::Canvas& canvas) {
  lead_ = std::clamp(static_cast<double>(app_.Now() - updated_) / 1e9 * 60, 0.0, 1.0);
  game_->SightCols = game_->SightRows = 0;
  for (auto& mode : modes_) {
    const DrawTurn turn = mode->DrawInstead(*this, canvas);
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
  const uilayout::Layout& layout = app_.Layout();
  const int x0 = text::SatCast<int>(layout.View.X), y0 = text::SatCast<int>(layout.View.Y);
  const grid::ViewSize tiles = viewTiles(app_.Assets().Shared);
  const int w = text::SatCast<int>(text::SatMul(tiles.Width, kTile));
  const int h = text::SatCast<int>(text::SatMul(tiles.Height, kTile));
  const bool coreRuns = core_.Running();
  if (coreRuns) drawLayer(canvas, core_.GUI(), true);
  drawScripts(canvas, true);
  clientcore::Game& game = *game_;
  if (!game.Ready()) {
    if (app_.Assets().Text) {
      widgets::Write(canvas, app_.Assets().Text, "Cargando...", x0 + w / 2.0, y0 + h / 2.0, kLoading,
                     gfx::Align::Center, 20);
    }
    return;
  }
  const scene::View& scene = Scene(game);
  if (!view_) view_ = gfx::Image::New(w, h);
  gfx::Clear(view_);
  const bool hidden =
      game.Is(clientcore::kBlind) || (scripts_ && scripts_->Running() && scripts_->Out().HideWorld);
  const scene::Scene* drawn = nullptr;
  if (!hidden) drawn = &DrawWorld(render::Canvas(view_), scene);
  render::DrawImage(canvas, view_, {.Geo = gfx::Matrix::Translation(x0, y0)});
  if (drawn) {
    const render::Canvas clipped = canvas.Clip(gfx::Rect::Sized(x0, y0, w, h));
    DrawNames(clipped, *drawn, 0, 0, 1, {x0, y0});
    DrawOverlays(clipped, {x0, y0}, 1, scene);
  }
  if (coreRuns) PaintKit(canvas, core_.GUI(), 0, 10);
  drawScripts(canvas, false);
  if (coreRuns) {
    PaintKit(canvas, core_.GUI(), 10, INT64_MAX);
  } else {
    DrawFailure(canvas, core_.Failure());
  }
}

// The run of items from the first at or above `lowest` to the first at or above `end`, the
// list being ordered by layer.
void PlayScreen::PaintKit(const render::Canvas& canvas, std::span<const dmgui::Draw> list, int64_t lowest,
                          int64_t end) {
  const auto first = std::ranges::find_if(list, [&](const dmgui::Draw& d) { return d.Layer >= lowest; });
  if (first == list.end()) return;
  const auto last = std::find_if(first, list.end(), [&](const dmgui::Draw& d) { return d.Layer >= end; });
  const std::span<const dmgui::Draw> run(first, last);
  if (run.empty()) return;
  app_.DrawGUI(canvas, run, tick_, &GuiViews());
}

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

void PlayScreen::DrawFailure(const render::Canvas& canvas, std::string_view failure) {
  std::vector<std::string> lines = clientcore::Wrap(failure, 70);
  if (lines.size() > 8) {
    lines.resize(8);
    lines[7] = "...";
  }
  const gfx::Rect bounds = canvas.Bounds();
  const int cx = bounds.X0 + bounds.Width() / 2, cy = bounds.Y0 + bounds.Height() / 2;
  const int half = (static_cast<int>(lines.size()) * 15 + 64) / 2;
  const gfx::Rect box = gfx::Rect::Ordered(cx - 260, cy - half, cx + 260, cy + half);
  widgets::Fill(canvas, box, {0, 0, 0, 190});
  widgets::Outline(canvas, box, {120, 120, 150, 255});
  const widgets::Sans& sans = app_.Assets().Text;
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

scene::View PlayScreen::SceneAt(const clientcore::Game& game) {
  scene::View view{.Shared = &app_.Assets().Shared, .Grid = game.Grid(), .Tick = tick_ * 18 / 60};
  if (const clientcore::Actor* self = game.Self()) {
    const clientcore::Offset offset = self->Mover.OffsetAhead(lead_);
    view.X = self->Mover.X, view.Y = self->Mover.Y, view.OffX = offset.X, view.OffY = offset.Y;
  }
  return view;
}

const scene::View& PlayScreen::Scene(const clientcore::Game& game) {
  scene_ = SceneAt(game);
  sceneActors_.clear();
  for (const uint32_t id : game.Actors.Order()) {
    if (const clientcore::Actor* actor = game.Actors.Find(id))
      sceneActors_.push_back(SceneActor(game, *actor));
  }
  sceneItems_.clear();
  for (const auto& [tile, lying] : game.Ground) {
    sceneItems_.push_back({.X = tile.X, .Y = tile.Y, .Graphic = lying.Graphic});
  }
  scene_.Actors = sceneActors_;
  scene_.Items = sceneItems_;
  return scene_;
}

scene::Actor PlayScreen::SceneActor(const clientcore::Game& /*game*/, const clientcore::Actor& actor) {
  const clientcore::Offset offset = actor.Mover.OffsetAhead(lead_);
  const protocol::Look& look = actor.Look;
  return {.X = actor.Mover.X,
          .Y = actor.Mover.Y,
          .OffX = offset.X,
          .OffY = offset.Y,
          .Heading = static_cast<int64_t>(actor.Mover.Heading),
          .Walk = actor.Mover.WalkTicks(),
          .Body = look.Body,
          .Head = look.Head,
          .Helmet = look.Helmet,
          .Weapon = look.Weapon,
          .Shield = look.Shield};
}

const scene::Scene& PlayScreen::DrawWorld(const render::Canvas& view, const scene::View& scene) {
  scene::Build(scene, sprites_);
  if (app_.Assets().Images) app_.Assets().Images->Sprites(view, sprites_.Sprites(), 0, 0);
  return sprites_;
}

void PlayScreen::DrawNames(const render::Canvas&, const scene::Scene&, int, int, double, gfx::Point) {}

void PlayScreen::DrawOverlays(const render::Canvas&, gfx::Point, double, const scene::View&) {}

gfx::Color PlayScreen::Tone(int) const { return {235, 235, 235, 255}; }

}  // namespace tarvik::play
