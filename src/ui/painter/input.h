// The interface input reader: once a frame it turns the frame's input into the list of GUI
// events that a script runtime is fed (pointer moves, buttons, wheel, keys by their script names,
// typed text). It remembers which platform key made each key-down event, so that a caller whose
// script took an event can mark that very key as taken for the game's own bindings: the script
// names ("Return", "Zero", "LeftShift") and the binding names ("Enter", "Digit0", "ShiftLeft")
// differ, and only the platform key says which is which.
//
//   const auto& events = reader.Read(input, cursor, typing);
//   for (size_t i = 0; i < events.size(); ++i)
//     if (gui.Feed(events[i])) if (auto key = reader.KeyOf(i)) taken.push_back(*key);
//   keyMap.Scan(tick, input, taken);
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/input.h"
#include "scripting/dmgui/gui.h"

namespace tarvik::painter {

// The event kinds and mouse button numbers of the GUI input.
enum EventKind : uint8_t {
  kMoved = 1,
  kButtonDown = 2,
  kButtonUp = 3,
  kWheel = 4,
  kKeyDown = 5,
  kKeyUp = 6,
  kTyped = 7,
};
inline constexpr int64_t kLeftButton = 1;
inline constexpr int64_t kRightButton = 2;
inline constexpr int64_t kMiddleButton = 3;

// The script name of a platform key ("A", "Zero", "F1", "Return", "LeftShift", ...); empty for a
// key scripts have no name for (the keypad's digits, F13 and above, ...).
std::string_view ScriptKeyName(gfx::Key key);

class GuiInput {
 public:
  // This frame's events. `cursor` is the pointer in interface pixels; with `typing` set (a text
  // field of the caller has the keyboard) no key and no text events are produced. The list stays
  // valid until the next read.
  const std::vector<dmgui::InputEvent>& Read(const gfx::Input& input, gfx::Point cursor, bool typing);
  const std::vector<dmgui::InputEvent>& Events() const { return events_; }

  // The platform key that made the key-down event at that place of the last read; none for any
  // other event.
  std::optional<gfx::Key> KeyOf(size_t event) const;
  // The platform keys of the events at those places of the last read that are key-downs.
  std::vector<gfx::Key> KeysOf(const std::vector<size_t>& events) const;

 private:
  std::vector<dmgui::InputEvent> events_;
  std::vector<std::pair<size_t, gfx::Key>> keys_;  // key-down events of the last read, in order
  gfx::Point mouse_;
  bool moved_ = false;
  bool held_ = false;
};

}  // namespace tarvik::painter
