/*
 * Checks wrapping, scroll limits and the JSON record with small consoles whose numbers can be
 * worked out by hand. Scroll alone may overshoot, so the tests call Lines before they read the
 * position after scrolling back.
 */
#include "ui/worldview/console.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/json/json.h"

namespace tarvik::worldview {
namespace {

using clientcore::Tone;

uilayout::Console layoutOf(int64_t lines, int64_t width = 40) {
  return {.X = 8, .Y = 10, .Lines = lines, .LineHeight = 14, .Width = width, .ChatY = 100};
}

clientcore::Console consoleOf(int n) {
  clientcore::Console c;
  for (int i = 1; i <= n; ++i) c.Write(Tone::Talk, "linea " + std::to_string(i));
  return c;
}

TEST(ConsoleView, AFewLinesNeverScroll) {
  const clientcore::Console console = consoleOf(3);
  const uilayout::Console layout = layoutOf(6);
  ConsoleView view;
  // Asks for 30 lines back; with 3 lines in a console of 6, Lines brings that to 0.
  for (int i = 0; i < 10; ++i) view.Scroll({.WheelY = 1, .Over = true}, layout);
  const std::vector<Shown> lines = view.Lines(console, layout);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Text, "linea 3");  // newest first
  EXPECT_EQ(view.Scrollback(), 0);
  EXPECT_EQ(view.State(console, layout, 544, std::nullopt),
            R"({"lines":[{"text":"linea 1","color":15461355},{"text":"linea 2","color":15461355},)"
            R"({"text":"linea 3","color":15461355}],"arrow":null,"chat":null})");
}

TEST(ConsoleView, ScrollingBackStopsAtTheOldestPage) {
  const clientcore::Console console = consoleOf(20);
  const uilayout::Console layout = layoutOf(6);
  ConsoleView view;
  // Only the sign of the wheel counts, so each call moves 3 lines and not 6. The 90 asked for
  // becomes 14, which is 20 lines less the 6 shown.
  for (int i = 0; i < 30; ++i) view.Scroll({.WheelY = 2, .Over = true}, layout);
  const std::vector<Shown> lines = view.Lines(console, layout);
  EXPECT_EQ(view.Scrollback(), 14);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.front().Text, "linea 6");
  EXPECT_EQ(lines.back().Text, "linea 1");
  // Back down a page (5 lines) at a time, never below the newest.
  view.Scroll({.PageDown = true}, layout);
  EXPECT_EQ(view.Scrollback(), 9);
  // From 9 to 4, then to 0 instead of -1, where it stays.
  for (int i = 0; i < 3; ++i) view.Scroll({.PageDown = true}, layout);
  EXPECT_EQ(view.Scrollback(), 0);
  // The wheel away from the console does nothing.
  view.Scroll({.WheelY = 1, .Over = false}, layout);
  EXPECT_EQ(view.Scrollback(), 0);
}

TEST(ConsoleView, ALongLineCountsAsSeveralDisplayLinesAndTheArrowShowsWhileBack) {
  clientcore::Console console;
  console.Write(Tone::Fight,
                "uno dos tres cuatro");  // "uno dos", "tres", "cuatro": at most 8 characters each
  console.Write(Tone::Info, "cinco");
  const uilayout::Console layout = layoutOf(2, 8);
  ConsoleView view;
  view.Scroll({.PageUp = true}, layout);  // one line back
  // Newest first, the pieces are "cinco", "cuatro", "tres", "uno dos". One back skips "cinco", and
  // two fit.
  const std::vector<Shown> lines = view.Lines(console, layout);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (Shown{Tone::Fight, "cuatro"}));
  EXPECT_EQ(lines[1], (Shown{Tone::Fight, "tres"}));
  const auto state = json::Parse(view.State(console, layout, 544, ChatLine{"hola", {1, 2, 3, 4}}));
  ASSERT_TRUE(state.has_value());
  // The keys come out sorted here because the text was parsed and encoded again; State itself
  // writes lines, arrow, chat.
  EXPECT_EQ(json::Encode(*state).value(),
            R"({"arrow":[540,24],"chat":{"rect":[1,2,3,4],"text":"hola_"},)"
            R"("lines":[{"color":16727100,"text":"tres"},{"color":16727100,"text":"cuatro"}]})");
}

TEST(ConsoleView, TextThatIsNotUtf8IsWrittenReplaced) {
  clientcore::Console console;
  console.Write(Tone::Talk, "a\xff");
  ConsoleView view;
  const std::string state = view.State(console, layoutOf(6), 544, std::nullopt);
  // A raw string, so this looks for the written escape and not for the character itself.
  EXPECT_NE(state.find(R"("text":"a\ufffd")"), std::string::npos) << state;
}

TEST(OverConsole, FromTheCornerToTheViewsRightEdgeAboveTheChat) {
  uilayout::Layout layout;
  // The corner only shifts the right edge, to 10 + 544 = 554, which is itself outside. Points left
  // of the view or above it still count, down to the line before ChatY.
  layout.View = {10, 20};
  layout.Console.ChatY = 100;
  EXPECT_TRUE(OverConsole(layout, 544, 0, 0));
  EXPECT_TRUE(OverConsole(layout, 544, 553, 99));
  EXPECT_FALSE(OverConsole(layout, 544, 554, 50));
  EXPECT_FALSE(OverConsole(layout, 544, 50, 100));
}

}  // namespace
}  // namespace tarvik::worldview
