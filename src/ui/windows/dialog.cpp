/*
 * Turns the server's open window into rectangles, writes them as a JSON record and answers the
 * presses and keys that come back. Drawing, presses and keys all go through LayoutOf, so a press
 * is judged by the same geometry as the record. What lasts between frames, such as the chosen row,
 * the scroll, the focus and the typed values, is held in the game's OpenWindow and changed there.
 * Closing and pressing a button go through the game, which may hand back a message to send.
 */
#include "ui/windows/dialog.h"

#include <algorithm>

#include "foundation/text/utf8.h"
#include "game/clientcore/input.h"
#include "ui/widgets/field.h"

namespace tarvik::windows {
namespace {

constexpr int64_t kTextWidth = 74;      // characters of a classic window's text line
constexpr int64_t kMaxRowsText = 18;    // text lines above the rows
constexpr size_t kColumnTextMost = 34;  // rows longer than this keep one column
constexpr int64_t kClassicRowHeight = 18;
constexpr size_t kShownMost = 48;  // characters of a field value shown whole
constexpr int64_t kScrollStep = 3;

}  // namespace

// The file's check wants a positive row height; a layout built in code may lack one.
int64_t DialogLayout::RowHeight() const {
  return Form ? std::max<int64_t>(Form->Rows.RowHeight, 1) : kClassicRowHeight;
}

// Rows run down the first column and then the second: with 10 to a column, row 13 falls in column
// 1 at place 3.
std::optional<Rectangle> DialogLayout::RowRect(int64_t row, int64_t scroll) const {
  // Two columns show every row, so they never scroll.
  if (Columns < 2) row = SatSub(row, scroll);
  const int64_t columns = std::max<int64_t>(Columns, 1);
  // This also keeps the divisions below from a zero: with PerColumn at 0 no row passes.
  if (row < 0 || row >= SatMul(PerColumn, columns)) return std::nullopt;
  const int64_t width = SatSub(List.Right, List.Left) / columns;
  const int64_t height = RowHeight();
  const int64_t left = SatAdd(List.Left, SatMul(width, row / PerColumn));
  const int64_t top = SatAdd(List.Top, SatMul(height, row % PerColumn));
  return Rectangle{left, top, SatAdd(left, width), SatAdd(top, height)};
}

// 25 rows with 10 shown give 15, which puts the last ten in view. A list that fits gives 0.
int64_t DialogLayout::MaxScroll(int64_t rows) const {
  return std::max<int64_t>(SatSub(rows, SatMul(PerColumn, Columns)), 0);
}

DialogLayout LayoutDialog(const clientcore::OpenWindow& window) {
  DialogLayout out;
  for (const std::string& line : window.Lines) {
    if (line.empty()) out.Text.emplace_back();
    for (std::string& piece : clientcore::Wrap(line, kTextWidth)) out.Text.push_back(std::move(piece));
  }

  const auto n = static_cast<int64_t>(window.Buttons.size());
  const auto f = static_cast<int64_t>(window.Fields.size());
  // Rounds up with the close button counted in: 3 buttons and Close take one row, 4 and Close take
  // two.
  const int64_t buttonRows = (n + 4) / 4;
  // The loop runs one past the last button to place Close after it. Rows are 30 apart and the
  // bottom one starts at 560, however many there are.
  for (int64_t i = 0; i <= n; ++i) {
    const int64_t x = 50 + 116 * (i % 4);
    const int64_t y = 590 + 30 * (i / 4 - buttonRows);
    DialogButton button{{x, y, x + 112, y + 24}, i < n ? window.Buttons[i] : "Cerrar"};
    if (i < n) {
      out.Buttons.push_back(std::move(button));
    } else {
      out.Close = std::move(button);
    }
  }
  // The height taken at the bottom by buttons and fields. One button row and two fields give 30 +
  // 48 = 78, so the fields start at 584 - 78 = 506 and 530, clear of the buttons at 560.
  const int64_t above = SatAdd(30 * buttonRows, SatMul(24, f));
  for (int64_t j = 0; j < f; ++j) {
    const int64_t top = SatAdd(SatSub(584, above), 24 * j);
    out.Fields.push_back({190, top, 510, SatAdd(top, 21)});
  }

  // Without rows the text gets all the space left, (494 - 78) / 15 = 27 lines in that example.
  // Lines beyond the room are cut from the end.
  const int64_t room = window.Rows.empty() ? std::max<int64_t>(SatSub(494, above) / 15, 0) : kMaxRowsText;
  if (static_cast<int64_t>(out.Text.size()) > room) out.Text.resize(room);

  if (!window.Rows.empty()) {
    const auto lines = static_cast<int64_t>(out.Text.size());
    const auto rows = static_cast<int64_t>(window.Rows.size());
    // With 4 text lines the same example leaves (488 - 78 - 60) / 18 = 19 rows. This 18 must equal
    // kClassicRowHeight, by which RowRect steps.
    out.PerColumn = std::max<int64_t>(SatSub(SatSub(488, above), 15 * lines) / 18, 0);
    out.Columns = 1;
    const bool short_ = std::ranges::all_of(window.Rows, [](const protocol::WindowRow& row) {
      return text::CountCodePoints(row.Text) <= kColumnTextMost;
    });
    // With 19 to a column, 20 to 38 short rows take two columns; 39 rows, or one long row among
    // them, stay in one column and scroll.
    if (out.PerColumn < rows && rows <= 2 * out.PerColumn && short_) out.Columns = 2;
    const int64_t top = 92 + 15 * lines;
    out.List = {50, top, 510, SatAdd(top, 18 * out.PerColumn)};
  }
  return out;
}

DialogLayout DialogWindow::LayoutOf(const clientcore::OpenWindow& window) const {
  if (const uilayout::ServerWindow* form = FormOf(*c_.Layout, window))
    return LayoutForm(window, *form, c_.Measure);
  return LayoutDialog(window);
}

void DialogWindow::Write(json::Writer& w) const {
  const clientcore::OpenWindow* window = c_.Game->Dialog.Open();
  if (!window) return w.Null();
  const DialogLayout layout = LayoutOf(*window);
  if (layout.Form) return writeForm(w, *window, layout);

  w.BeginObject();
  w.Key("kind");
  w.String("dialog");
  w.Key("title");
  w.String(window->Title);
  w.Key("text");
  WriteStrings(w, layout.Text);
  w.Key("list");
  WriteRect(w, layout.List);
  w.Key("rows");
  w.BeginArray();
  for (size_t i = 0; i < window->Rows.size(); ++i) {
    const auto rect = layout.RowRect(static_cast<int64_t>(i), window->Scroll);
    // Rows out of view are left out, so each record carries its index in the full list, the number
    // a row press must name.
    if (!rect) continue;
    w.BeginObject();
    w.Key("index");
    w.Int(static_cast<int64_t>(i));
    w.Key("text");
    w.String(window->Rows[i].Text);
    w.Key("rect");
    WriteRect(w, *rect);
    w.Key("chosen");
    w.Bool(window->Chosen == static_cast<int64_t>(i));
    w.EndObject();
  }
  w.EndArray();
  w.Key("icon");
  // Chosen may point at no row, and the icon is then 0. A chosen row scrolled out of view still
  // gives its icon.
  const bool chosen = window->Chosen >= 0 && window->Chosen < static_cast<int64_t>(window->Rows.size());
  w.Int(chosen ? window->Rows[window->Chosen].Icon : 0);
  w.Key("fields");
  w.BeginArray();
  for (size_t j = 0; j < layout.Fields.size(); ++j) {
    const bool focused = window->Focus == static_cast<int64_t>(j);
    // There may be fewer values than fields; a missing one shows as empty.
    const std::string value = j < window->Values.size() ? window->Values[j] : std::string();
    w.BeginObject();
    w.Key("label");
    w.String(window->Fields[j].Label);
    w.Key("rect");
    WriteRect(w, layout.Fields[j]);
    w.Key("shown");
    // A long value shows its end, where typing goes on. The underscore marks the focus and comes
    // on top of the 48 characters.
    w.String(LastCodePoints(value, kShownMost) + (focused ? "_" : ""));
    w.Key("focused");
    w.Bool(focused);
    w.EndObject();
  }
  w.EndArray();
  w.Key("buttons");
  w.BeginArray();
  const auto button = [&](const DialogButton& b, const std::string& press) {
    w.BeginObject();
    w.Key("label");
    w.String(b.Label);
    w.Key("rect");
    WriteRect(w, b.Rect);
    w.Key("press");
    w.String(press);
    w.EndObject();
  };
  for (size_t i = 0; i < layout.Buttons.size(); ++i)
    button(layout.Buttons[i], "dialog:button:" + std::to_string(i));
  button(layout.Close, "dialog:close");
  w.EndArray();
  w.EndObject();
}

void DialogWindow::close() {
  if (auto message = c_.Game->Dismiss()) c_.Send(std::move(*message));
}

void DialogWindow::pressButton(int64_t button) {
  clientcore::OpenWindow* window = c_.Game->Dialog.Open();
  if (!window || button < 0 || button >= static_cast<int64_t>(window->Buttons.size())) return;
  // Must come before the game's Press, so that the message carries the filled-in values.
  if (const uilayout::ServerWindow* form = FormOf(*c_.Layout, *window)) FillEmptyDigits(*window, *form);
  // The message holds its own copy of the values: sending cannot pull the window from under it.
  if (auto message = c_.Game->Press(button)) c_.Send(std::move(*message));
}

void DialogWindow::Press(std::string_view rest) {
  clientcore::OpenWindow* window = c_.Game->Dialog.Open();
  if (!window) return;
  // Splits into a word, a number and an argument: "step:2:-1" gives "step", 2 and "-1". A word not
  // known here does nothing.
  const Cut word = CutAtColon(rest);
  const Cut numberAndArg = CutAtColon(word.Rest);
  const std::optional<int64_t> n = NumberOf(numberAndArg.Head);
  const auto count = [](const auto& list) { return static_cast<int64_t>(list.size()); };

  if (word.Head == "close") {
    close();
  } else if (word.Head == "button") {
    if (n) pressButton(*n);
  } else if (word.Head == "field") {
    if (n && *n >= 0 && *n < count(window->Fields)) window->Focus = *n;
  } else if (word.Head == "step") {
    // Only a field with a box of its own has arrows; a field stacked in the field area has none.
    const uilayout::ServerWindow* form = FormOf(*c_.Layout, *window);
    if (!form || !n || *n < 0 || *n >= std::min(count(window->Values), count(form->FieldBoxes))) return;
    if (numberAndArg.Rest == "1") window->Step(*n, 1);
    if (numberAndArg.Rest == "-1") window->Step(*n, -1);
  } else if (word.Head == "row") {
    if (!n || *n < 0 || *n >= count(window->Rows)) return;
    const DialogLayout layout = LayoutOf(*window);
    // A row that is scrolled out of view cannot be chosen.
    if (!layout.RowRect(*n, window->Scroll)) return;
    window->Chosen = *n;
    // The form counts its button from 1, and 0 means none. The row is chosen before this, so a
    // double click presses the button with that row already set.
    const int64_t twice = layout.Form ? layout.Form->Rows.DoubleClick : 0;
    if (twice >= 1 && c_.RowClicks->Double(*n, c_.Tick()) && count(window->Buttons) >= twice)
      pressButton(twice - 1);
  } else if (word.Head == "scroll") {
    if (!n) return;
    const DialogLayout layout = LayoutOf(*window);
    // Only the sign of the number counts: 1 and 10 both move three rows.
    const int64_t step = *n > 0 ? kScrollStep : *n < 0 ? -kScrollStep : 0;
    window->Scroll =
        std::clamp<int64_t>(SatAdd(window->Scroll, step), 0, layout.MaxScroll(count(window->Rows)));
  }
}

void DialogWindow::Keys() {
  clientcore::OpenWindow* window = c_.Game->Dialog.Open();
  if (!window) return;
  const DialogLayout layout = LayoutOf(*window);
  window->Scroll =
      std::clamp<int64_t>(window->Scroll, 0, layout.MaxScroll(static_cast<int64_t>(window->Rows.size())));
  // From the last field Tab wraps to the first, and a focus of -1 moves to 0.
  if (c_.Pressed(gfx::Key::Tab) && !window->Fields.empty())
    window->Focus = (window->Focus + 1) % static_cast<int64_t>(window->Fields.size());
  // The focus must be in both lists, as the text comes from one and its limit from the other.
  if (window->Focus >= 0 && window->Focus < static_cast<int64_t>(window->Values.size()) &&
      window->Focus < static_cast<int64_t>(window->Fields.size())) {
    widgets::Field field{.Value = window->Values[window->Focus], .Max = window->Fields[window->Focus].Max};
    field.Update(c_.Input());
    window->Values[window->Focus] = std::move(field.Value);
  }
  // Typing is applied above, so a Return on the same frame sends it. Escape wins over Return.
  // Closing or pressing may end the window, so neither branch touches it afterwards.
  if (c_.Pressed(gfx::Key::Escape)) {
    close();
  } else if (c_.Pressed(gfx::Key::Return) && !window->Buttons.empty()) {
    pressButton(0);
  } else if (layout.Form) {
    KeepDigits(*window, *layout.Form);
  }
}

}  // namespace tarvik::windows
