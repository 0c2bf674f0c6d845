/*
 * Checks how prefabs are turned into the form the studio shows. The stamp and the fill or stroke
 * tests build prefabs by hand and pass them through ToStudioPrefab, so they need no catalogue. The
 * last test loads the real catalogue and compares it with the StudioPrefabs listing, entry by
 * entry.
 */
#include <gtest/gtest.h>

#include "model/prefabs/catalog.h"
#include "ui/studio/session.h"

namespace tarvik::studiomode {
namespace {

prefabs::Prefab stamp() {
  prefabs::Prefab p;
  p.Id = "casa";
  p.Tipo = "estampa";
  p.Licencia = "MIT";
  p.De = prefabs::Origin{.Mod = "viejo"};
  prefabs::StampDef def;
  def.Tamano = {2, 1};
  // The keys are out of order on purpose: by number they go 1, 2, 10, while sorted as text they
  // would go 1, 10, 2.
  def.Capas = {{"10", {{"a", "b"}}}, {"2", {{"c", ""}}}, {"1", {{"d", "e"}}}};
  def.Huella = {"xx"};
  def.Puerta = prefabs::Door{.X = 1, .Y = 0};
  def.Variantes.resize(2);
  def.Variantes[0].Tamano = {1, 1};
  def.Variantes[1].Tamano = {3, 1};
  p.Def = def;
  return p;
}

TEST(StudioPrefab, AStampListsItsBodiesWithLayersByNumber) {
  const StudioPrefab got = ToStudioPrefab(stamp());
  EXPECT_EQ(got.License, "CC BY-NC-ND 4.0");
  EXPECT_EQ(got.From, "viejo");
  EXPECT_EQ(got.Size, (std::array<int64_t, 2>{2, 1}));
  // The stamp's own body comes first and its two variants follow, which makes three.
  ASSERT_EQ(got.Variants.size(), 3u);
  EXPECT_EQ(got.Variants[0].Size, (std::array<int64_t, 2>{2, 1}));
  EXPECT_EQ(got.Variants[2].Size, (std::array<int64_t, 2>{3, 1}));
  ASSERT_EQ(got.Variants[0].Layers.size(), 3u);
  EXPECT_EQ(got.Variants[0].Layers[0], (std::vector<std::vector<std::string>>{{"d", "e"}}));
  EXPECT_EQ(got.Variants[0].Layers[1], (std::vector<std::vector<std::string>>{{"c", ""}}));
  EXPECT_EQ(got.Variants[0].Layers[2], (std::vector<std::vector<std::string>>{{"a", "b"}}));
  EXPECT_EQ(got.Variants[0].Door, (std::array<int64_t, 2>{1, 0}));
  // A variant doesn't inherit the door of the stamp's own body.
  EXPECT_FALSE(got.Variants[1].Door);
  prefabs::Prefab known = stamp();
  known.Licencia = "CC BY-SA 4.0";
  EXPECT_EQ(ToStudioPrefab(known).License, "CC BY-SA 4.0");
}

TEST(StudioPrefab, AFillOrAStrokeShowsOnePicture) {
  const auto fill = [](std::vector<prefabs::FillPiece> pieces) {
    prefabs::Prefab p;
    p.Tipo = "relleno";
    p.Def = prefabs::FillDef{.Piezas = std::move(pieces), .Densidad = 40};
    return ToStudioPrefab(p);
  };
  // The piece of the "objetos" pass wins although the "suelo" piece is listed first; ground is the
  // picture only when nothing else is there.
  EXPECT_EQ(fill({{.Grafico = "pasto", .Pasada = "suelo"}, {.Grafico = "flor", .Pasada = "objetos"}}).Picture,
            "flor");
  EXPECT_EQ(fill({{.Grafico = "pasto", .Pasada = "suelo"}}).Picture, "pasto");
  EXPECT_EQ(fill({}).Picture, "");
  EXPECT_EQ(fill({}).Density, 40);

  prefabs::Prefab road;
  road.Tipo = "trazo";
  prefabs::StrokeDef def{.Ancho = 3, .Piso = {{"adoquin", "x"}}};
  road.Def = def;
  EXPECT_EQ(ToStudioPrefab(road).Picture, "adoquin");
  // The picture goes by precedence: the texture, then the horizontal piece, then the floor. Each
  // step adds a stronger source while the weaker ones stay set, and def has to be assigned again
  // because road holds its own copy.
  def.Horizontal = prefabs::Piece{.Grafico = "valla"};
  road.Def = def;
  EXPECT_EQ(ToStudioPrefab(road).Picture, "valla");
  def.Textura = "barro";
  road.Def = def;
  EXPECT_EQ(ToStudioPrefab(road).Picture, "barro");
  EXPECT_EQ(ToStudioPrefab(road).Width, 3);
}

TEST(StudioPrefab, TheProgramsCatalogueComesInItsOrder) {
  const auto& catalog = prefabs::Load();
  ASSERT_TRUE(catalog) << catalog.error().Text();
  auto listed = StudioPrefabs();
  ASSERT_TRUE(listed) << listed.error().Text();
  // Equal sizes are asserted first because the loop indexes both lists with the same i.
  ASSERT_EQ(listed->size(), catalog->All.size());
  for (size_t i = 0; i < listed->size(); ++i) EXPECT_EQ((*listed)[i].ID, catalog->All[i]->Id);
}

}  // namespace
}  // namespace tarvik::studiomode
