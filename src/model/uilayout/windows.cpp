/*
 * Chooses the layout entry that serves a server window, places its row of buttons and validates
 * the layout's numbers, colours and names. WindowFor does the choosing; RowButtons and the label
 * lookups then work on one entry. Check runs CheckCraft, which ends in the check of Needs, and
 * each of them stops at the first failure. Errors carry a dotted path such as "amount.ok", built
 * up as the checks descend.
 */
#include "model/uilayout/windows.h"

#include <fmt/format.h>

#include "foundation/text/quote.h"
#include "model/uilayout/checks.h"

namespace tarvik::uilayout {

// An empty Title is a prefix of every title, so it needs no case of its own. The first match wins:
// an entry with neither kind nor title hides all entries after it. The result points into
// `windows` and is valid no longer than that storage.
const ServerWindow* WindowFor(std::span<const ServerWindow> windows, std::string_view kind,
                              std::string_view title) {
  for (const ServerWindow& window : windows)
    if ((window.Kind.empty() || window.Kind == kind) && title.starts_with(window.Title)) return &window;
  return nullptr;
}

std::vector<Rectangle> ServerWindow::RowButtons(int64_t count) const {
  const Rectangle row = ButtonRow.Rect();
  // Only an absent gap becomes 4; an explicit 0 makes the buttons touch.
  const int64_t gap = ButtonGap.value_or(4);
  const int64_t h = ButtonHeight != 0 ? ButtonHeight : row.Height();
  const int64_t w = ButtonWidth;
  std::vector<Rectangle> out;
  int64_t x = row.Left, y = row.Top;
  for (int64_t i = 0; i < count; ++i) {
    // Wraps when the button would pass the right edge. With a row from 0 to 100, width 40, gap 4
    // and height 20, buttons start at 0 and 44; the third would end at 128, so it goes to x 0, y
    // 24. The test x > row.Left keeps a button wider than the row from leaving the first line
    // empty.
    if (x > row.Left && SatAdd(x, w) > row.Right) x = row.Left, y = SatAdd(y, SatAdd(h, gap));
    out.push_back(Ordered(x, y, SatAdd(x, w), SatAdd(y, h)));
    x = SatAdd(x, SatAdd(w, gap));
  }
  return out;
}

std::optional<NamedButton> ServerWindow::Named(std::string_view label) const {
  for (const NamedButton& button : Buttons)
    if (button.For == label) return button;
  return std::nullopt;
}

std::optional<Control> ServerWindow::Button(std::string_view label) const {
  if (auto named = Named(label)) return named->Button;
  return std::nullopt;
}

Result<void> NeedsArea::Check(std::string_view name) const {
  TRY_VOID(CheckColor(name, Color));
  TRY_VOID(CheckColor(name, Back));
  // An area of four zeros counts as absent, and the row height matters only with names.
  if (Names.IsSet()) {
    TRY_VOID(CheckAreaSize(fmt::format("{}.names", name), Names));
    if (RowHeight <= 0) return Fail("{}: want a row_height", name);
  }
  if (Amounts.IsSet()) TRY_VOID(CheckAreaSize(fmt::format("{}.amounts", name), Amounts));
  if (!Slots.empty() && Slot <= 0) return Fail("{}: want the side of a slot", name);
  return {};
}

Result<void> ServerWindow::CheckCraft(std::string_view n) const {
  if (!Frame.empty() && Frame != "windows" && Frame != "tool")
    return Fail("{}: frame {}: want windows, tool, or none", n, text::Q(Frame));
  for (size_t i = 0; i < Dismiss.size(); ++i) TRY_VOID(Dismiss[i].Check(fmt::format("{}.dismiss[{}]", n, i)));
  for (size_t i = 0; i < FieldBoxes.size(); ++i) {
    const FieldBox& box = FieldBoxes[i];
    const std::string name = fmt::format("{}.field_boxes[{}]", n, i);
    TRY_VOID(box.Field.Check(name));
    TRY_VOID(CheckColor(name, box.Back));
    // Either an area or a picture makes the control count as given, so a half-filled one is still
    // checked.
    if (box.Minus.Area.IsSet() || !box.Minus.Picture.empty()) TRY_VOID(box.Minus.Check(name + ".minus"));
    if (box.Plus.Area.IsSet() || !box.Plus.Picture.empty()) TRY_VOID(box.Plus.Check(name + ".plus"));
  }
  if (Chosen.Icon.IsSet()) TRY_VOID(CheckAreaSize(fmt::format("{}.chosen.icon", n), Chosen.Icon));
  if (Chosen.Name) TRY_VOID(CheckLabel(fmt::format("{}.chosen.name", n), *Chosen.Name));
  TRY_VOID(CheckColor(fmt::format("{}.chosen", n), Chosen.Back));
  return Needs.Check(fmt::format("{}.needs", n));
}

Result<void> ServerWindow::Check(std::string_view n) const {
  if (!Kind.empty() && !OneOf(kWindowKinds, Kind))
    return Fail("{}: kind {}: want one of {}", n, text::Q(Kind), ListOf(kWindowKinds));
  if (Width <= 0 || Height <= 0) return Fail("{}: want a width and a height", n);
  TRY_VOID(CheckScreen(n, Images, Labels));
  TRY_VOID(CheckBoxes(n, Boxes));
  if (TitleAt) TRY_VOID(CheckLabel(fmt::format("{}.title_at", n), *TitleAt));
  // The rows' area and Close have no IsSet guard: every entry must pass their checks.
  TRY_VOID(CheckAreaSize(fmt::format("{}.rows", n), Rows.Area));
  TRY_VOID(Close.Check(fmt::format("{}.close", n)));
  if (Text.Area.IsSet()) TRY_VOID(CheckAreaSize(fmt::format("{}.text", n), Text.Area));
  if (FieldStack.Area.IsSet()) TRY_VOID(CheckAreaSize(fmt::format("{}.fields", n), FieldStack.Area));
  if (ButtonRow.IsSet()) TRY_VOID(CheckAreaSize(fmt::format("{}.button_row", n), ButtonRow));
  TRY_VOID(CheckCraft(n));
  if (Rows.RowHeight <= 0) return Fail("{}.rows: want a row_height", n);
  if (ButtonRow.IsSet() && ButtonWidth <= 0) return Fail("{}: want a button_width", n);
  // An absent gap passes as 0 here; RowButtons reads it as 4.
  if (ButtonSize < 0 || ButtonHeight < 0 || ButtonGap.value_or(0) < 0)
    return Fail("{}: button_size, button_height and button_gap are 0 or more", n);
  if (Rows.DoubleClick < 0) return Fail("{}.rows: double_click from 1, or 0", n);
  for (const std::string* color : {&Text.Color, &Rows.Color, &Rows.Back, &Rows.Selected, &FieldStack.Color})
    TRY_VOID(CheckColor(n, *color));
  for (size_t i = 0; i < Buttons.size(); ++i) {
    const std::string name = fmt::format("{}.buttons[{}]", n, i);
    if (Buttons[i].For.empty()) return Fail("{}: want the label it is for", name);
    TRY_VOID(Buttons[i].Button.Check(name));
  }
  return {};
}

Result<void> AmountWindow::Check() const {
  TRY_VOID(CheckScreen("amount", Images, {}));
  TRY_VOID(CheckLabel("amount.name", Name));
  TRY_VOID(Amount.Check("amount.amount"));
  TRY_VOID(OK.Check("amount.ok"));
  TRY_VOID(All.Check("amount.all"));
  return Close.Check("amount.close");
}

}  // namespace tarvik::uilayout
