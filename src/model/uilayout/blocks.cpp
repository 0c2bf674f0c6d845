/*
 * Checks the shared layout pieces and works out their rectangles and picture paths. The checks
 * stop at the first failure and leave the rules for colours, labels and areas to the functions of
 * checks.h. Picture paths rely on two limits that belong together: Answer::Check demands a
 * template with exactly one marker, and IsPathValue restricts what may replace it.
 */
#include "model/uilayout/blocks.h"

#include <fmt/format.h>

#include "foundation/text/quote.h"
#include "model/uilayout/checks.h"

namespace tarvik::uilayout {

// An all-zero area, which stands for no button, does not pass, so this check is for buttons that
// must be there.
Result<void> Control::Check(std::string_view name) const { return CheckAreaSize(name, Area); }

Result<void> Field::Check(std::string_view name) const {
  TRY_VOID(CheckAreaSize(name, Area));
  TRY_VOID(CheckLeftOrCenter(name, Align));
  return CheckColor(name, Color);
}

// With no dot, slash or capital letter allowed, "sword_2" passes while "..", "a/b" and "Sword" do
// not. The length is in bytes: 32 pass, 33 do not.
bool IsPathValue(std::string_view value) {
  if (value.empty() || value.size() > 32) return false;
  for (char c : value)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  return true;
}

// The inserted text is not searched again, so a marker inside `with` stays as it is. Without a
// marker the text comes back unchanged.
std::string ReplaceFirst(std::string_view text, std::string_view marker, std::string_view with) {
  const size_t at = text.find(marker);
  if (at == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, at));
  out += with;
  out += text.substr(at + marker.size());
  return out;
}

std::optional<std::string> Answer::PictureOf(std::string_view value) const {
  // With the template "ui/%s.png" the value "sword" gives "ui/sword.png"; the value "../x" gives
  // no picture at all.
  if (Picture.empty() || !IsPathValue(value)) return std::nullopt;
  return ReplaceFirst(Picture, "%s", value);
}

Result<void> Answer::Check(std::string_view name) const {
  if (Name.empty() || Name.size() > 64) return Fail("{}: want a name of up to 64 bytes", name);
  // Both counts are needed: "%d" has one percent sign but no "%s", and "%s%%" has one "%s" but
  // three percent signs. PictureOf fills in only the first marker, so a second would stay in the
  // path.
  if (!Picture.empty() && (Count(Picture, "%") != 1 || Count(Picture, "%s") != 1))
    return Fail("{}: picture {}: want one %s for the name sent", name, text::Q(Picture));
  // Borrows the label check for alignment and colour. The label's text and `when` stay empty and
  // pass, and "right" is accepted here, unlike in a Field.
  Label asLabel;
  asLabel.Align = Align;
  asLabel.Color = Color;
  return CheckLabel(name, asLabel);
}

Rectangle Grid::Area(int64_t place) const {
  // A grid without columns is refused by the checks; here it is one column, so nothing divides by 0.
  const int64_t columns = Columns > 0 ? Columns : 1;
  // Places count from 0, row by row. With X 586, Y 156, Slot 32 and 5 columns, place 7 is column
  // 2, row 1: its corner is 586 + 64 = 650, 156 + 32 = 188.
  const int64_t x = SatAdd(X, SatMul(Slot, place % columns));
  const int64_t y = SatAdd(Y, SatMul(Slot, place / columns));
  return Ordered(x, y, SatAdd(x, Slot), SatAdd(y, Slot));
}

Rectangle Grid::Bounds() const {
  // The same grid with 4 rows reaches to 586 + 160 = 746 and 156 + 128 = 284. Columns is used as
  // it stands here, without the fallback to one column that Area has.
  return Ordered(X, Y, SatAdd(X, SatMul(Columns, Slot)), SatAdd(Y, SatMul(Rows, Slot)));
}

Result<void> CheckBoxes(std::string_view prefix, std::span<const Box> boxes) {
  for (size_t i = 0; i < boxes.size(); ++i)
    TRY_VOID(CheckAreaSize(fmt::format("{}.boxes[{}]", prefix, i), boxes[i].Area));
  return {};
}

Result<void> CheckScreen(std::string_view prefix, std::span<const Picture> pictures,
                         std::span<const Label> labels) {
  for (size_t i = 0; i < pictures.size(); ++i)
    if (!pictures[i].When.empty())
      return Fail("{}.images[{}]: a screen before the game has no states", prefix, i);
  // Any "{" is refused, even one that begins a known placeholder. As this loop runs over every
  // label first, the label check below can then fail only on alignment or colour.
  for (size_t i = 0; i < labels.size(); ++i)
    if (!labels[i].When.empty() || labels[i].Text.find('{') != std::string::npos)
      return Fail("{}.labels[{}]: a screen before the game has no states nor placeholders", prefix, i);
  for (size_t i = 0; i < labels.size(); ++i)
    TRY_VOID(CheckLabel(fmt::format("{}.labels[{}]", prefix, i), labels[i]));
  return {};
}

}  // namespace tarvik::uilayout
