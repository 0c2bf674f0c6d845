/*
 * Holds the enums that scripts see and finds them by name or number, and their items by name or
 * position. An EnumItem pairs an entry of kEnums with a position in its list of names, so the
 * place of a name in its array is its value. Inserting or moving a name therefore changes the
 * values of others. The tables are static, so the pointers and spans handed out stay valid while
 * the program runs. Lookups scan in order and report a miss as null or an empty optional, while
 * MustItem throws.
 */
#include "scripting/dm/enums.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <fmt/format.h>

namespace tarvik::dm {
namespace {

using Names = std::string_view;

constexpr Names kTextXAlignment[] = {"Left", "Center", "Right"};
constexpr Names kTextYAlignment[] = {"Top", "Center", "Bottom"};
constexpr Names kFillDirection[] = {"Horizontal", "Vertical"};
// Center comes first here but second in kTextXAlignment, so it is 0 in one and 1 in the other.
// Carry alignments between these enums by name, not by number.
constexpr Names kHorizontalAlignment[] = {"Center", "Left", "Right"};
constexpr Names kVerticalAlignment[] = {"Center", "Top", "Bottom"};
constexpr Names kSortOrder[] = {"Name", "Custom", "LayoutOrder"};
constexpr Names kScaleType[] = {"Stretch", "Slice", "Tile", "Fit", "Crop"};
constexpr Names kFont[] = {"Legacy",         "Arial",  "ArialBold",  "SourceSans",
                           "SourceSansBold", "Gotham", "GothamBold", "Fantasy"};
constexpr Names kZIndexBehavior[] = {"Global", "Sibling"};
constexpr Names kAutomaticSize[] = {"None", "X", "Y", "XY"};
// None is an ordinary item with a position of its own, 9 here and 4 in kUserInputState, and does
// not mean that a value is absent.
constexpr Names kUserInputType[] = {"MouseButton1",  "MouseButton2", "MouseButton3", "MouseWheel",
                                    "MouseMovement", "Touch",        "Keyboard",     "Focus",
                                    "TextInput",     "None"};
constexpr Names kUserInputState[] = {"Begin", "Change", "End", "Cancel", "None"};
// Digits, letters and function keys form unbroken runs: Zero is 22, A is 32, Z is 57, F1 is 58 and
// F12 is 69.
constexpr Names kKeyCode[] = {"Unknown",     "Backspace", "Tab",        "Return",      "Escape",
                              "Space",       "Delete",    "Up",         "Down",        "Right",
                              "Left",        "Insert",    "Home",       "End",         "PageUp",
                              "PageDown",    "LeftShift", "RightShift", "LeftControl", "RightControl",
                              "LeftAlt",     "RightAlt",  "Zero",       "One",         "Two",
                              "Three",       "Four",      "Five",       "Six",         "Seven",
                              "Eight",       "Nine",      "A",          "B",           "C",
                              "D",           "E",         "F",          "G",           "H",
                              "I",           "J",         "K",          "L",           "M",
                              "N",           "O",         "P",          "Q",           "R",
                              "S",           "T",         "U",          "V",           "W",
                              "X",           "Y",         "Z",          "F1",          "F2",
                              "F3",          "F4",        "F5",         "F6",          "F7",
                              "F8",          "F9",        "F10",        "F11",         "F12",
                              "KeypadEnter", "Minus",     "Equals",     "Comma",       "Period",
                              "Slash",       "Semicolon", "Quote",      "LeftBracket", "RightBracket",
                              "BackSlash",   "Backquote"};
// The order need not match the curve table in easing.cpp, which is searched by name. The spelling
// must match, though: a style without a curve there would ease as Quad without any error.
constexpr Names kEasingStyle[] = {"Linear", "Sine",    "Back",        "Quad",     "Quart", "Quint",
                                  "Bounce", "Elastic", "Exponential", "Circular", "Cubic"};
constexpr Names kEasingDirection[] = {"In", "Out", "InOut"};
constexpr Names kPlaybackState[] = {"Begin", "Delayed", "Playing", "Paused", "Completed", "Cancelled"};
constexpr Names kApplyStrokeMode[] = {"Contextual", "Border"};
constexpr Names kResamplerMode[] = {"Default", "Pixelated"};
constexpr Names kContextActionResult[] = {"Pass", "Sink"};
constexpr Names kCoreGuiType[] = {"PlayerList", "Health",   "Backpack", "Chat",   "All",    "EmotesMenu",
                                  "SelfView",   "Captures", "Panel",    "Spells", "Minimap"};

// Catches a key added or dropped by accident at compile time, though not two keys that have
// changed places.
static_assert(std::size(kKeyCode) == 82);

// The numbers are the places of the names in byte order; the test checks them against a sort.
constexpr std::array kEnums{
    EnumType{"TextXAlignment", kTextXAlignment, 14},
    EnumType{"TextYAlignment", kTextYAlignment, 15},
    EnumType{"FillDirection", kFillDirection, 6},
    EnumType{"HorizontalAlignment", kHorizontalAlignment, 8},
    EnumType{"VerticalAlignment", kVerticalAlignment, 18},
    EnumType{"SortOrder", kSortOrder, 13},
    EnumType{"ScaleType", kScaleType, 12},
    EnumType{"Font", kFont, 7},
    EnumType{"ZIndexBehavior", kZIndexBehavior, 19},
    EnumType{"AutomaticSize", kAutomaticSize, 1},
    EnumType{"UserInputType", kUserInputType, 17},
    EnumType{"UserInputState", kUserInputState, 16},
    EnumType{"KeyCode", kKeyCode, 9},
    EnumType{"EasingStyle", kEasingStyle, 5},
    EnumType{"EasingDirection", kEasingDirection, 4},
    EnumType{"PlaybackState", kPlaybackState, 10},
    EnumType{"ApplyStrokeMode", kApplyStrokeMode, 0},
    EnumType{"ResamplerMode", kResamplerMode, 11},
    EnumType{"ContextActionResult", kContextActionResult, 2},
    EnumType{"CoreGuiType", kCoreGuiType, 3},
};

// Step is the direction along the axis: -1 for the near edge, 0 for the middle, 1 for the far
// edge.
struct Align {
  std::string_view Name;
  int8_t Step;
};
// Matched by name, so this one table serves both TextXAlignment and HorizontalAlignment, whose
// orders differ; the next does the same for the vertical pair.
constexpr Align kXAligns[] = {{"Left", -1}, {"Center", 0}, {"Right", 1}};
constexpr Align kYAligns[] = {{"Top", -1}, {"Center", 0}, {"Bottom", 1}};

// Center gives an optional that holds 0, which is not the same as the empty one for an unknown
// name, so callers must test for presence and not for a nonzero step.
std::optional<int8_t> stepOf(std::span<const Align> table, std::string_view item) {
  for (const Align& align : table) {
    if (align.Name == item) return align.Step;
  }
  return std::nullopt;
}

}  // namespace

// Names belong to one axis: "Top" is unknown here, while "Center" works in both.
std::optional<int8_t> XAlign(std::string_view item) { return stepOf(kXAligns, item); }
std::optional<int8_t> YAlign(std::string_view item) { return stepOf(kYAligns, item); }

// For example "Enum.Font.Gotham".
std::string EnumItem::String() const { return fmt::format("Enum.{}.{}", EnumName(), Name()); }

std::span<const EnumType> Enums() { return kEnums; }

// Names match exactly, including case. The result must point into kEnums and not at a copy,
// because Coerce tells enums apart by address.
const EnumType* FindEnum(std::string_view name) {
  for (const EnumType& type : kEnums) {
    if (type.Name == name) return &type;
  }
  return nullptr;
}

// The number is the Number field and not the index in kEnums: 0 finds ApplyStrokeMode, while
// TextXAlignment, first in the table, has 14. A new enum shifts the numbers of those whose names
// sort after it.
const EnumType* EnumByNumber(int number) {
  for (const EnumType& type : kEnums) {
    if (type.Number == number) return &type;
  }
  return nullptr;
}

std::optional<EnumItem> FindItem(const EnumType& type, std::string_view item) {
  const auto found = std::find(type.Items.begin(), type.Items.end(), item);
  if (found == type.Items.end()) return std::nullopt;
  // The distance from the start of the list becomes the item's value: "Fit" in ScaleType gives 3.
  return EnumItem(type, static_cast<int>(found - type.Items.begin()));
}

std::optional<EnumItem> ItemAt(const EnumType& type, int64_t value) {
  // The range is checked in 64 bits before the value is narrowed to int, so a huge number such as
  // 2^32 is refused and cannot wrap round to item 0.
  if (value < 0 || value >= static_cast<int64_t>(type.Items.size())) return std::nullopt;
  return EnumItem(type, static_cast<int>(value));
}

// For names written in the program itself: an unknown enum and an unknown item both end in the
// same exception, which shows the full name that was asked for.
EnumItem MustItem(std::string_view enumName, std::string_view item) {
  if (const EnumType* type = FindEnum(enumName)) {
    if (auto found = FindItem(*type, item)) return *found;
  }
  throw std::logic_error(fmt::format("dm: no Enum.{}.{}", enumName, item));
}

}  // namespace tarvik::dm
