/*
 * Checks the logic of the widgets without drawing anything: pointer hits, key repeat, typing and
 * focus, selectors, help text, wrapping and the wording of errors. Most tests walk a table of
 * cases. Where the table is called steps, its rows act on one object in order, so each result
 * depends on the rows before it and moving a row changes what the later ones should expect.
 */
#include <gtest/gtest.h>

#include "foundation/text/utf8.h"
#include "game/clientcore/refused.h"
#include "ui/widgets/field.h"
#include "ui/widgets/pointer.h"
#include "ui/widgets/problem.h"
#include "ui/widgets/selector.h"
#include "ui/widgets/wrap.h"

namespace tarvik::widgets {
namespace {

TEST(Pointer, HitTestsTakeTheMinimumCornerAndNotTheMaximum) {
  // The box covers 0 to 9 on both axes, so 9 is inside and 10 is outside.
  const gfx::Rect box{0, 0, 10, 10};
  const struct {
    gfx::Point at;
    bool in;
  } cases[] = {{{0, 0}, true}, {{9, 9}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-1, 5}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CursorIn({c.at}, box), c.in) << c.at.X << "," << c.at.Y;
    EXPECT_EQ(Clicked({c.at, true, true}, box), c.in);
    // On the tick of a press exactly one of the two click tests holds. While the button is merely
    // held neither does, so one press does not act again on later ticks.
    EXPECT_EQ(ClickedOutside({c.at, true, true}, box), !c.in);
    EXPECT_FALSE(Clicked({c.at, true, false}, box));  // held, not pressed on this tick
    EXPECT_FALSE(ClickedOutside({c.at, true, false}, box));
  }
}

TEST(Pointer, HeldKeysActAtOnceThenFromTheThirtySixthTickEverySixth) {
  // The numbers are how many ticks the key has been down: 1 is the press itself, then 36, 36 + 6 =
  // 42 and 48. Tick 30 is a multiple of six too, but comes before the repeat starts, and 0 is a
  // key that is up.
  for (uint32_t tick : {1, 36, 42, 48}) EXPECT_TRUE(Repeating(tick)) << tick;
  for (uint32_t tick : {0, 2, 30, 31, 35, 37}) EXPECT_FALSE(Repeating(tick)) << tick;
}

// Builds the input of a single tick by hand, without an InputTracker. The count is how long
// Backspace has been down, 0 for not at all.
gfx::Input typing(std::string typed, uint32_t backspaceHeld = 0) {
  gfx::Input input;
  input.Typed = std::move(typed);
  input.KeyTicks[static_cast<size_t>(gfx::Key::Backspace)] = backspaceHeld;
  return input;
}

TEST(Field, CountsCharactersNotBytesAndSkipsControlCharacters) {
  // The value is four bytes but two characters, so a limit of 3 has room for one more: x goes in,
  // y and z are dropped.
  Field field{.Value = "áé", .Max = 3};
  field.Update(typing("xyz"));
  EXPECT_EQ(field.Value, "áéx");

  Field name{.Max = 10};
  name.Update(typing("a\tb\nc\x1b"));
  EXPECT_EQ(name.Value, "abc");
  // 0xff cannot occur in UTF-8, and 0xc3 opens a two-byte character whose second byte is not
  // there.
  name.Update(typing("\xff\xc3"));  // broken bytes from the system are no characters
  EXPECT_EQ(name.Value, "abc");

  // A limit of 0 means no room at all, not an unlimited field.
  Field none{.Max = 0};
  none.Update(typing("a"));
  EXPECT_EQ(none.Value, "");
}

TEST(Field, BackspaceDeletesWholeCharactersAndStrayBytesWithRepeat) {
  Field field{.Value = "a\xe2\x82\xac\xff", .Max = 3};  // "a€" and a stray byte: three characters
  field.Update(typing("b"));
  EXPECT_EQ(field.Value, "a\xe2\x82\xac\xff");  // full
  const struct {
    uint32_t held;
    std::string_view left;
  } steps[] = {
      {1, "a\xe2\x82\xac"}, {2, "a\xe2\x82\xac"}, {35, "a\xe2\x82\xac"}, {36, "a"}, {42, ""}, {48, ""}};
  // The field keeps its value from step to step: ticks 1, 36 and 42 each take one character, 2 and
  // 35 take none, and 48 finds the value already empty.
  for (const auto& step : steps) {
    field.Update(typing("", step.held));
    EXPECT_EQ(field.Value, step.left) << step.held;
  }
  // A sequence cut short at the end is one byte, deleted alone.
  std::string cut = "ab\xe2\x82";
  DropLastCharacter(cut);
  EXPECT_EQ(cut, "ab\xe2");
}

// A slow frame gathers typing and Backspaces on one tick: each erases where it came, counted
// against the limit as it goes, and a Backspace pressed on the tick does not repeat on it.
TEST(Field, BackspacesOnOneTickEraseWhereTheyCame) {
  gfx::InputTracker keys;
  // A press and its release between two ticks, which must still erase one character.
  const auto backspace = [&] {
    keys.KeyDown(gfx::Key::Backspace);
    keys.KeyUp(gfx::Key::Backspace);
  };
  keys.Text("ab");
  backspace();
  keys.Text("c");
  backspace();
  backspace();
  keys.Text("ñd");
  Field field{.Value = "x", .Max = 10};
  // Played in order: x becomes xab, xa, xac, then xa and x after two Backspaces, and at last xñd.
  field.Update(keys.Tick());
  EXPECT_EQ(field.Value, "xñd");

  Field full{.Max = 2};
  // With room for two, a and b go in and c is refused. The Backspace then removes b, not c, and
  // makes room for d.
  keys.Text("abc");
  backspace();
  keys.Text("d");
  full.Update(keys.Tick());
  EXPECT_EQ(full.Value, "ad");
  // The second tick has nothing new, so the typing of the first must not be applied again.
  full.Update(keys.Tick());
  EXPECT_EQ(full.Value, "ad");
}

TEST(Field, AClickOrTabMovesTheFocus) {
  // Three fields one above the other, with gaps at y 20 to 30 and 50 to 60 where a click meets
  // none of them.
  const std::vector<Field> form = {
      {.Rect = {0, 0, 100, 20}}, {.Rect = {0, 30, 100, 50}}, {.Rect = {0, 60, 100, 80}}};
  gfx::Input tab;
  tab.Pressed.push_back(gfx::Key::Tab);
  const gfx::Input idle;
  const struct {
    const gfx::Input& input;
    Pointer pointer;
    size_t from, want;
  } cases[] = {
      {tab, {}, 0, 1},
      {tab, {}, 2, 0},                       // wraps around
      {idle, {{5, 65}, true, true}, 0, 2},   // a click takes it there
      {tab, {{5, 35}, true, true}, 0, 1},    // the click wins over Tab
      {idle, {{5, 25}, true, true}, 1, 1},   // between fields: unchanged
      {idle, {{5, 65}, true, false}, 0, 0},  // held, not pressed
  };
  for (const auto& c : cases) EXPECT_EQ(MoveFocus(c.input, c.pointer, form, c.from), c.want) << c.from;
  // A form without fields gives 0, even when the old focus was 3.
  EXPECT_EQ(MoveFocus(tab, {}, {}, 3), 0u);
}

TEST(Selector, TheListHasARowForEachListedOptionAndCoversOnlyWhileOpen) {
  // The empty option gets no row, so the open list has two and hangs from the bottom edge of the
  // box.
  Selector combo{.Options = {"Humano", "", "Elfo"}, .Combo = true, .Box = {10, 20, 110, 40}};
  EXPECT_EQ(combo.ListRect(), (gfx::Rect{10, 40, 110, 72}));  // 2 x 15 + 2
  EXPECT_TRUE(combo.Covers({10, 20}));
  EXPECT_FALSE(combo.Covers({50, 50}));  // closed: the list area is not its own
  combo.Open = true;
  EXPECT_TRUE(combo.Covers({50, 50}));
  EXPECT_FALSE(combo.Covers({50, 72}));

  // Without Combo the selector covers nothing, not even its own box.
  Selector arrows{.Options = {"a"}, .Box = {10, 20, 110, 40}};
  EXPECT_FALSE(arrows.Covers({10, 20}));
}

TEST(Selector, ALauncherSelectorStartsOnAListedOption) {
  // Empty options are skipped but keep their places, so Index still counts in the list as it was
  // passed in: Elfo stays at 2.
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> want;
    int64_t index;
  } cases[] = {
      {{}, {"?"}, 0},                           // no options: one placeholder
      {{"", "", "Elfo"}, {"", "", "Elfo"}, 2},  // an empty first option gives way
      {{"", ""}, {"", ""}, 0},                  // nothing listed: stays first
      {{"Humano", ""}, {"Humano", ""}, 0},
  };
  for (const auto& c : cases) {
    const Selector s = NewSelector("Raza", c.options, 100);
    EXPECT_EQ(s.Options, c.want);
    EXPECT_EQ(s.Index, c.index) << c.want.size();
  }
  // The third argument is the top of the row. The arrows are 24 pixel squares, and the text's x is
  // midway between their outer edges: (180 + 390) / 2 = 285.
  const Selector s = NewSelector("Raza", {"a"}, 100);
  EXPECT_EQ(s.Prev.Rect, (gfx::Rect{180, 100, 204, 124}));
  EXPECT_EQ(s.Prev.Label, "<");
  EXPECT_EQ(s.Next.Rect, (gfx::Rect{366, 100, 390, 124}));
  EXPECT_EQ(s.Next.Label, ">");
  EXPECT_EQ(s.LabelX, 60);
  EXPECT_EQ(s.TextX, 285);
  EXPECT_EQ(s.TextY, 104);
  EXPECT_TRUE(s.Arrows);
}

