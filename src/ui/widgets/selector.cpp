/*
 * Builds selectors, moves their chosen option and works out where a drop-down lies, and keeps the
 * creation form's help text current. NewSelectorAt starts from NewSelector and then replaces its
 * places with the layout's. Step and Pick both go through Listed, so neither can land on an empty
 * option.
 */
#include "ui/widgets/selector.h"

#include <algorithm>

#include "foundation/text/numbers.h"

namespace tarvik::widgets {
namespace {

// Saturates instead of wrapping, so an extreme layout coordinate stays at the edge of int.
int px(int64_t v) { return text::SatCast<int>(v); }

// The rectangle between two corners of a layout, which may come in any order.
gfx::Rect rectOf(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return gfx::Rect::Ordered(px(x0), px(y0), px(x1), px(y1));
}
gfx::Rect rectOf(const uilayout::Area& area) {
  return rectOf(area.Left(), area.Top(), area.Right(), area.Bottom());
}

}  // namespace

std::string_view Selector::Text() const {
  if (Index < 0 || Index >= static_cast<int64_t>(Options.size())) return {};
  return Options[size_t(Index)];
}

void Selector::Step(int64_t direction) {
  if (!Arrows || Options.empty() || direction == 0) return;
  direction = direction < 0 ? -1 : 1;
  const auto n = static_cast<int64_t>(Options.size());
  for (int64_t h = 1; h <= n; ++h) {
    // The second modulo brings a negative remainder back into range: with 3 options at index 0, a
    // step back gives -1, then 2. The last round, h = n, returns to the starting option, so a lone
    // listed option stays chosen.
    const int64_t next = ((direction * h + Index) % n + n) % n;
    if (Listed(next)) {
      Index = next;
      return;
    }
  }
}

bool Selector::Pick(int64_t option) {
  if (!Listed(option)) return false;
  Index = option;
  return true;
}

Selector NewSelector(std::string label, std::vector<std::string> options, int64_t y) {
  if (options.empty()) options.emplace_back("?");
  Selector s;
  s.Label = std::move(label);
  s.Options = std::move(options);
  s.Prev = {rectOf(180, y, 204, text::SatAdd(y, 24)), "<"};
  s.Next = {rectOf(366, y, 390, text::SatAdd(y, 24)), ">"};
  s.LabelX = 60;
  s.TextX = 285;
  s.TextY = text::SatAdd(y, 4);
  s.Arrows = true;
  // If every option is empty the index stays 0, and Text gives an empty string.
  if (s.Options.front().empty()) {
    const auto found = std::ranges::find_if(s.Options, [](const std::string& o) { return !o.empty(); });
    s.Index = found == s.Options.end() ? 0 : found - s.Options.begin();
  }
  return s;
}

Selector NewSelectorAt(std::vector<std::string> options, const uilayout::Selector& layout) {
  Selector s = NewSelector(layout.Label, std::move(options), layout.Y);
  const int64_t x = layout.X, y = layout.Y, right = text::SatAdd(layout.X, layout.Width);
  const int64_t bottom = text::SatAdd(y, 24);
  s.Prev.Rect = layout.Prev.IsSet() ? rectOf(layout.Prev) : rectOf(x, y, text::SatAdd(x, 24), bottom);
  s.Next.Rect = layout.Next.IsSet() ? rectOf(layout.Next) : rectOf(text::SatSub(right, 24), y, right, bottom);
  s.LabelX = layout.LabelX;
  s.Bare = layout.Bare;
  s.Color = layout.Color;
  s.NoText = layout.NoText;
  s.Hidden = layout.Hidden;
  s.TextX = text::SatAdd(x, layout.Width / 2);
  s.TextY = text::SatAdd(y, 4);
  s.Arrows = layout.Width > 0 || layout.Prev.IsSet();
  for (const uilayout::Area& choice : layout.Choices) s.Choices.push_back(rectOf(choice));
  s.Pictures = layout.Pictures;
  // A start that is 0, negative or not listed leaves the index NewSelector chose.
  if (layout.Start > 0) s.Pick(layout.Start);
  if (layout.Combo) {
    s.Combo = true;
    // With the arrows off, Step does nothing on a drop-down; its option changes through Pick.
    s.Arrows = false;
    s.Box = rectOf(x, y, right, text::SatAdd(y, 21));
  }
  return s;
}

gfx::Rect Selector::ListRect() const {
  const auto listed =
      std::ranges::count_if(Options, [](const std::string& option) { return !option.empty(); });
  // The cap keeps the multiplication within int for a huge option list. Three listed options give
  // 3 * 15 + 2 = 47 pixels.
  const int height = static_cast<int>(std::min<int64_t>(listed, 1 << 20)) * kListRowHeight + kListMargin;
  return gfx::Rect::Ordered(Box.X0, Box.Y1, Box.X1, Box.Y1 + height);
}

bool Selector::Covers(gfx::Point point) const {
  if (!Combo) return false;
  return Box.Contains(point) || (Open && ListRect().Contains(point));
}

void HelpState::Follow(int64_t x, int64_t y, int64_t classIndex, std::span<const std::string> classTexts,
                       const uilayout::Create& form) {
  // The class text is set only on the first call or a class change, so a hint's text stays after
  // the cursor leaves its area.
  if (!Started || Class != classIndex) {
    Started = true;
    Class = classIndex;
    const bool known = classIndex >= 0 && classIndex < static_cast<int64_t>(classTexts.size());
    Text = known ? classTexts[static_cast<size_t>(classIndex)] : std::string();
  }
  // Searched from the back, so where areas overlap the later hint wins. It also replaces a class
  // text set on this same tick.
  for (auto hint = form.Hints.rbegin(); hint != form.Hints.rend(); ++hint) {
    if (hint->Area.Rect().Holds(x, y)) {
      Text = hint->Say(classIndex);
      return;
    }
  }
}

}  // namespace tarvik::widgets
