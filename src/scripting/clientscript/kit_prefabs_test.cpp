/*
 * Feeds the kit's studio screen a hand-built prefabs tab and checks what it draws and which press
 * strings its clicks and wheel turns give. One KitScreen lives through the whole test: the state
 * is changed in place and shown again, so later checks run on a kit that has already drawn the
 * earlier states. Presses are only compared, not applied, so the test itself moves Top where a
 * scroll would.
 */
#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "scripting/clientscript/kit_screen_test.h"
#include "scripting/exchange/states.h"

namespace tarvik::clientscript {
namespace {

using testing::KitLayout;
using testing::KitScreen;

// The 1180 wide screen is the 800 of the game view plus the 380 of the side panel that starts at X
// 800. The output of Settle is dropped, so presses made while settling are not seen by the tests.
void show(KitScreen& kit, const exchange::StudioState& state) {
  kit.Next().View.Screen = {0, 0, 1180, 600};
  kit.Next().View.Panel = exchange::Panel{.State = json::Encode(state).value()};
  kit.Settle();
}

exchange::StudioState prefabsTab() {
  exchange::StudioState s{.Side = {800, 0, 380, 600}, .Tab = "prefabs"};
  exchange::StudioPrefabs p{.Kinds = {{.Key = "estampa", .Label = "Estampas", .On = true},
                                      {.Key = "trazo", .Label = "Trazos"},
                                      {.Key = "relleno", .Label = "Rellenos"},
                                      {.Key = "terreno", .Label = "Terrenos"}},
                            .Search = {.Hint = "Buscar: «casa», «fuente», «calle»…"},
                            .Top = 0,
                            .Total = 12};
  // Only row 1 has a reason in Off; the other eleven leave it empty. That single row is what the
  // "otro mod" check relies on.
  for (int i = 0; i < 12; ++i)
    p.Rows.push_back({.ID = "casa" + std::to_string(i),
                      .Name = "Casa " + std::to_string(i),
                      .Description = "De madera, con puerta al sur",
                      .Image = "skarn://prefab/casa/0",
                      .Size = "5×4 tiles",
                      .From = "de Ferrow",
                      .License = "CC BY-SA 4.0",
                      .Off = i == 1 ? "Sus gráficos no están todos en el mod de este juego (Quessel)" : ""});
  s.Prefabs = std::move(p);
  return s;
}

TEST(KitPrefabs, KindsSearchRowsAndTheirPresses) {
  KitScreen kit(KitLayout(), "studio");
  exchange::StudioState s = prefabsTab();
  show(kit, s);
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  for (const char* text :
       {"Estampas", "Trazos", "Casa 0", "De madera, con puerta al sur", "5×4 tiles · de Ferrow",
        "CC BY-SA 4.0", "Poner", "otro mod", "Buscar: «casa», «fuente», «calle»…"})
    EXPECT_TRUE(kit.Shows(text)) << text;
  EXPECT_EQ(kit.ClickText("Trazos"), std::vector<std::string>{"studio:pf:kind:trazo"});
  EXPECT_EQ(kit.ClickText("Buscar: «casa», «fuente», «calle»…"),
            std::vector<std::string>{"studio:pf:search"});
  // Five rows fit, casa0 to casa4, and each click goes to the last drawn match, hence casa4.
  EXPECT_EQ(kit.ClickText("Poner"), std::vector<std::string>{"studio:pf:put:casa4"});  // the last drawn
  EXPECT_FALSE(kit.Shows("Casa 11")) << "only the rows that fit";
  // The range counts from one: Top 0 with five rows drawn gives 1 to 5, out of Total and not out
  // of the rows on screen.
  EXPECT_TRUE(kit.Shows("1–5 de 12"));
  const auto row = *kit.Where("Casa 2");
  // The wheel's sign turns round on the way: an amount of 1 asks for rows nearer the start, -1 for
  // rows further on.
  kit.Wheel(row.X, row.Y, 1);
  EXPECT_EQ(kit.Frame().Presses, std::vector<std::string>{"studio:pf:scroll:-1"});
  kit.Wheel(row.X, row.Y, -1);
  EXPECT_EQ(kit.Frame().Presses, std::vector<std::string>{"studio:pf:scroll:1"});

  s.Prefabs->Top = 3;
  s.Prefabs->Placing = "Poniendo «Casa 0»: Click en el mundo para ponerlo";
  show(kit, s);
  EXPECT_TRUE(kit.Shows("▲ rueda para subir"));
  EXPECT_TRUE(kit.Shows("Poniendo «Casa 0»: Click en el mundo para ponerlo"));

  // Total stays at 12 here, so the empty message has to come from the missing rows and not from
  // the count.
  s.Prefabs->Rows.clear();
  s.Prefabs->Search.Text = "zz";
  show(kit, s);
  EXPECT_TRUE(kit.Shows("Nada de este tipo"));
  EXPECT_TRUE(kit.Shows("Probá con otra palabra."));

  // A fresh value, so the rows, search text and placing line of the earlier steps are gone as
  // well.
  s.Prefabs = exchange::StudioPrefabs{.Missing = true, .Where = "No pude leer el catálogo de prefabs: roto"};
  show(kit, s);
  EXPECT_TRUE(kit.Shows("Este juego no tiene prefabs"));
  EXPECT_TRUE(kit.Shows("No pude leer el catálogo de prefabs: roto"));
}

}  // namespace
}  // namespace tarvik::clientscript
