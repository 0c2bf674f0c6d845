// The texts of one language that the client shows for server notices and a few fixed situations
// (text/<language>.toml of a content folder).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"

namespace tarvik::texts {

// The tones a notice may have, in the order messages list them.
inline constexpr std::array<std::string_view, 11> kTones = {
    "info", "talk", "fight", "warning", "poison", "yell", "whisper", "dead", "guild", "party", "server"};

struct NoticeText {
  std::string Tone;
  std::string Text;
  std::string One;    // used instead when the notice's amount is exactly 1; empty: none
  bool Once = false;  // shown again only after another notice marked once
  static constexpr auto Fields(auto& f) {
    return f("tone", &NoticeText::Tone), f("text", &NoticeText::Text), f("one", &NoticeText::One),
           f("once", &NoticeText::Once);
  }
};

// A hit on a body part, seen by the one who hits and by the one who is hit.
struct BodyText {
  std::string Mine;
  std::string Theirs;
  static constexpr auto Fields(auto& f) { return f("mine", &BodyText::Mine), f("theirs", &BodyText::Theirs); }
};

// Added when a player is looked at, by the player's standing.
struct Seen {
  std::string Newbie, Criminal, Citizen;
  static constexpr auto Fields(auto& f) {
    return f("newbie", &Seen::Newbie), f("criminal", &Seen::Criminal), f("citizen", &Seen::Citizen);
  }
};

struct Texts {
  std::map<std::string, NoticeText> Notices;  // by the key the server sends
  std::vector<std::string> Wounds;            // by the number the server sends
  std::map<std::string, BodyText> Body;       // "head", "left_leg", "right_leg", "right_arm", ...
  Seen Standing;
  std::optional<std::vector<std::string>> Tips;  // absent is not the same as empty

  static constexpr auto Fields(auto& f) {
    return f("notices", &Texts::Notices), f("wounds", &Texts::Wounds), f("body", &Texts::Body),
           f("seen", &Texts::Standing), f("tips", &Texts::Tips);
  }
};

// Reads and checks the texts of a language: at least one notice, and each of a known tone.
Result<Texts> LoadTexts(const files::Path& folder, std::string_view language);

}  // namespace tarvik::texts
