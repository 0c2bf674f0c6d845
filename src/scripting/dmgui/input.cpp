// Input: hit testing against the placed boxes of the last layout, hover, press, focus, text
// editing in code points and scrolling. Every event handler is fired from copies that hold
// strong references, so handlers may destroy or re-parent what is being handled.
#include <algorithm>
#include <cmath>

#include "foundation/text/utf8.h"
#include "scripting/dm/numbers.h"
#include "scripting/dmgui/gui.h"
#include "scripting/dmgui/read.h"

namespace tarvik::dmgui {

using dm::Instance;
using dm::InstanceRef;
using dm::Value;
using dm::Vector2;
namespace rd = read;

namespace {

// Canvas pixels for one wheel unit. A positive wheel lowers CanvasPosition, so one unit takes 100
// to 60.
constexpr double kWheelPixels = 40;

// Whether an object takes pointer input instead of letting it through. Buttons, text boxes and
// scrolling frames do so even with no background; other objects need Active or a background that
// is at least partly visible.
bool sinks(const Instance& in) {
  return in.IsA(dm::ClassKey::GuiButton) || in.IsA(dm::ClassKey::TextBox) ||
         in.IsA(dm::ClassKey::ScrollingFrame) || rd::Flag(in, dm::Key::Active) ||
         rd::Num(in, dm::Key::BackgroundTransparency) < 1;
}

// Hits come topmost first, so the first sinking one wins and see-through objects above it are
// passed over. Null means the GUI does not take the input.
InstanceRef sinkOf(const std::vector<InstanceRef>& hits) {
  for (const auto& hit : hits)
    if (sinks(*hit)) return hit;
  return nullptr;
}

bool contains(const std::vector<InstanceRef>& list, const InstanceRef& in) {
  return std::find(list.begin(), list.end(), in) != list.end();
}

// Any number other than 2 and 3, such as 4, gives the primary name.
std::string buttonName(int64_t button) {
  return button == 2 ? "MouseButton2" : button == 3 ? "MouseButton3" : "MouseButton1";
}

void fire(const InstanceRef& in, std::string_view event, std::initializer_list<Value> args) {
  in->FireIf(event, std::span<const Value>(args.begin(), args.size()));
}

// A box's text as code points and its caret c, limited to 0..n.
struct Editing {
  // One string for each code point, holding its bytes, so a caret step cannot split a character.
  std::vector<std::string> chars;
  size_t caret = 0;
};

// Splits the text by decoded size: "h\xC3\xA9llo" is six bytes but five elements. CursorPosition
// counts from 1 and the caret from 0, so position 6 is caret 5, after the last character.
Editing editing(const Instance& box) {
  Editing e;
  std::string_view text = rd::Str(box, dm::Key::Text);
  for (size_t at = 0; at < text.size();) {
    size_t size = text::DecodeAt(text, at).Size;
    e.chars.emplace_back(text.substr(at, size));
    at += size;
  }
  double c = dm::Truncate(rd::Num(box, dm::Key::CursorPosition)) - 1;
  // Limited while still a double, because converting one beyond the range of size_t is undefined.
  // A position of 1e300 ends up at the end of the text.
  e.caret = static_cast<size_t>(std::clamp(c, 0.0, static_cast<double>(e.chars.size())));
  return e;
}

// Assigns the text as a script would (a destroyed box refuses, which changes nothing), then the caret.
void store(const InstanceRef& box, const Editing& e) {
  std::string text;
  for (const auto& ch : e.chars) text += ch;
  (void)box->Set("Text", Value{std::move(text)});
  // Back to counting from 1: a caret before the first character is stored as 1.
  box->SetEngine(dm::Key::CursorPosition, Value{static_cast<double>(e.caret) + 1});
}

}  // namespace

// Objects are placed parents first and in paint order, so the backward walk gives the topmost hit
// first, which sinkOf and hovering rely on. A point must lie in both the clip and the box. Objects
// destroyed since the layout are still listed in placed_ and are passed over here.
std::vector<InstanceRef> Gui::under(Vector2 point) const {
  std::vector<InstanceRef> hits;
  for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
    if (it->In->Destroyed() || !it->Clip.Contains(point)) continue;
    dm::Rect box{it->Pos, {it->Pos.X + it->Size.X, it->Pos.Y + it->Size.Y}};
    if (box.Contains(point)) hits.push_back(it->In);
  }
  return hits;
}

