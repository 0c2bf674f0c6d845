// The shared world of the stand-in: a start map and any others, joined by exits, with the
// players on them, who see each other arrive, walk, talk and leave; creatures that wander, strike
// back when hit and leave loot when they die; spells from one book; items on the ground to pick
// up, drop and wear; a merchant, a banker and a trainer. A player's own steps are never echoed
// back (the client has predicted them); a refused step is corrected with Position. Everything a
// player sees is of the map it stands on; a player killed wakes at the start with full health.
//
// Everything a player does is answered in full under one lock, so every client sees the same
// order. Players join only after their connection has sent the map, so nothing here sends a
// map-bound message to a client that has not been told its map.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sample/standin/scenery.h"
#include "wire/protocol/actions.h"
#include "wire/protocol/codec.h"
#include "wire/protocol/session.h"
#include "wire/protocol/world.h"

namespace tarvik::standin {

// Shop kinds as the client reads them: 2 is the bank, anything else a merchant.
inline constexpr uint8_t kMerchantShop = 1, kBankShop = 2;
// Actor ids below this are the maps' creatures; players are numbered from it.
inline constexpr uint32_t kFirstPlayer = 1000;
// A character's full health and mana, and the experience each level asks for.
inline constexpr int32_t kHealth = 100, kMana = 100, kExpPerLevel = 300;

// What the stand-in tells a player, each by the key of a notice text.
enum class Said : uint8_t {
  kWelcome,
  kHitCreature,
  kCreatureKilled,
  kExpGained,
  kGoldGained,
  kNoTarget,
  kPickedUp,
  kNothingHere,
  kBought,
  kSold,
  kDeposited,
  kWithdrawn,
  kNoGold,
  kSeeCreature,
};
// The notice keys, in the order of Said; a base's texts should hold each of them.
inline constexpr std::string_view kNoticeKeys[] = {
    "welcome",   "hit_creature", "creature_killed", "exp_gained",  "gold_gained",
    "no_target", "picked_up",    "nothing_here",    "bought",      "sold",
    "deposited", "withdrawn",    "no_gold",         "see_creature"};
static_assert(std::size(kNoticeKeys) == size_t(Said::kSeeCreature) + 1);

class World {
 public:
  // Where a player's messages go; delivery to a client that has gone is silently dropped.
  class Peer {
   public:
    virtual ~Peer() = default;
    virtual void Deliver(std::span<const protocol::MessageRef> messages) = 0;
  };

  struct Sizes {
    uint16_t Map = 100;  // tiles run from 1 to Map on both axes
    uint16_t Inventory = 20;
    uint16_t Bank = 40;
    uint16_t Skills = 0;       // how many the schema names
    uint16_t SkillPoints = 0;  // free points of a new character
    uint16_t MaxSkill = 100;
  };

  // The random source moves the creatures and sizes the blows. Each act takes the client's
  // message as it came; the player's id says who sent it. `Sizes::Map` bounds the start map;
  // the others are bounded by their walls' side.
  World(protocol::ChangeMap start, Sizes sizes, Scenery scenery, uint64_t seed,
        std::vector<Place> elsewhere = {});

