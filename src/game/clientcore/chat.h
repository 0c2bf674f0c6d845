// Words for the console: server notices that name a text of the game's texts instead of carrying
// words, and the lines the player types, which become a command or a chat message.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "game/clientcore/console.h"
#include "model/texts/texts.h"
#include "wire/protocol/actions.h"

namespace tarvik::clientcore {

// A console tone by its word in the game texts; unknown words are Info.
Tone ToneOfWord(std::string_view word);

struct NoticeLine {
  clientcore::Tone Tone = Tone::Info;
  std::string Text;
};

// The line a notice shows, or none when there is nothing to show. `texts` may be null.
std::optional<NoticeLine> NoticeLineOf(const texts::Texts* texts, const protocol::Notice& notice);

// What a typed line sends: a Command for "/word ..." (never "/passwd"), else a Say.
using Typed = std::variant<protocol::Command, protocol::Say>;
std::optional<Typed> ParseInput(std::string_view line);
std::optional<protocol::Say> ParseChat(std::string_view line);
// The longest start of a text that one wire text holds, cut between characters: what the player
// types may be longer, and a message that does not encode fails to send as a lost connection does.
std::string WireText(std::string_view text);

}  // namespace tarvik::clientcore
