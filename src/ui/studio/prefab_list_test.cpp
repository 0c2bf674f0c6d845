/*
 * Checks the list functions on hand-built entries: search matching, the order and reasons for
 * unavailable prefabs, size lines and picture addresses, and the geometry of a drawn body. No
 * library or catalogue is loaded; the drawing test supplies its own graphics in flat colours, so
 * that a pixel tells which graphic painted it.
 */
#include "ui/studio/prefab_list.h"

#include <gtest/gtest.h>

namespace tarvik::studiomode {
namespace {

// Words and mods default to empty, and an entry without mods is available whatever the game's mod
// is.
StudioPrefab entry(std::string id, std::string kind, std::string name, std::vector<std::string> words = {},
                   std::vector<std::string> mods = {}) {
  return {.ID = std::move(id),
          .Kind = std::move(kind),
          .Name = std::move(name),
          .Words = std::move(words),
          .Mods = std::move(mods)};
}

std::vector<std::string> ids(const std::vector<const StudioPrefab*>& shown) {
  std::vector<std::string> out;
  for (const StudioPrefab* p : shown) out.push_back(p->ID);
  return out;
}

TEST(PrefabList, SearchWordsMatchWithoutTheirPluralAndAllMustMatch) {
  // "t1" also holds "casa" but is a trazo, so its absence from the results shows that the kind
  // filters too.
  const std::vector<StudioPrefab> list = {
      entry("c1", "estampa", "Casa de madera", {"techo"}),
      entry("c2", "estampa", "Calle empedrada"),
      entry("c3", "estampa", "Flor roja", {"jardín"}),
      entry("c4", "estampa", "Casa grande", {"piedra"}),
      entry("t1", "trazo", "Casa rodante"),
  };
  // With neither a mod nor a pack list everything is available, so the expected ids are in plain
  // catalogue order.
  const PrefabGame game;
  using V = std::vector<std::string>;
  for (const auto& [search, want] : std::initializer_list<std::pair<const char*, V>>{
           {"", V{"c1", "c2", "c3", "c4"}},
           {"casas", V{"c1", "c4"}},       // "s"
           {"calles", V{"c2"}},            // "s"
           {"flores", V{"c3"}},            // "es"
           {"JARDIN", V{"c3"}},            // keywords, folded
           {"casa piedra", V{"c4"}},       // both words
           {"casa de la piedra", V{"c4"}}  // stop words drop
       }) {
    EXPECT_EQ(ids(ShownPrefabs(list, "estampa", search, game)), want) << search;
  }
}

TEST(PrefabList, AvailablePrefabsComeFirstAndTheOthersSayWhy) {
  const std::vector<StudioPrefab> list = {
      entry("viejo", "estampa", "Casa vieja", {}, {"hollin-legacy"}),
      entry("libre", "estampa", "Pozo"),
      entry("propio", "estampa", "Fuente", {}, {"quessel-public", "ferrow"}),
  };
  // "libre" names no mod and "propio" names this one, so both move ahead of "viejo", which is
  // first in the catalogue.
  const PrefabGame quessel{.Mod = "quessel-public"};
  EXPECT_EQ(ids(ShownPrefabs(list, "estampa", "", quessel)),
            (std::vector<std::string>{"libre", "propio", "viejo"}));
  EXPECT_EQ(
      CannotPut(list[0], quessel),
      "Sus gráficos no están todos en el mod de este juego (Quessel): necesita un pack que los traiga.");
  EXPECT_EQ(CannotPut(list[0], {.Mod = "otro"}),
            "Sus gráficos no están todos en el mod de este juego (otro): necesita un pack que los traiga.");
  EXPECT_EQ(CannotPut(list[0], {}), "") << "a game without a mod takes everything";
  // A game composed from packs whose greeting listed no prefabs has none of them.
  const std::optional<std::vector<std::string>> none = std::vector<std::string>{};
  // The list is set but empty, which refuses even "libre", without mods, and "propio", whose mods
  // include this game's.
  for (const StudioPrefab& p : list)
    EXPECT_EQ(CannotPut(p, {.Mod = "quessel-public", .Packed = &none}),
              "Este juego no tiene todos sus gráficos: necesita un pack que los traiga.");
  // The reverse case: the pack list holds the id, so the mod that "viejo" lacks is not looked at.
  const std::optional<std::vector<std::string>> some = std::vector<std::string>{"viejo"};
  EXPECT_EQ(CannotPut(list[0], {.Mod = "quessel-public", .Packed = &some}), "");
}

TEST(PrefabList, SizeLinesAndPictures) {
  // The width is left unset, and the size line is expected to say 1.
  StudioPrefab road = entry("r", "trazo", "Camino");
  road.Picture = "tierra";
  StudioPrefab house = entry("h", "estampa", "Casa");
  house.Size = {4, 3};
  house.Variants.resize(2);
  StudioPrefab one = house;
  // A single variant drops the count from the line, while the picture still points at body 0.
  one.Variants.resize(1);
  StudioPrefab forest = entry("f", "relleno", "Bosque");
  forest.Density = 35;
  StudioPrefab lake = entry("l", "terreno", "Lago");
  lake.Size = {9, 7};
  for (const auto& [p, size, image] :
       std::initializer_list<std::tuple<StudioPrefab, const char*, const char*>>{
           {road, "de punto a punto · ancho 1", "skarn://lib/tierra"},
           {house, "4×3 tiles · 2 variantes", "skarn://prefab/h/0"},
           {one, "4×3 tiles", "skarn://prefab/h/0"},
           {forest, "en un área · densidad 35 %", ""},
           {lake, "un área (9×7 o la que marques)", ""},
       }) {
    EXPECT_EQ(PrefabSize(p), size);
    EXPECT_EQ(PrefabImage(p), image);
  }
  // Picture is set here, yet a stamp whose bodies are gone must not fall back to it.
  house.Variants.clear();
  house.Picture = "techo";
  EXPECT_EQ(PrefabImage(house), "") << "a stamp shows only a body";
}

TEST(PrefabList, APictureCoversWhatItsLayersDraw) {
  const auto solid = [](int w, int h, uint8_t red) {
    image::Picture p(w, h);
    p.Fill(image::Color{red, 0, 0, 255});
    return p;
  };
  const DrawGraphic draw = [&](std::string_view id) -> Result<image::Picture> {
    if (id == "arbol") return solid(64, 64, 200);
    if (id == "pasto") return solid(32, 32, 100);
    return Fail("no está {}", id);
  };
  // A 64x64 graphic on the second layer at cell (0, 0) stands at (-16, -32): the picture starts
  // at that corner.
  const PrefabBody tree{.Size = {1, 1}, .Layers = {{{""}}, {{"arbol"}}}};
  Result<image::Picture> got = DrawPrefab(draw, tree);
  ASSERT_TRUE(got) << got.error().Text();
  // The body is one cell of 32 pixels, but the canvas follows the 64-pixel graphic.
  EXPECT_EQ(got->Width(), 64);
  EXPECT_EQ(got->Height(), 64);
  // With ground under it at cells (0, 0) and (1, 0) the union grows to the right and down.
  const PrefabBody yard{.Size = {2, 1}, .Layers = {{{"pasto", "pasto"}}, {{"arbol", ""}}}};
  // The ground covers x 0 to 64 and y 0 to 32, the tree x -16 to 48 and y -32 to 32. Their union
  // is 80 by 64 with its corner at (-16, -32).
  got = DrawPrefab(draw, yard);
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(got->Width(), 80);   // from -16 to 64
  EXPECT_EQ(got->Height(), 64);  // from -32 to 32
  // Canvas (79, 63) is body pixel (63, 31), the last one of the right ground cell and beyond the
  // tree's edge at 48.
  EXPECT_EQ(got->At(79, 63).R, 100) << "the ground's right cell";
  // Canvas (16, 40) is body pixel (0, 8), where both graphics lie, so red 200 proves that the
  // second layer was painted last.
  EXPECT_EQ(got->At(16, 40).R, 200) << "the tree drawn over the ground";
  // Canvas (70, 10) is body pixel (54, -22), right of the tree and above the ground, so it stays
  // transparent.
  EXPECT_EQ(got->At(70, 10).A, 0) << "nothing above the right cell";
  // A body whose cells are all empty places nothing, and that is a failure, not an empty picture.
  EXPECT_FALSE(DrawPrefab(draw, {.Layers = {{{""}}}}));
  // One graphic that cannot be drawn fails the whole body, with the callable's own error text.
  const auto missing = DrawPrefab(draw, {.Layers = {{{"roca"}}}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Text(), "no está roca");
}

}  // namespace
}  // namespace tarvik::studiomode
