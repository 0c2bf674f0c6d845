#include <gtest/gtest.h>

#include <algorithm>

#include "scripting/clientscript/kit_screen_test.h"

namespace tarvik::clientscript {
namespace {

using testing::KitLayout;
using testing::KitScreen;

// A player in the world with a few items and spells, its panel on the inventory tab.
void inWorld(exchange::Input& in) {
  exchange::View& v = in.View;
  v.Ready = true;
  v.Self = {.ID = 7, .Name = "Aldo", .X = 50, .Y = 40};
  v.Stats.Health = {50, 100};
  v.Stats.Mana = {30, 0};
  v.Inventory = {{.Slot = 0, .Item = 3, .Amount = 12, .Graphic = 501, .Name = "Manzana"},
                 {.Slot = 3, .Item = 9, .Amount = 1, .Equipped = true, .Graphic = 602, .Name = "Espada"}};
  v.Selected = 3;
  v.Spells = {"Dardo mágico", "", "Curar heridas"};
  v.Panel = exchange::Panel{.Tab = "inventory", .Placeholders = {{"name", "Aldo"}, {"gold", "1.250"}}};
}

bool has(const std::vector<std::string>& list, std::string_view s) {
  return std::ranges::find(list, s) != list.end();
}

TEST(KitHud, DrawsThePanelFromTheLayoutAndTheSnapshot) {
  KitScreen kit(KitLayout(), "");
  inWorld(kit.Next());
  kit.Settle();
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  EXPECT_TRUE(kit.Shows("Aldo"));
  EXPECT_TRUE(kit.Shows("Oro: 1.250 monedas"));
  EXPECT_FALSE(kit.Shows("MODO COMBATE"));
  EXPECT_TRUE(kit.Shows("50/100"));
  EXPECT_TRUE(kit.Shows("0%"));      // a percent bar with maximum 0
  EXPECT_TRUE(kit.Shows("Espada"));  // the chosen slot's name
  EXPECT_TRUE(kit.Shows("12"));
  EXPECT_TRUE(kit.Shows("+"));  // worn
  EXPECT_FALSE(kit.Shows("Dardo mágico"));
}

TEST(KitHud, ClicksOnThePanelPressTheirActions) {
  KitScreen kit(KitLayout(), "");
  inWorld(kit.Next());
  kit.Settle();
  // Slot 7 lies at column 2, row 1 of the grid at (586, 156) of 32-pixel slots.
  EXPECT_EQ(kit.ClickAt(650 + 16, 188 + 16), std::vector<std::string>{"slot:7"});
  EXPECT_EQ(kit.ClickAt(700, 100), std::vector<std::string>{"spells"});
  EXPECT_EQ(kit.ClickAt(700, 460), std::vector<std::string>{"options"});
  kit.Next().View.Panel->Tab = "spells";
  kit.Settle();
  EXPECT_TRUE(kit.Shows("Dardo mágico"));
  EXPECT_TRUE(kit.Shows("(Vacío)"));
  EXPECT_FALSE(kit.Shows("Espada"));
  // The third line shows spell 2; a click on it chooses it, the wheel scrolls the list.
  EXPECT_EQ(kit.ClickAt(600, 124 + 2 * 15 + 7), std::vector<std::string>{"spell:2"});
  kit.Wheel(600, 130, 1);
  kit.Wheel(600, 130, -1);
  const auto turned = kit.Frame().Presses;
  EXPECT_TRUE(has(turned, "spells:scroll:-1"));
  EXPECT_TRUE(has(turned, "spells:scroll:1"));
  EXPECT_EQ(kit.ClickText("Lanzar"), std::vector<std::string>{"spell:cast"});
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
}

}  // namespace
}  // namespace tarvik::clientscript
