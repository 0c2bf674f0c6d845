// The building blocks that the layout's screens, sheets and server windows share: a button
// (`Control`), a box to type in (`Field`), a read-only box (`Box`), a place for a value that the
// server's scripts send (`Answer`) and places of equal squares (`Grid`), with the rule of screens
// shown before the game, which have no states and no placeholders.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "model/uilayout/values.h"

namespace tarvik::uilayout {

// A button; an all-zero area means no button.
struct Control {
  uilayout::Area Area;
  std::string Label;    // when set, a plain button with this label is drawn over the area
  std::string Hover;    // picture while the pointer is on it
  std::string Down;     // picture while it is pressed
  std::string Picture;  // without a label: a picture at the area's top-left corner
  bool operator==(const Control&) const = default;
  // The area must have left below right and top below bottom.
  Result<void> Check(std::string_view name) const;
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &Control::Area), f("label", "Label", &Control::Label),
           f("hover", "Hover", &Control::Hover), f("down", "Down", &Control::Down),
           f("picture", "Picture", &Control::Picture);
  }
};

// A box to type in.
struct Field {
  uilayout::Area Area;
  bool Bare = false;  // only the text; the base's picture shows the box
  double Size = 0;    // 0: the interface's normal size
  std::string Color;
  bool Windows = false;  // a sunken edit box of classic Windows style
  std::string Align;     // "left" (also empty) or "center"
  bool operator==(const Field&) const = default;
  Result<void> Check(std::string_view name) const;
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &Field::Area), f("bare", "Bare", &Field::Bare), f("size", "Size", &Field::Size),
           f("color", "Color", &Field::Color), f("windows", "Windows", &Field::Windows),
           f("align", "Align", &Field::Align);
  }
};

// A read-only box that only shows its text.
struct Box {
  uilayout::Area Area;
  bool Combo = false;  // a closed drop-down list with its arrow; otherwise a sunken text box
  std::string Text;
  bool operator==(const Box&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &Box::Area), f("combo", "Combo", &Box::Combo), f("text", "Text", &Box::Text);
  }
};

// Where a value sent by the server's scripts under `Name` is shown.
struct Answer {
  std::string Name;
  int64_t X = 0, Y = 0;
  double Size = 0;  // 0: the interface's small size
  std::string Color;
  std::string Align;
  std::string Picture;  // a path with one "%s" for the value: the value is shown as a picture
  bool operator==(const Answer&) const = default;
  // The picture for a value: none when there is no template or the value is not 1 to 32 of
  // a-z, 0-9, "_" and "-", so a value can never lead the path into another folder.
  std::optional<std::string> PictureOf(std::string_view value) const;
  Result<void> Check(std::string_view name) const;
  static constexpr auto Fields(auto& f) {
    return f("name", "Name", &Answer::Name), f("x", "X", &Answer::X), f("y", "Y", &Answer::Y),
           f("size", "Size", &Answer::Size), f("color", "Color", &Answer::Color),
           f("align", "Align", &Answer::Align), f("picture", "Picture", &Answer::Picture);
  }
};

// Places of equal squares: place i lies in column i mod columns and row i div columns.
struct Grid {
  int64_t X = 0, Y = 0;
  int64_t Columns = 0, Rows = 0;
  int64_t Slot = 0;
  bool operator==(const Grid&) const = default;
  Rectangle Area(int64_t place) const;
  Rectangle Bounds() const;
  static constexpr auto Fields(auto& f) {
    return f("x", "X", &Grid::X), f("y", "Y", &Grid::Y), f("columns", "Columns", &Grid::Columns),
           f("rows", "Rows", &Grid::Rows), f("slot", "Slot", &Grid::Slot);
  }
};

// A value may go into a picture path only when it is 1 to 32 of a-z, 0-9, "_" and "-".
bool IsPathValue(std::string_view value);
// Replaces the first occurrence of `marker` in `text`.
std::string ReplaceFirst(std::string_view text, std::string_view marker, std::string_view with);

// Each box's area must have a size, named "<prefix>.boxes[i]".
Result<void> CheckBoxes(std::string_view prefix, std::span<const Box> boxes);
// The rule of screens before the game: no picture or label has a `when`, no label text a "{";
// then each label's own check.
Result<void> CheckScreen(std::string_view prefix, std::span<const Picture> pictures,
                         std::span<const Label> labels);

}  // namespace tarvik::uilayout
