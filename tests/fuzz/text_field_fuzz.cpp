// Types arbitrary bytes into a text field that already holds arbitrary bytes, deletes characters
// from it, and wraps arbitrary text to an arbitrary width. The input is a byte for the field's
// limit, a byte for the wrapping width, the field's first value, a zero byte, and then what is
// typed on each tick, ticks split by zero bytes; a tick whose text begins with 0x08 also holds
// Backspace. Beyond not crashing, each step must keep its promises: typing only appends, up to
// the limit in characters; a deletion removes exactly one character from the end; and no wrapped
// line is wider than the width unless it is one word.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "foundation/text/utf8.h"
#include "input_parts.h"
#include "platform/gfx/input.h"
#include "ui/widgets/field.h"
#include "ui/widgets/wrap.h"

namespace {

using namespace tarvik;

void Require(bool holds) {
  if (!holds) std::abort();
}

void Type(widgets::Field& field, std::string_view typed, uint32_t& backspace) {
  gfx::Input input;
  backspace = !typed.empty() && typed[0] == 0x08 ? backspace + 1 : 0;
  input.KeyTicks[static_cast<size_t>(gfx::Key::Backspace)] = backspace;
  input.Typed = std::string(typed);
  const std::string before = field.Value;
  const size_t had = text::CountCodePoints(before);
  field.Update(input);
  const size_t has = text::CountCodePoints(field.Value);
  if (backspace == 0) {
    Require(field.Value.starts_with(before));
    Require(has <= std::max<size_t>(had, static_cast<size_t>(std::max<int64_t>(field.Max, 0))));
  } else {
    Require(has + 1 >= had);
  }
}

void Drop(std::string value) {
  if (value.empty()) return;
  const std::string before = value;
  widgets::DropLastCharacter(value);
  Require(before.starts_with(value));
  Require(text::CountCodePoints(value) + 1 == text::CountCodePoints(before));
}

void Wrap(std::string_view text, double width) {
  const auto measure = [](std::string_view line) { return static_cast<double>(line.size()); };
  for (const std::string& line : widgets::WrapWidth(text, width, measure)) {
    Require(line.find('\n') == std::string::npos);
    Require(measure(line) <= width || line.find(' ') == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::span<const uint8_t> input(data, size);
  widgets::Field field{.Max = static_cast<int8_t>(input[0])};
  const double width = input[1];
  input = input.subspan(2);
  const std::string_view first = fuzz::NextPart(input);
  field.Value = std::string(first);
  Drop(field.Value);
  Wrap(first, width);
  uint32_t backspace = 0;
  while (!input.empty()) {
    const std::string_view typed = fuzz::NextPart(input);
    Type(field, typed, backspace);
    Drop(field.Value);
  }
  return 0;
}
