// The talk with the assistant as the game's console shows it, beside the panel: lines
// addressed to the companion from the ordinary chat, the answer cut to a few lines, one short
// line per thing the assistant does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/agent.h"
#include "game/clientcore/console.h"

namespace tarvik::studiomode {

inline constexpr std::string_view kMoreInPanel = "(sigue en el panel de Studio)";

// The question of a chat line addressed to the companion; none when it is not.
std::optional<std::string> Addressed(std::string_view line);
// A Markdown table row as its cells joined by " · "; a rule line empty; other lines unchanged.
std::string TableRow(std::string_view line);
// At most 10 lines and 1,200 bytes of the answer, then the closing line.
std::vector<std::string> AnswerLines(std::string_view answer);
// A bridge tool that changes the map.
bool Edits(std::string_view tool);
// The console line of one tool use; `reading` keeps file reads to one line a turn.
std::string ActionLine(std::string_view tool, std::string_view path, bool& reading);
// One assistant's chat line in the console.
void Chat(clientcore::Console& console, std::string_view text);
// The console lines of one assistant event.
void ChatEvent(clientcore::Console& console, const studio::Event& event, bool& reading);

}  // namespace tarvik::studiomode
