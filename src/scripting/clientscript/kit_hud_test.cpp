/*
 * Drives the kit's in-game screen from a made-up snapshot of the world and checks its texts,
 * pictures, presses and minimap marks. A test fills the next input through inWorld, lets the kit
 * settle, then looks at the draw list or clicks at a text or a point. The input is kept between
 * frames, so later steps change just the fields they are about. Several tests end by checking that
 * the kit reported no script errors along the way.
 */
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
  // A maximum of 0 cannot be divided by; the percent bar has to show "0%" for it.
  v.Stats.Mana = {30, 0};
  // Slots 0 and 3 are filled and those between are left out of the list, so the kit has to place
  // items by Slot and not by their position here.
  v.Inventory = {{.Slot = 0, .Item = 3, .Amount = 12, .Graphic = 501, .Name = "Manzana"},
                 {.Slot = 3, .Item = 9, .Amount = 1, .Equipped = true, .Graphic = 602, .Name = "Espada"}};
  v.Selected = 3;
  // The empty entry keeps its place: it is drawn as "(Vacío)", and the spell after it is still
  // number 2.
  v.Spells = {"Dardo mágico", "", "Curar heridas"};
  v.Panel = exchange::Panel{.Tab = "inventory", .Placeholders = {{"name", "Aldo"}, {"gold", "1.250"}}};
}

// Matches whole strings, not parts of them.
bool has(const std::vector<std::string>& list, std::string_view s) {
  return std::ranges::find(list, s) != list.end();
}

