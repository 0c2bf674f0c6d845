/*
 * Turns a library graphic and a rectangle of tiles into one editor request, sends it and words the
 * outcome. A graphic with a terrain becomes a map_terrain request naming it; otherwise
 * PaintRequest builds map_paint entries with layer, graphic and blocking. PaintAt builds the
 * request up front, makes the call inside a job and hands ReportPaint's result back to be shown.
 * It does not call CannotPaint, so a caller that wants a refusal with its reason has to ask first.
 */
#include "ui/studio/painting.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "ui/studio/library_view.h"
#include "ui/studio/studio.h"

namespace tarvik::studiomode {
namespace {

// Kinds of graphics that go on maps; every other kind is a part of characters.
constexpr std::array<std::string_view, 2> kMapKinds{"grafico", "animacion"};

bool hasTerrain(const biblioteca::Ficha& a) { return !a.Terreno.De.empty(); }

// The terrain a fill of the base's own graphics group paints by: that group's name.
std::string terrainName(const biblioteca::Ficha& a, std::string_view mod) {
  // For mod ferrow, «ferrow:hagua2» gives «hagua2». A group of another mod, or one whose name does
  // not start with h, gives Terreno.De. The size is checked before the index.
  if (a.Terreno.Papel == "relleno") {
    const std::string prefix = std::string(mod) + ":";
    if (a.Variantes.starts_with(prefix) && a.Variantes.size() > prefix.size() &&
        a.Variantes[prefix.size()] == 'h')
      return a.Variantes.substr(prefix.size());
  }
  return a.Terreno.De;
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
  // Tested before the number, so a character part gets this reason even when it has one.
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
  // With no entry for the mod the graphic is 0, and it is still sent.
  const int64_t graphic = entry == asset.Mods.end() ? 0 : entry->second.Grafico;
  const int64_t layer = asset.Capa > 0 ? asset.Capa : asset.Carpeta.starts_with("terreno/") ? 1 : 3;
  std::optional<bool> blocked;
  if (asset.Bloquea == "sí")
    blocked = true;
  else if (layer == 1)
    blocked = false;  // a ground tile clears the blocked flag
  studio::MapRequest area{.Map = map};
  const studio::TilePaint one{.Layer = layer, .Graphic = graphic, .Blocked = blocked};
  // At least 1 each, as these are the steps of the loops below; a zero step would repeat the same
  // spot until the cap.
  const int64_t tw = std::max<int64_t>(asset.Tamano.Tiles[0], 1),
                th = std::max<int64_t>(asset.Tamano.Tiles[1], 1);
  if (tw <= 1 && th <= 1) {
    studio::TilePaint p = one;
    // One entry covers the whole rectangle, so kMaxPaints plays no part here. Corners are
    // included, hence the + 1.
    p.X = a.X1, p.Y = a.Y1, p.W = a.X2 - a.X1 + 1, p.H = a.Y2 - a.Y1 + 1;
    area.Paint.push_back(p);
  } else {
    // Copies on a grid, standing on the area's bottom row, the first column half a graphic in.
    const int64_t first = a.X1 + std::min(tw / 2, (a.X2 - a.X1) / 2);
    // For x 10 to 15 and width 2, first is 10 + min(1, 2) = 11; for x 4 to 4 and width 3 it is 4 +
    // min(1, 0) = 4, still inside the area. Rows go up from the bottom, so when the cap is reached
    // the top ones are left out.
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

void PaintAt(Studio& studio, int64_t map, TileArea area, const biblioteca::Ficha& asset,
             const std::string& mod) {
  studio::Request request = PaintRequest(map, area, asset, mod);
  // A fill painted by its group's name falls back once to the terrain itself.
  std::optional<studio::Request> fallback;
  // With equal names the fallback would just repeat the same call. It is copied here because
  // request is moved into the job below.
  if (request.Op == "map_terrain" && request.Area->Terrain != asset.Terreno.De) {
    fallback = request;
    fallback->Area->Terrain = asset.Terreno.De;
  }
  // The job owns copies of the name, the area and the requests, so it does not depend on the
  // asset; studio is held by reference and has to outlive it.
  studio.Later([&studio, request = std::move(request), fallback = std::move(fallback), name = asset.Nombre,
                map, area](const tasks::StopToken& stop) -> Studio::Done {
    Result<studio::Reply> reply = studio.Call(stop, kCallLimit, request);
    // The second reply replaces the first, so the report speaks of the last call made.
    if (!reply && fallback && !stop.Done()) reply = studio.Call(stop, kCallLimit, *fallback);
    return [report = ReportPaint(reply, name, map, area)](Studio& s) {
      s.Say(report.Text, report.Bad);
      if (report.Changed) s.Refresh();
    };
  });
}

}  // namespace tarvik::studiomode
