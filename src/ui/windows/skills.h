// The skills window: the player's skills with the points being drafted onto them, plain or in
// the layout's own window, and what its presses do.
#pragma once

#include <optional>
#include <string_view>

#include "foundation/json/writer.h"
#include "game/clientcore/skill_draft.h"
#include "ui/windows/windows.h"

namespace tarvik::windows {

class SkillsWindow {
 public:
  explicit SkillsWindow(const Context& context) : c_(context) {}

  bool IsOpen() const { return draft_.has_value(); }
  void Open();
  void Close() { draft_.reset(); }
  void Write(json::Writer& w) const;
  void Press(std::string_view rest);
  // Whether skill `skill` has minus and plus buttons.
  bool HasButtons(int64_t skill) const;

 private:
  const Context& c_;
  std::optional<clientcore::SkillDraft> draft_;
};

}  // namespace tarvik::windows
