// The GUI of the data model: lays the screen GUIs under a root out into a draw list, keeps the
// placed boxes of the last layout, and turns input events into hover, press, focus, text
// editing, scrolling and the events of GUI objects and UserInputService.
//
// A Gui belongs to one data model and must not outlive it. It holds the hovered, pressed and
// focused objects and the placed boxes strongly, so they stay readable after a script destroys
// them; each layout replaces the boxes and each event refreshes the rest. Script handlers run
// synchronously during layout (engine-owned property writes) and input (events): every walk here
// goes over copies that hold strong references, so handlers may change the tree under it.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/dm/data_model.h"
#include "scripting/dmgui/draw.h"

namespace tarvik::dmgui {

// Limits on the host work one layout may do: the tree's depth and the automatic sizes that
// redo subtrees are chosen by scripts. Objects past either limit get no item and no box.
struct LayoutLimits {
  int MaxDepth = 256;          // GUI objects nested below a screen GUI
  int64_t MaxObjects = 50000;  // objects laid out by one pass, second passes counted again
};

enum class InputKind : uint8_t {
  Moved = 1,
  ButtonDown = 2,
  ButtonUp = 3,
  Wheel = 4,
  KeyDown = 5,
  KeyUp = 6,
  Text = 7
};

// One input event as the embedding side reports it. Kind holds any byte: other values only move
// the pointer (0) or only rehover (the rest), and are never taken.
struct InputEvent {
  uint8_t Kind = 0;
  dm::Vector2 Pos;     // pointer position, screen pixels (kinds 0-4)
  int64_t Button = 1;  // 1 primary, 2 secondary, 3 middle
  std::string Key;     // a KeyCode item name (kinds 5, 6)
  std::string Text;    // typed characters, UTF-8 (kind 7)
  double Wheel = 0;    // positive is forward
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Kind", &InputEvent::Kind), f("Pos", &InputEvent::Pos), f("Button", &InputEvent::Button),
           f("Key", &InputEvent::Key), f("Text", &InputEvent::Text), f("Wheel", &InputEvent::Wheel);
  }
};

// What UserInputService reads.
struct InputState {
  std::set<std::string, std::less<>> KeysDown;
  std::set<std::string, std::less<>> ButtonsDown;  // "MouseButton1".."MouseButton3"
  dm::Vector2 Mouse;
  bool MouseSeen = false;
};

// The action bindings, offered the button and key events that no GUI object took. Act answers
// whether a binding took the event.
class Actions {
 public:
  virtual ~Actions() = default;
  virtual bool Act(std::string_view inputType, std::string_view key, std::string_view state,
                   const dm::InstanceRef& inputObject) = 0;
};

class Gui {
 public:
  // The measurer must outlive the Gui (or be replaced first).
  Gui(dm::DataModel& model, const TextMeasurer& measurer, LayoutLimits limits = {});

  void SetMeasurer(const TextMeasurer& measurer) { measurer_ = &measurer; }
  const TextMeasurer& Measurer() const { return *measurer_; }
  // Null: nothing is offered, every untaken event is answered false.
  void SetActions(Actions* actions) { actions_ = actions; }

  // Whether a layout is due: the data model reported a visual change (its flag, which the caller
  // has read and cleared with Changes) or the screen size differs from the last layout's.
  bool LayoutDue(bool visualChanged, dm::Vector2 screen) const;
  // The draw list of the enabled screen GUIs under root, and the new placed boxes. A null root
  // gives an empty list. With a budget, one step is charged per object laid out; once it ends
  // the rest of the tree is left out.
  std::vector<Draw> Layout(const dm::InstanceRef& root, dm::Vector2 screen, dm::Budget* budget = nullptr);
  const std::vector<Placed>& PlacedBoxes() const { return placed_; }

  // Handles one event; true when a GUI object, the focused text box or an action binding took it.
  bool Feed(const InputEvent& event);
  // After a layout: hover is recomputed at a still pointer (once any pointer event was seen).
  void Rehover();
  // Keyboard focus, as CaptureFocus and ReleaseFocus use it.
  void Focus(const dm::InstanceRef& box);
  void Blur(bool enterPressed);

  const InputState& Input() const { return input_; }
  const dm::InstanceRef& Focused() const { return focused_; }
  const dm::InstanceRef& Hover() const { return hover_; }
  const dm::InstanceRef& Pressed() const { return pressed_; }
  const std::vector<dm::InstanceRef>& Hovered() const { return hovered_; }

 private:
  friend class Pass;
  std::vector<dm::InstanceRef> under(dm::Vector2 point) const;
  void hovering(std::vector<dm::InstanceRef> hits);
  dm::InstanceRef inputObject(std::string_view type, std::string_view state, std::string_view key,
                              dm::Vector2 delta);
  bool buttonEvent(const InputEvent& event, const dm::InstanceRef& sink, const dm::InstanceRef& uis,
                   bool down);
  bool act(std::string_view type, std::string_view key, std::string_view state, const dm::InstanceRef& input);
  void focusPress(const dm::InstanceRef& box);
  void editKey(const dm::InstanceRef& box, std::string_view key);
  void insert(const dm::InstanceRef& box, std::string_view text);
  void scroll(const dm::InstanceRef& frame, double wheel);

  dm::DataModel& model_;
  const TextMeasurer* measurer_;
  LayoutLimits limits_;
  Actions* actions_ = nullptr;
  std::vector<Placed> placed_;
  size_t lastItems_ = 0;  // the length of the last draw list
  dm::Vector2 lastScreen_;
  bool laidOut_ = false;
  InputState input_;
  dm::InstanceRef focused_, hover_, pressed_;
  int64_t pressedButton_ = 0;
  std::vector<dm::InstanceRef> hovered_;
};

// Painting rules, exposed for the painter's tests and TextService.
// Each 8-bit channel times the factor, rounded half away from zero, clamped to a channel.
uint32_t Shade(uint32_t rgb, double factor);
// The largest whole text size from 1 to 99 at which the text fits the box (12 bisection steps).
double ScaledText(const TextMeasurer& measurer, std::string_view text, bool wrap, std::string_view font,
                  double w, double h);

}  // namespace tarvik::dmgui
