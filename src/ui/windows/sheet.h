// The open sheet of the play screen: a base's small form from the layout, with the values typed
// into its fields and the choices of its drop-down lists, its keyboard, its record for the base
// interface and the presses that answer it. At most one is open; opening another replaces it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json/writer.h"
#include "model/uilayout/sheets.h"
#include "ui/windows/record.h"
#include "ui/windows/windows.h"

namespace tarvik::windows {

// A field's drop-down list: its options (empty ones keep their number but are not listed).
struct DropDown {
  std::vector<std::string> Options;
  int64_t Chosen = 0;
  bool Open = false;
  Rectangle Box;  // always 21 high, whatever the field's area
};

struct OpenSheet {
  uilayout::Sheet Def;
  std::vector<std::string> Values;
  int64_t Focus = -1;  // the field that takes typing; -1 for none
  std::map<size_t, DropDown> Lists;

  explicit OpenSheet(uilayout::Sheet sheet);
};

// The visible lines of a many-line field and the size they are measured at: the end of the text
// stays in view.
struct FieldLines {
  std::vector<std::string> Lines;
  double Size = 11;
};
FieldLines LinesOf(const OpenSheet& sheet, size_t field, const MeasureText& measure);

class SheetWindow {
 public:
  explicit SheetWindow(const Context& context) : c_(context) {}

  bool IsOpen() const { return open_.has_value(); }
  void Open(std::string_view name);
  void Close() { open_.reset(); }
  // Whether a press after "sheet:" is one of the sheet's own while it is open: a "sheet:NAME"
  // press of a layout button is not, and opens that sheet instead.
  bool Takes(std::string_view rest) const;
  void Press(std::string_view rest);
  void Keys();
  void Write(json::Writer& w) const;

 private:
  void pressButton(size_t button);

  const Context& c_;
  std::optional<OpenSheet> open_;
};

}  // namespace tarvik::windows
