/*
 * Pins down the exact Spanish wording and the exact request JSON of the map tools. The AreaText
 * tests start from one small map area and alter it to reach wide numbers, a second object layer,
 * oversized dimensions and coordinates at the integer limit. The MapTools tests run the real tool
 * list against Fake, which records requests and returns a prepared reply, so no server is needed.
 * The remaining tests check the sentences of TerrainText and ShownText directly. A change of
 * wording or of a request member's name has to be made here as well.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <limits>

#include "creator/studio/maptools.h"
#include "foundation/json/json.h"

namespace tarvik::studio {
namespace {

// The full expected reading of example(). Spacing counts: each cell is a space plus the number
// aligned right to the width of the widest entry, here the two digits of the column headings. A
// layer, or a list, with nothing in it shrinks to a single line.
constexpr std::string_view kExample =
    R"(Mapa 3 «Bosque»: 100×100 tiles, 4 capas. Área x 10 a 12, y 5 a 6 (3×2).
Info: pvp no.

Capa 1 (suelo, debajo de todo), gráficos (0 vacío):
   10 11 12
5:  1  1  2
6:  1  1  1

Capa 2 (suelo centrado: bordes, transiciones, caminos): vacía en el área.

Capa 3 (objetos: árboles, casas, rocas; con los personajes), gráficos (0 vacío):
   10 11 12
5:  0  0  0
6:  0  7  0

Capa 4 (techos: se ocultan con alguien debajo): vacía en el área.

Bloqueados (# bloqueado, . libre):
   10 11 12
5:  .  .  .
6:  .  #  .

Triggers: ninguno en el área.

Criaturas: nada en el área.

Objetos en el piso: nada en el área.

Salidas: nada en el área.
)";

// Grids are stored row by row, so with a width of 3 the index 4 is column 10 + 4 % 3 = 11 and row
// 5 + 4 / 3 = 6. That is where graphic 7 and the one blocked tile sit, and where kExample shows
// both. Each layer needs a grid of its own in Graphics, in the same order.
MapArea example() {
  return {.Map = 3,
          .Name = "Bosque",
          .Width = 100,
          .Height = 100,
          .Layers = {{"ground", false}, {"ground", true}, {"objects", true}, {"roof", false}},
          .X = 10,
          .Y = 5,
          .W = 3,
          .H = 2,
          .Graphics = {{1, 1, 2, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 7, 0}, {0, 0, 0, 0, 0, 0}},
          .Blocked = {false, false, false, false, true, false},
          .Triggers = {0, 0, 0, 0, 0, 0}};
}

// Compares the whole text, so a lost blank line or a shifted column fails too.
TEST(AreaText, ReproducesTheReadingOfAForestCorner) { EXPECT_EQ(AreaText(example()), kExample); }

TEST(AreaText, WidensCellsForLongNumbersAndNamesASecondObjectLayer) {
  MapArea a = example();
  // Replaces the four layers by three, and Graphics follows with three grids. Two object layers in
  // a row make the later one read "más objetos".
  a.Layers = {{"ground", false}, {"objects", false}, {"objects", false}};
  // 1234 is at index 1, so it belongs to column 11, row 5. Its four digits widen every cell of
  // that layer's grid, headings included, while the trigger grid below keeps its two-character
  // cells.
  a.Graphics = {{1, 1, 2, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {0, 1234, 0, 0, 0, 0}};
  a.Triggers = {0, 4, 0, 0, 0, 0};
  a.NPCs = {{.X = 11, .Y = 5, .NPC = 7, .Name = "Lobo"}};
  a.Objects = {{.X = 10, .Y = 6, .Item = 3, .Amount = 2, .Name = "Manzana"}};
  a.Exits = {{.X = 12, .Y = 6, .To = {.Map = 4, .X = 50, .Y = 51}}};
  a.Info.Music = 6;
  a.Info.Zone = "field";
  const std::string text = AreaText(a);
  EXPECT_NE(text.find("Info: pvp no, música 6, zona field.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Capa 2 (objetos: árboles, casas, rocas; con los personajes): vacía en el área."),
            std::string::npos);
  EXPECT_NE(text.find("Capa 3 (más objetos), gráficos (0 vacío):\n     10   11   12\n5:    0 1234    0\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Triggers (. ninguno):\n   10 11 12\n5:  .  4  .\n6:  .  .  .\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Criaturas:\n- 11,5: 7 Lobo\n"), std::string::npos);
  EXPECT_NE(text.find("Objetos en el piso:\n- 10,6: 3 Manzana ×2\n"), std::string::npos);
  EXPECT_NE(text.find("Salidas:\n- 12,6 → mapa 4 (50,51)\n"), std::string::npos);
}

// The dimensions claim a billion by a billion tiles while each grid still holds six. The text must
// be built from what the grids contain, or the call would read past their ends or never finish.
// Reaching the "Bloqueados" part shows that it got through the layers.
TEST(AreaText, ASizeLargerThanItsGridsIsLaidOutWithinBounds) {
  MapArea a = example();
  a.W = 1'000'000'000;
  a.H = 1'000'000'000;
  const std::string text = AreaText(a);
  EXPECT_NE(text.find("Bloqueados"), std::string::npos);
}

// With a width of 3 from kMax - 1, the columns would be kMax - 1, kMax and kMax + 1. The last does
// not fit in an int64_t, where signed overflow is undefined, so it has to stay at kMax. The second
// row, starting from kMax, is held in the same way.
TEST(AreaText, ACornerAtTheEndOfTheNumbersStaysThere) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  MapArea a = example();
  a.X = kMax - 1;
  a.Y = kMax;
  const std::string text = AreaText(a);
  EXPECT_NE(text.find(fmt::format("Área x {} a {}, y {} a {} (3×2).\n", kMax - 1, kMax, kMax, kMax)),
            std::string::npos)
      << text;
  // The columns count up to the last number and stay there; no row or column wraps below zero.
  EXPECT_NE(text.find(fmt::format(" {} {} {}\n", kMax - 1, kMax, kMax)), std::string::npos) << text;
  // A hyphen can stand for a wrapped negative number here because this area has no creatures,
  // objects or exits, whose list entries begin with "- ".
  EXPECT_EQ(text.find('-'), std::string::npos) << text;
}

// A Caller that keeps the request it got and answers with a fixed reply.
struct Fake {
  std::vector<Request> Got;
  Reply Answer{.OK = true};
  // The returned function holds a pointer to this Fake, so the Fake must stay in place and outlive
  // the tools built from it. The reply is copied out on each call, so Answer can be set before or
  // after the tools are made.
  Caller caller() {
    return [this](const Request& r) -> Result<Reply> {
      Got.push_back(r);
      return Answer;
    };
  }
};

// Returns a reference into the given vector, which has to outlive its use. An unknown name throws
// and fails the test, so a misspelled case cannot pass unnoticed.
const Tool& named(const std::vector<Tool>& tools, std::string_view name) {
  for (const Tool& tool : tools)
    if (tool.Name == name) return tool;
  throw std::logic_error("no such tool");
}

TEST(MapTools, ComeInTheirOrderAndEveryOneHasAnObjectSchema) {
  Fake fake;
  const auto tools = MapTools(fake.caller());
  std::vector<std::string> names;
  for (const Tool& tool : tools) {
    names.push_back(tool.Name);
    auto schema = json::Parse(tool.Input);
    // The message after << is evaluated only when the expectation fails, so error() is not called
    // on a schema that parsed.
    EXPECT_TRUE(schema) << tool.Name << ": " << schema.error().Text();
    EXPECT_FALSE(tool.Show);
  }
  // The order is part of the expectation. The last two names come from TerrainTools, which
  // MapTools appends after its own seven.
  EXPECT_EQ(names, (std::vector<std::string>{"mapa_leer", "mapa_pintar", "mapa_bloquear",
                                             "mapa_poner_criatura", "mapa_poner_objeto", "mapa_salida",
                                             "mapa_info", "mapa_terreno", "mapa_restaurar"}));
  for (const Tool& tool : GamePrefabTools(fake.caller(), "ferrow"))
    EXPECT_TRUE(json::Parse(tool.Input)) << tool.Name;
}

// One call and what must come of it. A Want that ends in ": " is compared as a prefix, since what
// follows is the JSON decoder's own message.
struct Case {
  std::string_view Tool;
  std::string_view Input;
  Reply Answer;
  std::string_view Want;     // the answer, or the error's text
  std::string_view Request;  // the request's JSON; empty when none may go out
};

TEST(MapTools, AnswerEveryBranchInTheirWords) {
  // The three replies reach different wordings. changed has a history number but no tiles, as the
  // placing tools expect; painted has both; still has neither and leads to "ya estaba así" or to a
  // complaint about a missing part.
  const Reply changed{.OK = true, .Change_ = 12};
  const Reply painted{.OK = true, .Change_ = 3, .Tiles = 4};
  const Reply still{.OK = true};
  // Each row follows one branch. The one with "MAPA" and "otro" shows that keys match in any case
  // and unknown ones are ignored, and that a size left out is absent from the request. The two
  // mapa_info rows with an empty object and null answer with changed, so a check that let them
  // through would show up as a "Listo" sentence.
  const auto cases = std::to_array<Case>({
      {"mapa_leer", R"({"mapa":0})", still, "falta el número de mapa (mapa)", ""},
      {"mapa_leer", R"({"mapa":"x"})", still, "entrada mal formada: ", ""},
      {"mapa_leer", R"({"MAPA":2,"x":1,"y":1,"otro":5})", still, "el servidor no mandó el área",
       R"({"op":"map_read","area":{"map":2,"x":1,"y":1}})"},
      {"mapa_pintar", R"({"mapa":1,"cambios":[]})", still, "falta la lista de cambios (cambios)", ""},
      {"mapa_pintar",
       R"({"mapa":1,"cambios":[{"x":2,"y":3,"capa":1,"grafico":0},{"x":4,"y":5,"bloqueado":false}]})",
       painted,
       "Listo: cambiaron 4 tiles del mapa 1 (cambio 3 del historial, se deshace desde Cambios). Ya se ve en "
       "el "
       "borrador; llega a los jugadores al publicar y al reiniciar el servidor.",
       R"({"op":"map_paint","area":{"map":1,"paint":[{"x":2,"y":3,"layer":1,"graphic":0},{"x":4,"y":5,"blocked":false}]}})"},
      {"mapa_bloquear", R"({"mapa":1,"x":2,"y":3})", still, "falta si se bloquea o desbloquea (bloqueado)",
       ""},
      {"mapa_bloquear", R"({"mapa":1,"x":2,"y":3,"bloqueado":true,"trigger":0})", still,
       "El mapa 1 ya estaba así: no cambió nada.",
       R"({"op":"map_paint","area":{"map":1,"paint":[{"x":2,"y":3,"blocked":true,"trigger":0}]}})"},
      {"mapa_poner_criatura", R"({"mapa":1,"x":2,"y":3})", still, "falta la criatura (0 para sacarla)", ""},
      {"mapa_poner_criatura", R"({"mapa":1,"x":2,"y":3,"criatura":0})", changed,
       "Listo: el mapa 1 tiene sin criatura en 2,3 (cambio 12 del historial, se deshace desde Cambios). Ya "
       "está en "
       "el mundo del borrador.",
       R"({"op":"map_npc","area":{"map":1,"x":2,"y":3}})"},
      {"mapa_poner_objeto", R"({"mapa":1,"x":2,"y":3,"objeto":9})", changed,
       "Listo: el mapa 1 tiene 1 del objeto 9 en 2,3 (cambio 12 del historial, se deshace desde Cambios). Ya "
       "está "
       "en el mundo del borrador.",
       R"({"op":"map_object","area":{"map":1,"x":2,"y":3,"item":9}})"},
      {"mapa_poner_objeto", R"({"mapa":1,"x":2,"y":3,"objeto":9,"cantidad":5})", still,
       "El mapa 1 ya estaba así: no cambió nada.",
       R"({"op":"map_object","area":{"map":1,"x":2,"y":3,"item":9,"amount":5}})"},
      {"mapa_salida", R"({"mapa":1,"x":2,"y":3,"destino":{"mapa":0,"x":1,"y":1}})", changed,
       "Listo: el mapa 1 tiene sin salida en 2,3 (cambio 12 del historial, se deshace desde Cambios). Ya "
       "está en "
       "el mundo del borrador.",
       R"({"op":"map_exit","area":{"map":1,"x":2,"y":3,"to":{"map":0,"x":1,"y":1}}})"},
      {"mapa_salida", R"({"mapa":1,"x":2,"y":3,"destino":{"mapa":4,"x":7,"y":8},"radio":2})", changed,
       "Listo: el mapa 1 tiene una salida en 2,3 al mapa 4 (7,8) (cambio 12 del historial, se deshace desde "
       "Cambios). Ya está en el mundo del borrador.",
       R"({"op":"map_exit","area":{"map":1,"x":2,"y":3,"to":{"map":4,"x":7,"y":8},"radius":2}})"},
      {"mapa_info", R"({"mapa":1})", still, "falta la info a cambiar (info)", ""},
      {"mapa_info", "{\"mapa\":1,\"info\":{ \n }}", changed, "falta la info a cambiar (info)", ""},
      {"mapa_info", R"({"mapa":1,"info":null})", changed, "falta la info a cambiar (info)", ""},
      {"mapa_info", R"({"mapa":1,"info":{"name":"Bosque Oscuro","pvp":true}})", changed,
       "Listo: el mapa 1 tiene la info nueva (cambio 12 del historial, se deshace desde Cambios). Ya está en "
       "el "
       "mundo del borrador.",
       R"({"op":"map_info","area":{"map":1,"info":{"name":"Bosque Oscuro","pvp":true}}})"},
      {"mapa_poner_criatura", R"({"mapa":1,"x":2,"y":3,"criatura":5})",
       Reply{.Error = "el tile 2,3 está bloqueado"}, "el tile 2,3 está bloqueado",
       R"({"op":"map_npc","area":{"map":1,"x":2,"y":3,"npc":5}})"},
      {"mapa_terreno", R"({"mapa":1,"terreno":"agua"})", still,
       "falta dónde: x, y, ancho y alto; o tiles; o recorrido", ""},
      {"mapa_terreno", R"({"mapa":1,"terreno":"   ","ancho":3,"alto":3})", still,
       "falta el terreno (agua, arena, camino…)", ""},
      {"mapa_terreno", R"({"mapa":1,"terreno":"agua","recorrido":[[1,2],[3,2]]})", still,
       "El servidor no dijo qué pintó.",
       R"({"op":"map_terrain","area":{"map":1,"terrain":"agua","route":[[1,2],[3,2]]}})"},
      {"mapa_restaurar", R"({"mapa":2,"recorrido":[[1,1]]})", still,
       "El área del mapa 2 ya está como en el juego publicado: no cambió nada.",
       R"({"op":"map_restore","area":{"map":2}})"},
      {"mapa_restaurar", R"({"mapa":2,"tiles":[[4,5]]})", painted,
       "Listo: el área del mapa 2 quedó como en el juego publicado (4 tiles; cambio 3 del historial).",
       R"({"op":"map_restore","area":{"map":2,"tiles":[[4,5]]}})"},
  });
  for (const Case& c : cases) {
    // A new Fake for each case keeps the recorded requests apart, so the count below refers to
    // this call alone. It is declared before the tools because they point to it.
    Fake fake;
    fake.Answer = c.Answer;
    const auto tools = MapTools(fake.caller());
    const auto got = named(tools, c.Tool).Run({}, c.Input);
    // Success and failure are folded into one text, so a row's Want can be either an answer or an
    // error.
    const std::string text = got ? *got : got.error().Text();
    if (c.Want.ends_with(": ")) {
      EXPECT_TRUE(text.starts_with(c.Want)) << c.Tool << " " << c.Input << ": " << text;
    } else {
      EXPECT_EQ(text, c.Want) << c.Tool << " " << c.Input;
    }
    if (c.Request.empty()) {
      EXPECT_TRUE(fake.Got.empty()) << c.Tool << " " << c.Input;
    } else {
      // ASSERT rather than EXPECT, because the next line indexes the first request and must not
      // run when there is none.
      ASSERT_EQ(fake.Got.size(), 1u) << c.Tool << " " << c.Input;
      // The text comparison also fixes the order of the members and which ones are left out. Plain
      // zeros disappear, such as the amount when cantidad is missing, while optionals that were
      // set stay even when zero or false, as in "graphic":0 and "blocked":false.
      EXPECT_EQ(*json::Encode(fake.Got[0]), c.Request) << c.Tool << " " << c.Input;
    }
  }
}

// Fills every optional part of the reply so that each adds its sentence. The replaced grounds are
// given as 3 of pasto and 5 of camino but are expected with the larger count first.
TEST(TerrainText, SaysWhatWasPaintedReplacedAndLeftOnTheWater) {
  Reply reply{.OK = true, .Change_ = 8, .Tiles = 20};
  reply.Terrain = TerrainReply{.Terrain = "agua",
                               .Block = 4,
                               .X1 = 8,
                               .Y1 = 8,
                               .X2 = 15,
                               .Y2 = 11,
                               .Edges = 18,
                               .Nearest = 2,
                               .Replaced = {{"pasto", 3}, {"camino", 5}},
                               .Covered = {{.Map = 1, .X = 9, .Y = 9}},
                               .Objects = {{.X = 10, .Y = 9, .Item = 4, .Name = "Árbol"}},
                               .NPCs = {{.X = 11, .Y = 10, .NPC = 2, .Name = "Rata"}}};
  EXPECT_EQ(
      TerrainText(1, true, reply),
      "Listo: sin agua en el mapa 1 de 8,8 a 15,11 (bloques de 4), con 18 bordes como los de la base; "
      "cambiaron 20 tiles (cambio 8 del historial). Ya se ve en el borrador. 2 bordes tienen una forma que "
      "los "
      "mapas de la base no tienen (un rincón muy chico o una punta de un tile): quedan sin pieza de borde o "
      "con "
      "la de sus lados, como hace la base con lo que no tiene; mirá con mapa_ver y, si se ve mal, agrandá o "
      "redondeá el área. Tapó tiles de otro suelo: 5 de camino, 3 de pasto. Si no era la idea (cortaste un "
      "camino), dejalo como estaba con mapa_restaurar y pintá más allá. Quedó sobre el agua: algo en la capa "
      "3 "
      "en 9,9 (sacalo con mapa_pintar, capa 3 gráfico 0, y desbloquealo); el objeto 4 Árbol en 10,9 (sacalo "
      "con mapa_poner_objeto, objeto 0); la criatura 2 Rata en 11,10 (sacala con mapa_poner_criatura, "
      "criatura 0, o ponela en tierra).");
  // Zero tiles alone must select the short sentence: the history number 8 and the 18 edges are
  // still set in the reply, and neither may appear.
  reply.Tiles = 0;
  reply.Terrain->Nearest = 0;
  reply.Terrain->Replaced.clear();
  reply.Terrain->Covered.clear();
  reply.Terrain->Objects.clear();
  reply.Terrain->NPCs.clear();
  EXPECT_EQ(TerrainText(1, true, reply),
            "El mapa 1 ya estaba así (sin agua de 8,8 a 15,11): no cambió nada.");
}

// 2047 bytes is one short of 2 KB and must read as 1, which shows that the size is rounded down.
// The texts around the picture check that line feeds go between pieces only.
TEST(ShownText, NamesPicturesBySizeAndKeepsTexts) {
  EXPECT_EQ(
      ShownText(
          {{.Text = "uno"}, {.Image = std::vector<uint8_t>(2047), .MIME = "image/png"}, {.Text = "dos"}}),
      "uno\n[imagen image/png de 1 KB]\ndos");
}

}  // namespace
}  // namespace tarvik::studio
