// A base's own look for the game server's windows (`[[windows]]`: pictures, a list box for the
// rows, boxes for the fields, named and Windows-style buttons, the crafting pieces) and for the
// question of how much to drop (`[amount]`). Every position inside an entry is relative to the
// entry's origin.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "model/uilayout/blocks.h"
#include "model/uilayout/values.h"

namespace tarvik::uilayout {

// The server's window kinds 1 to 7, in order.
inline constexpr std::array<std::string_view, 7> kWindowKinds = {"craft", "trade", "guild", "forum",
                                                                 "stats", "gm",    "text"};

struct TextArea {
  uilayout::Area Area;
  double Size = 0;  // 0 means 11
  std::string Color;
  int64_t LineHeight = 0;  // 0: 1.3 x size, rounded
  bool operator==(const TextArea&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &TextArea::Area), f("size", "Size", &TextArea::Size),
           f("color", "Color", &TextArea::Color), f("line_height", "LineHeight", &TextArea::LineHeight);
  }
};

struct RowsArea {
  uilayout::Area Area;
  int64_t RowHeight = 0;
  double Size = 0;
  std::string Color, Back, Selected;
  int64_t DoubleClick = 0;  // the server button (from 1) a double click presses; 0: none
  bool Flat = false, Bold = false;
  bool operator==(const RowsArea&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &RowsArea::Area), f("row_height", "RowHeight", &RowsArea::RowHeight),
           f("size", "Size", &RowsArea::Size), f("color", "Color", &RowsArea::Color),
           f("back", "Back", &RowsArea::Back), f("selected", "Selected", &RowsArea::Selected),
           f("double_click", "DoubleClick", &RowsArea::DoubleClick), f("flat", "Flat", &RowsArea::Flat),
           f("bold", "Bold", &RowsArea::Bold);
  }
};

struct FieldArea {
  uilayout::Area Area;
  int64_t LabelWidth = 0;
  int64_t Height = 0;  // 0 means 22
  double Size = 0;
  std::string Color;
  bool operator==(const FieldArea&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &FieldArea::Area), f("label_width", "LabelWidth", &FieldArea::LabelWidth),
           f("height", "Height", &FieldArea::Height), f("size", "Size", &FieldArea::Size),
           f("color", "Color", &FieldArea::Color);
  }
};

// The base's own button for the server button whose label is `For`.
struct NamedButton {
  Control Button;
  std::string For;
  bool Painted = false;  // the form's pictures paint it; only a place to click
  bool Bold = false;
  std::string On;  // shown while the window's tab is the one this button names
  bool operator==(const NamedButton&) const = default;
  static constexpr auto Fields(auto& f) {
    return f.Embed(&NamedButton::Button), f("for", "For", &NamedButton::For),
           f("painted", "Painted", &NamedButton::Painted), f("bold", "Bold", &NamedButton::Bold),
           f("on", "On", &NamedButton::On);
  }
};

struct FieldBox {
  uilayout::Field Field;
  bool Flat = false, Bold = false;
  std::string Back;
  bool Digits = false;  // digits only, within the server field's maximum
  Control Minus, Plus;
  bool operator==(const FieldBox&) const = default;
  static constexpr auto Fields(auto& f) {
    return f.Embed(&FieldBox::Field), f("flat", "Flat", &FieldBox::Flat), f("bold", "Bold", &FieldBox::Bold),
           f("back", "Back", &FieldBox::Back), f("digits", "Digits", &FieldBox::Digits),
           f("minus", "Minus", &FieldBox::Minus), f("plus", "Plus", &FieldBox::Plus);
  }
};

struct ChosenArea {
  Area Icon;
  std::string Back;
  std::optional<Label> Name;  // "{item}" is the chosen row's text
  bool operator==(const ChosenArea&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("icon", "Icon", &ChosenArea::Icon), f("back", "Back", &ChosenArea::Back),
           f("name", "Name", &ChosenArea::Name);
  }
};

struct NeedsArea {
  Area Names, Amounts;
  int64_t RowHeight = 0;
  double Size = 0;
  std::string Color, Back;
  std::vector<Point> Slots;
  int64_t Slot = 0;
  int64_t AmountY = 0;
  bool Times = false;  // amounts times the number typed in the first field
  bool Bold = false;
  bool operator==(const NeedsArea&) const = default;
  Result<void> Check(std::string_view name) const;
  static constexpr auto Fields(auto& f) {
    return f("names", "Names", &NeedsArea::Names), f("amounts", "Amounts", &NeedsArea::Amounts),
           f("row_height", "RowHeight", &NeedsArea::RowHeight), f("size", "Size", &NeedsArea::Size),
           f("color", "Color", &NeedsArea::Color), f("back", "Back", &NeedsArea::Back),
           f("slots", "Slots", &NeedsArea::Slots), f("slot", "Slot", &NeedsArea::Slot),
           f("amount_y", "AmountY", &NeedsArea::AmountY), f("times", "Times", &NeedsArea::Times),
           f("bold", "Bold", &NeedsArea::Bold);
  }
};