  // Places the player at the start: it gets its own Spawn, everyone present, the creatures, the
  // ground, its numbers, its inventory, its skills and the welcome; the others get its Spawn.
  // A game master's character carries the look flag that lets its client ask for teleports.
  void Join(uint32_t id, const std::string& name, Peer& peer, bool master = false);
  void Leave(uint32_t id);
  void Step(uint32_t id, const protocol::Move& ask);
  // Faces another way without stepping; the others see the new heading.
  void Turn(uint32_t id, const protocol::Turn& ask);
  void Say(uint32_t id, const protocol::Say& say);
  // Hits the creature on the tile the player faces.
  void Attack(uint32_t id, const protocol::Attack& ask);
  // Looks at whoever stands on a tile.
  void Look(uint32_t id, const protocol::Click& ask);
  // Uses a tile: a sign there is read; the merchant or the banker standing there opens a shop.
  void Use(uint32_t id, const protocol::Action& ask);
  void PickUp(uint32_t id, const protocol::PickUp& ask);
  void Equip(uint32_t id, const protocol::Equip& ask);
  void Buy(uint32_t id, const protocol::Buy& ask);
  void Sell(uint32_t id, const protocol::Sell& ask);
  void Deposit(uint32_t id, const protocol::Deposit& ask);
  void Withdraw(uint32_t id, const protocol::Withdraw& ask);
  void CloseShop(uint32_t id, const protocol::CloseShop& ask);
  // Spends free points on skills: all of them, or none when the points or a skill's maximum
  // would be passed.
  void AssignSkills(uint32_t id, const protocol::AssignSkills& ask);
  // Casts the spell of the book's slot on the tile: the caster says its words, a harmful one
  // strikes the creature there, a healing one the player there; either costs its mana.
  void Cast(uint32_t id, const protocol::Cast& ask);
  // Lays items (or gold) of a slot on the player's tile.
  void Drop(uint32_t id, const protocol::Drop& ask);
  // Calls up the creature of the open trainer's list beside the trainer.
  void Train(uint32_t id, const protocol::Train& ask);
  // Moves the player to a tile of a map (a game master's command); false when there is no such
  // open tile.
  bool Teleport(uint32_t id, uint16_t map, uint16_t x, uint16_t y);
  // Whom a game master's "espectar" follows: "+" the next player after the one watched now (by
  // actor id, wrapping), "-" the one before, else the player of that name; never the game master
  // itself, none when there is nobody else. What the spectator is told of them.
  struct Followed {
    std::string Name;
    uint8_t Level = 1;
    uint16_t Map = 0, X = 0, Y = 0;
    int32_t Banked = 0;  // everything kept in the bank, counted
  };
  // From then on the spectator's client sees the world as the followed player does: it is told
  // that it plays that character (EnterWorld), then gets its map, everyone and everything there,
  // its numbers and its inventory, and afterwards what happens on whichever map it stands.
  std::optional<Followed> Spectate(uint32_t id, std::string_view watched, std::string_view which);
  // Back to the spectator's own character, its map and its numbers; nothing when not spectating.
  // A followed player who leaves ends the watch (Watch off) and brings the same view back.
  void StopSpectating(uint32_t id);
  // Each wandering creature tries one step in a random heading.
  void Wander();
  // A player's companion character, on a free tile beside it, seen by everyone on the map; an
  // empty name sends it away. False when there is no such player or no free tile.
  bool Companion(uint32_t id, const std::string& name);
  // The player's companion says the text to everyone on its map; false without one.
  bool CompanionSays(uint32_t id, const std::string& text);
  // The companion's actor id, 0 for none.
  uint32_t CompanionOf(uint32_t id) const;

  // What a player has near: creatures, other players and piles on the ground at most `reach` tiles
  // away in x and in y, nearest first, at most `limit` of them.
  struct Near {
    std::string Kind;  // "npc", "player" or "item"
    uint16_t Num = 0;  // the creature's or item's number
    std::string Name;
    uint16_t X = 0, Y = 0, Amount = 0, Dist = 0;
  };
  std::vector<Near> Around(uint32_t id, uint16_t reach, size_t limit) const;
  // Moves a player beside the live creature of a kind nearest to it (on its own map first), or,
  // with none alive, to where a map places that kind; false when there is no such place.
  bool ToCreature(uint32_t id, uint16_t kind);

  // The creatures alive now, by actor id, for tests.
  std::map<uint32_t, PlacedCreature> Creatures() const;
  // The map a player stands on and where, for tests; map 0 when there is no such player.
  struct Standing {
    uint16_t Map = 0, X = 0, Y = 0;
    int32_t Health = 0;
  };
  Standing Where(uint32_t id) const;