void Gui::hovering(std::vector<InstanceRef> hits) {
  std::vector<InstanceRef> before = std::move(hovered_);
  // Replaced before any handler runs. The loops below walk local copies, so a handler that leads
  // back here cannot change a list being walked.
  hovered_ = hits;
  Value x = input_.Mouse.X, y = input_.Mouse.Y;
  for (const auto& old : before)
    if (!contains(hits, old) && !old->Destroyed()) fire(old, "MouseLeave", {x, y});
  // Walked backwards, so a parent gets MouseEnter before the child on top of it, the reverse of
  // MouseLeave above.
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    if (!contains(before, *it)) fire(*it, "MouseEnter", {x, y});
  InstanceRef sink = sinkOf(hits);
  // Only the topmost sink can be the hovered button: one covered by an opaque frame is hit but not
  // hovered.
  InstanceRef button = sink && sink->IsA(dm::ClassKey::GuiButton) ? sink : nullptr;
  // Moves within the same button ask for no new layout.
  if (button != hover_) {
    model_.MarkVisual();
    hover_ = std::move(button);
  }
}

InstanceRef Gui::inputObject(std::string_view type, std::string_view state, std::string_view key,
                             Vector2 delta) {
  InstanceRef in = model_.Make("InputObject", "InputObject");
  // Takes the object out of the model's index, which would otherwise gain one entry with each
  // event.
  model_.Forget(*in);
  in->SetEngine(dm::Key::UserInputType, dm::MustItem("UserInputType", type));
  in->SetEngine(dm::Key::UserInputState, dm::MustItem("UserInputState", state));
  // An unknown key name is no error; KeyCode is simply not written.
  if (!key.empty())
    if (const dm::EnumType* codes = dm::FindEnum("KeyCode"))
      if (auto item = dm::FindItem(*codes, key)) in->SetEngine(dm::Key::KeyCode, *item);
  in->SetEngine(dm::Key::Position, input_.Mouse);
  in->SetEngine(dm::Key::Delta, delta);
  return in;
}

bool Gui::act(std::string_view type, std::string_view key, std::string_view state, const InstanceRef& input) {
  return actions_ && actions_->Act(type, key, state, input);
}

// Null, destroyed and already focused boxes are ignored. The old box is blurred first, so its
// FocusLost comes before the new box's Focused.
void Gui::Focus(const InstanceRef& box) {
  if (!box || box == focused_ || box->Destroyed()) return;
  if (focused_) Blur(false);
  focused_ = box;
  model_.MarkVisual();  // caret and placeholder change
  fire(box, "Focused", {});
  fire(model_.MustService("UserInputService"), "TextBoxFocused", {Value{box}});
}

void Gui::Blur(bool enterPressed) {
  if (!focused_) return;
  // The focus is cleared before the events fire, so a handler that calls Blur again returns at
  // once, and one that focuses another box keeps that focus.
  InstanceRef box = std::move(focused_);
  focused_ = nullptr;
  model_.MarkVisual();
  fire(box, "FocusLost", {Value{enterPressed}, Value{}});
  fire(model_.MustService("UserInputService"), "TextBoxFocusReleased", {Value{box}});
}

// Runs on each press, even on the focused box, where Focus returns early: the text is still
// cleared if so set and the caret still goes to the end. Five code points give position 6, an
// empty text 1.
void Gui::focusPress(const InstanceRef& box) {
  Focus(box);
  if (rd::Flag(*box, dm::Key::ClearTextOnFocus)) (void)box->Set("Text", Value{std::string()});
  box->SetEngine(dm::Key::CursorPosition,
                 Value{static_cast<double>(text::CountCodePoints(rd::Str(*box, dm::Key::Text))) + 1});
}

