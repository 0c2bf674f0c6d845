/*
 * Turns the records of the prefab catalogue into the entries the studio works with. StudioPrefabs
 * loads the catalogue and converts its records one by one; ToStudioPrefab copies the common fields
 * and then those of the one kind the record holds, with ToPrefabBody converting a stamp's bodies.
 */
#include <algorithm>
#include <charconv>

#include "model/biblioteca/licences.h"
#include "model/prefabs/catalog.h"
#include "ui/studio/session.h"

namespace tarvik::studiomode {
namespace {

// A layer key's number; a key that is not a number counts as 0.
int64_t layerNumber(const std::string& key) {
  int64_t n = 0;
  const auto [end, failed] = std::from_chars(key.data(), key.data() + key.size(), n);
  // Both checks are needed: from_chars stops at the first character that is no digit without an
  // error, so "2b" would otherwise count as 2.
  return failed == std::errc() && end == key.data() + key.size() ? n : 0;
}

}  // namespace

PrefabBody ToPrefabBody(const prefabs::Body& body) {
  PrefabBody out{.Size = body.Tamano, .Footprint = body.Huella};
  if (body.Puerta) out.Door = std::array<int64_t, 2>{body.Puerta->X, body.Puerta->Y};
  // Pointers to the rows are enough for sorting; they stay valid because body outlives this
  // function's work.
  std::vector<std::pair<int64_t, const std::vector<prefabs::Row>*>> layers;
  for (const auto& [key, rows] : body.Capas) layers.emplace_back(layerNumber(key), &rows);
  // Text order would put "10" before "2". The sort is stable, so keys with equal numbers, such as
  // two that both count as 0, keep their order. The resulting position matters to DrawPrefab,
  // which sets index 0 flat on its cells and stands later layers on the cell's bottom.
  std::stable_sort(layers.begin(), layers.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [number, rows] : layers) {
    auto& layer = out.Layers.emplace_back();
    for (const prefabs::Row& row : *rows) layer.emplace_back(row.begin(), row.end());
  }
  return out;
}

StudioPrefab ToStudioPrefab(const prefabs::Prefab& p) {
  StudioPrefab out{.ID = p.Id,
                   .Kind = p.Tipo,
                   .Name = p.Nombre,
                   .Description = p.Descripcion,
                   .Folder = p.Carpeta,
                   .Words = p.Palabras,
                   .Mods = p.Mods};
  // A licence that is not in the known list is replaced by the strictest one, never passed on as
  // it came.
  out.License = biblioteca::FindLicence(p.Licencia) != nullptr ? p.Licencia
                                                               : std::string(biblioteca::kStrictestLicence);
  if (p.De) out.From = p.De->Mod;
  if (const prefabs::StampDef* stamp = p.Stamp()) {
    out.Size = stamp->Tamano;
    for (const prefabs::Body* body : stamp->Bodies()) out.Variants.push_back(ToPrefabBody(*body));
  } else if (const prefabs::StrokeDef* stroke = p.Stroke()) {
    out.Width = stroke->Ancho;
    // The first source present gives the picture: the texture, then the horizontal piece, then the
    // first cell of the floor. With none of them Picture stays empty and the row has no image.
    if (!stroke->Textura.empty())
      out.Picture = stroke->Textura;
    else if (stroke->Horizontal)
      out.Picture = stroke->Horizontal->Grafico;
    else if (!stroke->Piso.empty() && !stroke->Piso.front().empty())
      out.Picture = stroke->Piso.front().front();
  } else if (const prefabs::FillDef* fill = p.Fill()) {
    out.Density = fill->Densidad;
    // A piece of the "objetos" pass is preferred over the first piece, wherever it stands in the
    // list.
    const auto onObjects = std::find_if(fill->Piezas.begin(), fill->Piezas.end(),
                                        [](const auto& piece) { return piece.Pasada == "objetos"; });
    if (onObjects != fill->Piezas.end())
      out.Picture = onObjects->Grafico;
    else if (!fill->Piezas.empty())
      out.Picture = fill->Piezas.front().Grafico;
  } else if (const prefabs::TerrainDef* terrain = p.Terrain()) {
    out.Size = terrain->Tamano;
  }
  return out;
}

Result<std::vector<StudioPrefab>> StudioPrefabs() {
  const Result<prefabs::Catalog>& catalog = prefabs::Load();
  if (!catalog) return Fail(catalog.error());
  std::vector<StudioPrefab> out;
  out.reserve(catalog->All.size());
  for (const auto& prefab : catalog->All) out.push_back(ToStudioPrefab(*prefab));
  return out;
}

}  // namespace tarvik::studiomode
