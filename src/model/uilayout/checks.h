// The checks that the sections of the interface layout share: colours, labels, `when`,
// alignment, panel actions and areas, each given the name that starts its message. The lists
// they accept are data, printed in their messages as they stand here.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "model/uilayout/values.h"

namespace tarvik::uilayout {

inline constexpr std::array<std::string_view, 4> kWhens = {"combat", "inventory", "spells", "menu"};
inline constexpr std::array<std::string_view, 14> kPlaceholders = {
    "name",     "level", "exp", "next_level", "strength", "agility", "gold",
    "map_name", "map",   "x",   "y",          "item",     "fps",     "exp_percent"};
inline constexpr std::array<std::string_view, 9> kPanelActions = {
    "options", "skills", "drop_gold", "inventory", "spells", "menu", "minimize", "quit", "map"};
inline constexpr std::array<std::string_view, 3> kActionPrefixes = {"line:", "type:", "sheet:"};

bool OneOf(std::span<const std::string_view> list, std::string_view value);
// "[a b c]".
std::string ListOf(std::span<const std::string_view> list);

// Empty, a colour name, or "#" and six hexadecimal digits.
Result<void> CheckColor(std::string_view name, std::string_view color);
// A non-empty `when` must be one of kWhens.
Result<void> CheckWhen(std::string_view name, std::string_view when);
// Every "{name}" of a text names one of kPlaceholders, and every "{" is closed.
Result<void> CheckPlaceholders(std::string_view name, std::string_view text);
// `when`, `align` (empty, left, center or right), the text's placeholders, the colour.
Result<void> CheckLabel(std::string_view name, const Label& label);
// Empty, "left" or "center", as fields and dialog items allow.
Result<void> CheckLeftOrCenter(std::string_view name, std::string_view align);
// One of kPanelActions, or a text beginning with one of kActionPrefixes.
Result<void> CheckPanelAction(std::string_view name, std::string_view action);
// Left below right and top below bottom: "%s: want an area with a size".
Result<void> CheckAreaSize(std::string_view name, const Area& area);

// The number of times `needle` occurs in `text`.
size_t Count(std::string_view text, std::string_view needle);

}  // namespace tarvik::uilayout