void Gui::editKey(const InstanceRef& box, std::string_view key) {
  if (key == "Escape") return Blur(false);
  if (key == "Return" || key == "KeypadEnter") {
    if (!rd::Flag(*box, dm::Key::MultiLine)) return Blur(true);
    return insert(box, "\n");
  }
  Editing e = editing(*box);
  size_t n = e.chars.size();
  if (key == "Home") {
    e.caret = 0;
  } else if (key == "End") {
    e.caret = n;
  } else if (key == "Left") {
    // The caret is unsigned, so stepping below 0 would wrap to a huge index.
    e.caret = e.caret > 0 ? e.caret - 1 : 0;
  } else if (key == "Right") {
    e.caret = std::min(e.caret + 1, n);
  } else if (key == "Backspace") {
    // The caret steps back first and then names the character to erase: at caret 5, element 4 goes
    // and the caret stays at 4.
    if (e.caret > 0) e.chars.erase(e.chars.begin() + static_cast<ptrdiff_t>(--e.caret));
  } else if (key == "Delete") {
    if (e.caret < n) e.chars.erase(e.chars.begin() + static_cast<ptrdiff_t>(e.caret));
  } else {
    // Other keys edit nothing here; characters arrive as text events and go through insert.
    return;
  }
  store(box, e);
}

void Gui::insert(const InstanceRef& box, std::string_view typed) {
  Editing e = editing(*box);
  std::vector<std::string> chars;
  for (size_t at = 0; at < typed.size();) {
    size_t size = text::DecodeAt(typed, at).Size;
    chars.emplace_back(typed.substr(at, size));
    at += size;
  }
  e.chars.insert(e.chars.begin() + static_cast<ptrdiff_t>(e.caret), chars.begin(), chars.end());
  e.caret += chars.size();
  store(box, e);
}

// Moves the frame to its position less 40 per wheel unit, kept between 0 and the canvas height
// beyond the frame. With a canvas of 400 and a frame of 100 the range is 300, so -10 units from 0
// ask for 400 and get 300.
void Gui::scroll(const InstanceRef& frame, double wheel) {
  if (std::isnan(wheel)) return;  // would otherwise jump to the top
  // The size the last layout stored. Without one the range is 0 and the frame goes to the top.
  const auto* canvas = std::get_if<dm::CanvasSize>(&frame->Data);
  double canvasHeight = canvas ? canvas->Size.Y : 0;
  double height = rd::Get<Vector2>(*frame, dm::Key::AbsoluteSize).Y;
  Vector2 at = rd::Get<Vector2>(*frame, dm::Key::CanvasPosition);
  at.Y = std::max(0.0, std::min(at.Y - wheel * kWheelPixels, std::max(canvasHeight - height, 0.0)));
  (void)frame->Set("CanvasPosition", Value{at});
}

bool Gui::buttonEvent(const InputEvent& event, const InstanceRef& sink, const InstanceRef& uis, bool down) {
  // The input type folds unknown buttons into the primary one, but the event names carry the
  // button's own number: a side button fires no MouseButton1 event and no Activated.
  std::string name = buttonName(event.Button);
  std::string number = std::to_string(event.Button);
  const char* state = down ? "Begin" : "End";
  if (down)
    input_.ButtonsDown.insert(name);
  else
    input_.ButtonsDown.erase(name);
  InstanceRef io = inputObject(name, state, "", {});
  Value x = input_.Mouse.X, y = input_.Mouse.Y;
  if (down) {
    // A press on any text box leaves the focus alone here, even if that box is not editable; a
    // press elsewhere ends it.
    if (!sink || !sink->IsA(dm::ClassKey::TextBox)) Blur(false);
    if (sink) {
      fire(sink, "InputBegan", {Value{io}});
      if (sink->IsA(dm::ClassKey::GuiButton)) {
        // Remembered with its button number, so that only the release of the same mouse button
        // ends the press.
        pressed_ = sink;
        pressedButton_ = event.Button;
        fire(sink, "MouseButton" + number + "Down", {x, y});
        model_.MarkVisual();
      } else if (sink->IsA(dm::ClassKey::TextBox) && rd::Flag(*sink, dm::Key::TextEditable)) {
        focusPress(sink);
      }
    }
  } else {
    if (sink) fire(sink, "InputEnded", {Value{io}});
    if (pressed_ && pressedButton_ == event.Button) {
      // Cleared before the events, so handlers already see no pressed button. Up goes to the
      // pressed button wherever the pointer is now; Click needs the release to land on it too.
      InstanceRef released = std::move(pressed_);
      pressed_ = nullptr;
      model_.MarkVisual();
      if (!released->Destroyed()) {
        fire(released, "MouseButton" + number + "Up", {x, y});
        if (sink == released) {
          fire(released, "MouseButton" + number + "Click", {});
          if (event.Button == 1) fire(released, "Activated", {Value{io}, Value{1.0}});
        }
      }
    }
  }
  fire(uis, down ? "InputBegan" : "InputEnded", {Value{io}, Value{sink != nullptr}});
  // The bindings are asked only when no object took the button.
  return sink != nullptr || act(name, "", state, io);
}

