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
enum class Trade : uint8_t { kNone, kMerchant, kBanker, kTrainer };

// What a creature may leave on the ground when it dies: an amount in the range, at the chance in
// percent.
struct Loot {
  uint16_t Item = 0;
  uint16_t Least = 1, Most = 1;
  int32_t Chance = 100;
};

// A creature a trainer calls up to fight.
struct Pupil {
  uint16_t Kind = 0;
  std::string Name;
};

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
  std::vector<uint16_t> Goods;         // a merchant's items, in shop slot order
  uint16_t HitLeast = 0, HitMost = 0;  // its blow when it strikes back; 0 most: it never does
  std::vector<standin::Loot> Drops;
  std::vector<Pupil> Trains;  // a trainer's creatures, in the order the Creatures list names them
};

// A spell of the book every character has, in slot order.
struct SpellKind {
  uint16_t Number = 0;
  std::string Name;
  std::string Words;  // what the caster says
  uint16_t FX = 0;
  int32_t Mana = 0;
  bool Heals = false;  // raises the health of the player on the tile, else lowers a creature's
  int32_t Least = 0, Most = 0;
};

// A tile that leads to another map: stepping within Radius of it arrives at the other end.
struct Way {
  uint16_t X = 0, Y = 0, Radius = 0;
  uint16_t Map = 0, ToX = 0, ToY = 0;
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
  std::vector<Way> Exits;
  std::vector<SpellKind> Spells;
  protocol::Look Player{.Body = 1, .Head = 1};  // how a new character looks
  int32_t Gold = 0;                             // a new character's purse
  // The tiles nobody may stand on, row by row over a square of Side tiles; none when empty.
  std::vector<bool> Blocked;
  uint16_t Side = 0;

  bool BlockedAt(uint16_t x, uint16_t y) const;

  const ItemKind* Item(uint16_t number) const;
  const CreatureKind* Creature(uint16_t number) const;
};

// A map besides the start: how it is announced (ChangeMap's place is where a newcomer arrives)
// and what stands on it.
struct Place {
  protocol::ChangeMap Map;
  standin::Scenery Scenery;
};

// The start map of a base as the stand-in plays it: ChangeMap (its name, music and start), the
// schema of the Welcome, and the scenery: the map's townsfolk and creatures, and, so that every
// exchange can be tried near the start, a few wandering creatures and one item of each kind
// that can be worn lying around it; the map's signs, walls and exits; the spells. The base's other
// maps come with their own townsfolk, creatures, signs, walls and exits.
struct BaseWorld {
  protocol::ChangeMap Start;
  protocol::Schema Schema;
  standin::Scenery Scenery;
  std::vector<Place> Elsewhere;  // the base's other maps
};
Result<BaseWorld> LoadBaseWorld(const files::Path& base, uint16_t map);

struct Content;
// The base as content connections hand it out: its stack's identity and hash, as the client's
// Hello names them, and every file that may be given to players.
Result<Content> ServedContent(const files::Path& base);

}  // namespace tarvik::standin
