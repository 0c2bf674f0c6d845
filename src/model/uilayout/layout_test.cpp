/*
 * Feeds TOML texts to the layout reader and compares what comes out: the decoded record, the text
 * of the first failure, or the JSON. Doc gives a short text that passes, and the tables of cases
 * add to it what they want to see accepted or refused. Each Case pairs a text with its message,
 * and an empty message means that the text must pass. In two of the tables the word toml stands
 * for any error of the decoding step, which comes before the checks.
 */
#include "model/uilayout/layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/files/file.h"
#include "foundation/files/scratch.h"

namespace tarvik::uilayout {
namespace {

// A layout that passes, with room for more keys in the inventory and spell tables and for
// further sections after it.
std::string Doc(std::string_view extra, std::string_view inventory = "", std::string_view spells = "") {
  // Doubled braces are fmt's way to write one brace; the single pairs take the arguments.
  // inventory and spells land inside inline tables, so they must begin with a comma: ", linez = 3"
  // gives slot = 1, linez = 3. extra comes last because a section header in it would swallow the
  // top-level keys after it.
  return fmt::format(
      "screen = {{ width = 800, height = 600 }}\n"
      "console = {{ lines = 1, line_height = 1, width = 1 }}\n"
      "inventory = {{ columns = 1, rows = 1, slot = 1{} }}\n"
      "spells = {{ lines = 1, line_height = 1{} }}\n{}",
      inventory, spells, extra);
}

// Gives the empty string for a text that passes, the value Case uses for success. Errors of the
// decoder and of Check both come back through it, since Parse runs the two in turn.
std::string CheckMessage(const std::string& text) {
  auto layout = Parse(text);
  return layout ? "" : layout.error().Text();
}

TEST(Layout, BuiltinHoldsTheClassicPanel) {
  const Layout layout = BuiltinLayout();
  EXPECT_EQ(layout.Screen, (Size{800, 600}));
  EXPECT_EQ(layout.Console.ChatY, 112);
  ASSERT_EQ(layout.Bars.size(), 5u);
  EXPECT_EQ(layout.Bars[2].Gauge, "health");
  EXPECT_EQ(layout.Bars[2].X, 571);
  ASSERT_EQ(layout.Labels.size(), 6u);
  EXPECT_EQ(layout.Labels[4].When, "combat");
  ASSERT_EQ(layout.Buttons.size(), 5u);
  EXPECT_EQ(layout.Buttons[1].Action, "line:clanes");
  ASSERT_EQ(layout.Spells.Buttons.size(), 4u);
  EXPECT_EQ(layout.Spells.Buttons[2].Label, "↑");
  EXPECT_EQ(layout.Spells.Empty, "(Vacío)");
  ASSERT_TRUE(layout.Create);
  EXPECT_EQ(layout.Create->Gender.Label, "Género");
  EXPECT_EQ(layout.Create->MessageWidth, 48);
  // None of these optional sections may appear in the classic layout; [create] is the one that
  // must, since CreateScreen reads it from there without a test.
  EXPECT_FALSE(layout.Minimap || layout.Clock || layout.WorldMap || layout.Rain || layout.Options ||
               layout.Shop || layout.Bank || layout.Skills || layout.Amount);
  EXPECT_TRUE(layout.Widgets.empty() && layout.Windows.empty() && layout.Sheets.empty());
  EXPECT_EQ(layout.Inventory.SlotArea(7), (Rectangle{650, 188, 682, 220}));
}

TEST(Layout, LoadFallsBackOnlyForAMissingFile) {
  const files::ScratchFolder scratch("uilayout");
  const files::Path& root = scratch.Root();
  std::filesystem::create_directories(root / "ui");
  auto builtin = Load(root);
  ASSERT_TRUE(builtin) << builtin.error().Text();
  EXPECT_EQ(*builtin, BuiltinLayout());

  std::filesystem::create_directories(root / "ui" / "layout.toml");  // a folder: reading fails otherwise
  auto unreadable = Load(root);
  ASSERT_FALSE(unreadable);
  EXPECT_FALSE(unreadable.error().Text().starts_with("ui/layout.toml: "));
  // The folder must go first, for a file cannot be opened for writing under the name of a folder.
  std::filesystem::remove_all(root / "ui" / "layout.toml");

  // The temporary stream creates the file and closes it within this statement. An empty text
  // decodes into a record of defaults, so the first check, on the screen's size, is what fails.
  std::ofstream(root / "ui" / "layout.toml") << "";
  auto empty = Load(root);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().Text(), "ui/layout.toml: screen: want a width and a height");
}

TEST(Layout, DecodingIsStrict) {
  EXPECT_TRUE(Parse(Doc("")));
  // Unknown names are tried at several depths, from a whole section to a key in a nested entry.
  // The others have a wrong shape: three numbers for an area, 1.5 or 2.0 for an integer, a number
  // for a text.
  for (const std::string& text : {
           Doc("[oops]\n"),
           Doc("", ", linez = 3"),
           Doc("[[bars]]\ngauge = \"mana\"\nextra = 1\n"),
           Doc("[[buttons]]\narea = [1, 2, 3]\naction = \"quit\"\n"),
           Doc("[[labels]]\ntext = \"a\"\nx = 1.5\n"),
           Doc("[[labels]]\ntext = 3\n"),
           Doc("[[windows]]\nkind = \"craft\"\nwidth = 1\nheight = 1\nbutton_gap = 2.0\n"),
           Doc("[[windows]]\n[[windows.buttons]]\nfro = \"OK\"\n"),
           Doc("[[sheets]]\n[[sheets.fields]]\nname = \"a\"\nareas = [0, 0, 1, 1]\n"),
       }) {
    EXPECT_FALSE(Parse(text)) << text;
  }
  // Integers fill decimals; connect takes anything.
  auto layout =
      Parse(Doc("connect = { host = \"a\", ports = [1, 2], at = 1979-05-27T07:32:00Z }\n[[labels]]\ntext = "
                "\"a\"\nsize = 12\n"));
  ASSERT_TRUE(layout) << layout.error().Text();
  EXPECT_EQ(layout->Labels[0].Size, 12);
  EXPECT_TRUE(layout->Connect.IsObject());
}

// A button_gap of 0 and no button_gap at all must stay apart after decoding, which the optional
// member makes possible. The two texts differ in that key alone.
TEST(Layout, AbsentIsNotZero) {
  auto gap =
      Parse(Doc("[[windows]]\nwidth = 1\nheight = 1\nrows = { area = [0, 0, 5, 5], row_height = 1 }\n"
                "close = { area = [0, 0, 5, 5] }\nbutton_gap = 0\n"));
  ASSERT_TRUE(gap) << gap.error().Text();
  EXPECT_EQ(gap->Windows[0].ButtonGap, std::optional<int64_t>(0));
  auto none =
      Parse(Doc("[[windows]]\nwidth = 1\nheight = 1\nrows = { area = [0, 0, 5, 5], row_height = 1 }\n"
                "close = { area = [0, 0, 5, 5] }\n"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Windows[0].ButtonGap, std::nullopt);
}

// Part of the expected wording, in the order the checks print it; a new placeholder has to be
// added here at the same place.
const std::string kPlaceholderList =
    "[name level exp next_level strength agility gold map_name map x y item fps exp_percent]";
const std::string kColourWant = "want #rrggbb or one of white, yellow, grey, red";
// A window that passes with its size, rows and close. The text ends inside the [[windows]] entry,
// so a key appended to it belongs to that window, while [[windows.buttons]] opens a list under it.
const std::string kWindow =
    "[[windows]]\nwidth = 10\nheight = 10\nrows = { area = [0, 0, 5, 5], row_height = 1 }\n"
    "close = { area = [0, 0, 5, 5] }\n";
const std::string kWorldMap = "[world_map]\npicture = \"m{map}.png\"\narea = [0, 0, 10, 10]\n";

struct Case {
  std::string Text;
  std::string Want;  // empty: passes
};

// Colours show three ways to miss: #abc is too short, abcdef0 has the 7 characters of #rrggbb but
// no #, and pink is not a known name. An item name beside one label is reported as labels[1],
// since it counts on after the labels.
TEST(Layout, PanelChecks) {
  // The first two texts go without Doc because they lack whole sections: the empty one stops at
  // the screen, the other at the console. Further down, a lone { is unclosed and fails, while a
  // lone } is plain text and passes.
  const Case cases[] = {
      {"", "screen: want a width and a height"},
      {"screen = { width = 1, height = 1 }\n", "console: want lines, line_height and width"},
      {Doc("[[images]]\npath = \"a\"\nwhen = \"never\"\n"),
       "images[0]: when \"never\": want one of [combat inventory spells menu]"},
      {Doc("[[images]]\npath = \"ui/{bad}.png\"\n"), "images[0]: {bad}: want one of " + kPlaceholderList},
      {Doc("[[bars]]\ngauge = \"gold\"\n"),
       "bars[0]: gauge \"gold\": want one of [health mana stamina hunger thirst exp]"},
      {Doc("[[bars]]\ngauge = \"mana\"\ncolor = \"#abc\"\n"), "bars[0]: colour \"#abc\": " + kColourWant},
      {Doc("[[bars]]\ngauge = \"mana\"\ncolor = \"#AbCdEf\"\n"), ""},
      {Doc("[[bars]]\ngauge = \"mana\"\ncolor = \"abcdef0\"\n"),
       "bars[0]: colour \"abcdef0\": " + kColourWant},
      {Doc("[[labels]]\ntext = \"{\"\n"), "labels[0]: \"{\" has an unclosed {"},
      {Doc("[[labels]]\ntext = \"{}\"\n"), "labels[0]: {}: want one of " + kPlaceholderList},
      {Doc("[[labels]]\ntext = \"a}\"\n"), ""},
      {Doc("[[labels]]\ntext = \"x\"\nalign = \"middle\"\n"),
       "labels[0]: align \"middle\": want left, center or right"},
      {Doc("[[labels]]\ntext = \"x\"\n", ", item_name = { text = \"{item}\", color = \"pink\" }"),
       "labels[1]: colour \"pink\": " + kColourWant},
      {Doc("[[buttons]]\narea = [0, 0, 1, 1]\naction = \"jump\"\n"),
       "buttons[0]: action \"jump\": want one of [options skills drop_gold inventory spells menu minimize "
       "quit map], "
       "line:TEXT, type:TEXT or sheet:NAME"},
      {Doc("[[buttons]]\naction = \"line:\"\n"), ""},
      {Doc("[[buttons]]\naction = \"skills\"\nwhen = \"always\"\n"),
       "buttons[0]: when \"always\": want one of [combat inventory spells menu]"},
      {Doc("[[widgets]]\nname = \"" + std::string(65, 'w') + "\"\nkind = \"text\"\n"),
       "widgets[0]: want a name of up to 64 bytes"},
      {Doc("[[widgets]]\nname = \"" + std::string(64, 'w') + "\"\nkind = \"text\"\n"), ""},
      {Doc("[[widgets]]\nname = \"w\"\nkind = \"list\"\n"), "widgets[0]: kind \"list\": want text or button"},
      {Doc("[[widgets]]\nname = \"w\"\nkind = \"button\"\nlabel = \"Go\"\n"),
       "widgets[0]: a button wants a label and a width"},
      {Doc("[clock]\npath = \"c%d.png\"\n"), ""},
      {Doc("[clock]\npath = \"c%d%d.png\"\n"), "clock: path \"c%d%d.png\": want one %d for the hour"},
      {Doc("[clock]\npath = \"c%d%.png\"\n"), "clock: path \"c%d%.png\": want one %d for the hour"},
      {Doc("[rain]\nsheet = 1\n"),
       "rain: want a sheet, width, height, frames, columns and frame_ms, all positive"},
      {Doc("", "", ", background = \"blue\""), "spells.background: colour \"blue\": " + kColourWant},
      {Doc("", "", ", buttons = [{ action = \"fire\" }]"),
       "spells.buttons[0]: action \"fire\": want cast, info, up or down"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMessage(c.Text), c.Want) << c.Text;
}

// A screen larger than a window can be is refused; the numbers are those a file may hold, cast
// to a window's int they would make a 1 x 1 or 1 x 600 window.
TEST(Layout, ScreenFitsAWindow) {
  const auto screen = [](std::string_view w, std::string_view h) {
    std::string doc = Doc("");
    // Swaps out the first line of Doc, which holds the screen; find stops at its line break, so
    // the break and the rest stay.
    doc.replace(0, doc.find('\n'), fmt::format("screen = {{ width = {}, height = {} }}", w, h));
    return doc;
  };
  // 8192 is the last side that passes and 8193 the first that fails. The most negative 64-bit
  // number gets the message about a missing size instead, because the test for 0 or less comes
  // before the one for the maximum.
  const Case cases[] = {
      {screen("8192", "8192"), ""},
      {screen("8193", "600"), "screen 8193x600: larger than a window can be, want up to 8192 a side"},
      {screen("2147483648", "600"),
       "screen 2147483648x600: larger than a window can be, want up to 8192 a side"},
      {screen("4294967296", "600"),
       "screen 4294967296x600: larger than a window can be, want up to 8192 a side"},
      {screen("800", "4294967297"),
       "screen 800x4294967297: larger than a window can be, want up to 8192 a side"},
      {screen("9223372036854775807", "9223372036854775807"),
       "screen 9223372036854775807x9223372036854775807: larger than a window can be, want up to 8192 a side"},
      {screen("-9223372036854775808", "600"), "screen: want a width and a height"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMessage(c.Text), c.Want) << c.Text;
}

// Areas are not judged alike: the minimap takes corners in reverse order, [10, 10, 0, 0], and
// refuses [0, 0, 0, 5], which has no width, but a map button with [10, 0, 0, 10] is refused.
TEST(Layout, MapAndOptionChecks) {
  // A list's selected runs from 0 up to the number of items, that number included: 2 passes with
  // two items, while 1 fails with none and the message says 0 to 0. pref is judged by the kind of
  // item, so music_volume fails on a check box, and a label takes no pref at all, shown as an
  // empty list.
  const Case cases[] = {
      {Doc("[minimap]\narea = [10, 10, 0, 0]\n"), ""},
      {Doc("[minimap]\narea = [0, 0, 0, 5]\n"), "minimap: want an area"},
      {Doc("[minimap]\narea = [0, 0, 5, 5]\nfollow = true\n"),
       "minimap: following the player wants a picture of each map"},
      {Doc("[minimap]\narea = [0, 0, 5, 5]\nmarker = \"blue\"\n"),
       "minimap: colour \"blue\": " + kColourWant},
      {Doc("[world_map]\narea = [0, 0, 10, 10]\n"), "world_map: want a picture of each map"},
      {Doc("[world_map]\npicture = \"m.png\"\narea = [0, 0, 0, 10]\n"),
       "world_map: want an area for the map"},
      {Doc(kWorldMap + "fit = \"cover\"\n"), "world_map: fit \"cover\": want contain, or none"},
      {Doc(kWorldMap + "[[world_map.buttons]]\naction = \"map\"\narea = [10, 0, 0, 10]\n"),
       "world_map.buttons[0]: want an area with a size"},
      {Doc(kWorldMap + "[[world_map.maps]]\nmap = 0\narea = [0, 0, 5, 5]\n"),
       "world_map.maps[0]: want the number of a map"},
      {Doc(kWorldMap + "[[world_map.maps]]\nmap = 2\narea = [0, 0, 5, 5]\npicture = \"b.png\"\n"), ""},
      {Doc(kWorldMap + "close = { picture = \"x.png\" }\n"), "world_map.close: want an area with a size"},
      {Doc("[options]\nwidth = 50\nheight = 50\n"), ""},
      {Doc("[options]\nwidth = 50\nheight = 49\n"), "options: want a width and a height of 50 or more"},
      {Doc("[options]\nwidth = 50\nheight = 50\n[[options.items]]\nkind = \"knob\"\n"),
       "options.items[0]: kind \"knob\": want one of [frame check button slider label list combo box radio "
       "percent]"},
      {Doc("[options]\nwidth = 50\nheight = 50\n[[options.items]]\nkind = \"label\"\n"),
       "options.items[0]: want an area with a size"},
      {Doc("[options]\nwidth = 50\nheight = 50\n[[options.items]]\nkind = \"check\"\narea = [0, 0, 5, 5]\n"
           "pref = \"music_volume\"\n"),
       "options.items[0]: pref \"music_volume\": want one of [music sound names fullscreen tips]"},
      {Doc("[options]\nwidth = 50\nheight = 50\n[[options.items]]\nkind = \"label\"\narea = [0, 0, 5, 5]\n"
           "pref = \"music\"\n"),
       "options.items[0]: pref \"music\": want one of []"},
      {Doc("[options]\nwidth = 50\nheight = 50\n[[options.items]]\nkind = \"label\"\narea = [0, 0, 5, 5]\n"
           "action = \"close\"\n"),
       "options.items[0]: action \"close\": only buttons, one of [close music_less music_more sound_less "
       "sound_more "
       "world_map]"},
      {Doc("[options]\nwidth = 50\nheight = 50\n[[options.items]]\nkind = \"list\"\narea = [0, 0, 5, 5]\n"
           "items = [\"a\", \"b\"]\nselected = 2\n"),
       ""},
      {Doc("[options]\nwidth = 50\nheight = 50\n[[options.items]]\nkind = \"list\"\narea = [0, 0, 5, 5]\n"
           "selected = 1\n"),
       "options.items[0]: selected 1: want 0 to 0"},
      {Doc("[options]\nwidth = 50\nheight = 50\n[[options.items]]\nkind = \"label\"\narea = [0, 0, 5, 5]\n"
           "align = \"right\"\n"),
       "options.items[0]: align \"right\": want left or center"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMessage(c.Text), c.Want) << c.Text;
}

TEST(Layout, WindowAndAmountChecks) {
  // A text area of [10, 10, 10, 50] has height but no width, as 10 - 10 is 0. A painted button is
  // tried twice, once without for and once without area, since it wants both. The [amount] text
  // leaves out the all button, so that is the one named.
  const Case cases[] = {
      {Doc(kWindow), ""},
      {Doc(kWindow + "kind = \"bank\"\n"),
       "windows[0]: kind \"bank\": want one of [craft trade guild forum stats gm text]"},
      {Doc("[[windows]]\nwidth = 10\nheight = 10\nclose = { area = [0, 0, 5, 5] }\n"),
       "windows[0].rows: want an area with a size"},
      {Doc("[[windows]]\nwidth = 10\nheight = 10\nrows = { area = [0, 0, 5, 5], row_height = 1 }\n"),
       "windows[0].close: want an area with a size"},
      {Doc(kWindow + "text = { area = [10, 10, 10, 50] }\n"), "windows[0].text: want an area with a size"},
      {Doc(kWindow + "button_gap = -1\n"),
       "windows[0]: button_size, button_height and button_gap are 0 or more"},
      {Doc(kWindow + "button_row = [0, 0, 100, 20]\n"), "windows[0]: want a button_width"},
      {Doc(kWindow + "frame = \"round\"\n"), "windows[0]: frame \"round\": want windows, tool, or none"},
      {Doc(kWindow + "[[windows.buttons]]\narea = [0, 0, 5, 5]\npainted = true\n"),
       "windows[0].buttons[0]: want the label it is for"},
      {Doc(kWindow + "[[windows.buttons]]\nfor = \"OK\"\npainted = true\n"),
       "windows[0].buttons[0]: want an area with a size"},
      {Doc(kWindow + "[[windows.field_boxes]]\narea = [0, 0, 5, 5]\nminus = { picture = \"m.png\" }\n"),
       "windows[0].field_boxes[0].minus: want an area with a size"},
      {Doc(kWindow + "[[windows.field_boxes]]\narea = [0, 0, 5, 5]\n"), ""},
      {Doc(kWindow + "needs = { slots = [{ x = 1, y = 1 }] }\n"),
       "windows[0].needs: want the side of a slot"},
      {Doc(kWindow + "needs = { names = [0, 0, 5, 5] }\n"), "windows[0].needs: want a row_height"},
      {Doc(kWindow + "rows = { area = [0, 0, 5, 5], row_height = 1, double_click = -1 }\n"), "toml"},
      {Doc("[amount]\nok = { area = [0, 0, 5, 5] }\nclose = { area = [0, 0, 5, 5] }\namount = { area = [0, "
           "0, 5, 5] }\n"),
       "amount.all: want an area with a size"},
  };
  for (const Case& c : cases) {
    const std::string got = CheckMessage(c.Text);
    if (c.Want == "toml") {
      EXPECT_TRUE(got.starts_with("toml: ")) << got;  // a second `rows` key is the reader's error
    } else {
      EXPECT_EQ(got, c.Want) << c.Text;
    }
  }
  // Writes rows once, with the bad value in it, so decoding succeeds and the check of double_click
  // is reached. Appending to kWindow cannot do that, since rows is already there.
  const Case negative = {
      Doc("[[windows]]\nwidth = 10\nheight = 10\nrows = { area = [0, 0, 5, 5], row_height = 1, "
          "double_click = -1 }\nclose = { area = [0, 0, 5, 5] }\n"),
      "windows[0].rows: double_click from 1, or 0"};
  EXPECT_EQ(CheckMessage(negative.Text), negative.Want);
}

// Four entries of [create], each wide enough to pass. They are plain keys of that table and have
// to stand before any header such as [[create.hints]].
const std::string kLists =
    "class = { width = 100 }\nrace = { width = 100 }\ngender = { width = 100 }\nhome = { width = 100 }\n";
// Builds the inner text first and hands it to Doc as an argument, so its braces, single by then,
// are not read as format fields again. lists goes before more, which may open tables of its own.
std::string CreateDoc(std::string_view lists, std::string_view more) {
  return Doc(fmt::format(
      "[create]\nname = {{ area = [0, 0, 5, 5] }}\nroll = {{ area = [0, 0, 5, 5] }}\n"
      "create = {{ area = [0, 0, 5, 5] }}\nback = {{ area = [0, 0, 5, 5] }}\n"
      "attributes = {{ line_height = 1 }}\nskills = {{ line_height = 1 }}\nmessage_width = 10\n{}{}",
      lists, more));
}

// Every decimal of a layout is a text size: nan, the infinities and sizes no window shows are
// refused by their path in the file, wherever they lie; a size of 0 or below is the default.
TEST(Layout, TextSizesAWindowCanShow) {
  const std::string want = ": want a text size up to 8192";
  // Sizes are reported by the key's own path, so the item name is inventory.item_name.size here,
  // though its colour faults count it among the labels. 8192.5 is just over the limit and fails,
  // and 1e9 is printed as 1e+09.
  const Case cases[] = {
      {Doc("[[labels]]\ntext = \"x\"\nsize = 8192\n"), ""},
      {Doc("[[labels]]\ntext = \"x\"\nsize = -3.5\n"), ""},
      {Doc("[[labels]]\ntext = \"x\"\nsize = nan\n"), "labels[0].size NaN" + want},
      {Doc("[[labels]]\ntext = \"x\"\n[[labels]]\ntext = \"y\"\nsize = inf\n"), "labels[1].size +Inf" + want},
      {Doc("[[labels]]\ntext = \"x\"\nsize = -inf\n"), "labels[0].size -Inf" + want},
      {Doc("[[bars]]\ngauge = \"mana\"\nsize = 1e9\n"), "bars[0].size 1e+09" + want},
      {Doc("", ", item_name = { text = \"{item}\", size = 8192.5 }"),
       "inventory.item_name.size 8192.5" + want},
      {Doc("", ", equipped = { text = \"+\", size = nan }"), "inventory.equipped.size NaN" + want},
      {Doc("[[widgets]]\nname = \"w\"\nkind = \"text\"\nsize = 1e300\n"), "widgets[0].size 1e+300" + want},
      {Doc(kWindow + "button_size = inf\n"), "windows[0].button_size +Inf" + want},
      {Doc(kWindow + "text = { area = [10, 10, 50, 50], size = nan }\n"), "windows[0].text.size NaN" + want},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMessage(c.Text), c.Want) << c.Text;
}

TEST(Layout, ScreenChecks) {
  // Ends inside [skills], so buttons, ask and answers can follow as keys. The empty second place
  // shows that a place without its two areas is accepted.
  const std::string skillsOk =
      "[skills]\naccept = { area = [0, 0, 5, 5] }\nclose = { area = [0, 0, 5, 5] }\n"
      "places = [{ minus = [0, 0, 5, 5], plus = [5, 0, 10, 5] }, {}]\n";
  const std::string shopOk =
      "[shop]\ngoods = { columns = 1, rows = 1, slot = 1 }\nmine = { columns = 1, rows = 1, slot = 1 }\n"
      "take = { area = [0, 0, 5, 5] }\ngive = { area = [0, 0, 5, 5] }\nclose = { area = [0, 0, 5, 5] }\n"
      "amount = { area = [0, 0, 5, 5] }\n";
  // The width a class entry needs depends on its arrows: 50 with prev alone falls short of 60, but
  // with both prev and next it passes. Some parts may be left out when a key says so: no_roll
  // excuses the roll button, hidden a width, and later the line_height of skills.
  const Case cases[] = {
      {CreateDoc(kLists, ""), ""},
      {CreateDoc("class = { width = 50, prev = [0, 0, 5, 5] }\nrace = { hidden = true }\n"
                 "gender = { width = 100 }\nhome = { width = 100 }\n",
                 ""),
       "create.class: want a width of 60 or more"},
      {CreateDoc(
           "class = { width = 50, prev = [0, 0, 5, 5], next = [9, 0, 14, 5] }\nrace = { hidden = true }\n"
           "gender = { width = 100 }\nhome = { width = 100 }\n",
           ""),
       ""},
      {Doc("[create]\nname = { area = [0, 0, 5, 5] }\nno_roll = true\ncreate = { area = [0, 0, 5, 5] }\n"
           "back = { area = [0, 0, 5, 5] }\nattributes = { line_height = 1 }\nskills = { later = true }\n"
           "message_width = 1\n" +
           kLists),
       ""},
      {Doc("[create]\nname = { area = [0, 0, 5, 5] }\nno_roll = true\ncreate = { area = [0, 0, 5, 5] }\n"
           "back = { area = [0, 0, 5, 5] }\nattributes = { line_height = 1 }\nmessage_width = 1\n" +
           kLists),
       "create.skills: want a line_height"},
      {CreateDoc(kLists, "[create.attributes.bonus]\ncolors = [\"red\", \"red\", \"red\", \"red\"]\n"),
       "toml"},
      {CreateDoc(kLists, "[[create.hints]]\narea = [0, 0, 5, 5]\n"),
       "create.hints[0]: want a text, or one per class"},
      {CreateDoc(kLists, "[[create.labels]]\ntext = \"{name}\"\n"),
       "create.labels[0]: a screen before the game has no states nor placeholders"},
      {CreateDoc(kLists, "[[create.images]]\npath = \"a\"\nwhen = \"menu\"\n"),
       "create.images[0]: a screen before the game has no states"},
      {Doc(shopOk), ""},
      {Doc(shopOk + "[[shop.labels]]\ntext = \"{gold}\"\n"),
       "shop.labels[0]: \"{gold}\": placeholders are [item price amount]"},
      {Doc(shopOk + "[[shop.labels]]\ntext = \"{item\"\n"),
       "shop.labels[0]: \"{item\": placeholders are [item price amount]"},
      {Doc(shopOk + "[[shop.images]]\npath = \"a\"\nwhen = \"menu\"\n"),
       "shop.images[0]: a window has no states"},
      {Doc(skillsOk), ""},
      {Doc(skillsOk + "buttons = { minus = \"m.png\" }\n"),
       "skills.buttons: want both pictures, minus and plus"},
      {Doc(skillsOk + "ask = \"" + std::string(65, 'a') + "\"\n"), "skills: ask: want up to 64 bytes"},
      {Doc(skillsOk + "answers = [{ name = \"a\", picture = \"p%s%s.png\" }]\n"),
       "skills.answers[0]: picture \"p%s%s.png\": want one %s for the name sent"},
  };
  for (const Case& c : cases) {
    const std::string got = CheckMessage(c.Text);
    if (c.Want == "toml") {
      EXPECT_TRUE(got.starts_with("toml: ")) << got;  // an inline table cannot be extended later
    } else {
      EXPECT_EQ(got, c.Want) << c.Text;
    }
  }
  // Spells out the whole [create] table so that bonus can sit within the inline attributes table.
  // Its four colours decode well and then fail the check, which wants five.
  const std::string bonus =
      Doc("[create]\nname = { area = [0, 0, 5, 5] }\nroll = { area = [0, 0, 5, 5] }\ncreate = { area = [0, "
          "0, 5, 5] }\n"
          "back = { area = [0, 0, 5, 5] }\nskills = { line_height = 1 }\nmessage_width = 10\n" +
          kLists +
          "attributes = { line_height = 1, bonus = { colors = [\"red\", \"red\", \"red\", \"red\"] } }\n");
  EXPECT_EQ(CheckMessage(bonus), "create.attributes.bonus: want 5 colours, one per attribute");
}

TEST(Layout, SheetChecks) {
  // A sheet that passes with a name and a close button. Written twice in one text it repeats the
  // name, and the second is the one reported.
  const std::string sheet = "[[sheets]]\nname = \"s\"\nclose = { area = [0, 0, 5, 5] }\n";
  // A field used in an action, such as {who}, must be declared by the sheet. The second field
  // called a has no area either, yet the repeated name is what gets reported.
  const Case cases[] = {
      {Doc(sheet), ""},
      {Doc(sheet + sheet), "sheets[1]: want a name of its own, up to 64 bytes"},
      {Doc(sheet + "[[sheets.fields]]\nname = \"a\"\narea = [0, 0, 5, 5]\n[[sheets.fields]]\nname = \"a\"\n"),
       "sheets[0].fields[1]: want a name of its own"},
      {Doc(sheet + "[[sheets.buttons]]\narea = [0, 0, 5, 5]\naction = \"line:/x {who}\"\n"),
       "sheets[0].buttons[0]: no field \"who\""},
      {Doc(sheet + "[[sheets.buttons]]\narea = [0, 0, 5, 5]\naction = \"send\"\n"),
       "sheets[0].buttons[0]: action \"send\": want line:TEXT, type:TEXT or close"},
      {Doc(sheet + "[[buttons]]\naction = \"sheet:s\"\n"), ""},
      {Doc(sheet + "[[buttons]]\naction = \"sheet:t\"\n"), "buttons[0]: no sheet \"t\""},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMessage(c.Text), c.Want) << c.Text;
}

TEST(Layout, CreateScreenFallsBackToTheClassicOne) {
  // ui/b.png is given twice and before ui/a.png, to exercise both the sort and the removal of
  // repeats. Without [create], the built-in creation screen adds ui/bosquefinal.jpg, which sorts
  // after ui/b.png because a full stop comes before o.
  auto layout = Parse(Doc(
      "[[images]]\npath = \"ui/b.png\"\n[[images]]\npath = \"ui/a.png\"\n[[images]]\npath = \"ui/b.png\"\n"));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->CreateScreen().CreateButton.Label, "Crear");
  EXPECT_EQ(layout->ScreenPictures(),
            (std::vector<std::string>{"ui/a.png", "ui/b.png", "ui/bosquefinal.jpg"}));
}

TEST(Layout, JsonUsesFieldNamesAndFlattensEmbeddedRecords) {
  // connect is a top-level key and must stand before the [world_map] header. Its nan and -inf are
  // values that JSON has no number for.
  auto layout = Parse(Doc("connect = { x = nan, y = -inf }\n" + kWorldMap +
                          "[[world_map.maps]]\nmap = 2\narea = [0, 0, 5, 5]\npicture = \"b.png\"\n"
                          "[amount]\nok = { area = [0, 0, 5, 5] }\nall = { area = [0, 0, 5, 5] }\n"
                          "close = { area = [0, 0, 5, 5] }\namount = { area = [0, 0, 5, 5] }\n"));
  ASSERT_TRUE(layout) << layout.error().Text();
  const std::string json = layout->Json();
  // The start of the text fixes the order of the keys, which is that of Layout::Fields. A list
  // without entries is written as null, not as [].
  EXPECT_TRUE(json.starts_with(
      "{\"Screen\":{\"Width\":800,\"Height\":600},\"View\":{\"X\":0,\"Y\":0},\"Images\":null,"))
      << json;
  // Each part is looked for anywhere in the text. nan and -inf come out as strings, an absent
  // minimap as null, and Map, Area and Picture side by side in one object.
  for (const char* part : {"\"LineHeight\":1", "\"ItemName\":{\"Text\":\"\"",
                           "\"Maps\":[{\"Map\":2,\"Area\":[0,0,5,5],\"Picture\":\"b.png\"",
                           "\"Connect\":{\"x\":\"nan\",\"y\":\"-inf\"}", "\"OK\":{\"Area\":[0,0,5,5]",
                           "\"Minimap\":null", "\"DX\":0", "\"FlippedDX\":0", "\"WorldMap\":{"})
    EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
}

TEST(Layout, JsonNamesOfRenamedMembers) {
  const std::string create = CreateJson(BuiltinLayout().CreateScreen());
  EXPECT_NE(create.find("\"Create\":{\"Area\":[250,530,400,554],\"Label\":\"Crear\""), std::string::npos)
      << create;
  Layout layout;
  layout.Windows.push_back({});
  layout.Sheets.push_back({.Inputs = {{.Name = "a"}}});
  const std::string json = layout.Json();
  // Both parts use the key Fields, told apart by what follows: an object for the window and an
  // array for the sheet, whose member is called Inputs.
  EXPECT_NE(json.find("\"Fields\":{\"Area\":[0,0,0,0],\"LabelWidth\":0"), std::string::npos) << json;
  EXPECT_NE(json.find("\"Fields\":[{\"Area\":[0,0,0,0],\"Bare\":false"), std::string::npos) << json;
}

TEST(Layout, ModWidgetsJoinTheLayoutAndAreCheckedWithIt) {
  // The second widget has a kind that Check refuses, yet ParseWidgets lets it through, as it only
  // decodes.
  auto widgets = ParseWidgets(
      "[[widgets]]\nname = \"hp\"\nkind = \"text\"\n[[widgets]]\nname = \"go\"\nkind = \"list\"\n");
  ASSERT_TRUE(widgets) << widgets.error().Text();
  // Unknown names are still refused at this stage: colour is not a key of a widget, and a widgets
  // file has no screen.
  EXPECT_FALSE(ParseWidgets("[[widgets]]\nname = \"hp\"\ncolour = \"red\"\n"));
  EXPECT_FALSE(ParseWidgets("[screen]\nwidth = 1\n"));
  Layout layout = BuiltinLayout();
  layout.Widgets.push_back({.Name = "base", .Kind = "text"});
  // hp and go follow the widget called base, which makes go the third, reported as widgets[2]. The
  // built-in layout has no widgets of its own to shift the count.
  layout.Widgets.insert(layout.Widgets.end(), widgets->begin(), widgets->end());
  auto checked = layout.Check();
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().Text(), "widgets[2]: kind \"list\": want text or button");
}

}  // namespace
}  // namespace tarvik::uilayout