 private:
  struct Player {
    std::string Name;
    uint16_t Map = 0;
    uint16_t X = 0, Y = 0;
    uint8_t Heading = 3;
    World::Peer* Sink = nullptr;
    protocol::Look Look;
    int32_t Gold = 0, Exp = 0;
    int32_t Health = 0, Mana = 0;
    uint8_t Level = 1;
    std::vector<protocol::ItemSlot> Inventory;
    std::vector<protocol::ItemSlot> Bank;
    protocol::Skills Skills;
    const CreatureKind* Trader = nullptr;  // the merchant, banker or trainer being dealt with
    uint16_t TraderX = 0, TraderY = 0;
    uint32_t Watching = 0;  // the player a game master spectates; 0 for none
  };
  struct Follower {
    std::string Name;
    uint16_t Map = 0, X = 0, Y = 0;
    protocol::Look Look;  // its owner's, without the owner's flags
  };
  protocol::Spawn spawnOf(uint32_t id, const Follower& follower) const;
  static uint32_t followerID(uint32_t owner) { return 0x40000000u | owner; }
  void sendAway(uint32_t owner);
  struct Creature {
    const CreatureKind* Kind = nullptr;
    uint16_t X = 0, Y = 0;
    uint8_t Heading = 3;
    int32_t Health = 0;
  };
  using Tile = std::pair<uint16_t, uint16_t>;
  // One map: how it is announced, what it holds, and its live creatures and ground.
  struct Land {
    protocol::ChangeMap Header;
    Scenery Scene;
    uint16_t Side = 0;  // tiles on each side
    std::map<uint32_t, Creature> Creatures;
    std::map<Tile, PlacedItem> Ground;
  };

  Player* player(uint32_t id);
  protocol::Spawn spawnOf(uint32_t id, const Player& player) const;
  protocol::Spawn spawnOf(uint32_t id, const Creature& creature) const;
  protocol::Stats statsOf(const Player& player) const;
  Land& land(const Player& player) { return lands_.at(player.Map); }
  void populate(Land& land, uint16_t map);
  // To everyone on the map, and to everyone there but one player.
  void toMap(uint16_t map, protocol::MessageRef message);
  void toOthers(uint32_t id, protocol::MessageRef message);
  bool free(const Land& land, uint16_t x, uint16_t y) const;
  uint32_t creatureAt(const Land& land, uint16_t x, uint16_t y) const;
  // The map a player's client shows: the followed player's while spectating, else its own.
  uint16_t seenMap(const Player& player) const;
  // The player's arrival on its map: the map, itself, everyone and everything there, also to
  // those who spectate it; the others see it come.
  void arrive(uint32_t id, Player& player, bool announce);
  // Everyone and everything on the player's map, as that player's client is told on arrival.
  void showAround(Peer& to, uint32_t id, const Player& player);
  // The player's whole view, from the character it plays on.
  void showWhole(Peer& to, uint32_t id, const Player& player);
  void moveTo(uint32_t id, Player& player, uint16_t map, uint16_t x, uint16_t y);
  void strike(uint32_t id, Player& player, uint32_t target, int32_t blow);
  void hitBack(uint32_t id, Player& player, const Creature& creature);
  void hurt(uint32_t id, Player& player, int32_t blow);
  void leaveLoot(Land& land, const CreatureKind& kind, uint16_t x, uint16_t y);
  void notify(Player& player, Said said, const std::string& name = {}, int32_t a = 0, uint32_t speaker = 0);
  // Slots changed by adding items to a list of slots; empty when there is no room.
  std::vector<uint8_t> add(std::vector<protocol::ItemSlot>& slots, const ItemKind& kind, uint16_t amount);
  void sendSlots(Player& player, const std::vector<uint8_t>& changed);
  void sendShop(Player& player);
  Player* trading(uint32_t id, Trade with);
  void wear(uint32_t id, Player& player);

  const protocol::ChangeMap start_;
  const Sizes sizes_;
  const Scenery scenery_;
  mutable std::mutex mutex_;  // held while delivering, so every client sees the same order
  std::mt19937_64 random_;
  std::map<uint32_t, Player> players_;
  std::map<uint32_t, Follower> followers_;  // by the owner's id
  std::map<uint16_t, Land> lands_;
  uint32_t nextCreature_ = 1;
};

}  // namespace tarvik::standin
