/*
 * Checks that a server window matching a layout entry is shown as that entry's form. Entries are
 * written as TOML, decoded and added to the test layout; a window is then opened, and the tests
 * read either the result of LayoutForm or the "form" record. Presses and typed text go through the
 * same test set as for the classic dialog, and the answers are read from the sent messages. Where
 * areas have an origin of (100, 50), the expected numbers are the entry's own plus that origin.
 */
#include <gtest/gtest.h>

#include "ui/windows/dialog.h"
#include "ui/windows/test_set.h"

namespace tarvik::windows {
namespace {

using testing::At;
using testing::Int;
using testing::Rect;
using testing::Str;

// A crafting form at (100, 50): text box, rows, two field boxes (the first digits-only), a named
// button with a tab picture, a button row, needs with two name rows and two slots.
constexpr std::string_view kCraft = R"toml(
kind = "craft"
title = "Herrería"
x = 100
y = 50
text = { area = [10, 10, 210, 52] }
rows = { area = [10, 60, 210, 160], row_height = 18, double_click = 2 }
button_row = [10, 300, 300, 324]
button_width = 80
close = { area = [280, 0, 300, 20], picture = "cerrar.png" }
labels = [{ text = "Oficio", x = 5, y = 5 }, { text = "Fuerte", x = 5, y = 20, bold = true }]
field_boxes = [{ area = [220, 60, 260, 80], digits = true }, { area = [220, 90, 260, 110] }]
chosen = { icon = [220, 120, 270, 170], name = { text = "Hacer {item}", x = 220, y = 175 } }
needs = { names = [10, 200, 150, 240], amounts = [150, 200, 200, 240], row_height = 20, slots = [{ x = 10, y = 250 }, { x = 50, y = 250 }], slot = 36, times = true }

[[buttons]]
for = "Armas"
area = [10, 170, 60, 190]
picture = "armas.png"
on = "armas-on.png"
)toml";

// A decoding error is reported with its text, and an empty entry is returned so that the test can
// go on and show its other failures.
uilayout::ServerWindow Entry(std::string_view toml) {
  auto entry = uilayout::codec::Decode<uilayout::ServerWindow>(toml);
  EXPECT_TRUE(entry.has_value()) << entry.error().Text();
  return entry ? *entry : uilayout::ServerWindow{};
}

// Joins an entry and an open window. The title given to craft matters twice: it helps to select
// the entry, and a part after the colon can name the current tab.
class Forms : public testing::SetTest {
 protected:
  void useEntry(std::string_view toml) { layout.Windows.push_back(Entry(toml)); }
  void craft(std::string title, std::vector<std::string> buttons = {"Armas", "Construir"}) {
    protocol::Window w{.Kind = 1, .Title = std::move(title), .Buttons = std::move(buttons)};
    // Keys 11 and 12 differ from the indexes 0 and 1, so a test notices when one is taken for the
    // other.
    w.Rows = {{.Key = 11, .Text = "Espada", .Icon = 300}, {.Key = 12, .Text = "Hacha", .Icon = 301}};
    // The first field meets the digits-only box of kCraft and the second the free one.
    w.Inputs = {{.Label = "Cantidad", .Value = "", .Max = 50}, {.Label = "Nota", .Value = "", .Max = 20}};
    openWindow(std::move(w));
  }
  const clientcore::OpenWindow& open() { return *game.Dialog.Open(); }
  // Looks the form up as the window code does. The result points at the entry it was made from, so
  // it must be used before layout.Windows changes.
  DialogLayout formLayout() {
    const uilayout::ServerWindow* form = FormOf(layout, open());
    EXPECT_TRUE(form);
    return LayoutForm(open(), *form, context().Measure);
  }
};

TEST_F(Forms, AWindowOfAnUnnamedKindTakesOnlyAnEntryWithoutKind) {
  openWindow({.Kind = 9, .Title = "Aviso", .Lines = {"hola"}});
  // The entry asks for a kind this window has no name for, so the classic dialog remains. The
  // second entry has no kind, and its title needs to match just the beginning of "Aviso".
  useEntry("kind = \"text\"\nrows = { area = [0, 0, 10, 10], row_height = 5 }");
  EXPECT_EQ(Str(window("dialog"), "kind"), "dialog");
  useEntry("title = \"Avi\"\nrows = { area = [0, 0, 10, 10], row_height = 5 }");
  EXPECT_EQ(Str(window("form"), "kind"), "form");
}

TEST_F(Forms, TheLineStepIsFourteenByDefaultAndNeverBelowOne) {
  // The box of 42 holds 42 / 14 = 3 lines by default. Size 0.2 gives trunc(0.76) = 0, and negative
  // values give a negative step; these are raised to 1, which leaves room for all ten lines. A
  // line height of 20 holds two.
  const struct {
    std::string text;
    int64_t step;
    size_t lines;  // of ten short lines, in a box 42 high
  } cases[] = {
      {"{ area = [0, 0, 200, 42] }", 14, 3},
      {"{ area = [0, 0, 200, 42], size = 0.2 }", 1, 10},
      {"{ area = [0, 0, 200, 42], size = -30 }", 1, 10},
      {"{ area = [0, 0, 200, 42], line_height = -4 }", 1, 10},
      {"{ area = [0, 0, 200, 42], line_height = 20 }", 20, 2},
  };
  for (const auto& c : cases) {
    const uilayout::ServerWindow entry =
        Entry("rows = { area = [0, 50, 10, 60], row_height = 5 }\ntext = " + c.text);
    // LayoutForm gets the entry directly, so the window needs neither kind nor title here.
    clientcore::OpenWindow w;
    w.Lines.assign(10, "hola");
    const DialogLayout l = LayoutForm(w, entry, context().Measure);
    EXPECT_EQ(l.LineStep, c.step) << c.text;
    EXPECT_EQ(l.Text.size(), c.lines) << c.text;
  }
  // Without a text box no line is shown.
  clientcore::OpenWindow w;
  w.Lines = {"hola"};
  EXPECT_TRUE(LayoutForm(w, Entry("rows = { area = [0, 0, 10, 10], row_height = 5 }"), context().Measure)
                  .Text.empty());
}

TEST_F(Forms, TextWrapsToTheBoxByMeasuredWidth) {
  useEntry(kCraft);
  protocol::Window w{.Kind = 1, .Title = "Herrería"};
  // 200 pixels hold 33 characters of 6.
  w.Lines = {"una dos tres cuatro cinco seis siete ocho nueve", "", "fin"};
  openWindow(std::move(w));
  // The first piece has 30 characters, and " siete" would make it 36. The box is 42 high and holds
  // three lines, the blank one included, so "fin" is cut.
  EXPECT_EQ(formLayout().Text,
            (std::vector<std::string>{"una dos tres cuatro cinco seis", "siete ocho nueve", ""}));
  const json::Value f = window("form");
  const auto& texts = At(f, "texts").Items();
  ASSERT_EQ(texts.size(), 3u);
  // Origin plus area: 100 + 10 across and 50 + 10 down, with the second line one step of 14 lower.
  EXPECT_EQ(Int(texts[1], "x"), 110);
  EXPECT_EQ(Int(texts[1], "y"), 60 + 14);
  EXPECT_EQ(Int(texts[1], "color"), 0xFFFFFF);
  EXPECT_TRUE(At(f, "list").IsNull());  // lines and no rows
}

TEST_F(Forms, RowsPerColumnFollowTheListHeight) {
  // 100 / 18 gives five whole rows. A height of 10 gives none, which is raised to one.
  for (const auto& [height, want] : {std::pair{100, 5}, std::pair{10, 1}}) {
    const auto entry = Entry("rows = { area = [0, 0, 50, " + std::to_string(height) + "], row_height = 18 }");
    EXPECT_EQ(LayoutForm(clientcore::OpenWindow{}, entry, context().Measure).PerColumn, want) << height;
  }
}

TEST_F(Forms, TheRecordPlacesEveryPieceMovedByTheOrigin) {
  useEntry(kCraft);
  // The part after the colon makes "Armas" the current tab in spite of the different case.
  // "&Cancelar" has a marker that must not reach the shown label.
  craft("Herrería: ARMAS", {"Armas", "Construir", "&Cancelar"});
  set().Press("dialog:row:0");
  const json::Value f = window("form");
  EXPECT_EQ(testing::Keys(f),
            (std::vector<std::string>{"kind", "frame", "images", "labels", "plain", "boxes", "title", "list",
                                      "texts", "fields", "chosen", "buttons", "close", "dismiss"}));
  EXPECT_TRUE(At(f, "frame").IsNull());
  EXPECT_TRUE(At(f, "images").IsArray());
  EXPECT_TRUE(At(f, "title").IsArray());
  // Not bold without a frame: a layout label; bold: an engine text in white.
  ASSERT_EQ(At(f, "labels").Items().size(), 1u);
  // The label's x of 5 plus the origin's 100.
  EXPECT_EQ(Int(At(f, "labels").Items()[0], "X"), 105);
  ASSERT_EQ(At(f, "plain").Items().size(), 1u);
  EXPECT_EQ(Int(At(f, "plain").Items()[0], "color"), 0xFFFFFF);

  const json::Value& list = At(f, "list");
  EXPECT_EQ(Rect(At(list, "rect")), (std::vector<int64_t>{110, 110, 310, 210}));
  EXPECT_EQ(Int(list, "selected"), 10 * 65536 + 36 * 256 + 106);
  const json::Value& row = At(list, "rows").Items()[0];
  EXPECT_TRUE(At(row, "chosen").AsBool());
  EXPECT_EQ(Int(At(row, "text"), "x"), 113);
  // The row is 18 high and the text 11, so the text sits 3 down and then one pixel up.
  EXPECT_EQ(Int(At(row, "text"), "y"), 110 + (18 - 11) / 2 - 1);

  const auto& buttons = At(f, "buttons").Items();
  ASSERT_EQ(buttons.size(), 3u);
  // Armas is the tab shown: its "on" picture only.
  EXPECT_EQ(Str(buttons[0], "kind"), "control");
  EXPECT_EQ(Str(At(buttons[0], "control"), "Picture"), "armas-on.png");
  // A named button uses its own area, 10 to 60 across and 170 to 190 down, moved by the origin.
  EXPECT_EQ(Rect(At(At(buttons[0], "control"), "Area")), (std::vector<int64_t>{110, 220, 160, 240}));
  // The others take the button row in order, Windows-style, without "&".
  EXPECT_EQ(Str(buttons[1], "kind"), "windows");
  // The button row starts at 10 + 100 with buttons 80 wide; the next one follows after a gap of 4.
  // "Armas" takes no place in the row.
  EXPECT_EQ(Rect(At(At(buttons[1], "control"), "Area")), (std::vector<int64_t>{110, 350, 190, 374}));
  EXPECT_EQ(Rect(At(At(buttons[2], "control"), "Area")), (std::vector<int64_t>{194, 350, 274, 374}));
  EXPECT_EQ(Str(buttons[2], "label"), "Cancelar");
  // The index counts the window's buttons, named ones included, so the second button of the row is
  // number 2.
  EXPECT_EQ(Str(buttons[2], "press"), "dialog:button:2");
  EXPECT_EQ(Str(At(f, "close"), "kind"), "control");
  EXPECT_EQ(Str(At(f, "close"), "press"), "dialog:close");
}

TEST_F(Forms, ANamedTabButtonLooksOrdinaryWithoutATabInTheTitle) {
  useEntry(kCraft);
  // Without a space after the colon the title names no tab, so the button keeps its ordinary
  // picture.
  craft("Herrería:armas");
  const json::Value f = window("form");
  const json::Value& armas = At(f, "buttons").Items()[0];
  EXPECT_EQ(Str(At(armas, "control"), "Picture"), "armas.png");
}

TEST_F(Forms, AFramedEntryWritesEveryLabelAsTextBlackByDefault) {
  // The extra keys go in front of kCraft because it ends in a [[buttons]] table; in TOML, keys
  // added after it would belong to that button.
  useEntry("frame = \"windows\"\ncaption = \"Forja\"\nwidth = 300\nheight = 330\n" + std::string(kCraft));
  craft("Herrería");
  const json::Value f = window("form");
  EXPECT_TRUE(At(f, "labels").Items().empty());
  ASSERT_EQ(At(f, "plain").Items().size(), 2u);
  EXPECT_EQ(Int(At(f, "plain").Items()[0], "color"), 0);
  // The client area runs from the origin to 100 + 300 and 50 + 330.
  EXPECT_EQ(Rect(At(At(f, "frame"), "client")), (std::vector<int64_t>{100, 50, 400, 380}));
  EXPECT_EQ(Int(At(f, "frame"), "bar"), 18);
}

TEST_F(Forms, UnnamedButtonsWithoutAButtonRowHaveNoSize) {
  useEntry("kind = \"craft\"\nrows = { area = [0, 0, 10, 10], row_height = 5 }");
  craft("x", {"Construir", "Cancelar"});
  // The buttons are still in the layout, which keeps their indexes right, but with no width they
  // take up no space.
  for (const DialogButton& b : formLayout().Buttons) EXPECT_EQ(b.Rect.Width(), 0) << b.Label;
}

TEST_F(Forms, FurtherFieldsStackInTheFieldAreaOrGoUnshown) {
  // This entry states neither kind nor title, so it fits the window of kind 3 as well.
  const std::string entry =
      "rows = { area = [0, 0, 10, 10], row_height = 5 }\n"
      "field_boxes = [{ area = [0, 20, 50, 40] }, { area = [0, 50, 50, 70] }]\n";
  protocol::Window w{.Kind = 3, .Title = "Clan"};
  w.Inputs = {{.Label = "a"}, {.Label = "b"}, {.Label = "Lema"}};
  openWindow(std::move(w));

  useEntry(entry);
  // Two boxes for three fields and no stack area: the third field has no rectangle.
  EXPECT_EQ(formLayout().Fields.size(), 2u);
  EXPECT_EQ(At(window("form"), "fields").Items().size(), 2u);

  // The first entry is removed so that the lookup can find just the one with the field area.
  layout.Windows.clear();
  useEntry(entry + "fields = { area = [100, 200, 300, 400], label_width = 60 }\n");
  const json::Value f = window("form");
  const auto& fields = At(f, "fields").Items();
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_TRUE(At(fields[0], "label").IsNull());
  // The first stacked field starts at the top of the area. 60 pixels go to the label on its left,
  // and the default height is 22.
  EXPECT_EQ(Rect(At(At(fields[2], "box"), "Area")), (std::vector<int64_t>{160, 200, 300, 222}));
  EXPECT_TRUE(At(At(fields[2], "box"), "Windows").AsBool());
  EXPECT_EQ(Str(At(fields[2], "label"), "text"), "Lema");
  EXPECT_EQ(Int(At(fields[2], "label"), "x"), 100);
}

TEST(FormDigits, DigitsAreKeptWithinTheFieldsMaximum) {
  // A maximum of 0 stands for no limit. The minus sign is dropped like other characters that are
  // not digits, so "-7" becomes "7".
  const struct {
    std::string text;
    int64_t most;
    std::string want;
  } cases[] = {{"12a3", 0, "123"},
               {"75", 50, "50"},
               {"12345678901", 0, "123456789"},
               {"", 50, ""},
               {"-7", 0, "7"},
               // Too many digits to read as a number: the first nine, not the maximum.
               {std::string(23, '9'), 5, "999999999"}};
  for (const auto& c : cases) {
    EXPECT_EQ(DigitsWithin(c.text, c.most), c.want) << c.text;
  }
}

TEST_F(Forms, AnEmptyDigitsFieldBecomesOneOnlyWhenAButtonIsPressed) {
  useEntry(kCraft);
  craft("Herrería");
  // The letter is removed in the same call that takes the typed text, so the stored value holds
  // digits alone.
  frame({}, "4a");
  set().DialogKeys();
  EXPECT_EQ(open().Values[0], "4");
  frame({gfx::Key::Backspace});
  set().DialogKeys();
  // While the user is typing, the field may stay blank; the 1 is filled in by the button press
  // below and is part of the answer.
  EXPECT_EQ(open().Values[0], "");
  set().Press("dialog:button:1");
  ASSERT_TRUE(last<protocol::WindowAction>());
  EXPECT_EQ(last<protocol::WindowAction>()->Values[0], "1");
}

TEST_F(Forms, NeedsAreMultipliedByTheTypedAmountAndStopAtTheNamesBox) {
  useEntry(kCraft);
  // The needs arrive in a message of their own, ahead of the window, with the row key as text.
  // They must still be there once the window opens.
  game.Apply(protocol::Message(protocol::Ext{
      .Name = std::string(protocol::kCraftNeedsExt),
      .Payload = R"({"11":[{"name":"Hierro","amount":2,"icon":5},{"name":"Madera","amount":1,"icon":6},)"
                 R"({"name":"Carbón","amount":4,"icon":7}]})"}));
  craft("Herrería");
  ASSERT_EQ(game.Dialog.Needs().size(), 1u);
  set().Press("dialog:row:0");
  // Collects the text pieces in the order written and passes over fills and icons.
  const auto texts = [&] {
    std::vector<std::string> out;
    const json::Value f = window("form");
    for (const json::Value& piece : At(f, "chosen").Items())
      if (const json::Value* t = piece.Find("text")) out.push_back(Str(*t, "text"));
    return out;
  };
  // Empty first field: times 1. Two rows of names fit; the third need is cut with its slot.
  EXPECT_EQ(texts(), (std::vector<std::string>{"Hacer Espada", "Hierro", "2", "2", "Madera", "1", "1"}));
  // The space is trimmed before the number is read, so the amounts are 3 * 2 and 3 * 1.
  game.Dialog.Open()->Values[0] = " 3";
  EXPECT_EQ(texts(), (std::vector<std::string>{"Hacer Espada", "Hierro", "6", "6", "Madera", "3", "3"}));
  game.Dialog.Open()->Values[0] = "0";
  // Zero counts as 1, so the first amount is 2 again.
  EXPECT_EQ(texts()[2], "2");
}

TEST_F(Forms, AChosenRowShowsItsIconCentredInTheIconBox) {
  useEntry(kCraft);
  craft("Herrería");
  set().Press("dialog:row:1");
  const json::Value f = window("form");
  // The entry gives no background, so the icon is the first piece and not a fill.
  const json::Value& icon = At(At(f, "chosen").Items()[0], "icon");
  EXPECT_EQ(Int(icon, "graphic"), 301);
  EXPECT_EQ(Int(icon, "x"), 320 + (50 - 32) / 2);
  EXPECT_EQ(Int(icon, "y"), 170 + (50 - 32) / 2);
  EXPECT_EQ(At(At(f, "chosen").Items()[0], "fill").IsNull(), true);
}

TEST_F(Forms, ASecondClickOnARowWithinThirtyTicksPressesTheDoubleClickButton) {
  useEntry(kCraft);
  craft("Herrería");
  set().Press("dialog:row:1");
  // Within the limit, so the second press counts as a double click.
  tick += 20;
  set().Press("dialog:row:1");
  ASSERT_TRUE(last<protocol::WindowAction>());
  // The entry's double_click = 2 counts buttons from 1, while the answer counts from 0.
  EXPECT_EQ(last<protocol::WindowAction>()->Button, 1);
  EXPECT_EQ(last<protocol::WindowAction>()->Row, 12);
  // A third press one tick later sends nothing more: the pair before it is used up.
  tick += 1;
  set().Press("dialog:row:1");
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(Forms, StepArrowsChangeANumberWithinItsMaximum) {
  useEntry(kCraft);
  craft("Herrería");
  // One step reaches the maximum of 50, and the second must stay there.
  game.Dialog.Open()->Values[0] = "49";
  set().Press("dialog:step:0:1");
  set().Press("dialog:step:0:1");
  EXPECT_EQ(open().Values[0], "50");
  set().Press("dialog:step:0:2");
  set().Press("dialog:step:5:-1");
  // A step of 2 and a field that does not exist both leave the value as it was.
  EXPECT_EQ(open().Values[0], "50");
  set().Press("dialog:step:0:-1");
  EXPECT_EQ(open().Values[0], "49");
}

TEST_F(Forms, OnlyAFieldWithABoxOfItsOwnSteps) {
  // One field box and a field area: the second field is stacked, has no arrows and never steps.
  useEntry(
      "rows = { area = [0, 0, 10, 10], row_height = 5 }\n"
      "field_boxes = [{ area = [0, 20, 50, 40], digits = true }]\n"
      "fields = { area = [100, 200, 300, 400] }\n");
  protocol::Window w{.Kind = 1, .Title = "Herrería"};
  w.Inputs = {{.Label = "Cantidad", .Value = "5", .Max = 50}, {.Label = "Veces", .Value = "5", .Max = 50}};
  openWindow(std::move(w));
  // Both fields have a place on the form, so the refused step below comes from the missing box and
  // not from a missing field.
  ASSERT_EQ(formLayout().Fields.size(), 2u);
  set().Press("dialog:step:1:1");
  EXPECT_EQ(open().Values[1], "5");
  set().Press("dialog:step:0:1");
  EXPECT_EQ(open().Values[0], "6");
}

}  // namespace
}  // namespace tarvik::windows
