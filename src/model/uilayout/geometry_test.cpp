/*
 * Pins the exact results of the layout helpers: colours, placeholders, rectangles, map scaling,
 * number texts and window choice. The tests build small records in place and compare whole values,
 * so they share no state beyond the two limits below and can run in any order. Rectangles read
 * left, top, right, bottom, with the right and bottom edges lying outside. Many cases sit on an
 * edge, where a change of rounding or of a comparison would show first.
 */
#include <gtest/gtest.h>

#include <limits>

#include "model/uilayout/layout.h"

namespace tarvik::uilayout {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(Geometry, ColoursAndFill) {
  EXPECT_EQ(RGBA("yellow"), (Rgba{250, 220, 90, 255}));
  EXPECT_EQ(RGBA("#0aFf10"), (Rgba{10, 255, 16, 255}));
  // Anything that is neither a known name nor "#" with six hex digits falls back to near white:
  // three digits, seven characters after the sign, no sign, or a capitalised name.
  for (const char* white : {"", "#abc", "#abcdefg", "abcdef0", "Red"})
    EXPECT_EQ(RGBA(white), (Rgba{235, 235, 235, 255}));
  const Values values{{"name", "Ana"}};
  // An unknown placeholder becomes empty text, while an unclosed brace or a stray closing one
  // stays as written.
  EXPECT_EQ(Fill("{name} {gold}", values), "Ana ");
  EXPECT_EQ(Fill("a {name", values), "a {name");
  EXPECT_EQ(Fill("} {name}}", values), "} Ana}");
  EXPECT_EQ(Picture{.Path = "ui/{map}.png"}.PathOf({{"map", "3"}}), "ui/3.png");
}

TEST(Geometry, PanelHelpers) {
  // Corners may come in any order; Rect sorts them, so x 10 and 0 become left 0 and right 10.
  EXPECT_EQ((Area{{10, 20, 0, 5}}).Rect(), (Rectangle{0, 5, 10, 20}));
  const SpellButton button{.X = 5, .Y = 5, .Width = 10};
  // No height is given, so the button takes 24: from 5 to 29.
  EXPECT_EQ(button.Rect(), (Rectangle{5, 5, 15, 29}));
  SpellPanel panel{.Area = Area{{0, 0, 4, 4}}, .Buttons = {button}};
  EXPECT_TRUE(panel.Holds({0, 0}));
  EXPECT_FALSE(panel.Holds({4, 4}));
  // This point lies outside the panel's own area but inside its button, which reaches to 15 and
  // 29; both count as held.
  EXPECT_TRUE(panel.Holds({14, 28}));
  EXPECT_FALSE(panel.Holds({15, 10}));
  EXPECT_EQ((Button{.Area = Area{{9, 9, 1, 2}}}).Corner(), (Point{1, 2}));
  // An explicit At wins over the sorted corner of the area.
  EXPECT_EQ((Button{.Area = Area{{9, 9, 1, 2}}, .At = Point{7, 7}}).Corner(), (Point{7, 7}));
  EXPECT_EQ((Clock{.Path = "ui/clock%d.png"}).Picture(13), "ui/clock13.png");
  const Rain rain{.Sheet = 1, .Width = 10, .Height = 20, .Frames = 5, .Columns = 2, .FrameMs = 100};
  EXPECT_EQ(rain.Frame(0), (Rectangle{0, 0, 10, 20}));
  // At 350 ms the frame is 350 / 100 = 3, which in two columns is column 1, row 1. At 500 ms the
  // five frames are over and the first returns.
  EXPECT_EQ(rain.Frame(350), (Rectangle{10, 20, 20, 40}));
  EXPECT_EQ(rain.Frame(500), (Rectangle{0, 0, 10, 20}));
  // Slot 7 in five columns is column 2, row 1, so it starts at 10 + 2 * 32 = 74 and 20 + 32 = 52.
  EXPECT_EQ((Grid{.X = 10, .Y = 20, .Columns = 5, .Rows = 2, .Slot = 32}).Area(7),
            (Rectangle{74, 52, 106, 84}));
  EXPECT_EQ((Grid{.X = 10, .Y = 20, .Columns = 5, .Rows = 2, .Slot = 32}).Bounds(),
            (Rectangle{10, 20, 170, 84}));
}

TEST(Geometry, HugeNumbersSaturate) {
  EXPECT_EQ(SatAdd(kMax, 1), kMax);
  EXPECT_EQ(SatMul(kMax, -2), kMin);
  EXPECT_EQ(ClampToInt(std::nan("")), 0);
  EXPECT_EQ(ClampToInt(1e300), kMax);
  const Inventory inventory{.X = kMax - 1, .Y = 0, .Columns = 5, .Rows = 4, .Slot = kMax};
  EXPECT_EQ(inventory.SlotArea(7).Right, kMax);
  // The width saturates to kMax before the left edge is added, and kMin + kMax is -1.
  EXPECT_EQ((Grid{.X = kMin, .Columns = kMax, .Rows = kMax, .Slot = kMax}).Bounds(),
            (Rectangle{kMin, 0, -1, kMax}));
  ServerWindow window{.ButtonRow = Area{{0, 0, kMax, kMax}}, .ButtonWidth = kMax};
  // Three buttons as wide as the largest number must still get rectangles, with their right edges
  // held at kMax.
  const auto rects = window.RowButtons(3);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[2].Right, kMax);
  // Products of a box as wide as 64 bits and a map of 2^63 tiles need every bit of 128.
  const WorldMap contain{.Fit = "contain"};
  EXPECT_EQ(contain.MapRect({kMin, kMin, kMax, kMax}, kMax - 1, kMax),
            (Rectangle{kMin + 1, kMin, kMax - 1, kMax}));
  EXPECT_EQ(WorldMap{}.TileAt({kMin, 0, kMax, 1}, kMax, 1, kMax - 1, 0), (Point{kMax - 1, 1}));
  EXPECT_EQ((Bar{.Percent = true}).Numbers(kMax, 1), "9223372036854775807%");
  EXPECT_EQ((Bar{.Percent = true}).Numbers(kMin, 1), "-9223372036854775808%");
}

