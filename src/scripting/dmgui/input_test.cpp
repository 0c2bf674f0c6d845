/*
 * Feeds hand-made input events to a small laid-out GUI and checks the events fired, the resulting
 * properties and whether each input was taken. The fixture builds one frame with a button and one
 * text box, lays them out and connects a recorder for the action bindings. A test watches events
 * through the log, feeds input at fixed points and compares the recorded lines in order. Hit
 * testing uses the boxes of the last layout, so tests that move or add objects lay out again
 * before they feed the pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/dmgui/gui_testing.h"

namespace tarvik::dmgui {
namespace {

using dm::InstanceRef;
using dm::Value;
using dm::Vector2;
using testing::Offset;
using testing::Tree;

// For the pointer kinds 1 to 4; button matters only to presses and releases.
InputEvent at(uint8_t kind, Vector2 pos, int64_t button = 1) {
  return {.Kind = kind, .Pos = pos, .Button = button};
}
// Kind 5 is a key going down, 6 a key going up.
InputEvent key(uint8_t kind, std::string name) { return {.Kind = kind, .Key = std::move(name)}; }
InputEvent typed(std::string text) { return {.Kind = 7, .Text = std::move(text)}; }

// Records the events fired on instances as "name:event".
struct Log {
  std::vector<std::string> lines;
  std::vector<dm::ConnectionRef> conns;
  std::vector<std::vector<Value>> args;
  // Each event adds one entry to lines and one to args, so equal indexes belong together until a
  // test clears lines alone. The handlers hold this log's address, so it must stay where it is
  // once it watches.
  void Watch(const InstanceRef& in, std::initializer_list<std::string_view> events) {
    for (auto event : events)
      conns.push_back(
          in->Event(event)->Connect([this, label = in->Name() + ":" + std::string(event)](auto a) {
            lines.push_back(label);
            args.emplace_back(a.begin(), a.end());
          }));
  }
};

// Notes each offer as "type/key/state" and gives back a settable answer. Mouse buttons have no
// key, which leaves the middle part empty.
struct Actions final : dmgui::Actions {
  std::vector<std::string> offered;
  bool answer = false;
  bool Act(std::string_view type, std::string_view k, std::string_view state, const InstanceRef&) override {
    offered.push_back(std::string(type) + "/" + std::string(k) + "/" + std::string(state));
    return answer;
  }
};

// The frame covers 0 to 200 both ways and the button 10 to 60 inside it; the box spans 300 to 400
// across and 0 to 20 down. So {20, 20} hits button and frame, {150, 150} the frame alone, {310,
// 10} the box and {700, 500} nothing.
struct GuiInput : ::testing::Test {
  // Declared first because the initialisers of the objects below use it, and members are
  // initialised in declaration order.
  Tree t;
  Log log;
  Actions actions;
  InstanceRef uis = t.model.MustService("UserInputService");
  InstanceRef frame = t.Add("Frame", t.screen, {{"Size", Offset(200, 200)}}, "frame");
  InstanceRef button =
      t.Add("TextButton", frame, {{"Size", Offset(50, 50)}, {"Position", Offset(10, 10)}}, "button");
  InstanceRef box = t.Add("TextBox", t.screen,
                          {{"Size", Offset(100, 20)},
                           {"Position", Offset(300, 0)},
                           {"Text", std::string("h\xC3\xA9llo")},
                           {"ClearTextOnFocus", false}},
                          "box");
  // Without a layout there are no placed boxes and no point would hit anything.
  GuiInput() {
    t.gui.SetActions(&actions);
    t.Lay();
  }
  std::string text() { return std::get<std::string>(box->ValueOf("Text")); }
  double cursor() { return std::get<double>(box->ValueOf("CursorPosition")); }
  bool visual() { return t.model.Changes().first; }
};

TEST_F(GuiInput, ClickOnAButton) {
  log.Watch(button, {"MouseButton1Down", "MouseButton1Up", "MouseButton1Click", "Activated"});
  log.Watch(uis, {"InputBegan", "InputEnded"});
  EXPECT_TRUE(t.gui.Feed(at(2, {20, 20})));
  EXPECT_EQ(t.gui.Pressed(), button);
  EXPECT_TRUE(t.gui.Feed(at(3, {20, 20})));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"button:MouseButton1Down", "UserInputService:InputBegan",
                                                 "button:MouseButton1Up", "button:MouseButton1Click",
                                                 "button:Activated", "UserInputService:InputEnded"}));
  // Entry 1 is the service's InputBegan; its second value says that the GUI took the press.
  EXPECT_EQ(std::get<bool>(log.args[1][1]), true);
  EXPECT_EQ(std::get<double>(log.args[4][1]), 1);
  // Activated passes the input object of the release, hence the state "End" below.
  auto* io = dm::AsInstance(log.args[4][0]);
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(std::get<dm::EnumItem>(io->ValueOf("UserInputState")).Name(), "End");
  EXPECT_EQ(t.model.ByID(io->Id()), nullptr);  // input objects stay out of the index
  // A press taken by a button is not offered to the bindings.
  EXPECT_TRUE(actions.offered.empty());
}

TEST_F(GuiInput, ReleaseElsewhereAndRightClick) {
  log.Watch(button, {"MouseButton1Up", "MouseButton1Click", "Activated", "MouseButton2Down", "MouseButton2Up",
                     "MouseButton2Click"});
  t.gui.Feed(at(2, {20, 20}));
  t.gui.Feed(at(1, {150, 150}));
  t.gui.Feed(at(3, {150, 150}));
  // Up reaches the pressed button although the pointer is over the frame, but Click and Activated
  // need the release on the button itself.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"button:MouseButton1Up"}));
  log.lines.clear();
  t.gui.Feed(at(2, {20, 20}, 2));
  t.gui.Feed(at(3, {20, 20}, 2));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"button:MouseButton2Down", "button:MouseButton2Up",
                                                 "button:MouseButton2Click"}));
  // A side button presses as the primary input type but fires none of the primary's events.
  log.lines.clear();
  log.Watch(button, {"MouseButton1Down", "MouseButton1Click"});
  log.Watch(uis, {"InputBegan"});
  // Button 4 fires MouseButton4Down and its kin, which nothing here watches, so only the service's
  // line appears.
  EXPECT_TRUE(t.gui.Feed(at(2, {20, 20}, 4)));
  EXPECT_EQ(t.gui.Pressed(), button);
  t.gui.Feed(at(3, {20, 20}, 4));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"UserInputService:InputBegan"}));
  // Only lines was cleared above, so the newest arguments are taken from the back.
  auto* io = dm::AsInstance(log.args.back()[0]);
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(std::get<dm::EnumItem>(io->ValueOf("UserInputType")).Name(), "MouseButton1");
}

// A frame with transparency 1 and no Active is hit but does not sink, so the press goes on to the
// bindings and their answer becomes the result of Feed.
TEST_F(GuiInput, TransparentFramesLetInputThrough) {
  frame->SetEngine("BackgroundTransparency", 1.0);
  t.Lay();
  log.Watch(uis, {"InputBegan"});
  actions.answer = true;
  EXPECT_TRUE(t.gui.Feed(at(2, {150, 150})));  // the bindings took it
  EXPECT_EQ(std::get<bool>(log.args[0][1]), false);
  EXPECT_EQ(actions.offered, (std::vector<std::string>{"MouseButton1//Begin"}));
  actions.answer = false;
  EXPECT_FALSE(t.gui.Feed(at(3, {700, 500})));  // empty screen
  // No layout is needed: whether an object sinks is read from its properties at each event.
  frame->SetEngine("Active", true);
  EXPECT_TRUE(t.gui.Feed(at(2, {150, 150})));
}

TEST_F(GuiInput, HoverEntersOutermostFirstAndLeavesInnermostFirst) {
  log.Watch(frame, {"MouseEnter", "MouseLeave"});
  log.Watch(button, {"MouseEnter", "MouseLeave"});
  t.gui.Feed(at(1, {20, 20}));
  EXPECT_EQ(t.gui.Hover(), button);
  t.gui.Feed(at(1, {700, 500}));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"frame:MouseEnter", "button:MouseEnter", "button:MouseLeave",
                                                 "frame:MouseLeave"}));
  EXPECT_EQ(t.gui.Hover(), nullptr);
}

TEST_F(GuiInput, RehoverAfterAMove) {
  log.Watch(button, {"MouseEnter"});
  t.gui.Rehover();  // no pointer seen yet
  t.gui.Feed(key(5, "A"));
  EXPECT_FALSE(t.gui.Input().MouseSeen);
  t.gui.Feed(at(1, {100, 100}));
  EXPECT_TRUE(log.lines.empty());
  // The button now covers 90 to 140, under the pointer resting at {100, 100}. The layout has to
  // come before Rehover, which tests the placed boxes.
  button->SetEngine("Position", Offset(90, 90));
  t.Lay();
  t.gui.Rehover();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"button:MouseEnter"}));
  t.gui.Feed(key(5, "B"));
  EXPECT_EQ(t.gui.Input().Mouse, (Vector2{100, 100}));
  // Neither A nor B was released, so both are still down.
  EXPECT_EQ(t.gui.Input().KeysDown.size(), 2u);
}

TEST_F(GuiInput, EditingCountsCodePoints) {
  log.Watch(box, {"Focused"});
  log.Watch(uis, {"TextBoxFocused"});
  EXPECT_TRUE(t.gui.Feed(at(2, {310, 10})));
  EXPECT_EQ(t.gui.Focused(), box);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"box:Focused", "UserInputService:TextBoxFocused"}));
  // Five code points, so the caret after the last one is 6; counting bytes would give 7.
  EXPECT_EQ(cursor(), 6);
  EXPECT_TRUE(t.gui.Feed(typed("\xC3\xBC")));
  EXPECT_EQ(text(), "h\xC3\xA9llo\xC3\xBC");
  EXPECT_EQ(cursor(), 7);
  // Left goes from 7 to 6, between "o" and the typed character, and Backspace then removes the
  // "o".
  t.gui.Feed(key(5, "Left"));
  t.gui.Feed(key(5, "Backspace"));
  EXPECT_EQ(text(), "h\xC3\xA9ll\xC3\xBC");
  EXPECT_EQ(cursor(), 5);
  t.gui.Feed(key(5, "Home"));
  t.gui.Feed(key(5, "Delete"));
  t.gui.Feed(key(5, "Delete"));
  EXPECT_EQ(text(), "ll\xC3\xBC");
  t.gui.Feed(key(5, "End"));
  // Already at the end of three characters, so Right leaves the position at 4.
  t.gui.Feed(key(5, "Right"));
  EXPECT_EQ(cursor(), 4);
  box->SetEngine("CursorPosition", 1e300);  // hostile caret: limited to the text
  t.gui.Feed(typed("!"));
  EXPECT_EQ(text(), "ll\xC3\xBC!");
  box->SetEngine("CursorPosition", std::nan(""));
  t.gui.Feed(typed("\xFF"));  // an invalid byte is one character
  EXPECT_EQ(text(), "\xFFll\xC3\xBC!");
  EXPECT_EQ(cursor(), 2);
}

TEST_F(GuiInput, ReturnEscapeAndMultiLine) {
  log.Watch(box, {"FocusLost"});
  t.gui.Feed(at(2, {310, 10}));
  EXPECT_TRUE(t.gui.Feed(key(5, "Return")));
  ASSERT_EQ(log.args.size(), 1u);
  EXPECT_EQ(std::get<bool>(log.args[0][0]), true);
  EXPECT_TRUE(dm::IsNothing(log.args[0][1]));
  // The press of Return was still taken by the box, but it ended the focus, so the release finds
  // no focused box.
  EXPECT_FALSE(t.gui.Feed(key(6, "Return")));  // offered to the bindings now
  EXPECT_EQ(actions.offered, (std::vector<std::string>{"Keyboard/Return/End"}));

  t.gui.Feed(at(2, {310, 10}));
  t.gui.Feed(key(5, "Escape"));
  EXPECT_EQ(std::get<bool>(log.args[1][0]), false);
  EXPECT_EQ(t.gui.Focused(), nullptr);

  box->SetEngine("MultiLine", true);
  t.gui.Feed(at(2, {310, 10}));
  t.gui.Feed(key(5, "KeypadEnter"));
  EXPECT_EQ(text(), "h\xC3\xA9llo\n");
  EXPECT_EQ(t.gui.Focused(), box);
  // The one entry is the release of Return from above.
  EXPECT_EQ(actions.offered.size(), 1u);  // keys of a focused box never reach the bindings
}

TEST_F(GuiInput, ClearTextOnFocusEveryPress) {
  box->SetEngine("ClearTextOnFocus", true);
  t.gui.Feed(at(2, {310, 10}));
  EXPECT_EQ(text(), "");
  t.gui.Feed(typed("ab"));
  // The box already has the focus; the press clears it all the same.
  t.gui.Feed(at(2, {310, 10}));
  EXPECT_EQ(text(), "");
  EXPECT_EQ(cursor(), 1);
}

// Focus changes the caret and the placeholder, so every focus change must ask for a new layout.
TEST_F(GuiInput, FocusChangesAreVisual) {
  box->SetEngine("Text", std::string());
  box->SetEngine("PlaceholderText", std::string("name"));
  t.Lay();
  (void)visual();
  t.gui.Focus(box);  // CaptureFocus
  EXPECT_TRUE(visual());
  auto list = t.Lay();
  // Caret 0 is the start of the text, and -1 further down means that no caret is drawn.
  EXPECT_EQ(Tree::ItemOf(list, box)->Caret, 0);
  EXPECT_FALSE(Tree::ItemOf(list, box)->Placeholder);
  EXPECT_EQ(Tree::ItemOf(list, box)->Kind, DrawKind::TextBox);
  (void)visual();
  t.gui.Feed(key(5, "Escape"));
  EXPECT_TRUE(visual());
  list = t.Lay();
  EXPECT_EQ(Tree::ItemOf(list, box)->Caret, -1);
  EXPECT_EQ(Tree::ItemOf(list, box)->Text, "name");
  EXPECT_TRUE(Tree::ItemOf(list, box)->Placeholder);
  t.Lay();
  (void)visual();
  t.gui.Feed(at(2, {310, 10}));  // a click on the empty box
  EXPECT_TRUE(visual());
  list = t.Lay();
  EXPECT_EQ(Tree::ItemOf(list, box)->Caret, 0);
  EXPECT_FALSE(Tree::ItemOf(list, box)->Placeholder);
}

TEST_F(GuiInput, NotEditableBoxKeepsFocusWhereItWas) {
  InstanceRef other =
      t.Add("TextBox", t.screen,
            {{"Size", Offset(100, 20)}, {"Position", Offset(300, 50)}, {"TextEditable", false}});
  t.Lay();
  t.gui.Focus(box);
  // The other box covers 50 to 70 down. It takes the press, but being a text box it does not blur,
  // and not being editable it does not gain the focus.
  EXPECT_TRUE(t.gui.Feed(at(2, {310, 60})));
  EXPECT_EQ(t.gui.Focused(), box);
  t.gui.Feed(at(2, {700, 500}));
  EXPECT_EQ(t.gui.Focused(), nullptr);
  (void)other;
}

TEST_F(GuiInput, WheelScrollsWithinTheCanvas) {
  InstanceRef s = t.Add("ScrollingFrame", t.screen,
                        {{"Size", Offset(100, 100)},
                         {"Position", Offset(500, 300)},
                         {"CanvasSize", Offset(0, 400)},
                         {"CanvasPosition", Vector2{0, 100}}});
  // Covers the whole frame and is the sink for the wheel, while the frame beneath still scrolls.
  InstanceRef inner = t.Add("TextButton", s, {{"Size", Offset(100, 1000)}});
  t.Lay();
  auto wheel = [&](double amount) {
    InputEvent e = at(4, {510, 310});
    e.Wheel = amount;
    EXPECT_TRUE(t.gui.Feed(e));
    return std::get<Vector2>(s->ValueOf("CanvasPosition")).Y;
  };
  // 100 - 40 = 60. Next, 20 - 40 falls below 0 and stops there, and ten units back ask for 400 but
  // stop at 400 - 100 = 300.
  EXPECT_EQ(wheel(1), 60);
  s->SetEngine("CanvasPosition", Vector2{0, 20});
  EXPECT_EQ(wheel(1), 0);
  EXPECT_EQ(wheel(-10), 300);
  EXPECT_EQ(wheel(std::nan("")), 300);
  (void)inner;
}

TEST_F(GuiInput, DestroyedObjectsAreSkipped) {
  log.Watch(button, {"MouseLeave", "MouseButton1Up", "MouseButton1Click"});
  t.gui.Feed(at(2, {20, 20}));
  button->Destroy();
  // No layout ran since the press, so the button is still among the placed boxes and has to be
  // passed over as destroyed.
  t.gui.Feed(at(3, {20, 20}));
  t.gui.Feed(at(1, {700, 500}));
  EXPECT_TRUE(log.lines.empty());
  t.gui.Focus(box);
  box->Destroy();
  // Destroying the box does not end its focus, so typing is still taken.
  EXPECT_TRUE(t.gui.Feed(typed("x")));  // still taken, changes nothing
  EXPECT_TRUE(t.gui.Feed(key(5, "Backspace")));
}

TEST_F(GuiInput, HandlersThatDestroyTheirButton) {
  auto conn = button->Event("MouseButton1Down")->Connect([&](auto) { button->Destroy(); });
  auto conn2 = box->Event("Focused")->Connect([&](auto) { box->Destroy(); });
  // The sink was settled before the handler ran, so the press counts as taken even though the
  // button is gone.
  EXPECT_TRUE(t.gui.Feed(at(2, {20, 20})));
  EXPECT_TRUE(t.gui.Feed(at(3, {20, 20})));
  EXPECT_TRUE(t.gui.Feed(at(2, {310, 10})));
  EXPECT_TRUE(t.gui.Feed(typed("x")));
  // An unknown kind falls to the default case and is not taken.
  EXPECT_FALSE(t.gui.Feed({.Kind = 9}));
}

}  // namespace
}  // namespace tarvik::dmgui
