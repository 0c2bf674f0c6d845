// A one-line text field of the launcher's and the game's own screens: it takes the characters
// typed on each tick up to a limit counted in characters (code points, not bytes) and deletes
// whole characters with a repeating Backspace. Any bytes may already be in the value (a saved
// name, a server's text): an invalid byte counts, and is deleted, as one character.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/gfx/input.h"
#include "ui/widgets/pointer.h"

namespace tarvik::widgets {

// How the screens that draw a field show it.
struct FieldLook {
  bool Secret = false;  // dots in place of the characters
  bool Bare = false;    // no box, only the text
  double Size = 13;     // text size in logical pixels
  gfx::Color Color{235, 235, 235, 255};
  bool Windows = false;  // the in-game windows' style
  bool Centred = false;
  gfx::Color Back{0, 0, 0, 0};  // fill behind the text; fully transparent for none
  bool Flat = false;            // no outline
  bool Bold = false;
};

struct Field {
  gfx::Rect Rect;
  std::string Value;
  int64_t Max = 0;  // the most characters it takes; 0 or less takes none
  FieldLook Look;

  // One tick of typing: the tick's typed characters, control characters skipped, while there is
  // room; then Backspace (with auto-repeat) deletes the last character.
  void Update(const gfx::Input& input);
};

// The field of a form that takes the typing after this tick: a click inside a field moves the
// focus there, Tab to the next field (after the last, the first). With no fields, 0.
size_t MoveFocus(const gfx::Input& input, const Pointer& pointer, std::span<const Field> fields,
                 size_t focused);

// The value with its last character removed: a whole multi-byte character, or one stray byte.
void DropLastCharacter(std::string& value);

}  // namespace tarvik::widgets
