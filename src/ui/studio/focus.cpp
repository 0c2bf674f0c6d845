/*
 * Routes the keyboard to the box that has the focus. The methods ask owner() for a tab's box and
 * fall back to input_, the assistant's text, when there is none. TypeIn runs once a tick: it takes
 * a copy of the text, lets the widget edit it, handles Enter, Escape or a paste, and stores the
 * copy back.
 */
#include "ui/studio/focus.h"

#include <array>
#include <utility>

#include "foundation/text/utf8.h"
#include "platform/os/desktop.h"
#include "ui/studio/studio.h"
#include "ui/widgets/field.h"
#include "ui/widgets/pointer.h"

namespace tarvik::studiomode {

bool Focuses(std::string_view action) {
  static constexpr std::array<std::string_view, 7> kExact{
      "studio:ask",       "studio:focus",      "studio:search",      "studio:lib:ask",
      "studio:pf:search", "studio:lib:search", "studio:rules:search"};
  static constexpr std::array<std::string_view, 4> kPrefixes{
      "studio:edit:", "studio:opt:edit:", "studio:opt:ask:", "studio:bots:edit:"};
  for (const std::string_view exact : kExact)
    if (action == exact) return true;
  for (const std::string_view prefix : kPrefixes)
    if (action.starts_with(prefix)) return true;
  return false;
}

// Null for the assistant's box, for a name nobody registered, and for a box withdrawn with
// Own(name, nullptr).
TextBox* Focus::owner() const {
  if (box_.empty()) return nullptr;
  const auto found = boxes_.find(box_);
  return found == boxes_.end() ? nullptr : found->second;
}

void Focus::ClickedAway(Studio& studio) {
  // Left has to run before Drop, which clears the name owner() looks the box up by.
  if (TextBox* box = owner(); box != nullptr && (box_ == "bots" || box_ == "edit")) box->Left(studio);
  Drop();
}

std::string Focus::Typed() const {
  if (const TextBox* box = owner()) return box->Text();
  return input_;
}

void Focus::SetTyped(Studio& studio, std::string text) {
  if (TextBox* box = owner())
    box->Set(studio, std::move(text));
  else
    input_ = std::move(text);
}

void Focus::PressEnter(Studio& studio) {
  if (TextBox* box = owner()) return box->Enter(studio);
  // The text is moved out before Send runs, so the box is already empty then; the focus stays.
  studio.Send(std::exchange(input_, {}));
}

void Focus::PressEscape(Studio& studio) {
  if (TextBox* box = owner()) box->Escape(studio);
  Drop();
}

bool Focus::TypeIn(Studio& studio, bool on, const gfx::Input& input) {
  if (!on || !on_) return false;
  std::string text = Typed();
  // A tick whose Backspace erased takes no other key.
  if (widgets::TypeInto(text, input, static_cast<int64_t>(kBoxCharacters), true)) {
    SetTyped(studio, std::move(text));
    return true;
  }
  const bool paste = input.Held(gfx::Key::LeftControl) || input.Held(gfx::Key::RightControl) ||
                     input.Held(gfx::Key::LeftSuper) || input.Held(gfx::Key::RightSuper);
  if (input.JustPressed(gfx::Key::Return) || input.JustPressed(gfx::Key::KeypadEnter)) {
    // Characters typed in the same tick are stored first, so that Enter sends them too.
    SetTyped(studio, std::move(text));
    PressEnter(studio);
    return true;
  } else if (input.JustPressed(gfx::Key::Escape)) {
    PressEscape(studio);
    return true;
  } else if (paste && input.JustPressed(gfx::Key::V)) {
    // The step captures neither this Focus nor the studio; the text comes back through the
    // studio's Pasted hook, if one is set.
    studio.Later([](const tasks::StopToken& stop) -> Studio::Done {
      Result<std::string> read = os::ReadClipboard(stop);
      return [read = std::move(read)](Studio& s) {
        if (!read) return s.Say("No pude leer el portapapeles: " + read.error().Text(), true);
        if (s.Pasted) s.Pasted(s, *read);
      };
    });
  }
  SetTyped(studio, std::move(text));
  // True even without a key press: a focused box holds the whole keyboard.
  return true;
}

void Focus::Paste(Studio& studio, std::string_view clipboard) {
  if (!on_) return;
  std::string text = Typed();
  size_t count = text::CountCodePoints(text);
  // One line; the walk stops as soon as the box would overflow, however long the clipboard is.
  std::string line;
  bool blank = false;
  for (const auto [cp, size, valid] : text::CodePoints(clipboard)) {
    const bool space = cp == ' ' || (cp >= '\t' && cp <= '\r') || cp == 0x85 || cp == 0xA0 || cp == 0x2028 ||
                       cp == 0x2029 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A);
    if (space) {
      blank = true;
      continue;
    }
    // A run of blanks waits as one space and is counted with the character after it. With 1,999
    // characters in the box "a" still fits, but " a" needs two, and the whole paste is refused
    // with the text unchanged.
    const size_t more = blank ? 2 : 1;
    if (count + more > kBoxCharacters) return;
    if (blank) line += ' ';
    blank = false;
    text::AppendUtf8(line, cp);
    count += more;
  }
  if (blank) {
    if (count + 1 > kBoxCharacters) return;
    line += ' ';
  }
  SetTyped(studio, text + line);
}

}  // namespace tarvik::studiomode
