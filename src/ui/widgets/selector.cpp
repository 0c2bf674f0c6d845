#include "ui/widgets/selector.h"

#include <algorithm>

namespace tarvik::widgets {

gfx::Rect Selector::ListRect() const {
  const auto listed =
      std::ranges::count_if(Options, [](const std::string& option) { return !option.empty(); });
  const int height = static_cast<int>(std::min<int64_t>(listed, 1 << 20)) * kListRowHeight + kListMargin;
  return gfx::Rect::Ordered(Box.X0, Box.Y1, Box.X1, Box.Y1 + height);
}

bool Selector::Covers(gfx::Point point) const {
  if (!Combo) return false;
  return Box.Contains(point) || (Open && ListRect().Contains(point));
}

void HelpState::Follow(int64_t x, int64_t y, int64_t classIndex, std::span<const std::string> classTexts,
                       const uilayout::Create& form) {
  if (!Started || Class != classIndex) {
    Started = true;
    Class = classIndex;
    const bool known = classIndex >= 0 && classIndex < static_cast<int64_t>(classTexts.size());
    Text = known ? classTexts[static_cast<size_t>(classIndex)] : std::string();
  }
  for (auto hint = form.Hints.rbegin(); hint != form.Hints.rend(); ++hint) {
    if (hint->Area.Rect().Holds(x, y)) {
      Text = hint->Say(classIndex);
      return;
    }
  }
}

}  // namespace tarvik::widgets