TEST(Selector, ALayoutPlacesTheArrowsTextAndClickPlaces) {
  uilayout::Selector list{.Label = "Clase", .LabelX = 20, .X = 100, .Y = 50, .Width = 200, .Color = "red"};
  list.Choices = {uilayout::Area{{30, 40, 10, 20}}};
  list.Pictures = {{.Path = "c%d.png"}};
  Selector s = NewSelectorAt({"a", "b"}, list);
  // Here the layout's X and Width place the arrows: the right one ends at 100 + 200 = 300, and the
  // text's x is 100 + 200 / 2 = 200.
  EXPECT_EQ(s.Prev.Rect, (gfx::Rect{100, 50, 124, 74}));
  EXPECT_EQ(s.Next.Rect, (gfx::Rect{276, 50, 300, 74}));
  EXPECT_EQ(s.TextX, 200);
  EXPECT_EQ(s.TextY, 54);
  EXPECT_EQ(s.LabelX, 20);
  EXPECT_EQ(s.Color, "red");
  EXPECT_TRUE(s.Arrows);
  EXPECT_EQ(s.Choices, (std::vector<gfx::Rect>{{10, 20, 30, 40}})) << "corners put in order";
  EXPECT_EQ(s.Pictures.size(), 1u);

  // With the width at 0 the arrows depend on the prev area alone, as taking it away again shows.
  list.Prev = uilayout::Area{{90, 90, 80, 80}};
  list.Width = 0;
  s = NewSelectorAt({"a", "b"}, list);
  EXPECT_EQ(s.Prev.Rect, (gfx::Rect{80, 80, 90, 90}));
  EXPECT_TRUE(s.Arrows) << "a prev area alone makes the arrows usable";
  list.Prev = {};
  EXPECT_FALSE(NewSelectorAt({"a", "b"}, list).Arrows);

  // A combo switches the arrows off although the width would allow them, and takes a box 21 pixels
  // high instead.
  list.Width = 200;
  list.Combo = true;
  s = NewSelectorAt({"a", "b"}, list);
  EXPECT_TRUE(s.Combo);
  EXPECT_FALSE(s.Arrows);
  EXPECT_EQ(s.Box, (gfx::Rect{100, 50, 300, 71}));

  // Huge layout numbers saturate instead of wrapping.
  uilayout::Selector far{.X = INT64_MAX - 5, .Y = INT64_MAX - 5, .Width = 100};
  // The text position stops at the 64-bit maximum, while the rectangle's corners are 32-bit and
  // stop at theirs.
  s = NewSelectorAt({"a"}, far);
  EXPECT_EQ(s.TextX, INT64_MAX);
  EXPECT_EQ(s.Next.Rect.X1, INT32_MAX);
}

