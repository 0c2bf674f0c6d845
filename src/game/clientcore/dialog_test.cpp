/*
 * Drives a Dialog as a play session would: Show plays the server, writes through Open() play the
 * player, and the returned WindowAction or the window left open is checked. Most tests show a
 * window, change it, then show a second one to see which choices last. The rest cover number
 * stepping, tab names, and crafting needs, which must be gathered before the window that takes
 * them.
 */
#include "game/clientcore/dialog.h"

#include <gtest/gtest.h>

namespace tarvik::clientcore {
namespace {

// Each row's text is its key, and fields are labelled f0, f1 and so on with the value "1", so two
// calls with the same field count have equal labels. The two buttons make 0 and 1 the valid
// presses.
protocol::Window List(uint8_t kind, std::string title, const std::vector<int32_t>& keys, size_t fields = 0) {
  protocol::Window w{.Kind = kind, .Title = std::move(title), .Buttons = {"ok", "cancel"}};
  for (const int32_t key : keys) w.Rows.push_back({.Key = key, .Text = std::to_string(key)});
  for (size_t i = 0; i < fields; ++i) w.Inputs.push_back({.Label = "f" + std::to_string(i), .Value = "1"});
  return w;
}

TEST(Dialog, ARefreshKeepsTheChosenRowByItsKey) {
  Dialog dialog;
  dialog.Show(List(3, "Banco", {1, 2, 3, 42, 5, 6}));
  // Index 3 holds key 42, which the next Show moves to index 5. Keeping the index would choose key
  // 4 instead.
  dialog.Open()->Chosen = 3;
  dialog.Show(List(3, "Banco", {1, 2, 3, 4, 5, 42}));
  EXPECT_EQ(dialog.Open()->Chosen, 5);
  EXPECT_EQ(dialog.Press(0)->Row, 42);
  dialog.Show(List(3, "Banco", {1, 2}));
  EXPECT_EQ(dialog.Open()->Chosen, -1);
  EXPECT_EQ(dialog.Press(0)->Row, kNoRow);
  // Index 1 exists in both windows, so only the changed title can clear the choice.
  dialog.Open()->Chosen = 1;
  dialog.Show(List(3, "Otro", {1, 2}));  // another title: a new window
  EXPECT_EQ(dialog.Open()->Chosen, -1);
}

TEST(Dialog, ARefreshClampsTheScroll) {
  std::vector<int32_t> thirty(30);
  for (int32_t i = 0; i < 30; ++i) thirty[i] = i;
  struct Case {
    size_t Rows;
    int64_t Scroll;
  };
  // From a scroll of 25, ten rows clamp it to the last index 9, no rows give 0, and thirty rows
  // leave it alone.
  for (const Case c : {Case{10, 9}, Case{0, 0}, Case{30, 25}}) {
    Dialog dialog;
    dialog.Show(List(3, "t", thirty));
    dialog.Open()->Scroll = 25;
    dialog.Show(List(3, "t", std::vector<int32_t>(thirty.begin(), thirty.begin() + c.Rows)));
    EXPECT_EQ(dialog.Open()->Scroll, c.Scroll) << c.Rows;
  }
}

TEST(Dialog, TypedValuesSurviveARefreshOfTheSameFields) {
  Dialog dialog;
  dialog.Show(List(3, "t", {}, 2));
  dialog.Open()->Values = {"7", "8"};
  dialog.Open()->Focus = 1;
  dialog.Show(List(3, "t", {}, 2));
  EXPECT_EQ(dialog.Open()->Values, (std::vector<std::string>{"7", "8"}));
  EXPECT_EQ(dialog.Open()->Focus, 1);
  dialog.Show(List(3, "t", {}, 3));  // the field count changed: the server's values
  EXPECT_EQ(dialog.Open()->Values, (std::vector<std::string>{"1", "1", "1"}));
  EXPECT_EQ(dialog.Open()->Focus, 0);
}

TEST(Dialog, CraftingWindowsKeepValuesAcrossTitlesWithTheSameLabels) {
  Dialog dialog;
  dialog.Show(List(kCraftingWindow, "Herreria: espadas", {1, 2}, 1));
  dialog.Open()->Values = {"4"};
  // Row 1 exists under both titles, so the -1 below comes from the new title and not from a
  // missing row.
  dialog.Open()->Chosen = 1;
  dialog.Show(List(kCraftingWindow, "Herreria: cascos", {1, 2}, 1));
  EXPECT_EQ(dialog.Open()->Values, (std::vector<std::string>{"4"}));
  EXPECT_EQ(dialog.Open()->Chosen, -1);
}

TEST(Dialog, ClosingOnlyItsOwnKind) {
  Dialog dialog;
  dialog.Show(List(3, "t", {}));
  // Kind 2 is not the open window's, so this close must change nothing.
  dialog.Show(protocol::Window{.Kind = 2, .Closed = true});
  ASSERT_NE(dialog.Open(), nullptr);
  dialog.Show(protocol::Window{.Kind = 3, .Closed = true});
  EXPECT_EQ(dialog.Open(), nullptr);
}

TEST(Dialog, PressAndDismiss) {
  Dialog dialog;
  EXPECT_FALSE(dialog.Press(0));
  EXPECT_FALSE(dialog.Dismiss());
  dialog.Show(List(4, "t", {9}, 1));
  EXPECT_FALSE(dialog.Press(2));  // two buttons
  EXPECT_FALSE(dialog.Press(-1));
  const auto press = dialog.Press(1);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->Kind, 4);
  EXPECT_EQ(press->Button, 1);
  EXPECT_EQ(press->Values, (std::vector<std::string>{"1"}));
  // A press leaves the window open, which is why there is still one to dismiss.
  ASSERT_NE(dialog.Open(), nullptr);
  const auto dismiss = dialog.Dismiss();
  ASSERT_TRUE(dismiss);
  // Dismissing sends neither a row nor typed values, even though the window has a field holding
  // "1".
  EXPECT_EQ(dismiss->Button, kCloseButton);
  EXPECT_EQ(dismiss->Row, kNoRow);
  EXPECT_TRUE(dismiss->Values.empty());
  EXPECT_EQ(dialog.Open(), nullptr);
}

TEST(Dialog, StepKeepsNumbersFromOneToTheMaximum) {
  struct Case {
    std::string Value;
    uint16_t Max;
    int64_t Delta;
    std::string Want;
  };
  // "abc", "-4", "0" and the twenty-digit number, too large for an int64, count as 1 before the
  // step, so a delta of 0 still turns "0" into "1". Outer spaces are ignored. With 9 + 5 the
  // maximum of 10 holds, while a maximum of 0 lets it reach 14.
  for (const Case& c : {Case{"abc", 0, 1, "2"}, Case{"5", 0, -10, "1"}, Case{"9", 10, 5, "10"},
                        Case{"9", 0, 5, "14"}, Case{" 3 ", 0, 1, "4"}, Case{"-4", 0, 1, "2"},
                        Case{"0", 0, 0, "1"}, Case{"99999999999999999999", 0, 1, "2"}}) {
    OpenWindow w{.Fields = {{.Max = c.Max}}, .Values = {c.Value}};
    w.Step(0, c.Delta);
    EXPECT_EQ(w.Values[0], c.Want) << c.Value << " " << c.Delta;
  }
  OpenWindow w{.Fields = {{}}, .Values = {"3"}};
  // Indexes just past either end are ignored rather than clamped to the nearest field.
  w.Step(1, 1);
  w.Step(-1, 1);
  EXPECT_EQ(w.Values[0], "3");
}

TEST(Dialog, TabIsTheTitleAfterItsColon) {
  // The first ": " splits the title, so "a: b: C" keeps its second colon, and "x:y" has no tab for
  // want of a space. The last case needs lower-casing beyond ASCII.
  for (const auto& [title, tab] :
       std::vector<std::pair<std::string, std::string>>{{"Carpinteria: Muebles ", "muebles"},
                                                        {"Banco", ""},
                                                        {"a: b: C", "b: c"},
                                                        {"x:y", ""},
                                                        {"Herrería: ÚTILES", "útiles"}}) {
    EXPECT_EQ(OpenWindow{.Title = title}.Tab(), tab) << title;
  }
}

TEST(Dialog, CraftNeedsGatherForTheNextCraftingWindow) {
  Dialog dialog;
  dialog.GatherNeeds(R"({"10": [{"name": "hierro", "amount": 2, "icon": 1}]})");
  // A second payload adds to the first instead of replacing it, and the malformed one after it
  // discards nothing.
  dialog.GatherNeeds(R"({"11": [{"name": "madera", "amount": 1, "icon": 2}]})");
  dialog.GatherNeeds("not json");
  // Gathered needs stay out of Needs() until a crafting window is shown.
  EXPECT_TRUE(dialog.Needs().empty());
  dialog.Show(List(kCraftingWindow, "Herreria", {10, 11}));
  ASSERT_EQ(dialog.Needs().size(), 2u);
  EXPECT_EQ(dialog.Needs().at(10)[0].Name, "hierro");
  dialog.Show(List(kCraftingWindow, "Herreria", {10, 11}));  // nothing gathered since
  EXPECT_TRUE(dialog.Needs().empty());
}

// A field of the server's may take more characters than one text of the answer holds.
TEST(Dialog, PressedValuesAreCutToWhatTheAnswerHolds) {
  Dialog dialog;
  protocol::Window w = List(2, "Carta", {}, 2);
  w.Inputs[0].Max = 1000;
  dialog.Show(w);
  // The ñ takes two bytes, making 513 in all. Cutting at 512 would split it, so the whole
  // character goes and 511 bytes remain.
  dialog.Open()->Values[0] = std::string(511, 'a') + "\u00f1";
  dialog.Open()->Values[1] = std::string(600, 'b');
  const auto action = dialog.Press(0);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->Values, (std::vector<std::string>{std::string(511, 'a'), std::string(512, 'b')}));
  EXPECT_TRUE(protocol::Encode(*action));
}

// Needs sent while no crafting window comes stop at their most; known recipes still change.
TEST(Dialog, WaitingCraftNeedsStopAtTheirMost) {
  Dialog dialog;
  // Keys 0 to 4095 fill the limit and the last ten are turned away.
  for (int32_t key = 0; key < int32_t(kMaxWaitingNeeds) + 10; ++key)
    dialog.GatherNeeds("{\"" + std::to_string(key) + "\": []}");
  // Key 3 is already waiting and takes the new needs; -1 is new and finds no room.
  dialog.GatherNeeds(R"({"3": [{"name": "oro", "amount": 1}], "-1": []})");
  // The window lists no rows, yet it takes over all the waiting needs: they are not matched
  // against its recipes.
  dialog.Show(List(kCraftingWindow, "Herreria", {}));
  ASSERT_EQ(dialog.Needs().size(), kMaxWaitingNeeds);
  EXPECT_EQ(dialog.Needs().at(3)[0].Name, "oro");
  EXPECT_FALSE(dialog.Needs().contains(-1));
}

}  // namespace
}  // namespace tarvik::clientcore
