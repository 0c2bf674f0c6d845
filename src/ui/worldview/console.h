// The console as the base interface shows it: which lines are visible at the scroll position,
// their record for the interface, and scrolling with the mouse wheel and the page keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/clientcore/console.h"
#include "model/uilayout/layout.h"
#include "model/uilayout/panel.h"
#include "ui/worldview/colours.h"

namespace tarvik::worldview {

// One display line: a piece of a console line no wider than the console, with its line's tone.
struct Shown {
  clientcore::Tone Tone = clientcore::Tone::Info;
  std::string Text;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// The chat line being typed, as the console record shows it.
struct ChatLine {
  std::string_view Text;
  std::array<int64_t, 4> Rect{};  // min x, min y, max x, max y
};

// What one tick's input asks of the console.
struct ConsoleInput {
  double WheelY = 0;
  bool Over = false;  // the cursor lies over the world view and the console, above the chat line
  bool PageUp = false, PageDown = false;
};

// Whether a point lies where the wheel scrolls the console: from the screen's corner to the right
// edge of the world view (of that many pixels) and down to the chat line.
bool OverConsole(const uilayout::Layout& layout, int64_t viewWidth, int64_t x, int64_t y);

class ConsoleView {
 public:
  // The display lines now visible, newest first; clamps the scroll position to what there is.
  std::vector<Shown> Lines(const clientcore::Console& console, const uilayout::Console& layout);
  // The record for the base interface: the visible lines top first, the arrow that tells of
  // newer lines below while scrolled back (at the right of a view of that many pixels), and the
  // chat line, which the caller gives only while the player types one on a game not watched.
  std::string State(const clientcore::Console& console, const uilayout::Console& layout, int64_t viewWidth,
                    const std::optional<ChatLine>& chat);
  // One tick: the wheel scrolls by 3 lines over the console, the page keys by a page less one.
  void Scroll(const ConsoleInput& input, const uilayout::Console& layout);

  int64_t Scrollback() const { return scrollback_; }

 private:
  int64_t scrollback_ = 0;
};

}  // namespace tarvik::worldview
