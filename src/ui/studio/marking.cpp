#include "ui/studio/marking.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/font/font.h"
#include "ui/launcherkit/kit.h"
#include "ui/play/play_host.h"
#include "ui/studio/chat.h"
#include "ui/studio/studio.h"
#include "ui/widgets/text.h"

namespace tarvik::studiomode {
namespace {

constexpr int kLine = 16;        // a prompt line's height
constexpr int kBannerBase = 62;  // the banner without prompt lines
constexpr size_t kMostLines = 3;

gfx::Color colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return gfx::Color::Straight(r, g, b, a); }
const gfx::Color kBack = colour(0, 0, 0, 190);
const gfx::Color kGold = colour(250, 220, 90, 255);
const gfx::Color kInside = colour(125, 110, 45, 90);
const gfx::Color kUnder = colour(255, 255, 255, 160);
const gfx::Color kText = colour(235, 235, 235, 255);
const gfx::Color kButton = colour(40, 40, 40, 230);

// A tile's rectangle on the screen, as the world view maps it.
gfx::Rect tileRect(const play::WorldView& view, clientcore::Tile tile) {
  const double scale = view.Scale > 0 ? view.Scale : 1;
  const auto at = [&](int64_t t, double origin, int screen) {
    return int(std::lround(screen + (double(t) * play::kTile - origin) * scale));
  };
  const int x0 = at(tile.X, view.OriginX, view.Screen.X0), y0 = at(tile.Y, view.OriginY, view.Screen.Y0);
  return {x0, y0, at(tile.X + 1, view.OriginX, view.Screen.X0), at(tile.Y + 1, view.OriginY, view.Screen.Y0)};
}

bool within(clientcore::Tile t, clientcore::Tile a, clientcore::Tile b) {
  return t.X >= std::min(a.X, b.X) && t.X <= std::max(a.X, b.X) && t.Y >= std::min(a.Y, b.Y) &&
         t.Y <= std::max(a.Y, b.Y);
}

}  // namespace

Picker::Picker(Request request) : request_(std::move(request)) {}

Picker::~Picker() {
  // A request that goes without an answer (withdrawn, or the studio closing) leaves its waiting
  // tool nothing to wait for.
  if (request_.Answer) request_.Answer->Close();
}

bool Picker::Press(clientcore::Tile tile) {
  if (marked_ && within(tile, from_, to_)) return true;
  from_ = to_ = tile;
  marking_ = true;
  marked_ = false;
  return false;
}

void Picker::take(clientcore::Tile tile) {
  if (!marking_) return;
  to_ = tile;
  if (!request_.Area) from_ = tile;
}

Selection Picker::ordered(int64_t map) const {
  return {.Map = map,
          .X1 = std::min(from_.X, to_.X),
          .Y1 = std::min(from_.Y, to_.Y),
          .X2 = std::max(from_.X, to_.X),
          .Y2 = std::max(from_.Y, to_.Y)};
}

void Picker::Mark(const MarkInput& in) {
  if (ended_) return;
  const bool inView = in.View.Contains(in.Cursor);
  const auto under = [&] { return in.TileOf(in.Cursor); };
  if (in.Escape) return finish(false);
  if (in.Enter) {
    if (!marked_ && inView) {
      (void)Press(under());
      take(under());
      marking_ = false;
      marked_ = true;
    }
    return finish(true);
  }
  if (in.Clicked && ok_.Contains(in.Cursor)) return finish(true);
  if (in.Clicked && no_.Contains(in.Cursor)) return finish(false);
  if (in.Clicked && inView && !in.ClickTaken && !banner_.Contains(in.Cursor)) {
    if (Press(under())) finish(true);
    return;
  }
  if (!marking_) return;
  if (in.Held) {
    if (inView) take(under());
    return;
  }
  take(under());  // released: wherever the cursor is, the view's tiles go on beyond it
  marking_ = false;
  marked_ = true;
}

std::string Picker::Status(int64_t map) const {
  if (!marked_) return request_.Area ? "Arrastrá para marcar un área" : "Click en un lugar para marcarlo";
  const Selection s = ordered(map);
  std::string out = fmt::format("Mapa {} ({}, {})", map, s.X1, s.Y1);
  if (s.X1 != s.X2 || s.Y1 != s.Y2) out += fmt::format(" a ({}, {})", s.X2, s.Y2);
  return out + " · click adentro o Enter";
}

gfx::Rect Picker::BannerOf(const gfx::Rect& view, size_t lines) {
  return {view.X0, view.Y0, view.X1, view.Y0 + kLine * int(std::min(lines, kMostLines)) + kBannerBase};
}
gfx::Rect Picker::NoOf(const gfx::Rect& b) { return {b.X1 - 110, b.Y1 - 22, b.X1 - 10, b.Y1 - 4}; }
gfx::Rect Picker::OkOf(const gfx::Rect& b) { return {b.X1 - 178, b.Y1 - 22, b.X1 - 118, b.Y1 - 4}; }