TEST(Geometry, WorldMap) {
  WorldMap stretched;
  EXPECT_EQ(stretched.MapRect({0, 0, 536, 536}, 518, 248), (Rectangle{0, 0, 536, 536}));
  WorldMap contain{.Fit = "contain"};
  // The height is 536 * 248 / 518 = 256.6, rounded to 257. Of the 279 pixels left, 139 go above
  // and 140 below.
  EXPECT_EQ(contain.MapRect({0, 0, 536, 536}, 518, 248), (Rectangle{0, 139, 536, 396}));
  // A square map in a wide box: equal bands, the odd pixel on the right.
  EXPECT_EQ(contain.MapRect({0, 0, 101, 50}, 10, 10), (Rectangle{25, 0, 75, 50}));
  // A map without width has no ratio to keep, so it takes the whole box.
  EXPECT_EQ(contain.MapRect({0, 0, 100, 50}, 0, 10), (Rectangle{0, 0, 100, 50}));
  // The drawn map spans x 25 to 75. Tiles count from 1, so its first pixel gives tile 1; x 10 in
  // the band and x 75 on the right edge give none.
  EXPECT_EQ(contain.TileAt({0, 0, 101, 50}, 10, 10, 25, 0), (Point{1, 1}));
  EXPECT_EQ(contain.TileAt({0, 0, 101, 50}, 10, 10, 10, 10), std::nullopt);
  EXPECT_EQ(contain.TileAt({0, 0, 101, 50}, 10, 10, 74, 49), (Point{9, 9}));
  EXPECT_EQ(contain.TileAt({0, 0, 101, 50}, 10, 10, 75, 49), std::nullopt);
  // Ten tiles over 50 pixels make 5 each, so tile 1 lies at 25 + 5 = 30 across and 5 down.
  EXPECT_EQ(contain.PixelOf({0, 0, 101, 50}, 10, 10, 1, 1), (Point{30, 5}));
  EXPECT_EQ(stretched.TileAt({0, 0, kMax, kMax}, kMax, kMax, kMax - 1, 0), (Point{kMax - 1, 1}));
}

