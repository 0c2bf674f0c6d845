/*
 * Applies one tick of typing to a string and decides which field of a form has the focus. TypeInto
 * walks the keystrokes in order, appending characters and erasing through DropLastCharacter, which
 * cuts at code point boundaries, so the limit and the deletions use the same unit.
 */
#include "ui/widgets/field.h"

#include <algorithm>

#include "foundation/text/utf8.h"

namespace tarvik::widgets {

bool TypeInto(std::string& value, const gfx::Input& input, int64_t max, bool replaceBroken) {
  // Counted once here and then adjusted with each append and erase, so a Backspace between two
  // characters frees room for the second.
  auto count = static_cast<int64_t>(text::CountCodePoints(value));
  bool erased = false, pressed = false;
  const auto erase = [&] {
    if (value.empty()) return;
    DropLastCharacter(value);
    --count;
    erased = true;
  };
  gfx::ForEachStroke(input, [&](std::string_view typed, std::optional<gfx::Key> key) {
    const text::CodePoints characters(typed);
    for (auto it = characters.begin(); it != characters.end(); ++it) {
      const text::Decoded& character = *it;
      if (character.CodePoint < 32 || count >= max) continue;
      if (character.Valid) {
        value.append(typed.substr(it.Offset(), character.Size));
      } else if (replaceBroken) {
        text::AppendUtf8(value, text::kReplacement);
      } else {
        continue;  // a broken byte from the system is no character anyone typed
      }
      ++count;
    }
    if (key == gfx::Key::Backspace) {
      erase();
      pressed = true;
    }
  });
  // A key counts as repeating on its first held tick too, so without the pressed check a fresh
  // Backspace would erase twice.
  if (!pressed && Repeating(input, gfx::Key::Backspace)) erase();
  return erased;
}

size_t MoveFocus(const gfx::Input& input, const Pointer& pointer, std::span<const Field> fields,
                 size_t focused) {
  if (fields.empty()) return 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    // A click wins over Tab on the same tick, and the first field wins where rectangles overlap.
    if (Clicked(pointer, fields[i].Rect)) return i;
  }
  if (input.JustPressed(gfx::Key::Tab)) return (focused + 1) % fields.size();
  return std::min(focused, fields.size() - 1);
}

void DropLastCharacter(std::string& value) {
  size_t last = 0;
  const text::CodePoints characters(value);
  // Ends at the offset where the last character starts; an empty value leaves it at 0.
  for (auto it = characters.begin(); it != characters.end(); ++it) last = it.Offset();
  value.resize(last);
}

}  // namespace tarvik::widgets