struct ServerWindow {
  std::string Kind;   // empty: any kind
  std::string Title;  // a beginning of the titles served; empty: any
  int64_t X = 0, Y = 0, Width = 0, Height = 0;
  std::vector<Picture> Images;
  std::vector<uilayout::Label> Labels;
  std::optional<uilayout::Label> TitleAt;
  TextArea Text;
  RowsArea Rows;
  FieldArea FieldStack;  // the key "fields"
  std::vector<NamedButton> Buttons;
  Area ButtonRow;
  int64_t ButtonWidth = 0;
  double ButtonSize = 0;
  int64_t ButtonHeight = 0;          // 0: the height of button_row
  std::optional<int64_t> ButtonGap;  // absent: 4
  Control Close;
  std::vector<Box> Boxes;
  std::string Frame;  // "windows", "tool" or empty
  std::string Caption;
  std::vector<Control> Dismiss;
  std::vector<FieldBox> FieldBoxes;
  ChosenArea Chosen;
  NeedsArea Needs;
  bool operator==(const ServerWindow&) const = default;

  // Where the Windows-style button row puts `count` buttons, relative to the origin.
  std::vector<Rectangle> RowButtons(int64_t count) const;
  // The first named button for a server button's label.
  std::optional<NamedButton> Named(std::string_view label) const;
  std::optional<Control> Button(std::string_view label) const;
  Result<void> Check(std::string_view name) const;
  Result<void> CheckCraft(std::string_view name) const;

  static constexpr auto Fields(auto& f) {
    return f("kind", "Kind", &ServerWindow::Kind), f("title", "Title", &ServerWindow::Title),
           f("x", "X", &ServerWindow::X), f("y", "Y", &ServerWindow::Y),
           f("width", "Width", &ServerWindow::Width), f("height", "Height", &ServerWindow::Height),
           f("images", "Images", &ServerWindow::Images), f("labels", "Labels", &ServerWindow::Labels),
           f("title_at", "TitleAt", &ServerWindow::TitleAt), f("text", "Text", &ServerWindow::Text),
           f("rows", "Rows", &ServerWindow::Rows), f("fields", "Fields", &ServerWindow::FieldStack),
           f("buttons", "Buttons", &ServerWindow::Buttons),
           f("button_row", "ButtonRow", &ServerWindow::ButtonRow),
           f("button_width", "ButtonWidth", &ServerWindow::ButtonWidth),
           f("button_size", "ButtonSize", &ServerWindow::ButtonSize),
           f("button_height", "ButtonHeight", &ServerWindow::ButtonHeight),
           f("button_gap", "ButtonGap", &ServerWindow::ButtonGap), f("close", "Close", &ServerWindow::Close),
           f("boxes", "Boxes", &ServerWindow::Boxes), f("frame", "Frame", &ServerWindow::Frame),
           f("caption", "Caption", &ServerWindow::Caption), f("dismiss", "Dismiss", &ServerWindow::Dismiss),
           f("field_boxes", "FieldBoxes", &ServerWindow::FieldBoxes),
           f("chosen", "Chosen", &ServerWindow::Chosen), f("needs", "Needs", &ServerWindow::Needs);
  }
};

// The question of how much to drop.
struct AmountWindow {
  std::vector<Picture> Images;
  uilayout::Label Name;  // "{item}" is filled by the prompt
  Field Amount;
  Control OK, All, Close;
  bool operator==(const AmountWindow&) const = default;
  Result<void> Check() const;
  static constexpr auto Fields(auto& f) {
    return f("images", "Images", &AmountWindow::Images), f("name", "Name", &AmountWindow::Name),
           f("amount", "Amount", &AmountWindow::Amount), f("ok", "OK", &AmountWindow::OK),
           f("all", "All", &AmountWindow::All), f("close", "Close", &AmountWindow::Close);
  }
};

// The first entry that serves a window of this kind name and title, or none.
const ServerWindow* WindowFor(std::span<const ServerWindow> windows, std::string_view kind,
                              std::string_view title);

}  // namespace tarvik::uilayout