TEST(Geometry, Numbers) {
  const Numbers dots{.Thousands = "."};
  EXPECT_EQ(dots.Int(1234567), "1.234.567");
  EXPECT_EQ(dots.Int(-1234), "-1.234");
  EXPECT_EQ(dots.Int(999), "999");
  // The lowest number has no positive counterpart in 64 bits, so grouping must manage without
  // simply negating it.
  EXPECT_EQ(dots.Int(kMin), "-9.223.372.036.854.775.808");
  EXPECT_EQ(Numbers{}.Int(1234567), "1234567");
  const Numbers comma{.Decimal = ","};
  // Two is the most decimals shown, not a fixed count: the trailing zero of 45.50 is dropped.
  EXPECT_EQ(comma.Decimals(2, 45.5), "45,5");
  EXPECT_EQ(Numbers{}.Decimals(2, 100), "100");
  EXPECT_EQ(Numbers{}.Decimals(2, 0.004), "0");
  // The value 0.125 is exact in binary, so this is a true half; it rounds away from zero on both
  // sides.
  EXPECT_EQ(Numbers{}.Decimals(2, 0.125), "0.13");
  EXPECT_EQ(Numbers{}.Decimals(2, -0.125), "-0.13");
  // A negative number that rounds to nothing loses its sign, so "-0" is not shown.
  EXPECT_EQ(Numbers{}.Decimals(2, -0.001), "0");
  EXPECT_EQ(Numbers{}.Decimals(2, std::nan("")), "0");
  EXPECT_EQ(Numbers{}.Decimals(0, 1e300), "9223372036854775807");
  // A maximum of 0 gives 0% instead of a division by zero.
  EXPECT_EQ((Bar{.Percent = true}).Numbers(5, 0), "0%");
  EXPECT_EQ((Bar{.Percent = true}).Numbers(1, 3), "33%");
  // Multiplying by 100 first would overflow 64 bits, yet the result must be exact.
  EXPECT_EQ((Bar{.Percent = true}).Numbers(kMax, kMax), "100%");
  EXPECT_EQ((Bar{}).Numbers(4, 9), "4/9");
}

TEST(Geometry, ScreenHelpers) {
  OptionPicture numbered{.Path = "ui/c%d.png", .First = 1};
  EXPECT_EQ(numbered.PathOf(2), "ui/c3.png");
  numbered.Step = 5;
  // Step 5 makes option 2 the number 1 + 2 * 5 = 11; with no step it was 1 + 2 = 3.
  EXPECT_EQ(numbered.PathOf(2), "ui/c11.png");
  const OptionPicture named{.Path = "ui/%s.png", .Names = {"a", "", "c"}};
  EXPECT_EQ(named.PathOf(0), "ui/a.png");
  EXPECT_EQ(named.PathOf(1), "");
  EXPECT_EQ(named.PathOf(3), "");
  const Hint hint{.Text = "t", .Classes = {"", "second"}};
  EXPECT_EQ(hint.Say(1), "second");
  EXPECT_EQ(hint.Say(5), "t");
  // An empty class text is a real answer and does not fall back to "t", unlike the indexes -1 and
  // 5 outside the list.
  EXPECT_EQ(hint.Say(0), "");
  EXPECT_EQ(hint.Say(-1), "t");
  EXPECT_EQ((Attributes{}).BonusOffset(), 20);
  EXPECT_EQ((Attributes{.BonusX = -3}).BonusOffset(), -3);
  const Answer answer{.Name = "a", .Picture = "ui/%s.png"};
  EXPECT_EQ(answer.PictureOf("mago"), "ui/mago.png");
  // The refused names hold a capital, nothing, a slash, a dot, or 33 characters.
  for (const char* refused : {"Mago", "", "a/b", "a.b", "123456789012345678901234567890123"})
    EXPECT_EQ(answer.PictureOf(refused), std::nullopt) << refused;
  // The second place is all zero and yields no pictures. The first gives one per button, at the
  // sorted corners (1, 1) and (2, 2).
  const SkillsWindow skills{
      .Places = {SkillPlace{.Minus = Area{{9, 9, 1, 1}}, .Plus = Area{{2, 2, 3, 3}}}, SkillPlace{}},
      .Buttons = SkillButtons{"m.png", "p.png"}};
  EXPECT_EQ(skills.ButtonPictures(),
            (std::vector<Picture>{{.Path = "m.png", .X = 1, .Y = 1}, {.Path = "p.png", .X = 2, .Y = 2}}));
  EXPECT_TRUE((SkillsWindow{.Places = skills.Places}).ButtonPictures().empty());
}

