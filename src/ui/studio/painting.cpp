#include "ui/studio/painting.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "foundation/text/words.h"
#include "platform/font/font.h"
#include "ui/play/play_host.h"
#include "ui/studio/library_view.h"
#include "ui/studio/studio.h"
#include "ui/widgets/text.h"
#include "ui/widgets/wrap.h"

namespace tarvik::studiomode {
namespace {

// Kinds of graphics that go on maps; every other kind is a part of characters.
constexpr std::array<std::string_view, 2> kMapKinds{"grafico", "animacion"};

bool hasTerrain(const biblioteca::Ficha& a) { return !a.Terreno.De.empty(); }

// The terrain a fill of the base's own graphics group paints by: that group's name.
std::string terrainName(const biblioteca::Ficha& a, std::string_view mod) {
  if (a.Terreno.Papel == "relleno") {
    const std::string prefix = std::string(mod) + ":";
    if (a.Variantes.starts_with(prefix) && a.Variantes.size() > prefix.size() &&
        a.Variantes[prefix.size()] == 'h')
      return a.Variantes.substr(prefix.size());
  }
  return a.Terreno.De;
}

constexpr gfx::Color kBannerBack{0, 0, 0, 190};
constexpr gfx::Color kGold{250, 220, 90, 255};
constexpr gfx::Color kMarkInside{125, 110, 45, 90};
constexpr gfx::Color kUnder{255, 255, 255, 160};
constexpr gfx::Color kText{235, 235, 235, 255};
constexpr gfx::Color kButton{40, 40, 40, 230};

// The colours are premultiplied: translucent ones scale their channels.
gfx::Color straight(gfx::Color c) { return gfx::Color::Straight(c.R, c.G, c.B, c.A); }

gfx::Rect tileRect(const play::WorldView& v, clientcore::Tile t) {
  const double scale = v.Scale > 0 ? v.Scale : 1;
  const double x = v.Screen.X0 + (double(t.X) * play::kTile - v.OriginX) * scale;
  const double y = v.Screen.Y0 + (double(t.Y) * play::kTile - v.OriginY) * scale;
  const int size = std::max(1, int(std::lround(play::kTile * scale)));
  return gfx::Rect::Sized(int(std::lround(x)), int(std::lround(y)), size, size);
}

}  // namespace

std::string CannotPaint(const biblioteca::Ficha& asset, std::string_view mod) {
  const auto entry = asset.Mods.find(std::string(mod));
  if (entry == asset.Mods.end())
    return fmt::format(
        "Este gráfico no está en el mod de este juego ({}), así que acá no se puede pintar. Para usar "
        "gráficos "
        "de otro mod, el juego tiene que sumar un pack de gráficos que los traiga.",
        ModName(mod));
  if (std::ranges::find(kMapKinds, asset.Tipo) == kMapKinds.end())
    return fmt::format(
        "Es un {} de personaje: no va en el mapa. Se usa en criaturas y objetos (pestaña Juego).",
        asset.Tipo);
  if (entry->second.Grafico == 0) return "Este juego no lo tiene como gráfico de mapa.";
  return {};
}

studio::Request PaintRequest(int64_t map, TileArea a, const biblioteca::Ficha& asset, std::string_view mod) {
  if (hasTerrain(asset))
    return {.Op = "map_terrain",
            .Area = studio::MapRequest{.Map = map,
                                       .X = a.X1,
                                       .Y = a.Y1,
                                       .W = a.X2 - a.X1 + 1,
                                       .H = a.Y2 - a.Y1 + 1,
                                       .Terrain = terrainName(asset, mod)}};
  const auto entry = asset.Mods.find(std::string(mod));
  const int64_t graphic = entry == asset.Mods.end() ? 0 : entry->second.Grafico;
  const int64_t layer = asset.Capa > 0 ? asset.Capa : asset.Carpeta.starts_with("terreno/") ? 1 : 3;
  std::optional<bool> blocked;
  if (asset.Bloquea == "sí")
    blocked = true;
  else if (layer == 1)
    blocked = false;  // a ground tile clears the blocked flag
  studio::MapRequest area{.Map = map};
  const studio::TilePaint one{.Layer = layer, .Graphic = graphic, .Blocked = blocked};
  const int64_t tw = std::max<int64_t>(asset.Tamano.Tiles[0], 1),
                th = std::max<int64_t>(asset.Tamano.Tiles[1], 1);
  if (tw <= 1 && th <= 1) {
    studio::TilePaint p = one;
    p.X = a.X1, p.Y = a.Y1, p.W = a.X2 - a.X1 + 1, p.H = a.Y2 - a.Y1 + 1;
    area.Paint.push_back(p);
  } else {
    // Copies on a grid, standing on the area's bottom row, the first column half a graphic in.
    const int64_t first = a.X1 + std::min(tw / 2, (a.X2 - a.X1) / 2);
    for (int64_t y = a.Y2; y >= a.Y1 && area.Paint.size() < kMaxPaints; y -= th) {
      for (int64_t x = first; x <= a.X2 && area.Paint.size() < kMaxPaints; x += tw) {
        studio::TilePaint p = one;
        p.X = x, p.Y = y;
        area.Paint.push_back(p);
      }
    }
  }
  return {.Op = "map_paint", .Area = std::move(area)};
}

PaintReport ReportPaint(const Result<studio::Reply>& reply, std::string_view name, int64_t map, TileArea a) {
  if (!reply) return {.Text = "No se pintó: " + reply.error().Text(), .Bad = true};
  if (reply->Tiles <= 0) return {.Text = "Ya estaba así: no cambió nada."};
  const std::string place = a.One() ? fmt::format("({}, {})", a.X1, a.Y1)
                                    : fmt::format("de ({}, {}) a ({}, {})", a.X1, a.Y1, a.X2, a.Y2);
  return {.Text = fmt::format("Pinté «{}» en el mapa {} {}: {} tiles. Se deshace en Cambios.", name, map,
                              place, reply->Tiles),
          .Changed = true};
}

void PaintAt(Studio& studio, int64_t map, TileArea area, const biblioteca::Ficha& asset, std::string mod) {
  studio::Request request = PaintRequest(map, area, asset, mod);
  // A fill painted by its group's name falls back once to the terrain itself.
  std::optional<studio::Request> fallback;
  if (request.Op == "map_terrain" && request.Area->Terrain != asset.Terreno.De) {
    fallback = request;
    fallback->Area->Terrain = asset.Terreno.De;
  }
  studio.Later([&studio, request = std::move(request), fallback = std::move(fallback), name = asset.Nombre,
                map, area](const tasks::StopToken& stop) -> Studio::Done {
    Result<studio::Reply> reply = studio.Call(stop, kCallLimit, request);
    if (!reply && fallback && !stop.Done()) reply = studio.Call(stop, kCallLimit, *fallback);
    return [report = ReportPaint(reply, name, map, area)](Studio& s) {
      s.Say(report.Text, report.Bad);
      if (report.Changed) s.Refresh();
    };
  });
}

PlacePick::PlacePick(std::string title, std::string prompt, bool area, PlaceDone done)
    : title_(std::move(title)), prompt_(text::TrimSpace(prompt)), area_(area), done_(std::move(done)) {}

TileArea PlacePick::Mark() const {
  return {std::min(from_.X, to_.X), std::min(from_.Y, to_.Y), std::max(from_.X, to_.X),
          std::max(from_.Y, to_.Y)};
}

bool PlacePick::Press(clientcore::Tile tile) {
  if (marked_) {
    const TileArea m = Mark();
    if (tile.X >= m.X1 && tile.X <= m.X2 && tile.Y >= m.Y1 && tile.Y <= m.Y2) return true;
  }
  from_ = to_ = tile;
  marking_ = true;
  marked_ = false;
  return false;
}

void PlacePick::Take(clientcore::Tile tile) {
  if (!marking_) return;
  to_ = tile;
  if (!area_) from_ = tile;
}

void PlacePick::Release(clientcore::Tile tile) {
  Take(tile);
  marking_ = false;
  marked_ = true;
}

void PlacePick::End(Studio& studio) {
  PlaceDone done = std::move(done_);
  if (!done) return;
  std::optional<TileArea> area;
  if (ended_.value_or(false)) area = Mark();
  done(studio, studio.Game() != nullptr ? studio.Game()->MapID : 0, area);
}

bool PlacePick::Input(play::PlayHost& host, Studio& studio) {
  const clientcore::Game& game = host.Game();
  if (!studio.On() || game.Self() == nullptr || !game.Ready()) {
    finish(false);
    return false;
  }
  if (!typingEnded_) {
    typingEnded_ = true;
    if (host.Typing()) host.EndTyping();
  }
  const gfx::Input& in = host.Input();
  const gfx::Point cursor = host.Cursor();
  const play::WorldView view = host.View();
  const bool inView = view.Contains(cursor);
  const bool clicked = in.JustPressed(gfx::Button::Left);
  if (in.JustPressed(gfx::Key::Escape)) {
    finish(false);
    return true;
  }
  if (in.JustPressed(gfx::Key::Return) || in.JustPressed(gfx::Key::KeypadEnter)) {
    if (!marked_ && inView) {
      (void)Press(view.TileOf(cursor));
      Release(view.TileOf(cursor));
    }
    finish(true);
    return true;
  }
  if (clicked && ok_.Contains(cursor)) {
    finish(true);
    return true;
  }
  if (clicked && no_.Contains(cursor)) {
    finish(false);
    return true;
  }
  if (clicked && inView && !host.ClickTaken() && !banner_.Contains(cursor)) {
    if (Press(view.TileOf(cursor))) {
      finish(true);
      return true;
    }
  } else if (marking_) {
    if (in.Held(gfx::Button::Left) > 0) {
      if (inView) Take(view.TileOf(cursor));
    } else {
      Release(view.TileOf(cursor));
    }
  }
  host.WalkStep();
  return true;
}

void PlacePick::Draw(play::PlayHost& host, const Studio&, const render::Canvas& screen) {
  const clientcore::Game& game = host.Game();
  if (game.Self() == nullptr) return;
  const play::WorldView view = host.View();
  const gfx::Rect& r = view.Screen;
  const render::Canvas canvas = screen.Clip(r);
  const widgets::Sans& sans = host.Assets().Text;
  if (marking_ || marked_) {
    const TileArea m = Mark();
    const gfx::Rect a = tileRect(view, {m.X1, m.Y1}), b = tileRect(view, {m.X2, m.Y2});
    const gfx::Rect mark{a.X0, a.Y0, b.X1, b.Y1};
    widgets::Fill(canvas, mark, straight(kMarkInside));
    widgets::Outline(canvas, mark, kGold);
    widgets::Outline(canvas, {mark.X0 + 1, mark.Y0 + 1, mark.X1 - 1, mark.Y1 - 1}, kGold);
  } else if (view.Contains(host.Cursor())) {
    widgets::Outline(canvas, tileRect(view, view.TileOf(host.Cursor())), straight(kUnder));
  }
  const auto measure = [&](std::string_view t) { return font::Measure(widgets::BoldFace(sans, 13), t); };
  std::vector<std::string> lines =
      sans ? widgets::WrapWidth(prompt_, r.Width() - 24, measure) : std::vector<std::string>{};
  if (lines.size() > 3) lines.resize(3);
  const int n = int(lines.size());
  banner_ = {r.X0, r.Y0, r.X1, r.Y0 + 16 * n + 62};
  widgets::Fill(canvas, banner_, straight(kBannerBack));
  const double mid = (r.X0 + r.X1) / 2.0;
  widgets::Write(canvas, sans, title_.empty() ? std::string_view("¿DÓNDE QUERÉS LA SELECCIÓN?") : title_, mid,
                 banner_.Y0 + 8, kGold, gfx::Align::Center, 20);
  for (int j = 0; j < n; ++j)
    widgets::Write(canvas, sans, lines[size_t(j)], mid, banner_.Y0 + 36 + 16 * j, kText, gfx::Align::Center,
                   13);
  std::string status;
  if (marked_) {
    const TileArea m = Mark();
    status = fmt::format("Mapa {} ({}, {})", game.MapID, m.X1, m.Y1);
    if (!m.One()) status += fmt::format(" a ({}, {})", m.X2, m.Y2);
    status += " · click adentro o Enter";
  } else {
    status = area_ ? "Arrastrá para marcar un área" : "Click en un lugar para marcarlo";
  }
  widgets::Write(canvas, sans, status, r.X0 + 10, banner_.Y1 - 19, kText, gfx::Align::Start, 11);
  no_ = {r.X1 - 110, banner_.Y1 - 22, r.X1 - 10, banner_.Y1 - 4};
  ok_ = {r.X1 - 178, banner_.Y1 - 22, r.X1 - 118, banner_.Y1 - 4};
  const auto button = [&](const gfx::Rect& b, std::string_view label, gfx::Color color) {
    widgets::Fill(canvas, b, straight(kButton));
    widgets::Outline(canvas, b, color);
    widgets::Write(canvas, sans, label, (b.X0 + b.X1) / 2.0, b.Y0 + 3, color, gfx::Align::Center, 11);
  };
  button(no_, "Cancelar (Esc)", kText);
  button(ok_, "Listo", marked_ ? kGold : kText);
}

}  // namespace tarvik::studiomode
