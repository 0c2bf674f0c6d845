/*
 * Drives the sheet through the window set as the play screen would: open it by name, feed frames
 * of keys and text or press texts, then read the JSON record and the lines and messages that went
 * out. The fixture puts one sheet, "invitar", in the layout, and tests that need another shape add
 * or swap in their own. Two tests go around the shared set: one calls LinesOf directly, the other
 * builds a set whose press callback opens a sheet.
 */
#include "ui/windows/sheet.h"

#include <gtest/gtest.h>

#include "ui/windows/test_set.h"

namespace tarvik::windows {
namespace {

using testing::At;
using testing::Int;
using testing::Rect;
using testing::Str;

// The origin (100, 40) is not zero, so a piece left unmoved shows up in the checks. The inputs
// cover the three kinds in order: 0 plain, 1 a list whose first option is empty, 2 many-line with
// a limit of 3.
constexpr std::string_view kInvite = R"toml(
name = "invitar"
x = 100
y = 40
ask = "clan.info"
close = { area = [180, 0, 200, 20] }
answers = [{ name = "clan.lema", x = 10, y = 10 }, { name = "clan.escudo", x = 10, y = 30, picture = "escudos/%s.png" },
           { name = "nunca", x = 0, y = 0 }]
fields = [{ name = "name", area = [10, 50, 150, 70] },
          { name = "clan", area = [10, 80, 150, 200], options = ["", "Alpha", "Beta"] },
          { name = "nota", area = [10, 100, 110, 200], lines = true, max = 3 }]
buttons = [{ area = [10, 220, 60, 240], action = "line:/invitar {name} {clan}" },
           { area = [70, 220, 120, 240], action = "type:/cmsg {name}", clear = true },
           { area = [130, 220, 180, 240], action = "close" },
           { area = [0, 0, 1, 1], action = "line:/ya", close = true }]
)toml";

class Sheets : public testing::SetTest {
 protected:
  Sheets() {
    auto sheet = uilayout::codec::Decode<uilayout::Sheet>(kInvite);
    EXPECT_TRUE(sheet.has_value()) << sheet.error().Text();
    if (sheet) layout.Sheets.push_back(*sheet);
  }
  // One frame carries the text with no key pressed, and SheetKeys then handles that frame.
  void type(std::string text) {
    frame({}, std::move(text));
    set().SheetKeys();
  }
  // Read anew on each call, so a check after a press must call it again.
  json::Value record() { return window("sheet"); }
  json::Value field(size_t i) { return At(record(), "fields").Items()[i]; }
};

TEST_F(Sheets, ALineButtonComposesTrimmedValuesAndTheChosenOption) {
  set().OpenSheet("invitar");
  type("  Pedro ");
  EXPECT_TRUE(set().Press("sheet:button:0"));
  // The blanks around the typed name are gone; the one at the end is the template's own, between
  // {name} and the still empty {clan}.
  EXPECT_EQ(presses, (std::vector<std::string>{"line:/invitar Pedro "}));
  EXPECT_TRUE(set().SheetOpen());  // a line button without close leaves the sheet open

  set().Press("sheet:combo:1");
  EXPECT_TRUE(At(field(1), "open").AsBool());
  set().Press("sheet:choose:1:2");
  EXPECT_FALSE(At(field(1), "open").AsBool());
  set().Press("sheet:combo:1");
  set().Press("sheet:choose:1:0");  // the empty option is no choice: the list closes, Beta stays
  set().Press("sheet:button:0");
  EXPECT_EQ(presses.back(), "line:/invitar Pedro Beta");
}

TEST_F(Sheets, AnyPressWhileAListIsOpenOnlyClosesIt) {
  set().OpenSheet("invitar");
  // In turn: a button, a choice for another field, an option out of range and a "combo" without a
  // number. The list is opened again in each round because the press before closed it.
  for (const char* press : {"sheet:button:0", "sheet:choose:0:1", "sheet:choose:1:9", "sheet:combo:close"}) {
    set().Press("sheet:combo:1");
    set().Press(press);
    EXPECT_FALSE(At(field(1), "open").AsBool()) << press;
    EXPECT_EQ(Int(field(1), "index"), 0) << press;
  }
  // The press of button 0 was swallowed too, so no line went out.
  EXPECT_TRUE(presses.empty());
}

TEST_F(Sheets, ButtonsCloseAsTheirActionsAndFlagsSay) {
  set().OpenSheet("invitar");
  set().Press("sheet:button:2");  // "close" sends nothing
  EXPECT_FALSE(set().SheetOpen());
  EXPECT_TRUE(presses.empty());

  set().OpenSheet("invitar");
  type("Ana");
  set().Press("sheet:button:1");  // "type:" always closes; clear empties the values
  // "Ana" is still in the line although the button clears the values, because the line is composed
  // first.
  EXPECT_EQ(presses, (std::vector<std::string>{"type:/cmsg Ana"}));
  EXPECT_FALSE(set().SheetOpen());

  set().OpenSheet("invitar");
  set().Press("sheet:button:3");
  EXPECT_EQ(presses.back(), "line:/ya");
  EXPECT_FALSE(set().SheetOpen());
}

TEST_F(Sheets, FieldsCountCharactersUpToTheirLimitAndTabSkipsLists) {
  set().OpenSheet("invitar");
  type(std::string(120, 'a'));
  EXPECT_EQ(Str(field(0), "shown"), std::string(100, 'a') + "_");  // max 0 takes 100
  frame({gfx::Key::Tab});
  set().SheetKeys();  // past the list to the many-line field
  // Four characters in seven bytes: a limit of 3 counted in bytes would cut inside the second
  // letter.
  type("ñéü!");
  EXPECT_EQ(At(field(2), "lines").Items()[0].Text(), "ñéü_");
  // From field 2 of three the search wraps round: (2 + 1) % 3 = 0.
  frame({gfx::Key::Tab});
  set().SheetKeys();
  EXPECT_TRUE(At(field(0), "focused").AsBool());
  set().Press("sheet:field:1");  // a list takes no focus
  EXPECT_TRUE(At(field(0), "focused").AsBool());
}

// With no field to focus, typing, a field press and Tab must all leave the record as it began,
// with option 0 chosen.
TEST_F(Sheets, ASheetWhoseOnlyFieldIsAListHasNoFocus) {
  layout.Sheets.push_back({.Name = "solo", .Inputs = {{.Name = "c", .Options = {"a", "b"}}}});
  set().OpenSheet("solo");
  type("x");
  set().Press("sheet:field:0");
  frame({gfx::Key::Tab});
  set().SheetKeys();
  const json::Value f = field(0);
  EXPECT_EQ(Str(f, "kind"), "combo");
  EXPECT_EQ(Str(f, "shown"), "a");
  EXPECT_FALSE(At(f, "focused").AsBool());
}

TEST_F(Sheets, AManyLineFieldShowsTheLastLinesThatFit) {
  // 100 high at size 11: a line height of 14 and six rows.
  layout.Sheets.push_back(
      {.Name = "carta", .Inputs = {{.Field = {.Area = {{0, 0, 68, 100}}}, .Name = "texto", .Lines = true}}});
  set().OpenSheet("carta");
  // The text wraps into seven lines, "uno dos" first, and six rows drop that one. The cursor mark
  // counts in the width: "nueve diez" would fill ten characters exactly, but "nueve diez_" has
  // eleven, so "diez_" gets its own line.
  type("uno dos tres cuatro cinco seis siete ocho nueve diez");  // 60 pixels hold ten characters
  const json::Value f = field(0);
  EXPECT_EQ(Str(f, "kind"), "lines");
  EXPECT_EQ(Int(f, "size"), 11);
  std::vector<std::string> lines;
  for (const json::Value& l : At(f, "lines").Items()) lines.push_back(l.Text());
  EXPECT_EQ(lines,
            (std::vector<std::string>{"tres", "cuatro", "cinco seis", "siete ocho", "nueve", "diez_"}));
}

TEST_F(Sheets, ATinyOrNegativeSizeStillShowsOneLine) {
  // 1.3 times the size rounds to -26 and to 0; both are raised to a line height of 1, which avoids
  // a division by zero.
  for (const double size : {-20.0, 0.1}) {
    layout.Sheets = {
        {.Name = "s", .Inputs = {{.Field = {.Area = {{0, 0, 100, 30}}, .Size = size}, .Lines = true}}}};
    OpenSheet sheet(layout.Sheets[0]);
    sheet.Values[0] = "a b c";
    EXPECT_FALSE(LinesOf(sheet, 0, context().Measure).Lines.empty()) << size;
  }
}

TEST_F(Sheets, AnswersShowServerValuesAndPicturesOnlyOfSafeNames) {
  set().OpenSheet("invitar");
  ASSERT_TRUE(last<protocol::ExtCall>());
  EXPECT_EQ(last<protocol::ExtCall>()->Name, "clan.info");
  // The server has sent no value yet, so all three answers are left out. "nunca" gets none later
  // either, which is why the counts below stop at two.
  EXPECT_TRUE(At(record(), "answers").Items().empty());
  EXPECT_TRUE(At(record(), "images").IsNull());

  const struct {
    std::string shield;
    std::string picture;  // empty: the answer is left out
  } cases[] = {{"mago", "escudos/mago.png"}, {"../x", ""}, {"a.b", ""}, {"", ""}};
  // One game runs through the cases, so each new shield replaces the one before while the motto
  // stays.
  for (const auto& c : cases) {
    game.Apply(protocol::Message(protocol::Ext{.Name = "clan.lema", .Payload = "Unidos"}));
    game.Apply(protocol::Message(protocol::Ext{.Name = "clan.escudo", .Payload = c.shield}));
    const json::Value answers = At(record(), "answers");
    ASSERT_EQ(answers.Items().size(), c.picture.empty() ? 1u : 2u) << c.shield;
    EXPECT_EQ(Str(answers.Items()[0], "text"), "Unidos");
    EXPECT_EQ(Int(answers.Items()[0], "X"), 110);
    if (!c.picture.empty()) {
      EXPECT_EQ(Str(answers.Items()[1], "picture"), c.picture);
    }
  }
  game.Apply(protocol::Message(protocol::Ext{.Name = "clan.escudo", .Payload = "mago"}));
  set().OpenSheet("invitar");  // every opening asks again, and the old values show at once
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_EQ(At(record(), "answers").Items().size(), 2u);
}

TEST_F(Sheets, TheRecordMovesEveryPieceByTheOrigin) {
  set().OpenSheet("invitar");
  const json::Value r = record();
  EXPECT_EQ(testing::Keys(r), (std::vector<std::string>{"kind", "images", "labels", "boxes", "answers",
                                                        "fields", "buttons", "close"}));
  EXPECT_EQ(Rect(At(At(r, "close"), "Area")), (std::vector<int64_t>{280, 40, 300, 60}));
  EXPECT_EQ(Rect(At(At(r, "buttons").Items()[0], "Area")), (std::vector<int64_t>{110, 260, 160, 280}));
  const json::Value combo = At(r, "fields").Items()[1];
  EXPECT_EQ(testing::Keys(combo), (std::vector<std::string>{"kind", "field", "shown", "focused", "lines",
                                                            "size", "box", "open", "index", "listed"}));
  // The field's area ends at 200, which would move to 240; the box ends at 120 + 21 instead.
  EXPECT_EQ(Rect(At(combo, "box")), (std::vector<int64_t>{110, 120, 250, 141}));  // 21 high
  ASSERT_EQ(At(combo, "listed").Items().size(), 2u);
  // The empty option is not listed but keeps number 0, so the first entry is 1.
  EXPECT_EQ(Int(At(combo, "listed").Items()[0], "index"), 1);
  EXPECT_EQ(Rect(At(At(At(r, "fields").Items()[0], "field"), "Area")),
            (std::vector<int64_t>{110, 90, 250, 110}));
}

TEST_F(Sheets, ALayoutButtonsSheetPressOpensTheSheetThroughThePlayScreen) {
  // False means the press was not taken, which leaves it to the caller.
  EXPECT_FALSE(set().Press("sheet:invitar"));  // no sheet open: the play screen opens it
  set().OpenSheet("invitar");
  EXPECT_FALSE(set().Press("sheet:otra"));  // another sheet replaces this one there
  EXPECT_TRUE(set().Press("sheet:close"));
  EXPECT_FALSE(set().SheetOpen());
  set().OpenSheet("ninguna");
  EXPECT_FALSE(set().SheetOpen());
}

TEST_F(Sheets, ALineThatOpensAnotherSheetLeavesThatOneOpen) {
  layout.Sheets.push_back({.Name = "otra"});
  auto c = context();
  // The callback needs the set, and the set needs the context holding the callback, so the pointer
  // is filled in once the set exists.
  Set* self = nullptr;
  c.Press = [&](std::string_view line) {
    presses.emplace_back(line);
    self->OpenSheet("otra");
  };
  Set s(std::move(c));
  self = &s;
  // Button 3 closes its sheet, and must do so before its line goes out: a later reset would close
  // the sheet that line just opened. "otra" has no fields, so an empty list tells it from
  // "invitar".
  for (const char* button : {"sheet:button:0", "sheet:button:3"}) {  // stays open, then closes itself
    s.OpenSheet("invitar");
    EXPECT_TRUE(s.Press(button));
    EXPECT_TRUE(s.SheetOpen()) << button;
    auto parsed = json::Parse(s.State());
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(At(parsed->Items()[0], "fields").Items().empty()) << button;  // the other sheet
  }
}

TEST_F(Sheets, EscapeClosesTheSheetAndItTakesTheKeyboard) {
  set().OpenSheet("invitar");
  frame({gfx::Key::Escape});
  // Still true in the frame whose Escape closes the sheet; only the next call, with none open,
  // gives false.
  EXPECT_TRUE(set().SheetKeys());
  EXPECT_FALSE(set().SheetOpen());
  EXPECT_FALSE(set().SheetKeys());
}

}  // namespace
}  // namespace tarvik::windows