TEST(Geometry, ServerWindows) {
  ServerWindow window{.ButtonRow = Area{{10, 160, 550, 184}}, .ButtonWidth = 100};
  const auto rects = window.RowButtons(6);
  ASSERT_EQ(rects.size(), 6u);
  // The default gap is 4, so buttons start 104 apart. The fifth ends at 526; a sixth would end at
  // 630, past 550, and moves down to 184 + 4 = 188.
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(rects[i], (Rectangle{10 + 104 * int64_t(i), 160, 110 + 104 * int64_t(i), 184}));
  EXPECT_EQ(rects[5], (Rectangle{10, 188, 110, 212}));
  window.ButtonGap = 0;
  window.ButtonRow = Area{{0, 0, 200, 10}};
  EXPECT_EQ(window.RowButtons(2)[1], (Rectangle{100, 0, 200, 10}));  // ends exactly at the right edge
  window.ButtonWidth = 500;
  EXPECT_EQ(window.RowButtons(2)[0], (Rectangle{0, 0, 500, 10}));  // the first never moves down
  EXPECT_EQ(window.RowButtons(2)[1], (Rectangle{0, 10, 500, 20}));

  const std::vector<ServerWindow> windows = {{.Kind = "craft", .Title = "Herrer"}, {}, {.Title = "x"}};
  // The title "Herrer" matches the start of the given one, and case counts. The second window,
  // with neither kind nor title, takes what the first does not; without it the answer is null.
  EXPECT_EQ(WindowFor(windows, "craft", "Herrería: Armas"), &windows[0]);
  EXPECT_EQ(WindowFor(windows, "craft", "herrería: Armas"), &windows[1]);
  EXPECT_EQ(WindowFor(std::span(windows).subspan(2), "gm", "y"), nullptr);

  const ServerWindow named{.Buttons = {{.Button = {.Label = "a"}, .For = "OK"}, {.For = "OK"}}};
  // Two buttons are for "OK", and the first one listed wins.
  EXPECT_EQ(named.Button("OK"), (Control{.Label = "a"}));
  EXPECT_EQ(named.Button("Cancel"), std::nullopt);
  EXPECT_EQ(named.Named("Cancel"), std::nullopt);
}

TEST(Geometry, SheetLines) {
  const SheetButton button{.Action = "line:/invitar {name} {clan}{nope} {{name}} {Name}"};
  const Values values{{"name", " Pedro "}, {"clan", "{name}"}};
  // Values are trimmed and inserted once, so the clan's "{name}" is not filled again. The unknown
  // {nope} vanishes, but {Name} with its capital is left as text.
  EXPECT_EQ(button.Line(values), "line:/invitar Pedro {name} {Pedro} {Name}");
  const SheetButton trailing{.Action = "line:/invitar {name} {clan}"};
  // The space after Pedro comes from the action text, not from the value, whose own space is
  // trimmed.
  EXPECT_EQ(trailing.Line({{"name", "Pedro "}, {"clan", ""}}), "line:/invitar Pedro ");
  // A Max of 0 stands for the default limit of 100.
  EXPECT_EQ((SheetField{.Max = 0}).Limit(), 100);
  EXPECT_EQ((SheetField{.Max = 3}).Limit(), 3);
  EXPECT_EQ((Sheet{.X = 4, .Y = 5}).Origin(), (Point{4, 5}));
}

// Checks and percents that react name a Pref here, and buttons an Action; without them the check
// and the button are dead. Labels and radios react with neither, while the bare combo, box and
// slider do not.
TEST(Geometry, OptionItemsThatReact) {
  const struct {
    DialogItem Item;
    bool Live;
  } cases[] = {
      {{.Kind = "check"}, false},  {{.Kind = "check", .Pref = "music"}, true},
      {{.Kind = "button"}, false}, {{.Kind = "button", .Action = "close"}, true},
      {{.Kind = "combo"}, false},  {{.Kind = "box"}, false},
      {{.Kind = "label"}, true},   {{.Kind = "percent", .Pref = "sound_volume"}, true},
      {{.Kind = "slider"}, false}, {{.Kind = "radio"}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Item.Enabled(), c.Live) << c.Item.Kind;
}

}  // namespace
}  // namespace tarvik::uilayout
