// The choice widget of the creation screens and the game's sheets (its places, its stepping and
// choosing), and the help text that follows the cursor over the character creation form.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/uilayout/create.h"
#include "platform/gfx/geometry.h"
#include "ui/widgets/text.h"

namespace tarvik::widgets {

inline constexpr int kListRowHeight = 15;
inline constexpr int kListMargin = 2;

// A choice among texts, drawn with arrows or as a drop-down. Empty options are placeholders
// that take a place in the numbering (a class that cannot be chosen keeps the places of the
// others) but are never chosen nor listed.
struct Selector {
  std::string Label;
  std::vector<std::string> Options;
  int64_t Index = 0;  // the chosen option
  Button Prev, Next;  // the arrows
  int64_t LabelX = 0;
  bool Bare = false;  // the arrows are invisible click places on the base's picture
  std::string Color;  // of the option's text; empty: white
  bool NoText = false;
  bool Hidden = false;
  int64_t TextX = 0, TextY = 0;
  bool Arrows = false;                            // the arrows can be used
  std::vector<gfx::Rect> Choices;                 // click places, one per option
  std::vector<uilayout::OptionPicture> Pictures;  // follow the chosen option
  bool Combo = false;                             // drawn as a drop-down
  gfx::Rect Box;                                  // the closed drop-down
  bool Open = false;                              // its list is showing

  // The chosen option's text; empty when the index is outside the options.
  std::string_view Text() const;
  bool Listed(int64_t option) const {
    return option >= 0 && option < static_cast<int64_t>(Options.size()) && !Options[size_t(option)].empty();
  }
  // Moves by one option backwards (-1) or forwards (1), skipping empty options and wrapping
  // round; nothing when the arrows cannot be used or no other option is listed.
  void Step(int64_t direction);
  // Chooses the option when it is listed; false (and nothing changes) otherwise.
  bool Pick(int64_t option);

  // The open list under the box: one 15-pixel row for each listed option and 2 of margin.
  gfx::Rect ListRect() const;
  // The point is on this drop-down: its box, or its list while open. Never for an arrow selector.
  bool Covers(gfx::Point point) const;
};

// A selector of the launcher's own form: label at x 60, arrows at 180 and 366, text centred at
// 285. No options gives the one option "?"; an empty first option gives way to the first listed
// one after it.
Selector NewSelector(std::string label, std::vector<std::string> options, int64_t y);
// A selector placed by a layout's list: its arrows, label, text, click places and pictures, a
// drop-down when the layout asks, and its start option when that one is listed.
Selector NewSelectorAt(std::vector<std::string> options, const uilayout::Selector& layout);

// The help text of the creation form: the chosen class's text, or the text of the last hint
// area the cursor was over, until the class changes.
struct HelpState {
  std::string Text;
  int64_t Class = 0;
  bool Started = false;

  // One tick with the cursor at (x, y); the creation screen passes (-1, -1) while the cursor is
  // over a selector, so that no hint is picked there.
  void Follow(int64_t x, int64_t y, int64_t classIndex, std::span<const std::string> classTexts,
              const uilayout::Create& form);
};

}  // namespace tarvik::widgets