// Takes one event and returns whether it was used. Kinds: 1 move, 2 press, 3 release, 4 wheel, 5
// key down, 6 key up, 7 text. Kinds below 5 carry a pointer position; the others keep the last
// one.
bool Gui::Feed(const InputEvent& event) {
  InstanceRef uis = model_.MustService("UserInputService");
  Vector2 previous = input_.Mouse;
  if (event.Kind < 5) {
    input_.Mouse = event.Pos;
    input_.MouseSeen = true;
  }
  std::vector<InstanceRef> hits = under(input_.Mouse);
  hovering(hits);
  InstanceRef sink = sinkOf(hits);
  Value x = input_.Mouse.X, y = input_.Mouse.Y;
  switch (event.Kind) {
    case 1: {
      InstanceRef io = inputObject("MouseMovement", "Change", "",
                                   {input_.Mouse.X - previous.X, input_.Mouse.Y - previous.Y});
      for (const auto& hit : hits) fire(hit, "MouseMoved", {x, y});
      fire(uis, "InputChanged", {Value{io}, Value{sink != nullptr}});
      return sink != nullptr;
    }
    case 2:
    case 3:
      return buttonEvent(event, sink, uis, event.Kind == 2);
    case 4: {
      // The topmost enabled scrolling frame scrolls even when a button inside it is the sink.
      for (const auto& hit : hits)
        if (hit->IsA(dm::ClassKey::ScrollingFrame) && rd::Flag(*hit, dm::Key::ScrollingEnabled)) {
          scroll(hit, event.Wheel);
          break;
        }
      if (sink) fire(sink, event.Wheel > 0 ? "MouseWheelForward" : "MouseWheelBackward", {x, y});
      InstanceRef io = inputObject("MouseWheel", "Change", "", {0, event.Wheel});
      fire(uis, "InputChanged", {Value{io}, Value{sink != nullptr}});
      return sink != nullptr;
    }
    case 5: {
      input_.KeysDown.insert(event.Key);
      // A copy, because the key may end the focus: a Return that blurs the box still counts as
      // taken by it.
      InstanceRef box = focused_;
      if (box) editKey(box, event.Key);
      InstanceRef io = inputObject("Keyboard", "Begin", event.Key, {});
      fire(uis, "InputBegan", {Value{io}, Value{box != nullptr}});
      return box != nullptr || act("Keyboard", event.Key, "Begin", io);
    }
    case 6: {
      input_.KeysDown.erase(event.Key);
      InstanceRef io = inputObject("Keyboard", "End", event.Key, {});
      // Asked at release time: after a Return that ended the focus, its release goes on to the
      // bindings.
      bool focused = focused_ != nullptr;
      fire(uis, "InputEnded", {Value{io}, Value{focused}});
      return focused || act("Keyboard", event.Key, "End", io);
    }
    case 7:
      if (!focused_) return false;
      insert(focused_, event.Text);
      return true;
    default:
      return false;
  }
}

// For objects that moved under a resting pointer. Does nothing until a pointer event has been
// seen.
void Gui::Rehover() {
  if (input_.MouseSeen) hovering(under(input_.Mouse));
}

}  // namespace tarvik::dmgui
