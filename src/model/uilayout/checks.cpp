/*
 * Validates single values of the interface layout and words the refusal. Each Check function
 * returns an empty success or a failure that begins with the given name. CheckLabel chains the
 * smaller checks, so the first broken rule is reported and later ones are not reached. Colour,
 * `when` and alignment may be left empty, whereas a panel action must be given and an area must
 * have a size.
 */
#include "model/uilayout/checks.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/text/quote.h"

namespace tarvik::uilayout {

namespace {
// The message in CheckColor spells these names out itself, so a name added here must be added
// there too. The same holds for kLabelAligns and the message in CheckLabel.
constexpr std::array<std::string_view, 4> kColorNames = {"white", "yellow", "grey", "red"};
constexpr std::array<std::string_view, 3> kLabelAligns = {"left", "center", "right"};

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
}  // namespace

// Compares whole strings and is case-sensitive: "White" is not "white".
bool OneOf(std::span<const std::string_view> list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::string ListOf(std::span<const std::string_view> list) { return text::List(list); }

// Counts occurrences that do not overlap: "aa" occurs once in "aaa". The needle must not be empty,
// since the search moves on by its length.
size_t Count(std::string_view text, std::string_view needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size()))
    ++n;
  return n;
}

Result<void> CheckColor(std::string_view name, std::string_view color) {
  if (color.empty() || OneOf(kColorNames, color)) return {};
  // The length is tested first, so the first character exists when it is read. "#c8be28" passes;
  // "#fff" has only 4 characters and does not.
  if (color.size() == 7 && color[0] == '#' && std::all_of(color.begin() + 1, color.end(), isHex)) return {};
  return Fail("{}: colour {}: want #rrggbb or one of white, yellow, grey, red", name, text::Q(color));
}

Result<void> CheckWhen(std::string_view name, std::string_view when) {
  if (when.empty() || OneOf(kWhens, when)) return {};
  return Fail("{}: when {}: want one of {}", name, text::Q(when), ListOf(kWhens));
}

Result<void> CheckPlaceholders(std::string_view name, std::string_view text) {
  // Goes from one opening brace to the next. A closing brace with no opening one before it is
  // never looked at and passes as plain text.
  for (size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at)) {
    const size_t close = text.find('}', at + 1);
    if (close == std::string_view::npos) return Fail("{}: {} has an unclosed {{", name, text::Q(text));
    // In "{map_name} ({map})" the first brace is at 0 and its close at 9, so the name is the 8
    // characters from 1. For "{}" the name is empty, which is not in the list and is refused.
    const std::string_view placeholder = text.substr(at + 1, close - at - 1);
    // In the format string a doubled brace prints one brace, so the message shows the name inside
    // braces, as it was written.
    if (!OneOf(kPlaceholders, placeholder))
      return Fail("{}: {{{}}}: want one of {}", name, placeholder, ListOf(kPlaceholders));
    at = close + 1;
  }
  return {};
}

Result<void> CheckLabel(std::string_view name, const Label& label) {
  TRY_VOID(CheckWhen(name, label.When));
  if (!label.Align.empty() && !OneOf(kLabelAligns, label.Align))
    return Fail("{}: align {}: want left, center or right", name, text::Q(label.Align));
  TRY_VOID(CheckPlaceholders(name, label.Text));
  return CheckColor(name, label.Color);
}

// Narrower than the label check, which also accepts "right".
Result<void> CheckLeftOrCenter(std::string_view name, std::string_view align) {
  if (align.empty() || align == "left" || align == "center") return {};
  return Fail("{}: align {}: want left or center", name, text::Q(align));
}

Result<void> CheckPanelAction(std::string_view name, std::string_view action) {
  if (OneOf(kPanelActions, action)) return {};
  // Only the prefix is checked: "line:clanes" passes, and so does "line:" with nothing after it.
  // Whether a sheet of the given name exists is not tested here. The message below names the
  // prefixes by hand, so a new one must be added there as well.
  for (std::string_view prefix : kActionPrefixes)
    if (action.starts_with(prefix)) return {};
  return Fail("{}: action {}: want one of {}, line:TEXT, type:TEXT or sheet:NAME", name, text::Q(action),
              ListOf(kPanelActions));
}

Result<void> CheckAreaSize(std::string_view name, const Area& area) {
  if (area.HasSize()) return {};
  return Fail("{}: want an area with a size", name);
}

}  // namespace tarvik::uilayout
