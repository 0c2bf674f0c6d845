/*
 * Runs the tool as a caller would, with JSON text in and the whole Spanish answer out. The first
 * test goes through Answer's branches on a small catalogue built in memory, whose numbers sit on
 * the limits of the wording. The second pins the form of the schema and checks that catalogue
 * errors reach the caller, ending with catalogues loaded by base reference.
 */
#include "creator/graficos/search_tool.h"

#include <gtest/gtest.h>

#include <numeric>

#include "foundation/json/json.h"

namespace tarvik::graficos {
namespace {

// The counts of the summary follow from these groups, so a change to Uses or to the number of
// groups alters several expected texts.
Catalog sample() {
  Catalog c{.Base = "prueba"};
  // Twenty numbers, 100 to 119, are more than the eight a list line shows, which brings out the
  // ellipsis and the total.
  std::vector<int64_t> twenty(20);
  std::iota(twenty.begin(), twenty.end(), 100);
  // Blocked takes 10, 11 and 90 to stand on both sides of the wording's limits. The neighbour h404
  // exists nowhere and must vanish from the answer. Only h2 has a second layer, water, animation
  // and rows, so the other details show that those parts are left out when empty.
  c.Groups = {
      {.ID = "h1",
       .Category = "pasto",
       .Name = "Pasto",
       .Note = "El suelo de afuera.",
       .Sheet = 1,
       .Layer = 1,
       .Graphics = twenty,
       .W = 1,
       .H = 1,
       .Uses = 900,
       .Maps = 3,
       .Blocked = 10,
       .Near = {"h2", "h404", "h5"}},
      {.ID = "h2",
       .Category = "costa",
       .Sheet = 2,
       .Layer = 2,
       .Layers = {2, 3},
       .Graphics = {7},
       .W = 1,
       .H = 1,
       .Uses = 40,
       .Maps = 2,
       .Blocked = 11,
       .Water = "NO",
       .Animated = true,
       .Rows = {{7, 0}, {0, 8}}},
      {.ID = "h5",
       .Category = "arbol",
       .Name = "Roble",
       .Sheet = 5,
       .Layer = 3,
       .Graphics = {37},
       .W = 2,
       .H = 3,
       .Uses = 30,
       .Maps = 1,
       .Blocked = 90},
  };
  // Fourteen more groups make 17, past the default limit of 12. Their ids run from h9.2 to h9.15
  // and their uses fall in pairs, 10, 10, 9, 9 down to 4, 4, which add up to the 98 tiles of the
  // summary.
  for (int i = 0; i < 14; ++i)
    c.Groups.push_back({.ID = fmt::format("h9.{}", i + 2),
                        .Category = "agua",
                        .Sheet = 9,
                        .Layer = 1,
                        .Graphics = {200 + i},
                        .W = 1,
                        .H = 1,
                        .Uses = 10 - i / 2,
                        .Maps = 1,
                        .Blocked = 100});
  return c;
}

// Folds success and failure into one string, so a single table can hold both kinds of answer.
std::string run(const studio::Tool& tool, std::string_view input) {
  auto got = tool.Run({}, input);
  return got ? *got : "error: " + got.error().Text();
}

TEST(GraficosBuscar, AnswersEveryBranchInItsWords) {
  const Catalog c = sample();
  // The lambda hands out a pointer to the local catalogue, which therefore has to outlive the
  // tool.
  const auto tools = ToolsOf([&]() -> Result<const Catalog*> { return &c; });
  ASSERT_EQ(tools.size(), 1u);
  const studio::Tool& tool = tools.front();
  EXPECT_EQ(tool.Name, "graficos_buscar");
  EXPECT_FALSE(tool.Show);

  struct Row {
    std::string_view input, want;
  };
  // The rows go by rank of argument: nothing, a group that beats a graphic and a category, a
  // graphic that beats a category and text, then the filters. The last two show that an unknown
  // key and a value of the wrong type are refused while decoding.
  const Row rows[] = {
      {"",
       "Categorías de los gráficos de los mapas de prueba (grupos, tiles pintados, el grupo más usado):\n"
       "- pasto: 1 grupos, 900 tiles; h1 en capa 1. suelo de pasto o hierba\n"
       "- agua: 14 grupos, 98 tiles; h9.2 en capa 1. agua que se navega (mar, lago, río); no se camina\n"
       "- costa: 1 grupos, 40 tiles; h2 en capa 2. orilla: tierra o arena que toca el agua; tiene la "
       "dirección "
       "del agua\n"
       "- arbol: 1 grupos, 30 tiles; h5 en capa 3. árboles: grandes, bloquean el tile del tronco\n"
       "Pedí una categoría (y capa) para ver sus grupos, o un grupo para su detalle.\n"},
      {R"({"grupo":"h2","grafico":37,"categoria":"pasto"})",
       "h2 costa (hoja 2 de prueba)\n"
       "capa 2 (a veces 3) · 1×1 · 40 usos en 2 mapas · bloqueado el 11 % · agua al norte y oeste · animado\n"
       "1 gráficos, los más usados primero: 7\n"
       "cómo están en su hoja (pintados así, el dibujo sigue de un tile al otro; 0 = ninguno):\n  7 0\n  0 "
       "8\n"},
      {R"({"grafico":37,"categoria":"pasto","texto":"x"})",
       "h5 arbol «Roble» (hoja 5 de prueba)\ncapa 3 · 2×3 tiles · 30 usos en 1 mapas · bloquea\n"
       "1 gráficos, los más usados primero: 37\n"},
      {R"({"grupo":" h5 "})", "h5 arbol «Roble» (hoja 5 de prueba)\n…"},
      {R"({"grupo":"   "})", "error: no hay un grupo \"   \" en prueba"},
      {R"({"grafico":999})", "error: el gráfico 999 no está en ningún mapa de prueba"},
      {R"({"categoria":"Pasto"})",
       "1 grupos en prueba:\n- h1 pasto «Pasto» · capa 1 · 1×1 · 20 variantes: 100 101 102 103 104 105 106 "
       "107 … "
       "(20 en total) · 900 usos en 3 mapas · no bloquea · junto a h2 costa, h5 arbol\n  El suelo de "
       "afuera.\n"},
      {R"({"categoria":"arbol"})",
       "1 grupos en prueba:\n- h5 arbol «Roble» · capa 3 · 2×3 tiles · gráfico 37 · 30 usos en 1 mapas · "
       "bloquea\n"},
      {R"({"categoria":" agua"})", "error: categoría desconocida:  agua"},
      {R"({"categoria":"lava"})",
       "Ningún grupo coincide. Probá sin \"texto\" o con otra categoría (graficos_buscar sin argumentos las "
       "lista)."},
      {R"({"capa":-1})", "17 grupos en prueba (los 12 más usados):\n- h1 pasto…"},
      {R"({"texto":"orilla","capa":3})",
       "1 grupos en prueba:\n- h2 costa · capa 2 (a veces 3) · 1×1 · gráfico 7 …"},
      {R"({"texto":"   "})", "Categorías de los gráficos de los mapas de prueba…"},
      {R"({"zoom":1})", "error: entrada inválida: …"},
      {R"({"capa":"uno"})", "error: entrada inválida: …"},
  };
  for (const Row& r : rows) {
    const std::string got = run(tool, r.input);
    // A trailing ellipsis marks an expected beginning only. One in the middle, as in the row for
    // "Pasto", is part of the text and is compared in full.
    if (r.want.ends_with("…")) {
      // The ellipsis takes three bytes in UTF-8, so its own size is subtracted and not one
      // character.
      const std::string_view head = r.want.substr(0, r.want.size() - std::string_view("…").size());
      EXPECT_TRUE(got.starts_with(head)) << r.input << "\n" << got;
    } else {
      EXPECT_EQ(got, r.want) << r.input;
    }
  }
  // Lines of a list: the limit of 12, or the one asked for, even above the schema's 60.
  const auto lines = [&](std::string_view input) { return std::ranges::count(run(tool, input), '\n'); };
  EXPECT_EQ(lines(R"({"capa":-1})"), 1 + 12 + 1);  // header, 12 groups, one of them with its note
  // A limit above the number of matches lists all 17, plus the header and the one note.
  EXPECT_EQ(lines(R"({"capa":-1,"limite":100})"), 1 + 17 + 1);
  // An explicit zero behaves like a limit left out.
  EXPECT_EQ(lines(R"({"capa":-1,"limite":0})"), 1 + 12 + 1);
}

TEST(GraficosBuscar, OffersACompactSortedSchemaAndPassesCatalogueErrorsOn) {
  // Building the tool must not need the catalogue: the schema is read below although each load
  // fails.
  const auto tools = ToolsOf([]() -> Result<const Catalog*> { return Fail("sin catálogo"); });
  const std::string& schema = tools.front().Input;
  auto parsed = json::Parse(schema);
  ASSERT_TRUE(parsed) << parsed.error().Text() << schema;
  // Parsing and writing back must give the same bytes, so a space or a key out of order in the
  // hand-made text fails here.
  EXPECT_EQ(*json::Write(*parsed, json::kCanonical), schema);  // compact, keys already in order
  EXPECT_TRUE(schema.starts_with(R"({"additionalProperties":false,"properties":{"capa":{"description":)"));
  // This and the next check pin the two ends of the enum, whose values come from Categories().
  EXPECT_NE(schema.find(R"("enum":["pasto","tierra",)"), std::string::npos);
  EXPECT_NE(schema.find(R"(,"sin-clasificar"],"type":"string"})"), std::string::npos);
  EXPECT_EQ(std::ranges::count(tools.front().Description, '\n'), 2);
  // Empty input decodes well, so the error can only come from the catalogue.
  EXPECT_EQ(run(tools.front(), ""), "error: sin catálogo");
  // The tool of a base reference loads the carried catalogue; another base has none.
  EXPECT_TRUE(run(Tools(" ferrow@1.0 ").front(), "")
                  .starts_with("Categorías de los gráficos de los mapas de ferrow"));
  // Tools itself succeeds for a base without a catalogue; the error appears when the tool runs.
  EXPECT_EQ(run(Tools("mirrak").front(), ""),
            "error: no hay catálogo de gráficos para la base \"mirrak\" (hay: ferrow)");
}

}  // namespace
}  // namespace tarvik::graficos
