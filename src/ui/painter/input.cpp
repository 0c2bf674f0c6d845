#include "ui/painter/input.h"

#include <array>

#include "scripting/dm/enums.h"

namespace tarvik::painter {
namespace {

// The script key names that the window's keys spell differently.
struct Alias {
  std::string_view Script;
  gfx::Key Key;
};
constexpr Alias kAliases[] = {{"BackSlash", gfx::Key::Backslash}};

std::optional<gfx::Key> platformKeyOf(std::string_view script) {
  for (const Alias& a : kAliases) {
    if (a.Script == script) return a.Key;
  }
  return gfx::KeyByName(script);
}

// Script names by platform key, built from the scripts' own key list.
using Names = std::array<std::string_view, gfx::kKeyCount>;

Names buildNames() {
  Names names{};
  const dm::EnumType* codes = dm::FindEnum("KeyCode");
  if (codes == nullptr) return names;
  for (std::string_view name : codes->Items) {
    if (name == "Unknown") continue;
    if (const auto key = platformKeyOf(name)) names[static_cast<size_t>(*key)] = name;
  }
  return names;
}

}  // namespace

std::string_view ScriptKeyName(gfx::Key key) {
  static const Names kNames = buildNames();
  const auto at = static_cast<size_t>(key);
  return at < kNames.size() ? kNames[at] : std::string_view();
}

const std::vector<dmgui::InputEvent>& GuiInput::Read(const gfx::Input& input, gfx::Point cursor,
                                                     bool typing) {
  events_.clear();
  keys_.clear();
  const dm::Vector2 at{double(cursor.X), double(cursor.Y)};
  const auto add = [&](uint8_t kind) -> dmgui::InputEvent& {
    dmgui::InputEvent& e = events_.emplace_back();
    e.Kind = kind;
    e.Pos = at;
    return e;
  };

  if (!moved_ || cursor != mouse_) {
    add(kMoved);
    mouse_ = cursor;
    moved_ = true;
  }
  const auto left = [&](bool down) {
    add(down ? kButtonDown : kButtonUp).Button = kLeftButton;
    held_ = down;
  };
  // A press and its release on one tick (a quick click while a frame is slow) are both told,
  // in the order they must have come; then the button as it is held now.
  for (int i = 0; i < 2; ++i) {
    if (held_ ? input.JustReleased(gfx::Button::Left) : input.JustPressed(gfx::Button::Left)) left(!held_);
  }
  const bool held = input.Held(gfx::Button::Left) > 0;
  if (held != held_) left(held);
  for (const auto& [button, number] :
       {std::pair{gfx::Button::Right, kRightButton}, std::pair{gfx::Button::Middle, kMiddleButton}}) {
    if (input.JustPressed(button)) add(kButtonDown).Button = number;
    if (input.JustReleased(button)) add(kButtonUp).Button = number;
  }
  if (input.WheelY != 0) add(kWheel).Wheel = input.WheelY;
  if (typing) return events_;

  // Typed text and key presses go in the order they came: a slow frame gathers several on one
  // tick, and a text box's Backspace must fall between the right characters. The text after the
  // last press comes after the releases.
  std::string_view last;
  gfx::ForEachStroke(input, [&](std::string_view typed, std::optional<gfx::Key> key) {
    if (!key) {
      last = typed;
      return;
    }
    if (!typed.empty()) add(kTyped).Text = std::string(typed);
    const std::string_view name = ScriptKeyName(*key);
    if (name.empty()) return;
    keys_.emplace_back(events_.size(), *key);
    add(kKeyDown).Key = name;
  });
  for (const gfx::Key key : input.Released) {
    const std::string_view name = ScriptKeyName(key);
    if (!name.empty()) add(kKeyUp).Key = name;
  }
  if (!last.empty()) add(kTyped).Text = std::string(last);
  return events_;
}

std::optional<gfx::Key> GuiInput::KeyOf(size_t event) const {
  for (const auto& [at, key] : keys_) {
    if (at == event) return key;
  }
  return std::nullopt;
}

std::vector<gfx::Key> GuiInput::KeysOf(const std::vector<size_t>& events) const {
  std::vector<gfx::Key> keys;
  for (const size_t event : events) {
    if (const auto key = KeyOf(event)) keys.push_back(*key);
  }
  return keys;
}

}  // namespace tarvik::painter