void Picker::Laid(const gfx::Rect& view, size_t lines) {
  banner_ = BannerOf(view, lines);
  ok_ = OkOf(banner_);
  no_ = NoOf(banner_);
}

void Picker::End(Studio& studio) {
  if (delivered_) return;
  delivered_ = true;
  const bool confirmed = ended_.value_or(false);
  clientcore::Game* game = studio.Game();
  const Selection mark = ordered(game != nullptr ? game->MapID : 0);
  if (request_.Done) {
    request_.Done(studio, confirmed ? mark : Selection{.Cancelled = true});
    return;
  }
  if (!request_.Answer) return;
  (void)request_.Answer->TrySend(confirmed ? mark : Selection{.Cancelled = true});
  if (game == nullptr) return;
  if (!confirmed)
    Chat(game->Console, "No marcaste nada.");
  else if (mark.X1 == mark.X2 && mark.Y1 == mark.Y2)
    Chat(game->Console, fmt::format("Marcaste el mapa {}, x {}, y {}.", mark.Map, mark.X1, mark.Y1));
  else
    Chat(game->Console, fmt::format("Marcaste el mapa {}, de ({}, {}) a ({}, {}).", mark.Map, mark.X1,
                                    mark.Y1, mark.X2, mark.Y2));
}

bool Picker::Input(play::PlayHost& host, Studio& studio) {
  if (!studio.On() || !host.Game().Ready()) {
    finish(false);
    return true;
  }
  const play::WorldView view = host.View();
  const gfx::Input& input = host.Input();
  Mark({.Cursor = host.Cursor(),
        .Held = input.Held(gfx::Button::Left) > 0,
        .Clicked = input.JustPressed(gfx::Button::Left),
        .ClickTaken = host.ClickTaken(),
        .Escape = host.Pressed(gfx::Key::Escape),
        .Enter = host.Pressed(gfx::Key::Return) || host.Pressed(gfx::Key::KeypadEnter),
        .View = view.Screen,
        .TileOf = [&view](gfx::Point p) { return view.TileOf(p); }});
  if (!Ended()) host.StepOnly();  // walking stays possible while marking
  return true;
}

void Picker::Draw(play::PlayHost& host, const Studio&, const render::Canvas& screen) {
  const clientcore::Game& game = host.Game();
  if (!game.Ready()) return;
  const play::WorldView view = host.View();
  const gfx::Rect& v = view.Screen;
  const render::Canvas canvas = screen.Clip(v);
  const widgets::Sans& sans = host.Assets().Text;
  if (marking_ || marked_) {
    const gfx::Rect a = tileRect(view, {std::min(from_.X, to_.X), std::min(from_.Y, to_.Y)});
    const gfx::Rect b = tileRect(view, {std::max(from_.X, to_.X), std::max(from_.Y, to_.Y)});
    const gfx::Rect mark{a.X0, a.Y0, b.X1, b.Y1};
    widgets::Fill(canvas, mark, kInside);
    widgets::Outline(canvas, mark, kGold);
    widgets::Outline(canvas, {mark.X0 + 1, mark.Y0 + 1, mark.X1 - 1, mark.Y1 - 1}, kGold);
  } else if (v.Contains(host.Cursor())) {
    widgets::Outline(canvas, tileRect(view, view.TileOf(host.Cursor())), kUnder);
  }
  const font::Face face = widgets::BoldFace(sans, 13);
  std::vector<std::string> lines = launcherkit::WrapWords(
      request_.Prompt, v.Width() - 24, [&](std::string_view s) { return font::Measure(face, s); });
  if (lines.size() > kMostLines) lines.resize(kMostLines);
  Laid(v, lines.size());
  widgets::Fill(canvas, banner_, kBack);
  const double middle = (v.X0 + v.X1) / 2.0;
  const std::string_view title = request_.Title.empty() ? kMarkTitle : std::string_view(request_.Title);
  widgets::Write(canvas, sans, title, middle, banner_.Y0 + 8, kGold, gfx::Align::Center, 20);
  for (size_t j = 0; j < lines.size(); ++j)
    widgets::Write(canvas, sans, lines[j], middle, banner_.Y0 + 36 + kLine * int(j), kText,
                   gfx::Align::Center, 13);
  widgets::Write(canvas, sans, Status(game.MapID), v.X0 + 10, banner_.Y1 - 19, kText, gfx::Align::Start, 11);
  const auto button = [&](const gfx::Rect& r, std::string_view label, gfx::Color edge) {
    widgets::Fill(canvas, r, kButton);
    widgets::Outline(canvas, r, edge);
    widgets::Write(canvas, sans, label, (r.X0 + r.X1) / 2.0, r.Y0 + 3, edge, gfx::Align::Center, 11);
  };
  button(no_, "Cancelar (Esc)", kText);
  button(ok_, "Listo", marked_ ? kGold : kText);
}

}  // namespace tarvik::studiomode
