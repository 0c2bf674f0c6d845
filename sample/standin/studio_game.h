// The stand-in editor's world data and rules: the catalogues of creatures, objects, spells and
// quests of server/data.json listed, read and changed field by field with the editor's own field
// tables; a few of the sample's rules offered as typed options by topic, set as typed and put
// back; and moving the game master to a place or to a creature's spawn.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "creator/studio/request.h"
#include "creator/studio/workspace.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::standin {

// The offered options' literals as the base holds them when the editor starts, by option id: the
// values a reset puts back, since rules files are live and change the base itself.
using Originals = std::map<std::string, std::string, std::less<>>;
Originals OptionOriginals(const files::Path& base);

// Whether the op is one of these.
bool IsGameOp(std::string_view op);

// "list", "entry", "entry_set", "options", "option_set" and "option_reset". `base` is the
// game as its players have it, which holds the maps' spawns.
Result<studio::Reply> GameOp(const studio::Workspace& w, const files::Path& base, const Originals& originals,
                             std::string_view who, const studio::Request& r);

}  // namespace tarvik::standin
