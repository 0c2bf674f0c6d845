/*
 * Checks the bots tab of the studio panel: its waiting and error states, the press string behind
 * each control, and scrolling down to the list of bots. Each test builds a StudioBots value, wraps
 * it in a studio state and shows it, then reads texts or clicks on them. Presses are not fed back,
 * so a test that needs the next state, such as a typed count or a new Top, sets it and shows it
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/json/json.h"
#include "scripting/clientscript/kit_screen_test.h"
#include "scripting/exchange/states.h"

namespace tarvik::clientscript {
namespace {

using testing::KitLayout;
using testing::KitScreen;

using Presses = std::vector<std::string>;

void show(KitScreen& kit, const exchange::StudioState& state) {
  kit.Next().View.Screen = {0, 0, 1180, 800};
  kit.Next().View.Panel = exchange::Panel{.State = json::Encode(state).value()};
  kit.Settle();
}

exchange::StudioState withBots(exchange::StudioBots bots) {
  return {.Side = {800, 0, 380, 800}, .Draft = true, .Tab = "bots", .Bots = std::move(bots)};
}

// The numbers are picked for the texts they lead to: Speed 2 for "2 veces", a share of 60 for "60
// %", and MaxLevel 25 for "del 1 al 25", which also rules out the "15 a 30" choice.
exchange::StudioBots planned() {
  exchange::StudioBots b{
      .Draft = true,
      .Playing = 2,
      .Wanted = 10,
      .Kept = 3,
      .Edited = true,
      .Count = 37,
      .Low = 1,
      .High = 15,
      .MaxLevel = 25,
      .Classes = {{"guerrero", "Guerrero", 60}, {"mago", "Mago", 40}, {"cazador", "Cazador", 0}},
      .PvP = "low",
      .Trades = {{"herreria", "Herrería", true}},
      .Workers = 20,
      .Speed = 2,
      .Speeds = {1, 2, 5, 10}};
  // Brin alone has Doing and Gladiator set, so the joined "Mapa 2 (5, 6) · trabaja de Herrería"
  // line and the ARENA mark can only come from that row.
  b.Bots = {{.Name = "Alma", .About = "Mago 3", .Where = "Ferrow (20, 20)", .GoTo = "at:1:20:20"},
            {.Name = "Brin",
             .About = "Guerrero 8",
             .Where = "Mapa 2 (5, 6)",
             .Doing = "trabaja de Herrería",
             .GoTo = "at:2:5:6",
             .Gladiator = true}};
  return b;
}

TEST(KitStudioBots, WaitingAndFailingShowOnlyTheirEmptyState) {
  KitScreen kit(KitLayout(), "studio");
  show(kit, withBots({.Loading = true}));
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  EXPECT_TRUE(kit.Shows("Preguntando por los bots…"));
  EXPECT_FALSE(kit.Shows("Aplicar"));
  // The same kit goes straight from waiting to failing, so this also checks that the new state
  // replaces what was drawn.
  show(kit, withBots({.Error = "el servidor no contestó a tiempo"}));
  EXPECT_TRUE(kit.Shows("Sin bots"));
  EXPECT_TRUE(kit.Shows("el servidor no contestó a tiempo"));
  EXPECT_FALSE(kit.Shows("Velocidad"));
}

TEST(KitStudioBots, TheFormPressesItsActions) {
  KitScreen kit(KitLayout(), "studio");
  show(kit, withBots(planned()));
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  EXPECT_TRUE(kit.Shows("2 de 10 jugando"));
  EXPECT_TRUE(kit.Shows("SIN APLICAR"));
  EXPECT_TRUE(kit.Shows("Todo pasa 2 veces más rápido, los bots también."));
  EXPECT_TRUE(kit.Shows("60 %"));
  EXPECT_TRUE(kit.Shows("del 1 al 25"));
  EXPECT_FALSE(kit.Shows("15 a 30"));  // above the highest level
  const struct {
    std::string text;
    std::string press;
  } clicks[] = {
      {"x5", "studio:bots:speed:5"},
      {"50", "studio:bots:count:50"},
      {"Todos nivel 1", "studio:bots:levels:1-1"},
      {"1 a 25", "studio:bots:levels:1-25"},
      {"Parejo", "studio:bots:classes:even"},
      {"Como la base", "studio:bots:classes:default"},
      {"Mago", "studio:bots:only:mago"},
      {"Aplicar", "studio:bots:apply"},
      {"Sacar todos", "studio:bots:none"},
      {"Por defecto", "studio:bots:defaults"},
      {"37", "studio:bots:edit:count"},
  };
  // The state stays as planned() made it between clicks: pressing "x5" leaves Speed at 2, so the
  // entries do not build on each other.
  for (const auto& c : clicks) EXPECT_EQ(kit.ClickText(c.text), Presses{c.press}) << c.text;
  // The class's stepper, beside its share.
  const auto share = kit.Where("60 %");
  ASSERT_TRUE(share);
  // The stepper's buttons have no text of their own to look up here, so they are reached by
  // distance: 40 to either side of the share's middle. A change to the row's widths can move them
  // away from these points.
  EXPECT_EQ(kit.ClickAt(share->X + 40, share->Y), Presses{"studio:bots:inc:class.guerrero"});
  EXPECT_EQ(kit.ClickAt(share->X - 40, share->Y), Presses{"studio:bots:dec:class.guerrero"});

  // While the count is typed, a box stands in for its stepper.
  exchange::StudioBots typing = planned();
  // Editing takes the same name that ends the press "studio:bots:edit:count". The focused box
  // writes its text with a cursor after it, so 37 is drawn as "37_".
  typing.Editing = "count";
  typing.Edit = {.Text = "37", .Focus = true};
  show(kit, withBots(typing));
  EXPECT_TRUE(kit.Shows("37_"));
}

TEST(KitStudioBots, TheListScrollsByRowsAndShowsWhoPlays) {
  KitScreen kit(KitLayout(), "studio");
  exchange::StudioBots b = planned();
  show(kit, withBots(b));
  EXPECT_TRUE(kit.Shows("▼ más abajo"));
  EXPECT_FALSE(kit.Shows("▲ más arriba"));
  const auto speed = kit.Where("x5");
  ASSERT_TRUE(speed);
  // "x5" only serves as a point inside the panel. A turn of 1 moves two rows here, with the sign
  // reversed: -1 gives scroll:2.
  kit.Wheel(speed->X, speed->Y, -1);
  EXPECT_EQ(kit.Frame().Presses, Presses{"studio:bots:scroll:2"});
  kit.Wheel(speed->X, speed->Y, 1);
  EXPECT_EQ(kit.Frame().Presses, Presses{"studio:bots:scroll:-2"});

  b.Top = 99;  // past the end: the last row still shows
  show(kit, withBots(b));
  EXPECT_TRUE(kit.Shows("▲ más arriba"));
  EXPECT_TRUE(kit.Shows("Brin"));
  EXPECT_TRUE(kit.Shows("ARENA"));
  EXPECT_TRUE(kit.Shows("Mapa 2 (5, 6) · trabaja de Herrería"));
  EXPECT_FALSE(kit.Shows("Velocidad"));
  const auto brin = kit.Where("Brin");
  ASSERT_TRUE(brin);
  // The button is found from the panel's right edge, 1180 - 14 - 17 = 1149, and 10 below the
  // middle of the name. The press is "studio:bots:goto:" followed by Brin's GoTo, unchanged.
  EXPECT_EQ(kit.ClickAt(1180 - 14 - 17, brin->Y + 10), Presses{"studio:bots:goto:at:2:5:6"});

  b.Bots.clear();
  b.Playing = 0;
  // Top stays far down while the list is empty, so the empty message must still come into view
  // from a position past the end.
  b.Top = 40;
  show(kit, withBots(b));
  EXPECT_TRUE(kit.Shows("Nadie juega todavía"));
  EXPECT_TRUE(kit.Shows("Entran de a uno por segundo."));
}

}  // namespace
}  // namespace tarvik::clientscript
