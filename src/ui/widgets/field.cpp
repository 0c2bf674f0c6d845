#include "ui/widgets/field.h"

#include <algorithm>

#include "foundation/text/utf8.h"

namespace tarvik::widgets {

void Field::Update(const gfx::Input& input) {
  int64_t count = static_cast<int64_t>(text::CountCodePoints(Value));
  const std::string_view typed = input.Typed;
  const text::CodePoints characters(typed);
  for (auto it = characters.begin(); it != characters.end(); ++it) {
    const text::Decoded& character = *it;
    // A broken byte from the system is no character anyone typed.
    if (!character.Valid || character.CodePoint < 32 || count >= Max) continue;
    Value.append(typed.substr(it.Offset(), character.Size));
    ++count;
  }
  if (Repeating(input, gfx::Key::Backspace) && !Value.empty()) DropLastCharacter(Value);
}

size_t MoveFocus(const gfx::Input& input, const Pointer& pointer, std::span<const Field> fields,
                 size_t focused) {
  if (fields.empty()) return 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (Clicked(pointer, fields[i].Rect)) return i;
  }
  if (input.JustPressed(gfx::Key::Tab)) return (focused + 1) % fields.size();
  return std::min(focused, fields.size() - 1);
}

void DropLastCharacter(std::string& value) {
  size_t last = 0;
  const text::CodePoints characters(value);
  for (auto it = characters.begin(); it != characters.end(); ++it) last = it.Offset();
  value.resize(last);
}

}  // namespace tarvik::widgets
