// What the stand-in's one map holds besides the players: the creatures and townsfolk standing
// or wandering on it, the items lying on its ground, and the tables of what each creature and
// item is. A test writes these tables by hand; LoadScenery fills them from a base's server data
// (server/data.json, server/maps/N.json) and its character schema.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "wire/protocol/session.h"
#include "wire/protocol/world.h"

namespace tarvik::standin {

// Where an item goes when worn; kNone cannot be equipped.
enum class Wear : uint8_t { kNone, kWeapon, kShield, kHelmet, kBody };

struct ItemKind {
  uint16_t Number = 0;
  std::string Name;
  uint32_t Graphic = 0;
  int32_t Price = 0;
  Wear Slot = Wear::kNone;
  uint16_t Anim = 0;  // the look's number while worn
};

// What a creature does when the player uses its tile.
enum class Trade : uint8_t { kNone, kMerchant, kBanker };

struct CreatureKind {
  uint16_t Number = 0;
  std::string Name;
  uint16_t Body = 0;
  uint16_t Head = 0;
  int32_t Health = 0;  // 0: cannot be hit
  int32_t Exp = 0;     // given for killing it
  int32_t Gold = 0;
  bool Wanders = false;
  uint16_t Hurt = 0, Die = 0;  // sounds played where it stands when hit and when it dies
  standin::Trade Trade = Trade::kNone;
  std::vector<uint16_t> Goods;  // a merchant's items, in shop slot order
};

struct PlacedCreature {
  uint16_t Kind = 0;
  uint16_t X = 0, Y = 0;
};

struct PlacedItem {
  uint16_t Item = 0;
  uint16_t Amount = 1;
  uint16_t X = 0, Y = 0;
};

// A sign fixed on a tile, read by using it.
struct SignPost {
  uint16_t X = 0, Y = 0;
  std::string Text;
  uint32_t Graphic = 0;  // the picture it is read on; 0 none
};

struct Scenery {
  std::vector<ItemKind> Items;
  std::vector<CreatureKind> Creatures;
  std::vector<PlacedCreature> Standing;
  std::vector<PlacedItem> Lying;
  std::vector<SignPost> Signs;
  protocol::Look Player{.Body = 1, .Head = 1};  // how a new character looks
  int32_t Gold = 0;                             // a new character's purse
  // The tiles nobody may stand on, row by row over a square of Side tiles; none when empty.
  std::vector<bool> Blocked;
  uint16_t Side = 0;

  bool BlockedAt(uint16_t x, uint16_t y) const;

  const ItemKind* Item(uint16_t number) const;
  const CreatureKind* Creature(uint16_t number) const;
};

// The start map of a base as the stand-in plays it: ChangeMap (its name, music and start), the
// schema of the Welcome, and the scenery: the map's townsfolk and creatures, and, so that every
// exchange can be tried near the start, a few wandering creatures and one item of each kind
// that can be worn lying around it; the map's signs; its walls.
struct BaseWorld {
  protocol::ChangeMap Start;
  protocol::Schema Schema;
  standin::Scenery Scenery;
};
Result<BaseWorld> LoadBaseWorld(const files::Path& base, uint16_t map);

struct Content;
// The base as content connections hand it out: its stack's identity and hash, as the client's
// Hello names them, and every file that may be given to players.
Result<Content> ServedContent(const files::Path& base);

}  // namespace tarvik::standin