TEST(Selector, StartsWhereTheLayoutSaysOnlyOnAListedOption) {
  const struct {
    std::vector<std::string> options;
    int64_t start, want;
  } cases[] = {
      {{"a", "b", ""}, 2, 0},  // the start option is empty
      {{"a", "b", "c"}, 2, 2}, {{"a", "b", "c"}, 3, 0}, {{"", "b", "c"}, 0, 1}, {{"", "b", "c"}, 2, 2},
  };
  // A start on an empty option or past the end gives way to the first listed one, which is 1 when
  // option 0 is empty.
  for (const auto& c : cases) {
    EXPECT_EQ(NewSelectorAt(c.options, {.Width = 100, .Start = c.start}).Index, c.want) << c.start;
  }
}

TEST(Selector, StepsSkipEmptyOptionsAndWrapRound) {
  Selector s = NewSelector("x", {"a", "", "c", ""}, 0);
  const struct {
    int64_t step, want;
  } steps[] = {{1, 2}, {1, 0}, {-1, 2}, {-1, 0}, {0, 0}};
  // From 0, a step of 1 passes the empty option and lands on 2; the next passes the empty last one
  // and wraps to 0. Steps of -1 go the same way backwards.
  for (const auto& st : steps) {
    s.Step(st.step);
    EXPECT_EQ(s.Index, st.want) << st.step;
  }
  Selector lone = NewSelector("x", {"", "b", ""}, 0);
  lone.Step(1);
  EXPECT_EQ(lone.Index, 1) << "nothing else listed";
  Selector still = s;
  still.Arrows = false;
  still.Step(1);
  EXPECT_EQ(still.Index, s.Index) << "the arrows cannot be used";
  // A refused Pick returns false, for an empty option as for an index past the end.
  EXPECT_FALSE(s.Pick(1)) << "empty";
  EXPECT_FALSE(s.Pick(9));
  EXPECT_TRUE(s.Pick(0));
  EXPECT_EQ(s.Text(), "a");
}

