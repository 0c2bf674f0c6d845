// The geometry of the choice widgets of the creation screens, and the help text that follows
// the cursor over the character creation form.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/uilayout/create.h"
#include "platform/gfx/geometry.h"

namespace tarvik::widgets {

inline constexpr int kListRowHeight = 15;
inline constexpr int kListMargin = 2;

// A choice among texts, drawn with arrows or as a drop-down. Empty options are placeholders
// that take a place in the numbering but are not listed.
struct Selector {
  std::vector<std::string> Options;
  bool Combo = false;  // drawn as a drop-down
  gfx::Rect Box;       // the closed drop-down
  bool Open = false;   // its list is showing

  // The open list under the box: one 15-pixel row for each listed option and 2 of margin.
  gfx::Rect ListRect() const;
  // The point is on this drop-down: its box, or its list while open. Never for an arrow selector.
  bool Covers(gfx::Point point) const;
};

// The help text of the creation form: the chosen class's text, or the text of the last hint
// area the cursor was over, until the class changes.
struct HelpState {
  std::string Text;
  int64_t Class = 0;
  bool Started = false;

  // One tick with the cursor at (x, y); the creation screen passes (-1, -1) while the cursor is
  // over a selector, so that no hint is picked there.
  void Follow(int64_t x, int64_t y, int64_t classIndex, std::span<const std::string> classTexts,
              const uilayout::Create& form);
};

}  // namespace tarvik::widgets
