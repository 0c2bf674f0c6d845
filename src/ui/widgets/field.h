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

// One tick of typing into `value`: the characters typed, control characters skipped, while it
// holds fewer than `max` characters, with each Backspace pressed on the tick in its place among
// them (a slow frame gathers "ab", Backspace, "c" on one tick, which must read "ac"); a Backspace
// held down repeats on later ticks. A broken byte typed is dropped, or with `replaceBroken` taken
// as U+FFFD. Whether a character was erased.
bool TypeInto(std::string& value, const gfx::Input& input, int64_t max, bool replaceBroken = false);

struct Field {
  gfx::Rect Rect;
  std::string Value;
  int64_t Max = 0;  // the most characters it takes; 0 or less takes none
  FieldLook Look;

  // One tick of typing (`TypeInto` with the field's limit).
  void Update(const gfx::Input& input) { TypeInto(Value, input, Max); }
};

// The field of a form that takes the typing after this tick: a click inside a field moves the
// focus there, Tab to the next field (after the last, the first). With no fields, 0.
size_t MoveFocus(const gfx::Input& input, const Pointer& pointer, std::span<const Field> fields,
                 size_t focused);

// The value with its last character removed: a whole multi-byte character, or one stray byte.
void DropLastCharacter(std::string& value);

}  // namespace tarvik::widgets
