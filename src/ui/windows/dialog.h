// The server's open window as the base interface shows it: where its text, rows, fields and
// buttons fall (the classic 800 x 600 layout, or a base's form), the record drawn from that, and
// the presses and keys that answer it. Nothing is kept between calls: the layout is made afresh
// from the window each time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json/writer.h"
#include "game/clientcore/dialog.h"
#include "game/clientcore/game.h"
#include "model/uilayout/layout.h"
#include "ui/windows/record.h"
#include "ui/windows/windows.h"

namespace tarvik::windows {

struct DialogButton {
  Rectangle Rect;
  std::string Label;
};

struct DialogLayout {
  std::vector<std::string> Text;
  Rectangle List;
  int64_t PerColumn = 0;
  int64_t Columns = 0;  // 0 for a classic window without rows
  std::vector<Rectangle> Fields;
  std::vector<DialogButton> Buttons;
  DialogButton Close;
  const uilayout::ServerWindow* Form = nullptr;  // none: the classic layout
  std::vector<uilayout::NamedButton> Named;      // forms: the named button of each button, or empty
  uilayout::Control CloseControl;                // forms: the close control, moved
  // Forms: the size of the text lines and the step between them (at least 1).
  double TextSize = 11;
  int64_t LineStep = 14;

  // Where row i falls with the list scrolled by `scroll`; none when it is not shown.
  std::optional<Rectangle> RowRect(int64_t row, int64_t scroll) const;
  int64_t RowHeight() const;
  // The highest scroll that still fills the list.
  int64_t MaxScroll(int64_t rows) const;
};

// The classic layout of a server window.
DialogLayout LayoutDialog(const clientcore::OpenWindow& window);
// The name of a server window kind 1 to 7 ("craft" ... "text"); empty for any other.
std::string_view KindName(uint8_t kind);
// The form of the layout that serves the window, or none.
const uilayout::ServerWindow* FormOf(const uilayout::Layout& layout, const clientcore::OpenWindow& window);
DialogLayout LayoutForm(const clientcore::OpenWindow& window, const uilayout::ServerWindow& form,
                        const MeasureText& measure);

// The digits of a text, capped at `most` when that is above 0, at most 9 of them otherwise.
std::string DigitsWithin(std::string_view text, int64_t most);
// The number typed in the window's first field, when above 0; else 1.
int64_t AmountOf(const clientcore::OpenWindow& window);
// Keeps only digits in the form's digits-only fields.
void KeepDigits(clientcore::OpenWindow& window, const uilayout::ServerWindow& form);
// Before a press: an empty digits-only field becomes "1".
void FillEmptyDigits(clientcore::OpenWindow& window, const uilayout::ServerWindow& form);

// The server window's part of the set.
class DialogWindow {
 public:
  explicit DialogWindow(const Context& context) : c_(context) {}

  // The layout of the game's open window, from its form when the layout has one.
  DialogLayout LayoutOf(const clientcore::OpenWindow& window) const;
  // The "dialog" or "form" record of the open window.
  void Write(json::Writer& w) const;
  // A press given the text after "dialog:".
  void Press(std::string_view rest);
  // One frame of the window's keyboard.
  void Keys();

 private:
  void writeForm(json::Writer& w, const clientcore::OpenWindow& window, const DialogLayout& layout) const;
  void writeChosen(json::Writer& w, const clientcore::OpenWindow& window,
                   const uilayout::ServerWindow& form) const;
  void close();
  void pressButton(int64_t button);

  const Context& c_;
};

}  // namespace tarvik::windows
