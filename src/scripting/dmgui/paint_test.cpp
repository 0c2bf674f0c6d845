/*
 * Checks the draw items that painting produces, reached through a full layout of a small tree,
 * along with the two helpers for scaling text and shading colours, which are called directly.
 * Pointer states are set up by feeding events to the Gui and laying out again, since an item
 * records the state at the time it was painted. Expected text sizes rest on the default measurer,
 * which counts half the text size as the width of a character.
 */
#include <gtest/gtest.h>

#include "scripting/dmgui/gui_testing.h"

namespace tarvik::dmgui {
namespace {

using dm::Color3;
using dm::InstanceRef;
using dm::Vector2;
using testing::Item;
using testing::Offset;
using testing::Tree;

// Lays out again on each call and returns a copy, because the pointer from ItemOf leads into a
// list that ends with this function. An object without an item gives a default Draw.
Draw itemOf(Tree& t, const InstanceRef& in) {
  auto list = t.Lay();
  const Draw* d = Tree::ItemOf(list, in);
  return d ? *d : Draw{};
}

TEST(GuiPaint, BackgroundCornerAndStrokes) {
  Tree t;
  InstanceRef f = t.Add("Frame", t.screen,
                        {{"Size", Offset(40, 20)},
                         {"BorderSizePixel", 2.0},
                         {"BackgroundColor3", Color3{1, 0, 0}},
                         {"BackgroundTransparency", 0.25}});
  t.Add("UICorner", f, {{"CornerRadius", dm::UDim{0.5, 0}}});
  // Without a corner or stroke the border survives, and 3.7 is cut to 3, not rounded to 4.
  InstanceRef plain = t.Add("Frame", t.screen, {{"BorderSizePixel", 3.7}});
  t.Add("UIStroke", f, {{"Thickness", 4.0}});                      // Contextual applies on a frame
  t.Add("UIStroke", f, {{"Thickness", 5.0}, {"Enabled", false}});  // skipped
  InstanceRef label = t.Add("TextLabel", t.screen);
  t.Add("UIStroke", label, {{"Thickness", 6.0}});  // Contextual on text: skipped
  t.Add("UIStroke", label,
        {{"Thickness", 7.0},
         {"ApplyStrokeMode", Item("ApplyStrokeMode", "Border")},
         {"Color", Color3{0, 0, 1}},
         {"Transparency", 0.5}});
  auto list = t.Lay();
  const Draw& d = *Tree::ItemOf(list, f);
  EXPECT_EQ(d.Kind, DrawKind::Box);
  EXPECT_EQ(d.Color, 0xFF0000u);
  EXPECT_EQ(d.Alpha, 0.25);
  // Half of the shorter side, 0.5 * 20.
  EXPECT_EQ(d.Radius, 10);
  // The width of 2 set above is dropped because the frame has a corner and a stroke.
  EXPECT_EQ(d.Border, 0);
  EXPECT_EQ(d.Stroke, 4);
  EXPECT_EQ(d.Caret, -1);
  EXPECT_EQ(Tree::ItemOf(list, plain)->Border, 3);
  const Draw& l = *Tree::ItemOf(list, label);
  // Of the two strokes, the one in "Border" mode is used on an object with text.
  EXPECT_EQ(l.Stroke, 7);
  EXPECT_EQ(l.StrokeColor, 0x0000FFu);
  EXPECT_EQ(l.StrokeAlpha, 0.5);
}

TEST(GuiPaint, TextFieldsAndBounds) {
  Tree t;
  // The accented letter takes two bytes in UTF-8, so a measurer that counted bytes would report 30
  // and not 25.
  InstanceRef label = t.Add("TextLabel", t.screen,
                            {{"Size", Offset(30, 40)},
                             {"Text", std::string("h\xC3\xA9llo")},
                             {"TextSize", 10.0},
                             {"TextXAlignment", Item("TextXAlignment", "Left")},
                             {"TextYAlignment", Item("TextYAlignment", "Bottom")},
                             {"TextWrapped", true},
                             {"TextColor3", Color3{0, 1, 0}}});
  auto list = t.Lay();
  const Draw& d = *Tree::ItemOf(list, label);
  EXPECT_EQ(d.Kind, DrawKind::Text);
  EXPECT_EQ(d.XAlign, -1);
  EXPECT_EQ(d.YAlign, 1);
  EXPECT_TRUE(d.Wrap);
  EXPECT_EQ(d.TextColor, 0x00FF00u);
  EXPECT_EQ(d.Font, "SourceSans");
  // Five code points measure 25 wide, within the 30-pixel box.
  EXPECT_EQ(std::get<Vector2>(label->ValueOf("TextBounds")), (Vector2{25, 10}));
  label->SetEngine("Size", Offset(20, 40));
  t.Lay();
  // The text still measures 25, but the reported width is capped at the new box of 20. The height
  // stays at one line even though wrapping is on.
  EXPECT_EQ(std::get<Vector2>(label->ValueOf("TextBounds")), (Vector2{20, 10}));
}

TEST(GuiPaint, TextScaled) {
  DefaultMeasurer m;
  // Ten characters are 5 * size wide, so sizes up to 20 fit. The search closes in on 20 from below
  // without hitting it, and rounding down gives 19.
  EXPECT_EQ(ScaledText(m, "0123456789", false, "", 100, 100), 19);
  // No size fits an empty box, so the minimum comes back.
  EXPECT_EQ(ScaledText(m, "0123456789", false, "", 0, 0), 1);
  // Every size tried fits, yet the search only nears its upper end of 100, so the result is 99.
  EXPECT_EQ(ScaledText(m, "x", false, "", 1e300, 1e300), 99);
  // Wrapped: a size just under 40 takes 2 lines (under 200 wide in a 100 box), under 80 high.
  EXPECT_EQ(ScaledText(m, "0123456789", true, "", 100, 80), 39);
  Tree t;
  InstanceRef empty =
      t.Add("TextLabel", t.screen, {{"TextScaled", true}, {"TextSize", 14.0}, {"Text", std::string()}});
  auto list = t.Lay();
  // Scaling skips empty text, which leaves TextSize as it was set.
  EXPECT_EQ(Tree::ItemOf(list, empty)->TextSize, 14);
}

// Each channel is scaled and rounded by itself, so the low byte of the last case must not carry
// into its neighbours.
TEST(GuiPaint, ShadeRoundsHalvesAway) {
  EXPECT_EQ(Shade(0xC8C8C8, 0.7), 0x8C8C8Cu);   // 200 -> 140
  EXPECT_EQ(Shade(0xC8C8C8, 0.85), 0xAAAAAAu);  // 200 -> 170
  EXPECT_EQ(Shade(0x010203, 0.5), 0x010102u);   // 0.5 -> 1, 1 -> 1, 1.5 -> 2
}

TEST(GuiPaint, ButtonShadingFollowsPressAndHover) {
  Tree t;
  InstanceRef button =
      t.Add("TextButton", t.screen,
            {{"Size", Offset(50, 50)}, {"BackgroundColor3", Color3{200 / 255.0, 200 / 255.0, 200 / 255.0}}});
  t.Lay();
  // The layout has to follow the event, as the hover and press flags are read while painting. The
  // item is returned by value because the list ends with the lambda.
  auto at = [&](bool pressed) {
    t.gui.Feed({.Kind = pressed ? uint8_t(2) : uint8_t(1), .Pos = {10, 10}});
    auto list = t.Lay();
    return *Tree::ItemOf(list, button);
  };
  Draw hovered = at(false);
  EXPECT_TRUE(hovered.Hover);
  EXPECT_EQ(hovered.Color, 0xAAAAAAu);
  Draw pressed = at(true);
  EXPECT_TRUE(pressed.Pressed);
  EXPECT_EQ(pressed.Color, 0x8C8C8Cu);
  button->SetEngine("BackgroundTransparency", 1.0);
  // The button is still pressed, since no release was fed, but at full transparency its colour is
  // left unshaded.
  EXPECT_EQ(itemOf(t, button).Color, 0xC8C8C8u);
}

TEST(GuiPaint, ImagesAndImageButtonStates) {
  Tree t;
  InstanceRef image =
      t.Add("ImageLabel", t.screen, {{"Image", std::string("img://a")}, {"ImageRectSize", Vector2{0, 10}}});
  InstanceRef cut =
      t.Add("ImageLabel", t.screen, {{"ImageRectOffset", Vector2{1, 2}}, {"ImageRectSize", Vector2{3, 4}}});
  InstanceRef button = t.Add("ImageButton", t.screen,
                             {{"Size", Offset(50, 50)},
                              {"Position", Offset(100, 0)},
                              {"Image", std::string("up")},
                              {"HoverImage", std::string("over")},
                              {"PressedImage", std::string("down")}});
  auto list = t.Lay();
  EXPECT_EQ(Tree::ItemOf(list, image)->Kind, DrawKind::Image);
  // A width of 0 turns the cut-out off even though the height is positive.
  EXPECT_EQ(Tree::ItemOf(list, image)->ImageRect, (dm::Rect{}));
  EXPECT_EQ(Tree::ItemOf(list, cut)->ImageRect, (dm::Rect{{1, 2}, {4, 6}}));
  EXPECT_EQ(Tree::ItemOf(list, button)->Image, "up");
  // x 110 lies within the button, which spans 100 to 150.
  t.gui.Feed({.Kind = 1, .Pos = {110, 10}});
  EXPECT_EQ(itemOf(t, button).Image, "over");
  t.gui.Feed({.Kind = 2, .Pos = {110, 10}});
  EXPECT_EQ(itemOf(t, button).Image, "down");
  // The pointer is still down on the button; with no pressed image left, the hover image is the
  // next choice.
  button->SetEngine("PressedImage", std::string());
  EXPECT_EQ(itemOf(t, button).Image, "over");
}

}  // namespace
}  // namespace tarvik::dmgui
