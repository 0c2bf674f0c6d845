/*
 * Runs the prefab tools and their text builders without a server and compares the results with
 * exact sentences. Tool runs go through a Fake caller that keeps each Request and returns a preset
 * Reply, so a test can see both the JSON that would go out and whether anything went out. LaidText
 * and PrefabLine are called directly on structs filled by hand. The search tests read the catalog
 * from prefabs::Load and take their expected counts from it, so they hold as prefabs are added.
 */
#include <gtest/gtest.h>

#include "creator/studio/maptools.h"
#include "foundation/json/json.h"
#include "model/prefabs/catalog.h"

namespace tarvik::studio {
namespace {

// caller() captures this, so a Fake must stay in place and outlive the tools built from it.
struct Fake {
  std::vector<Request> Got;
  Reply Answer{.OK = true};
  Caller caller() {
    return [this](const Request& r) -> Result<Reply> {
      Got.push_back(r);
      return Answer;
    };
  }
};

// Builds the tool list again on each run, for the base "ferrow". An unknown name comes back as an
// error, so a renamed tool fails the test's own checks.
Result<std::string> run(Fake& fake, std::string_view tool, std::string_view input) {
  for (const Tool& t : GamePrefabTools(fake.caller(), "ferrow"))
    if (t.Name == tool) return t.Run({}, input);
  return Fail("no such tool");
}

TEST(PrefabTools, CheckTheirInputBeforeAskingAndSendWhatTheyWereGiven) {
  // Each row fills either Error or Request; a non-empty Error selects the branch that expects a
  // refusal.
  struct Row {
    std::string_view Tool, Input, Error, Request;
  };
  // An x of 0 is refused with the same sentence as an empty prefab, and a point of three numbers
  // does not count as a point. The pair desde [3,4] and hasta [20,9] goes out as points
  // [[3,4],[20,9]] with auto set, while puntos goes out as given and without auto.
  const auto rows = std::to_array<Row>({
      {"mapa_prefab", R"({"prefab":"casa-madera","mapa":1,"x":0,"y":4,"cerca":8})",
       "falta el prefab, el mapa o x, y", ""},
      {"mapa_prefab", R"({"prefab":"","mapa":1,"x":3,"y":4})", "falta el prefab, el mapa o x, y", ""},
      {"mapa_prefab",
       R"({"prefab":"lago","mapa":1,"x":3,"y":4,"ancho":6,"alto":5,"probar":true,"forzar":true,"cerca":8,"variante":1})",
       "",
       R"({"op":"map_prefab","area":{"map":1,"x":3,"y":4,"w":6,"h":5,"prefab":"lago","variant":1,"force":true,"near":8,"try":true}})"},
      {"mapa_trazo", R"({"prefab":"rio"})", "falta el prefab o el mapa", ""},
      {"mapa_trazo", R"({"prefab":"rio","mapa":1})", "falta por dónde: puntos, o desde y hasta", ""},
      {"mapa_trazo", R"({"prefab":"rio","mapa":1,"desde":[3,4,5],"hasta":[20,9]})",
       "falta por dónde: puntos, o desde y hasta", ""},
      {"mapa_trazo", R"({"prefab":"calle-tierra","mapa":1,"desde":[3,4],"hasta":[20,9]})", "",
       R"({"op":"map_stroke","area":{"map":1,"prefab":"calle-tierra","points":[[3,4],[20,9]],"auto":true}})"},
      {"mapa_trazo",
       R"({"prefab":"cerco-madera","mapa":1,"puntos":[[1,1],[5,1],[5,5]],"cerrado":true,"aberturas":[[3,1]],"ancho":1})",
       "",
       R"({"op":"map_stroke","area":{"map":1,"prefab":"cerco-madera","points":[[1,1],[5,1],[5,5]],"width":1,"closed":true,"gaps":[[3,1]]}})"},
      {"mapa_relleno", R"({"prefab":"bosque","mapa":1,"ancho":5})",
       "falta dónde: x, y, ancho y alto; o area; o tiles", ""},
      {"mapa_relleno", R"({"prefab":"bosque","mapa":1,"area":[[1,1],[9,1],[5,8]],"densidad":30,"semilla":7})",
       "",
       R"({"op":"map_fill","area":{"map":1,"prefab":"bosque","polygon":[[1,1],[9,1],[5,8]],"density":30,"seed":7}})"},
  });
  for (const Row& row : rows) {
    Fake fake;
    const auto got = run(fake, row.Tool, row.Input);
    if (!row.Error.empty()) {
      ASSERT_FALSE(got) << row.Input;
      EXPECT_EQ(got.error().Text(), row.Error) << row.Input;
      // The refusal has to come before the call: a request recorded here would mean the server was
      // asked with bad input.
      EXPECT_TRUE(fake.Got.empty()) << row.Input;
      continue;
    }
    ASSERT_TRUE(got) << row.Input << ": " << got.error().Text();
    // Answer is a bare OK with no Laid, so a successful run ends in this fallback sentence.
    EXPECT_EQ(*got, "El servidor no dijo qué puso.");
    ASSERT_EQ(fake.Got.size(), 1u);
    // Compared as text, so key order counts, and so does leaving out what was not given: the desde
    // row has no width, closed or gaps.
    EXPECT_EQ(*json::Encode(fake.Got[0]), row.Request);
  }
}

Reply laid(PrefabReply l, int64_t tiles = 0, int64_t change = 0) {
  Reply r{.OK = true, .Change_ = change, .Tiles = tiles};
  r.Laid = std::move(l);
  return r;
}

TEST(LaidText, TellsWhatWentDownWithEveryAddition) {
  // The corners are inclusive: 10 to 15 by 10 to 14 is 6 × 5 = 30 tiles. The notes check the
  // tidying: outer spaces go, the first letter is raised even when it is é or ñ, and a full stop
  // is added unless there is one already.
  PrefabReply house{.Prefab = "casa-madera",
                    .Name = "Casa de madera",
                    .Kind = "estampa",
                    .X1 = 10,
                    .Y1 = 10,
                    .X2 = 15,
                    .Y2 = 14,
                    .Changed = 30,
                    .Variant = 2,
                    .Door = Pair{12, 14},
                    .Front = Pair{12, 15},
                    .Removed = {"un árbol en 11,11", "una roca en 12,12"},
                    .Bridges = {{3, 4, 3, 7}},
                    .Joined = true,
                    .Notes = {"  ésta queda al sol  ", "techo puesto.", "ñandú cerca"}};
  EXPECT_EQ(
      LaidText(1, laid(house, 30, 9)),
      "Listo: «Casa de madera» (casa-madera) en el mapa 1, de 10,10 a 15,14; cambiaron 30 tiles (cambio 9 "
      "del "
      "historial). Ya se ve en el borrador. Variante 2. La puerta está en 12,14; el tile de enfrente es "
      "12,15: "
      "llevá el camino hasta ahí (mapa_trazo, desde o hasta). Puso un puente de 3,4 a 3,7. Se unió a un "
      "camino "
      "que ya había. Sacó para hacer lugar: un árbol en 11,11; una roca en 12,12. Ésta queda al sol. Techo "
      "puesto. Ñandú cerca. Mirá cómo quedó con mapa_ver.");
  // The numbers add up: 30 free plus 4 and 6 skipped make the area of 40. The text puts 6 agua
  // before 4 camino, the reverse of the order here. Tiles and change stay at 0, which gives the
  // "no cambió nada" opening.
  PrefabReply forest{.Prefab = "bosque",
                     .Name = "Bosque",
                     .Kind = "relleno",
                     .Area = 40,
                     .Free = 30,
                     .Placed = 9,
                     .Skipped = {{"camino", 4}, {"agua", 6}}};
  EXPECT_EQ(LaidText(2, laid(forest)),
            "«Bosque» no cambió nada en el mapa 2 (ya estaba así o no había lugar). Del área (40 tiles), 30 "
            "estaban "
            "libres y 9 llevan algo. Sin nada: 6 agua, 4 camino. Mirá cómo quedó con mapa_ver.");
}

TEST(LaidText, ATrialListsTwelveClashesAndNeverClaimsAChange) {
  PrefabReply trial{
      .Prefab = "casa-madera", .Name = "Casa", .X1 = 1, .Y1 = 2, .X2 = 5, .Y2 = 6, .Tried = true};
  // Fifteen clashes at x 0 to 14: the text names the first twelve, so it ends at 11,2 and counts 3
  // more. Force is set on the first alone, which is the one marked "forzar lo saca".
  for (int i = 0; i < 15; ++i) trial.Clashes.push_back({.X = i, .Y = 2, .What = "árbol", .Force = i == 0});
  // Tiles and change are 5 on purpose: a trial must say that nothing changed even when the reply
  // carries such numbers.
  const std::string text = LaidText(1, laid(trial, 5, 5));
  EXPECT_TRUE(
      text.starts_with("«Casa» no entra en el mapa 1 de 1,2 a 5,6. Choca: 0,2: árbol (forzar lo saca); 1,2: "
                       "árbol; 2,2: árbol"))
      << text;
  EXPECT_TRUE(text.ends_with("; 11,2: árbol y 3 más. No cambié nada: era una prueba.")) << text;
  // The fifteen clashes are still in the struct; with Fits set the text no longer mentions them.
  trial.Fits = true;
  trial.Door = Pair{3, 6};
  trial.Front = Pair{3, 7};
  EXPECT_EQ(
      LaidText(1, laid(trial)),
      "«Casa» entra en el mapa 1, de 1,2 a 5,6. La puerta quedaría en 3,6 y el tile de enfrente en 3,7. No "
      "cambié nada: era una prueba.");
}

TEST(PrefabLine, GivesTheFactsOfEachKind) {
  // One prefab is reused throughout, so whatever a step sets stays for the next ones unless it is
  // replaced.
  prefabs::Prefab line;
  line.Id = "calle";
  line.Nombre = "Calle";
  line.Descripcion = "Una calle.";
  // No upper width is given, and the text closes the range at the width itself, 2.
  line.Def = prefabs::StrokeDef{.Clase = "terreno", .Ancho = 2};
  EXPECT_EQ(PrefabLine(line), "- calle «Calle» [trazo (terreno, ancho 2, hasta 2)]: Una calle.");
  line.Def = prefabs::StrokeDef{.Clase = "linea"};
  line.Mods = {"ferrow", "hollin"};
  EXPECT_EQ(PrefabLine(line), "- calle «Calle» [trazo (linea); sirve en ferrow, hollin]: Una calle.");
  // Without this the "sirve en" part would show up in the two lines that follow.
  line.Mods.clear();
  line.Def = prefabs::FillDef{.Densidad = 30, .Distancia = 2};
  EXPECT_EQ(PrefabLine(line), "- calle «Calle» [relleno, densidad 30%, distancia 2]: Una calle.");
  line.Def = prefabs::TerrainDef{.Tamano = {6, 5}, .Max = 12};
  EXPECT_EQ(PrefabLine(line), "- calle «Calle» [terreno, 6×5 (de 1 a 12)]: Una calle.");
}

TEST(PrefabSearch, ListsThirtyAndCountsTheRest) {
  const auto& catalog = prefabs::Load();
  ASSERT_TRUE(catalog) << catalog.error().Text();
  Fake fake;
  const auto all = run(fake, "prefab_buscar", R"({"todas_las_bases":true})");
  ASSERT_TRUE(all) << all.error().Text();
  const size_t total = catalog->All.size();
  // Also guards the subtraction below: total - 30 is unsigned and would wrap for a smaller
  // catalog.
  ASSERT_GT(total, 30u);
  EXPECT_TRUE(all->starts_with(fmt::format("{} prefabs:\n- ", total))) << *all;
  EXPECT_TRUE(all->ends_with(fmt::format("…y {} más: afiná la búsqueda.\n", total - 30))) << *all;
  // One heading, thirty prefabs and the closing count, each ending in a newline: 1 + 30 + 1 = 32.
  EXPECT_EQ(std::ranges::count(*all, '\n'), 32);
  const auto none = run(fake, "prefab_buscar", R"({"texto":"zzzz"})");
  EXPECT_EQ(*none,
            "No hay prefabs con \"zzzz\" que sirvan en esta base. Probá con otras palabras, sin tipo, o con "
            "todas_las_bases.");
  EXPECT_TRUE(fake.Got.empty());
}

TEST(PrefabSearch, ADrawableTestReplacesTheBaseFilter) {
  Fake fake;
  const auto find = [&](const Drawable& drawable, std::string_view input) {
    for (const Tool& t : GamePrefabTools(fake.caller(), "otra-base", drawable))
      if (t.Name == "prefab_buscar") return t.Run({}, input);
    // Wrapped by hand because a lambda with a deduced return type needs the same type from each
    // return.
    return Result<std::string>(Fail("no such tool"));
  };
  const auto none = find([](const std::vector<biblioteca::ID>&) { return false; }, R"({"texto":"casa"})");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->starts_with("No hay prefabs con \"casa\"")) << *none;
  // Accepts a prefab that passes at least one ID. The base is one that no prefab lists, so finding
  // as many as the unfiltered search shows that the base was not consulted.
  const auto drawn =
      find([](const std::vector<biblioteca::ID>& ids) { return !ids.empty(); }, R"({"texto":"casa"})");
  ASSERT_TRUE(drawn);
  const size_t everywhere = prefabs::Load()->Search("casa", "", "").size();
  ASSERT_GT(everywhere, prefabs::Load()->Search("casa", "", "ferrow").size());
  EXPECT_TRUE(drawn->starts_with(fmt::format("{} prefabs:\n", everywhere))) << *drawn;
  // A default Drawable brings the base filter back, and "otra-base" then finds nothing.
  const auto byBase = find({}, R"({"texto":"casa"})");
  ASSERT_TRUE(byBase);
  EXPECT_TRUE(byBase->starts_with("No hay prefabs")) << "no prefab lists that base";
}

}  // namespace
}  // namespace tarvik::studio
