// The server side of a game's content: server/data.json (items, creatures, spells, cities,
// quests, what each trade can make) and one file per map in server/maps. The game server plays
// by these files; this program writes them when it converts an old game and reads them to count
// and verify a base.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "model/serverdata/creature.h"
#include "model/serverdata/item.h"
#include "model/serverdata/quest.h"
#include "model/serverdata/server_map.h"
#include "model/serverdata/spell.h"
#include "model/world/place.h"

namespace tarvik::serverdata {

// The script files of one mod, by relative path.
struct ScriptPackage {
  std::string Owner;
  std::map<std::string, std::string> Files;
};

struct Server {
  // Written always: an absent table as null, an empty one as {}.
  std::optional<std::map<int64_t, Item>> Items;
  std::optional<std::map<int64_t, NPC>> NPCs;
  std::optional<std::map<int64_t, Spell>> Spells;
  std::optional<std::map<std::string, world::Position>> Cities;
  std::vector<std::string> ForbiddenNames;
  std::map<int64_t, Quest> Quests;
  std::vector<int64_t> Weaponsmithing, Armorsmithing, Carpentry, Alchemy, Tailoring;

  // Not in data.json. Map records are shared with whoever else holds them and never changed in
  // place (ReserveNewbieMaps puts changed copies in).
  std::map<int64_t, std::shared_ptr<const ServerMap>> Maps;
  std::map<std::string, std::string> Scripts;  // the scripts folder, by relative path
  std::vector<ScriptPackage> Mods;

  // Marks the listed maps, and every area of them, as for newbies only. A number with no map
  // fails and leaves Maps as it was.
  Result<void> ReserveNewbieMaps(std::span<const int64_t> newbieMaps);

  static constexpr auto Fields(auto& f) {
    using S = Server;
    using fields::kOmitEmpty;
    return f("items", &S::Items), f("npcs", &S::NPCs), f("spells", &S::Spells), f("cities", &S::Cities),
           f("forbiddenNames", &S::ForbiddenNames, kOmitEmpty), f("quests", &S::Quests, kOmitEmpty),
           f("weaponsmithing", &S::Weaponsmithing, kOmitEmpty),
           f("armorsmithing", &S::Armorsmithing, kOmitEmpty), f("carpentry", &S::Carpentry, kOmitEmpty),
           f("alchemy", &S::Alchemy, kOmitEmpty), f("tailoring", &S::Tailoring, kOmitEmpty);
  }
};

// Writes server/data.json and every map of Maps to server/maps; stops at the first failure.
Result<void> SaveServer(const files::Path& folder, const Server& server);

// Reads server/data.json and every numbered file of server/maps; both must exist. Scripts and
// Mods are left empty.
Result<Server> LoadServerData(const files::Path& folder);

}  // namespace tarvik::serverdata
