/*
 * Finds the "{name}" placeholders in button actions, composes a button's line from field values,
 * and validates a sheet. Listing and substitution share one scanner, so the names that Check
 * verifies are the same ones that Line replaces.
 */
#include "model/uilayout/sheets.h"

#include <fmt/format.h>

#include "foundation/text/quote.h"
#include "foundation/text/words.h"
#include "model/uilayout/checks.h"

namespace tarvik::uilayout {

namespace {
bool isNameByte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Walks the placeholders of a text from left to right: calls onText for each piece of plain text
// and onName for each placeholder's name.
template <class Text, class Name>
void scan(std::string_view text, Text&& onText, Name&& onName) {
  // `plain` marks the start of the text not yet handed out, `at` the place to search from. For
  // "line:a{x}b" the calls are onText("line:a"), onName("x"), onText("b").
  size_t plain = 0, at = 0;
  while ((at = text.find('{', at)) != std::string_view::npos) {
    size_t end = at + 1;
    while (end < text.size() && isNameByte(text[end])) ++end;
    if (end < text.size() && text[end] == '}') {
      onText(text.substr(plain, at - plain));
      onName(text.substr(at + 1, end - at - 1));
      plain = at = end + 1;
    } else {
      // This brace opens no placeholder and stays plain text. Stepping by one byte lets the next
      // brace be tried: "{{x}" gives the text "{" and then the name x.
      ++at;
    }
  }
  onText(text.substr(plain));
}
}  // namespace

// The views point into `action`, so its characters must outlive the result.
std::vector<std::string_view> ActionPlaceholders(std::string_view action) {
  std::vector<std::string_view> names;
  scan(action, [](std::string_view) {}, [&](std::string_view name) { names.push_back(name); });
  return names;
}

// The "line:" or "type:" prefix is plain text to the scanner and remains in the result.
std::string SheetButton::Line(const Values& values) const {
  std::string out;
  scan(
      Action, [&](std::string_view piece) { out += piece; },
      [&](std::string_view name) {
        const auto found = values.find(name);
        if (found != values.end()) out += text::TrimSpace(found->second);
      });
  return out;
}

Result<void> Sheet::Check(std::string_view prefix) const {
  TRY_VOID(CheckScreen(prefix, Images, Labels));
  TRY_VOID(Close.Check(fmt::format("{}.close", prefix)));
  TRY_VOID(CheckBoxes(prefix, Boxes));
  if (Ask.size() > 64) return Fail("{}: ask: want up to 64 bytes", prefix);
  for (size_t i = 0; i < Answers.size(); ++i)
    TRY_VOID(Answers[i].Check(fmt::format("{}.answers[{}]", prefix, i)));
  for (size_t j = 0; j < Inputs.size(); ++j) {
    const std::string name = fmt::format("{}.fields[{}]", prefix, j);
    bool repeated = false;
    // Only earlier fields are compared, so the later of two equal names is the one reported.
    for (size_t k = 0; k < j; ++k) repeated = repeated || Inputs[k].Name == Inputs[j].Name;
    if (Inputs[j].Name.empty() || repeated) return Fail("{}: want a name of its own", name);
    TRY_VOID(Inputs[j].Field.Check(name));
  }
  for (size_t k = 0; k < Buttons.size(); ++k) {
    const SheetButton& button = Buttons[k];
    const std::string name = fmt::format("{}.buttons[{}]", prefix, k);
    TRY_VOID(button.Button.Check(name));
    if (button.Action != "close" && !button.Action.starts_with("line:") &&
        !button.Action.starts_with("type:"))
      return Fail("{}: action {}: want line:TEXT, type:TEXT or close", name, text::Q(button.Action));
    // Line drops an unknown name silently, so a misspelt one has to be caught here. "{}" is
    // refused too, because the loop above has already ruled out fields with an empty name.
    for (std::string_view placeholder : ActionPlaceholders(button.Action)) {
      bool known = false;
      for (const SheetField& field : Inputs) known = known || field.Name == placeholder;
      if (!known) return Fail("{}: no field {}", name, text::Q(placeholder));
    }
  }
  return {};
}

}  // namespace tarvik::uilayout
