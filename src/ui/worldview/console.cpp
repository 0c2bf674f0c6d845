/*
 * Turns the console's stored lines into the wrapped lines visible at the scroll position, and
 * those into JSON for the interface. Scroll moves the position with only a lower bound; Lines,
 * which State calls, wraps the text and pulls the position back to the oldest full page.
 */
#include "ui/worldview/console.h"

#include <algorithm>
#include <utility>

#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "game/clientcore/input.h"

namespace tarvik::worldview {

namespace {

struct LineRecord {
  std::string Text;
  int64_t Color = 0;
  static constexpr auto Fields(auto& f) {
    return f("text", &LineRecord::Text), f("color", &LineRecord::Color);
  }
};

struct ChatRecord {
  std::string Text;
  std::array<int64_t, 4> Rect{};
  static constexpr auto Fields(auto& f) { return f("text", &ChatRecord::Text), f("rect", &ChatRecord::Rect); }
};

struct ConsoleRecord {
  std::vector<LineRecord> Lines;
  std::optional<std::array<int64_t, 2>> Arrow;  // null while not scrolled back
  std::optional<ChatRecord> Chat;               // null while no chat line is typed
  static constexpr auto Fields(auto& f) {
    return f("lines", &ConsoleRecord::Lines), f("arrow", &ConsoleRecord::Arrow),
           f("chat", &ConsoleRecord::Chat);
  }
};

}  // namespace

bool OverConsole(const uilayout::Layout& layout, int64_t viewWidth, int64_t x, int64_t y) {
  // The right edge is exclusive: a view at 10 that is 544 wide ends at 553.
  return x >= 0 && y >= 0 && x < text::SatAdd(layout.View.X, viewWidth) && y < layout.Console.ChatY;
}

std::vector<Shown> ConsoleView::Lines(const clientcore::Console& console, const uilayout::Console& layout) {
  const int64_t shown = std::max<int64_t>(layout.Lines, 0);
  const int64_t wanted = text::SatAdd(shown, scrollback_);
  std::vector<Shown> collected;
  const auto& lines = console.Lines();
  // Stops once enough is collected, so old lines are not wrapped needlessly. The check comes
  // between whole lines, so the last one may add more pieces than wanted.
  for (auto line = lines.rbegin(); line != lines.rend() && std::cmp_less(collected.size(), wanted); ++line) {
    const std::vector<std::string> pieces = clientcore::Wrap(line->Text, layout.Width);
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
      collected.push_back({line->Tone, *piece});
    }
  }
  const auto count = static_cast<int64_t>(collected.size());
  // With 20 pieces, 6 shown and a position of 90, this gives 14. With 3 pieces the difference is
  // negative and the outer bound makes it 0.
  scrollback_ = std::max<int64_t>(std::min(count - shown, scrollback_), 0);
  const int64_t end = std::min(text::SatAdd(scrollback_, shown), count);
  return {collected.begin() + scrollback_, collected.begin() + end};
}

std::string ConsoleView::State(const clientcore::Console& console, const uilayout::Console& layout,
                               int64_t viewWidth, const std::optional<ChatLine>& chat) {
  // Has to come before the arrow is decided, since it clamps scrollback_.
  const std::vector<Shown> lines = Lines(console, layout);
  ConsoleRecord record;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    record.Lines.push_back({line->Text, PackedRgb(ToneColor(line->Tone))});
  }
  if (scrollback_ > 0) {
    // A view of 544 with X 8 gives 540; two lines of 14 from Y 10 give 24, the top of the last
    // line.
    record.Arrow = {{text::SatSub(text::SatAdd(viewWidth, layout.X), 12),
                     text::SatAdd(text::SatMul(layout.LineHeight, text::SatSub(layout.Lines, 1)), layout.Y)}};
  }
  if (chat) record.Chat = ChatRecord{std::string(chat->Text) + "_", chat->Rect};
  // The writer substitutes bytes that are not UTF-8, and nothing here can fail it.
  return json::Encode(record).value_or("");
}

void ConsoleView::Scroll(const ConsoleInput& input, const uilayout::Console& layout) {
  if (input.Over && input.WheelY > 0) scrollback_ = text::SatAdd(scrollback_, 3);
  if (input.Over && input.WheelY < 0) scrollback_ = text::SatSub(scrollback_, 3);
  // One line of the old page stays in sight: a page of 6 moves by 5.
  const int64_t page = text::SatSub(layout.Lines, 1);
  if (input.PageUp) {
    scrollback_ = text::SatAdd(scrollback_, page);
  } else if (input.PageDown) {
    scrollback_ = text::SatSub(scrollback_, page);
  }
  scrollback_ = std::max<int64_t>(scrollback_, 0);
}

}  // namespace tarvik::worldview