// The first text serves every class; an entry in classes replaces it for the class with that
// index.
uilayout::Hint hint(int64_t x0, int64_t y0, int64_t x1, int64_t y1, std::string text,
                    std::vector<std::string> classes = {}) {
  return {{{x0, y0, x1, y1}}, std::move(text), std::move(classes)};
}

TEST(HelpState, FollowsTheLastHintUnderTheCursorUntilTheClassChanges) {
  uilayout::Create form;
  // The second hint spans x 50 to 110 and y 0 to 50 once its corners are in order, so the point
  // 60, 20 lies in both hints.
  form.Hints = {hint(0, 0, 100, 100, "abajo"),
                hint(110, 50, 50, 0, "fuerza", {"f0", "f1"})};  // corners in any order
  const std::vector<std::string> classes = {"guerrero", "mago"};
  // One state goes through all the steps, because what shows over nothing is whatever the step
  // before left.
  HelpState help;
  const struct {
    int64_t x, y, cls;
    std::string_view want;
  } steps[] = {
      {-1, -1, 0, "guerrero"},                         // the class's own text first
      {10, 10, 0, "abajo"},    {60, 20, 0, "f0"},      // both hold the point: the later hint wins
      {500, 500, 0, "f0"},                             // over nothing: unchanged
      {500, 500, 1, "mago"},                           // a new class
      {60, 20, 1, "f1"},       {60, 20, 5, "fuerza"},  // no class entry: the hint's text
      {-1, -1, 7, ""},                                 // a class without a text
  };
  for (const auto& step : steps) {
    help.Follow(step.x, step.y, step.cls, classes, form);
    EXPECT_EQ(help.Text, step.want) << step.x << "," << step.y << " class " << step.cls;
  }
}

TEST(WrapWidth, BreaksAtSpacesAndLineFeedsAndKeepsLongWordsWhole) {
  // Ten pixels a character, whatever its bytes.
  const MeasureText measure = [](std::string_view s) { return 10.0 * double(text::CountCodePoints(s)); };
  // At 50 pixels the twelve-letter word measures 120 and still gets a line to itself, uncut. The
  // accented case is 8 characters but 11 bytes, so it fits 80 pixels only if characters are
  // measured.
  const struct {
    std::string_view text;
    double width;
    std::vector<std::string> want;
  } cases[] = {
      {"uno\n\ndos", 100, {"uno", "", "dos"}},
      {"uno    dos", 70, {"uno dos"}},  // exactly as wide fits
      {"uno dos", 69, {"uno", "dos"}},
      {"  uno\tdos  ", 100, {"uno dos"}},
      {"a abcdefghijkl b", 50, {"a", "abcdefghijkl", "b"}},
      {"", 50, {""}},
      {"\n", 50, {"", ""}},
      {"ñandú ñu", 80, {"ñandú ñu"}},
      {"a\xff\xfe b", 50, {"a\xff\xfe b"}},  // broken bytes measure and travel as they are
  };
  for (const auto& c : cases) EXPECT_EQ(WrapWidth(c.text, c.width, measure), c.want) << c.text;
}

TEST(Problem, ARefusalReadsItsCodeThroughWrapping) {
  // Codes without a text of their own, here 99 and 300, read as the general refusal. An error that
  // is no refusal shows its whole chain, outermost wrap first.
  const struct {
    Error error;
    std::string_view want;
  } cases[] = {
      {clientcore::Refused(5).Wrap("enter"), "Ya existe un personaje con ese nombre."},
      {clientcore::Refused(99), "El servidor rechazó el pedido."},
      {Error(clientcore::kRefused, "odd", 300), "El servidor rechazó el pedido."},
      {Error("dial: connection refused").Wrap("join"), "No se pudo conectar: join: dial: connection refused"},
  };
  for (const auto& c : cases) EXPECT_EQ(Problem(c.error), c.want);
}

}  // namespace
}  // namespace tarvik::widgets
