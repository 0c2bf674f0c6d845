// The server windows the stand-in opens on request, one of each kind the client knows, and how
// it answers a press in one: the last button closes the window, any other sends it again with
// a line telling what was pressed, so the client's refresh keeps its choices.
#pragma once

#include <optional>
#include <string_view>

#include "wire/protocol/actions.h"

namespace tarvik::standin {

// The command that opens a window, "ventana" and a kind word ("ventana craft").
inline constexpr std::string_view kWindowCommand = "ventana";

// The window of a kind word ("craft", "trade", "guild", "forum", "stats", "gm", "text"), or of
// its number "1" to "7".
std::optional<protocol::Window> WindowOf(std::string_view kind);

// The answer to a press in the open window; none when the press was a close (button 255) or
// names no button.
std::optional<protocol::Window> Pressed(const protocol::Window& open, const protocol::WindowAction& action);

}  // namespace tarvik::standin
