// The one owner of the panel's keyboard: which text box has it, the assistant's box's own text,
// and typing into the box that has it (characters, Backspace, Enter, Escape, paste). The other
// boxes belong to tabs and are reached by name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/input.h"
#include "ui/studio/tab.h"

namespace tarvik::studiomode {

inline constexpr size_t kBoxCharacters = 2000;

class Focus {
 public:
  // A tab's box under its name ("bots", "edit", "option", "rules", "search", "library", "prefabs").
  void Own(std::string name, TextBox* box) { boxes_[std::move(name)] = box; }

  bool Has() const { return on_; }
  const std::string& Box() const { return box_; }
  // The assistant's box has the keyboard.
  bool Asking() const { return on_ && box_.empty(); }
  void Give(std::string box) { on_ = true, box_ = std::move(box); }
  void Drop() { on_ = false, box_.clear(); }
  // A click elsewhere: an open edit of the box ends applied, then the box closes.
  void ClickedAway(Studio& studio);

  std::string& Input() { return input_; }
  const std::string& Input() const { return input_; }

  std::string Typed() const;
  void SetTyped(Studio& studio, std::string text);
  void PressEnter(Studio& studio);
  void PressEscape(Studio& studio);

  // This tick's keyboard into the focused box; true when the studio took the keyboard. `on` says
  // studio mode is on.
  bool TypeIn(Studio& studio, bool on, const gfx::Input& input);
  // A paste's text, already read: one line, appended when the whole fits in the box.
  void Paste(Studio& studio, std::string_view clipboard);

 private:
  TextBox* owner() const;

  bool on_ = false;
  std::string box_;
  std::string input_;
  std::map<std::string, TextBox*, std::less<>> boxes_;
};

// A focusing action: one that gives a text box the keyboard.
bool Focuses(std::string_view action);

}  // namespace tarvik::studiomode