TEST(KitHud, DrawsThePanelFromTheLayoutAndTheSnapshot) {
  KitScreen kit(KitLayout(), "");
  inWorld(kit.Next());
  kit.Settle();
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  EXPECT_TRUE(kit.Shows("Aldo"));
  // The layout's text with the "gold" placeholder filled in; the number comes ready formatted and
  // is shown as it is.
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
  // Changes the tab in the kept input; the rest of the snapshot stays as inWorld set it.
  kit.Next().View.Panel->Tab = "spells";
  kit.Settle();
  EXPECT_TRUE(kit.Shows("Dardo mágico"));
  EXPECT_TRUE(kit.Shows("(Vacío)"));
  EXPECT_FALSE(kit.Shows("Espada"));
  // The third line shows spell 2; a click on it chooses it, the wheel scrolls the list.
  EXPECT_EQ(kit.ClickAt(600, 124 + 2 * 15 + 7), std::vector<std::string>{"spell:2"});
  // Both turns are made before the next frame, so its presses hold the two of them; the checks
  // below do not depend on their order.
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

namespace tarvik::clientscript {
namespace {

using testing::KitLayout;
using testing::KitScreen;

TEST(KitHud, PartsFollowTheTabCombatAndTheCoreSwitches) {
  KitScreen kit(KitLayout(), "");
  inWorld(kit.Next());
  kit.Next().View.Combat = true;
  // The console comes as JSON text inside the panel: lines already written, the place of the
  // scroll arrow, and the box being typed in.
  kit.Next().View.Panel->Console =
      R"({"lines":[{"text":"Hola","color":16711680}],"arrow":[120,90],"chat":{"text":"hola_","rect":[4,112,548,132]}})";
  kit.Settle();
  EXPECT_TRUE(kit.Shows("MODO COMBATE"));
  EXPECT_TRUE(kit.Shows("Hola"));
  EXPECT_TRUE(kit.Shows("▼"));
  EXPECT_TRUE(kit.Shows("hola_"));

  kit.Next().View.Panel->Tab = "menu";
  // The bridge passes these names on to the runtime's core switches just for an engine whose
  // settings mark it as the kit's.
  kit.Next().View.Panel->CoreGuiOff = {"Chat", "Health"};
  kit.Settle();
  EXPECT_FALSE(kit.Shows("Espada"));        // neither the inventory
  EXPECT_FALSE(kit.Shows("Dardo mágico"));  // nor the spells on the menu tab
  EXPECT_FALSE(kit.Shows("Hola"));          // the console's lines go with the chat part
  EXPECT_TRUE(kit.Shows("hola_"));          // but what is typed still shows
  EXPECT_FALSE(kit.Shows("50/100"));
  // The typed box comes above every other part of the interface.
  const auto& drawn = kit.Drawn();
  // The draw list is painted from first to last, so a later position means drawn on top; the typed
  // text must come after the panel's name.
  const auto box = std::ranges::find(drawn, std::string("hola_"), &dmgui::Draw::Text);
  const auto name = std::ranges::find(drawn, std::string("Aldo"), &dmgui::Draw::Text);
  ASSERT_NE(box, drawn.end());
  ASSERT_NE(name, drawn.end());
  EXPECT_GT(box - drawn.begin(), name - drawn.begin());

  // The panel is still in the input, name and all; a view that is not ready has to hide it
  // regardless.
  kit.Next().View.Ready = false;
  kit.Settle();
  EXPECT_FALSE(kit.Shows("Aldo"));
  EXPECT_TRUE(kit.Reports.empty()) << kit.Reports.front();
}

TEST(KitHud, APictureWithoutASizeIsLeftOutAndAskedOnce) {
  KitScreen kit(KitLayout(), "");
  inWorld(kit.Next());
  kit.Settle();
  // Reads the draw list anew at each call, so it can be used again after a later Settle.
  const auto pictures = [&](std::string_view image) {
    return std::ranges::count(kit.Drawn(), std::string(image), &dmgui::Draw::Image);
  };
  EXPECT_EQ(pictures("skarn://ui/ui/panel.png"), 1);
  EXPECT_EQ(pictures("skarn://ui/ui/missing.png"), 0);
  // Taken after the first drawing, when the sizes of the layout's pictures have been asked for,
  // the missing one included. Had the kit forgotten that answer, the redraw below would raise the
  // count by more than the clock's one.
  const int asked = kit.SizeAsks;
  kit.Next().View.Panel->Placeholders["gold"] = "9";  // draws the panel again
  kit.Next().View.Panel->Clock = "ui/clock5.png";
  kit.Settle();
  EXPECT_TRUE(kit.Shows("Oro: 9 monedas"));
  EXPECT_EQ(pictures("skarn://ui/ui/clock5.png"), 1);
  EXPECT_EQ(kit.SizeAsks, asked + 1);  // only the clock's picture is new
}

TEST(KitHud, AnUnchangedFrameKeepsTheLastDrawList) {
  KitScreen kit(KitLayout(), "");
  inWorld(kit.Next());
  kit.Settle();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(kit.Frame().GUISet) << i;
  kit.Next().View.Stats.Health.Cur = 40;
  // The changed number has to set a new draw list; without this check a kit that stopped drawing
  // would pass the loop above.
  EXPECT_TRUE(kit.Settle().GUISet);
  EXPECT_TRUE(kit.Shows("40/100"));
}

TEST(KitHud, WidgetsWriteTheirLinesAndButtonsPressTheirText) {
  KitScreen kit(KitLayout(), "");
  inWorld(kit.Next());
  // Each widget gives its own place. The button's "press" text comes back from a click unchanged.
  kit.Next().View.Panel->Widgets =
      R"([{"kind":"text","x":20,"y":300,"size":10,"lines":["Ronda 3",""]},
          {"kind":"button","rect":[20,330,120,354],"label":"Listo","press":"ext:1"}])";
  kit.Settle();
  EXPECT_TRUE(kit.Shows("Ronda 3"));
  EXPECT_EQ(kit.ClickText("Listo"), std::vector<std::string>{"ext:1"});
}

TEST(KitHud, TheMinimapMarksLeaveOutTheInvisibleAndPutThePlayerLast) {
  KitScreen kit(KitLayout(), "");
  inWorld(kit.Next());
  exchange::View& v = kit.Next().View;
  // Of these, 7 is the player, 9 is invisible and 10 has a kind without a picture, which leaves 8.
  v.Actors = {{.ID = 7, .X = 50, .Y = 40, .Kind = "citizen"},
              {.ID = 8, .X = 51, .Y = 40, .Kind = "creature"},
              {.ID = 9, .X = 52, .Y = 40, .Invisible = true, .Kind = "criminal"},
              {.ID = 10, .X = 53, .Y = 40, .Kind = "citizen"}};  // citizens have no picture here
  // 8 is near as well as far and must be marked once. With 11 and the player that makes three
  // marks.
  v.Far = {{.ID = 8, .Kind = "creature", .X = 51, .Y = 40}, {.ID = 11, .Kind = "criminal", .X = 90, .Y = 12}};
  exchange::Output out = kit.Settle();
  ASSERT_TRUE(out.MarkersSet);
  ASSERT_EQ(out.Markers.size(), 3u);
  EXPECT_EQ(out.Markers[0].Image, "ui/dot.png");
  EXPECT_EQ(out.Markers[1].Image, "ui/red.png");
  EXPECT_EQ(out.Markers[1].X, 90);
  // The player's own mark has no picture; it is a plain dot given by size and color, last in the
  // list so that it lies over the others.
  EXPECT_EQ(out.Markers[2].Image, "");
  EXPECT_EQ(out.Markers[2].X, 50);
  EXPECT_EQ(out.Markers[2].Size, 3);
  EXPECT_EQ(out.Markers[2].Color, (exchange::Color{230, 80, 70, 255}));
  EXPECT_EQ(std::ranges::count(kit.Drawn(), std::string("skarn://view/minimap"), &dmgui::Draw::Image), 1);
}

}  // namespace
}  // namespace tarvik::clientscript
