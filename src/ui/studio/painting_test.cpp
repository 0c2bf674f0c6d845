/*
 * Checks the parts of painting that need no server: the reasons for refusing a graphic, the
 * requests built for tiles and terrains, and the wording of the reports. Several requests are
 * compared as encoded JSON, so an absent field counts as much as a present one. The graphic helper
 * supplies an asset that can be painted in mod ferrow, and the tests change the fields they are
 * about.
 */
#include "ui/studio/painting.h"

#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "ui/studio/studio.h"

namespace tarvik::studiomode {
namespace {

// Width and height are in tiles, with 32 pixels to each. Layer, blocking and terrain keep their
// defaults, so PaintRequest has to derive the layer from the folder.
biblioteca::Ficha graphic(std::string folder, int64_t w, int64_t h) {
  return {.Id = "a-000000000001",
          .Nombre = "Roble",
          .Carpeta = std::move(folder),
          .Tipo = "grafico",
          .Tamano = {.W = 32 * w, .H = 32 * h, .Tiles = {w, h}},
          .Mods = {{"ferrow", {.Grafico = 120}}}};
}

// Lists the spots in the request's order, so the order of the copies is tested too.
std::string paints(const studio::Request& r) {
  std::string out;
  for (const studio::TilePaint& p : r.Area->Paint) out += fmt::format("({},{})", p.X, p.Y);
  return out;
}

TEST(Painting, CannotPaintOutsideTheGamesModOrForCharacters) {
  biblioteca::Ficha body = graphic("personajes/cuerpos", 1, 1);
  // It still has graphic 120 in ferrow, so the kind alone rules it out.
  body.Tipo = "cuerpo";
  biblioteca::Ficha unnumbered = graphic("objetos/muebles", 1, 1);
  unnumbered.Mods["ferrow"].Grafico = 0;
  // A Numero does not make up for a missing Grafico.
  unnumbered.Mods["ferrow"].Numero = 7;
  const std::pair<biblioteca::Ficha, std::string> cases[] = {
      {graphic("objetos/muebles", 1, 1), ""},
      {body, "Es un cuerpo de personaje: no va en el mapa. Se usa en criaturas y objetos (pestaña Juego)."},
      {unnumbered, "Este juego no lo tiene como gráfico de mapa."},
  };
  for (const auto& [asset, want] : cases) EXPECT_EQ(CannotPaint(asset, "ferrow"), want) << asset.Tipo;
  EXPECT_EQ(
      CannotPaint(graphic("objetos/muebles", 1, 1), "mirrak"),
      "Este gráfico no está en el mod de este juego (Mirrak), así que acá no se puede pintar. Para usar "
      "gráficos de otro mod, el juego tiene que sumar un pack de gráficos que los traiga.");
  EXPECT_NE(CannotPaint(graphic("objetos/muebles", 1, 1), "nuevo").find("(nuevo)"), std::string::npos);
}

TEST(Painting, TilePaintsByLayerBlockingAndSize) {
  biblioteca::Ficha object = graphic("objetos/muebles", 1, 1);
  biblioteca::Ficha ground = graphic("terreno/pasto", 1, 1);
  biblioteca::Ficha wall = graphic("construcciones/muros", 1, 1);
  wall.Bloquea = "sí";
  // An explicit Capa wins; the folder alone would give layer 3.
  wall.Capa = 2;
  struct Case {
    const char* name;
    biblioteca::Ficha asset;
    TileArea area;
    std::string json;
  } cases[] = {
      {"object on one tile",
       object,
       {5, 6, 5, 6},
       R"({"op":"map_paint","area":{"map":3,"paint":[{"x":5,"y":6,"w":1,"h":1,"layer":3,"graphic":120}]}})"},
      {"ground clears blocking",
       ground,
       {5, 6, 7, 6},
       R"({"op":"map_paint","area":{"map":3,"paint":[{"x":5,"y":6,"w":3,"h":1,"layer":1,"graphic":120,"blocked":false}]}})"},
      {"a blocking wall on its own layer",
       wall,
       {1, 1, 1, 2},
       R"({"op":"map_paint","area":{"map":3,"paint":[{"x":1,"y":1,"w":1,"h":2,"layer":2,"graphic":120,"blocked":true}]}})"},
  };
  // The object's JSON has no blocked key at all, as its blocking is left unset, while the ground
  // sends an explicit false.
  for (const Case& c : cases)
    EXPECT_EQ(json::Encode(PaintRequest(3, c.area, c.asset, "ferrow")).value(), c.json) << c.name;
  // The graphic is written even when the game has none: the paint must never leave it as it was.
  biblioteca::Ficha other = graphic("objetos/muebles", 1, 1);
  EXPECT_NE(json::Encode(PaintRequest(3, {1, 1, 1, 1}, other, "mirrak")).value().find(R"("graphic":0)"),
            std::string::npos);
}

TEST(Painting, LargeGraphicsAreCopiedOnAGridOfAtMost256) {
  // The area is 6 by 6. Columns start at 10 + 1 = 11 and step by 2; rows start at the bottom, 15,
  // and step up by 3, which gives two rows of three.
  const studio::Request tree =
      PaintRequest(1, {10, 10, 15, 15}, graphic("naturaleza/arboles", 2, 3), "ferrow");
  EXPECT_EQ(paints(tree), "(11,15)(13,15)(15,15)(11,12)(13,12)(15,12)");
  for (const studio::TilePaint& p : tree.Area->Paint) EXPECT_EQ(p.W + p.H, 0);
  const studio::Request one = PaintRequest(1, {1, 1, 40, 40}, graphic("objetos/muebles", 1, 1), "ferrow");
  ASSERT_EQ(one.Area->Paint.size(), 1u);
  // All 40 by 40 tiles are in one entry, so the cap of 256 does not cut them.
  EXPECT_EQ(one.Area->Paint[0].W * one.Area->Paint[0].H, 1600);
  // Copies of 2 by 2 would need 20 × 20 = 400 entries; the cap stops them at 256.
  EXPECT_EQ(PaintRequest(1, {1, 1, 40, 40}, graphic("objetos/muebles", 2, 2), "ferrow").Area->Paint.size(),
            256u);
  // Narrower than the graphic: one column at the area's left.
  EXPECT_EQ(paints(PaintRequest(1, {4, 4, 4, 4}, graphic("naturaleza/arboles", 3, 3), "ferrow")), "(4,4)");
}

TEST(Painting, TerrainsPaintByNameWithTheBasesOwnGroup) {
  biblioteca::Ficha shore = graphic("terreno/costas", 1, 1);
  shore.Terreno = {.De = "agua", .Papel = "relleno"};
  shore.Variantes = "ferrow:hagua2";
  // x 3 to 6 and y 4 to 5, corners included, give w 4 and h 2.
  const studio::Request own = PaintRequest(2, {3, 4, 6, 5}, shore, "ferrow");
  EXPECT_EQ(json::Encode(own).value(),
            R"({"op":"map_terrain","area":{"map":2,"x":3,"y":4,"w":4,"h":2,"terrain":"hagua2"}})");
  // The group now belongs to another mod, so the terrain's own name is used.
  shore.Variantes = "mirrak:hagua2";
  EXPECT_EQ(PaintRequest(2, {3, 4, 6, 5}, shore, "ferrow").Area->Terrain, "agua");
  shore.Variantes = "ferrow:hagua2";
  // The group matches again, but the role is no longer relleno, which is enough to fall back to
  // «agua».
  shore.Terreno.Papel = "borde";
  EXPECT_EQ(PaintRequest(2, {3, 4, 6, 5}, shore, "ferrow").Area->Terrain, "agua");
}

TEST(Painting, Reports) {
  const Result<studio::Reply> painted = studio::Reply{.OK = true, .Tiles = 12};
  EXPECT_EQ(ReportPaint(painted, "Roble", 1, {2, 3, 5, 6}).Text,
            "Pinté «Roble» en el mapa 1 de (2, 3) a (5, 6): 12 tiles. Se deshace en Cambios.");
  // A one-tile area is worded as a single pair, without «de» and «a».
  EXPECT_EQ(ReportPaint(painted, "Roble", 1, {2, 3, 2, 3}).Text,
            "Pinté «Roble» en el mapa 1 (2, 3): 12 tiles. Se deshace en Cambios.");
  EXPECT_TRUE(ReportPaint(painted, "Roble", 1, {2, 3, 2, 3}).Changed);
  // Tiles is not set, so the reply counts as a success that changed nothing.
  const PaintReport same = ReportPaint(studio::Reply{.OK = true}, "Roble", 1, {2, 3, 2, 3});
  EXPECT_EQ(same.Text, "Ya estaba así: no cambió nada.");
  EXPECT_FALSE(same.Bad || same.Changed);
  const PaintReport failed = ReportPaint(Fail("no hay un mapa 9"), "Roble", 9, {1, 1, 1, 1});
  EXPECT_EQ(failed.Text, "No se pintó: no hay un mapa 9");
  EXPECT_TRUE(failed.Bad);
}

}  // namespace
}  // namespace tarvik::studiomode
