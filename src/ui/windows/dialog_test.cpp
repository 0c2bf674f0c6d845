/*
 * Checks the classic look of a server dialog at two levels. The ClassicDialog tests build a window
 * in memory and hand it straight to LayoutDialog, so they can compare exact rectangles and wrapped
 * text. The DialogPresses tests open a window through the shared test set, feed it press strings
 * and key frames, and then look at the open window, the written record or the messages collected
 * in sent. Scroll, focus, chosen row and typed values carry over from one step to the next within
 * a test, so the order of the steps matters.
 */
#include "ui/windows/dialog.h"

#include <gtest/gtest.h>

#include "ui/windows/test_set.h"

namespace tarvik::windows {
namespace {

using testing::At;
using testing::Int;
using testing::Str;

// The pieces carry short filler text, so the counts alone decide the layout until a test
// overwrites a line or a row.
clientcore::OpenWindow WindowWith(size_t buttons, size_t fields, size_t rows = 0, size_t lines = 0) {
  clientcore::OpenWindow w;
  w.Kind = 9;
  for (size_t i = 0; i < buttons; ++i) w.Buttons.push_back("b" + std::to_string(i));
  for (size_t i = 0; i < fields; ++i) w.Fields.push_back({.Label = "f", .Value = "", .Max = 10});
  for (size_t i = 0; i < rows; ++i)
    w.Rows.push_back({.Key = static_cast<int32_t>(i), .Text = "row", .Icon = 0});
  for (size_t i = 0; i < lines; ++i) w.Lines.push_back("line");
  // Keeps Values parallel to Fields, one entry per field, because both are read with the same
  // index.
  w.Values.resize(fields);
  return w;
}

TEST(ClassicDialog, ButtonsFillRowsOfFourFromTheBottomWithTheCloseButtonLast) {
  // Buttons are 112 wide with a gap of 4, and button rows are 30 apart. Two server buttons share
  // the row at 560 with the close button; with four, the close button is the fifth, so the full
  // row moves up to 530 and the close button starts the bottom one.
  const struct {
    size_t buttons;
    std::vector<Rectangle> want;  // the server buttons, then the close button
  } cases[] = {
      {0, {{50, 560, 162, 584}}},
      {2, {{50, 560, 162, 584}, {166, 560, 278, 584}, {282, 560, 394, 584}}},
      {4,
       {{50, 530, 162, 554},
        {166, 530, 278, 554},
        {282, 530, 394, 554},
        {398, 530, 510, 554},
        {50, 560, 162, 584}}},
  };
  for (const auto& c : cases) {
    const DialogLayout layout = LayoutDialog(WindowWith(c.buttons, 0));
    std::vector<Rectangle> got;
    for (const DialogButton& b : layout.Buttons) got.push_back(b.Rect);
    got.push_back(layout.Close.Rect);
    EXPECT_EQ(got, c.want) << c.buttons << " buttons";
    EXPECT_EQ(layout.Close.Label, "Cerrar");
  }
}

TEST(ClassicDialog, FieldsSitAboveTheButtonsAndLeaveRoomForTwentyNineLines) {
  // Forty lines are more than fit above the field, so the count shows where the text is cut.
  clientcore::OpenWindow w = WindowWith(2, 1, 0, 40);
  const DialogLayout layout = LayoutDialog(w);
  ASSERT_EQ(layout.Fields.size(), 1u);
  EXPECT_EQ(layout.Fields[0], (Rectangle{190, 530, 510, 551}));
  EXPECT_EQ(layout.Text.size(), 29u);
  EXPECT_EQ(layout.Columns, 0);
  EXPECT_EQ(layout.List, Rectangle{});
}

TEST(ClassicDialog, TextWrapsAtSeventyFourCharactersAndAnEmptyLineIsOneBlank) {
  clientcore::OpenWindow w = WindowWith(0, 0);
  w.Lines = {"uno", "", std::string(75, 'a')};
  const DialogLayout layout = LayoutDialog(w);
  EXPECT_EQ(layout.Text, (std::vector<std::string>{"uno", "", std::string(74, 'a'), "a"}));
}

TEST(ClassicDialog, ShortRowsTakeTwoColumnsThatNeverScrollAndALongOneKeepsOneThatDoes) {
  // No buttons and six text lines leave room for 20 rows a column.
  clientcore::OpenWindow w = WindowWith(0, 0, 30, 6);
  DialogLayout layout = LayoutDialog(w);
  EXPECT_EQ(layout.PerColumn, 20);
  EXPECT_EQ(layout.Columns, 2);
  EXPECT_EQ(layout.List, (Rectangle{50, 182, 510, 542}));
  // Row 29 is the tenth of the second column: 29 - 20 = 9 rows of 18 below the top at 182.
  EXPECT_EQ(layout.RowRect(29, 5), (Rectangle{280, 182 + 18 * 9, 510, 182 + 18 * 10}));  // scroll ignored
  EXPECT_EQ(layout.MaxScroll(30), 0);

  // A single row of 35 characters is enough to drop the second column, and then 30 - 20 = 10 rows
  // are left to scroll.
  w.Rows[3].Text = std::string(35, 'x');
  layout = LayoutDialog(w);
  EXPECT_EQ(layout.Columns, 1);
  EXPECT_EQ(layout.MaxScroll(30), 10);
  // At scroll 3 the view holds rows 3 to 22, so row 2 lies just above it and row 23 just below.
  EXPECT_FALSE(layout.RowRect(2, 3));
  EXPECT_EQ(layout.RowRect(3, 3), (Rectangle{50, 182, 510, 200}));
  EXPECT_FALSE(layout.RowRect(23, 3));
}

class DialogPresses : public testing::SetTest {
 protected:
  // Row keys start at 100 to tell them apart from row indexes, and 40 characters of text force a
  // single scrolling column. The second field already holds one of its three characters.
  void open(size_t rows, std::vector<std::string> buttons = {"Aceptar"}) {
    protocol::Window w{.Kind = 5, .Title = "Lista", .Lines = {"elegí"}, .Buttons = std::move(buttons)};
    for (size_t i = 0; i < rows; ++i)
      w.Rows.push_back({.Key = static_cast<int32_t>(100 + i), .Text = std::string(40, 'r'), .Icon = 7});
    w.Inputs = {{.Label = "Nombre", .Value = "", .Max = 80}, {.Label = "Clave", .Value = "x", .Max = 3}};
    openWindow(std::move(w));
  }
  int64_t scroll() { return game.Dialog.Open()->Scroll; }
};

TEST_F(DialogPresses, TheRecordListsShownRowsFieldsAndButtonsWithTheirPresses) {
  open(3, {"Sí", "No"});
  set().Press("dialog:row:1");
  const json::Value d = window("dialog");
  EXPECT_EQ(testing::Keys(d),
            (std::vector<std::string>{"kind", "title", "text", "list", "rows", "icon", "fields", "buttons"}));
  EXPECT_EQ(Str(d, "title"), "Lista");
  ASSERT_EQ(At(d, "rows").Items().size(), 3u);
  EXPECT_TRUE(At(At(d, "rows").Items()[1], "chosen").AsBool());
  EXPECT_EQ(Int(d, "icon"), 7);
  const auto& buttons = At(d, "buttons").Items();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(Str(buttons[1], "press"), "dialog:button:1");
  EXPECT_EQ(Str(buttons[2], "label"), "Cerrar");
  EXPECT_EQ(Str(buttons[2], "press"), "dialog:close");
  EXPECT_EQ(Str(At(d, "fields").Items()[0], "shown"), "_");  // the first field has the focus
}

TEST_F(DialogPresses, ScrollMovesByThreeRowsWithinThePages) {
  open(40);  // one column of long rows
  const int64_t most = LayoutDialog(*game.Dialog.Open()).MaxScroll(40);
  ASSERT_GT(most, 3);
  // The sign of the number gives the direction and its size is ignored: 5 moves down by 3, -2
  // moves back up by 3. The remaining presses start at 0 and must leave it there, including a
  // number too long to read.
  const struct {
    std::string press;
    int64_t want;
  } steps[] = {{"dialog:scroll:5", 3}, {"dialog:scroll:-2", 0}, {"dialog:scroll:-1", 0},
               {"dialog:scroll:0", 0}, {"dialog:scroll:x", 0},  {"dialog:scroll:99999999999999999999", 0}};
  for (const auto& s : steps) {
    set().Press(s.press);
    EXPECT_EQ(scroll(), s.want) << s.press;
  }
  // Thirty presses ask for 90 rows of movement, more than the 40 rows there are, so the last page
  // must stop them.
  for (int i = 0; i < 30; ++i) set().Press("dialog:scroll:1");
  EXPECT_EQ(scroll(), most);
}

TEST_F(DialogPresses, ARowOutOfViewIsNotChosen) {
  open(40);
  set().Press("dialog:scroll:1");
  set().Press("dialog:row:0");
  // The view now starts at row 3, so row 0 is hidden and Chosen keeps -1, which stands for no row.
  EXPECT_EQ(game.Dialog.Open()->Chosen, -1);
  set().Press("dialog:row:3");
  EXPECT_EQ(game.Dialog.Open()->Chosen, 3);
}

TEST_F(DialogPresses, ButtonsOutsideTheListOrWithoutANumberDoNothing) {
  // Seven buttons make 0 to 6 the valid indexes; 7 is the first one past the end.
  open(2, {"a", "b", "c", "d", "e", "f", "g"});
  for (const char* press :
       {"dialog:button:7", "dialog:button:x", "dialog:button:-1", "dialog:button:", "dialog:wave"})
    set().Press(press);
  EXPECT_TRUE(sent.empty());
  set().Press("dialog:row:1");
  set().Press("dialog:button:6");
  const auto* action = last<protocol::WindowAction>();
  ASSERT_TRUE(action);
  EXPECT_EQ(action->Button, 6);
  // The answer carries the row's key, 100 + 1, and not its index.
  EXPECT_EQ(action->Row, 101);
  EXPECT_EQ(action->Values, (std::vector<std::string>{"", "x"}));
  EXPECT_TRUE(game.Dialog.Open());  // the server closes it
}

// Closing differs from pressing a button: the chosen row and the typed values are left out of the
// answer, and the window goes away without waiting for the server.
TEST_F(DialogPresses, EscapeClosesAtOnceWithButton255AndNoRow) {
  open(2);
  set().Press("dialog:row:0");
  frame({gfx::Key::Escape});
  EXPECT_TRUE(set().DialogKeys());
  const auto* action = last<protocol::WindowAction>();
  ASSERT_TRUE(action);
  EXPECT_EQ(action->Button, 255);
  EXPECT_EQ(action->Row, -1);
  EXPECT_TRUE(action->Values.empty());
  EXPECT_FALSE(game.Dialog.Open());
  EXPECT_EQ(set().State(), "");
}

TEST_F(DialogPresses, EnterPressesTheFirstButtonOnlyWhenThereIsOne) {
  open(0, {});
  frame({gfx::Key::Return});
  set().DialogKeys();
  EXPECT_TRUE(sent.empty());
  // No new frame is set here, so the Return given before is still the current input and now finds
  // a button to press.
  open(0, {"Ok"});
  set().DialogKeys();
  ASSERT_TRUE(last<protocol::WindowAction>());
  EXPECT_EQ(last<protocol::WindowAction>()->Button, 0);
}

TEST_F(DialogPresses, TypingStopsAtTheFieldsMaximumAndTabCyclesBack) {
  open(0);
  frame({}, "ñandú");
  set().DialogKeys();
  EXPECT_EQ(game.Dialog.Open()->Values[0], "ñandú");
  // Tab takes effect before the text of the same frame, so "abcd" goes to the second field, where
  // "x" leaves room for two characters.
  frame({gfx::Key::Tab}, "abcd");  // the second field takes 3 characters and holds one
  set().DialogKeys();
  EXPECT_EQ(game.Dialog.Open()->Focus, 1);
  EXPECT_EQ(game.Dialog.Open()->Values[1], "xab");
  frame({gfx::Key::Tab});
  set().DialogKeys();
  EXPECT_EQ(game.Dialog.Open()->Focus, 0);
}

TEST_F(DialogPresses, ALongValueShowsItsEndAfterAnEllipsis) {
  open(0);
  // Of the 60 characters the first 13 give way to the ellipsis, which keeps the end, where typing
  // goes on, in view.
  const std::string value = std::string(13, 'a') + std::string(47, 'z');
  game.Dialog.Open()->Values[0] = value;
  const json::Value d = window("dialog");
  const auto& fields = At(d, "fields").Items();
  EXPECT_EQ(Str(fields[0], "shown"), "…" + std::string(47, 'z') + "_");
  EXPECT_EQ(Str(fields[1], "shown"), "x");
}

TEST_F(DialogPresses, NothingIsShownOrServedWhileTheBaseInterfaceIsOff) {
  open(2);
  // The window itself stays open in the game; presses are ignored, and DialogKeys returns false
  // because it did not take the Escape.
  interfaceRuns = false;
  EXPECT_EQ(set().State(), "");
  set().Press("dialog:close");
  EXPECT_TRUE(game.Dialog.Open());
  frame({gfx::Key::Escape});
  EXPECT_FALSE(set().DialogKeys());
}

}  // namespace
}  // namespace tarvik::windows
