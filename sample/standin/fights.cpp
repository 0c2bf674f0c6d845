// Fighting on the stand-in's maps: blows and spells on creatures, creatures that strike back,
// what they leave when they die, a player who dies and wakes at the start, and the trainer who
// calls up creatures to fight.
#include <algorithm>

#include "sample/standin/world.h"

namespace tarvik::standin {

using namespace protocol;

namespace {

void deliver(World::Peer& peer, std::initializer_list<MessageRef> messages) {
  peer.Deliver(std::span(messages.begin(), messages.size()));
}

struct StepOf {
  int dx;
  int dy;
};
// Indexed by heading less one: heading 1 is a step to y - 1, 2 to x + 1, 3 to y + 1 and 4 to x -
// 1. Train walks through the same table to find a place beside the trainer.
constexpr StepOf kSteps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

}  // namespace

// A blow on a creature of the player's map: the damage, its sound, and its death with what it
// gives and leaves; a creature that lives strikes back.
void World::strike(uint32_t id, Player& player, uint32_t target, int32_t blow) {
  Land& here = land(player);
  const auto hit = here.Creatures.find(target);
  // Ends the blow for a target that isn't there as well as for a kind without health, which can't
  // be fought.
  if (hit == here.Creatures.end() || hit->second.Kind->Health <= 0) return notify(player, Said::kNoTarget);
  Creature& creature = hit->second;
  creature.Health -= blow;
  // The full blow is shown, even when the creature had less health left.
  toMap(player.Map, Damage{.ID = target, .Amount = uint32_t(blow)});
  notify(player, Said::kHitCreature, creature.Kind->Name, blow);
  const uint16_t sound = creature.Health > 0 ? creature.Kind->Hurt : creature.Kind->Die;
  if (sound != 0) toMap(player.Map, Sound{.ID = sound, .X = creature.X, .Y = creature.Y});
  if (creature.Health > 0) return hitBack(id, player, creature);

  // The kind belongs to the scenery and outlives the creature, but the position is copied because
  // the erase below destroys the creature that holds it.
  const CreatureKind& kind = *creature.Kind;
  const uint16_t x = creature.X, y = creature.Y;
  here.Creatures.erase(hit);
  toMap(player.Map, Despawn{.ID = target});
  notify(player, Said::kCreatureKilled, kind.Name);
  // Experience is a running total that levels don't use up: level 2 comes at kExpPerLevel, level 3
  // at twice that. One kill can lift a player several levels, up to 255.
  player.Exp += kind.Exp;
  player.Gold += kind.Gold;
  while (player.Exp >= player.Level * kExpPerLevel && player.Level < 255) ++player.Level;
  if (kind.Exp > 0) notify(player, Said::kExpGained, {}, kind.Exp);
  if (kind.Gold > 0) notify(player, Said::kGoldGained, {}, kind.Gold);
  deliver(*player.Sink, {statsOf(player)});
  leaveLoot(here, kind, x, y);
}

void World::hitBack(uint32_t id, Player& player, const Creature& creature) {
  const CreatureKind& kind = *creature.Kind;
  // A kind whose highest blow is 0 doesn't strike back.
  if (kind.HitMost == 0) return;
  // The distribution requires its lower bound not to exceed the upper one; bounds of 5 and 3
  // become 3 and 3.
  const int32_t least = std::min(kind.HitLeast, kind.HitMost);
  hurt(id, player, int32_t(std::uniform_int_distribution<int>(least, kind.HitMost)(random_)));
}

// A player at no health dies and wakes at the start, whole again.
void World::hurt(uint32_t id, Player& player, int32_t blow) {
  // Health stops at 0: a blow of 9 on 7 health leaves 0, while the message still shows 9.
  player.Health = std::max(0, player.Health - blow);
  toMap(player.Map, Damage{.ID = id, .Amount = uint32_t(blow)});
  if (player.Health > 0) {
    deliver(*player.Sink, {statsOf(player)});
    return;
  }
  player.Health = kHealth;
  player.Mana = kMana;
  // Already on the start map with its tile free, the player is moved in place: the others see a
  // despawn and then a spawn, and the player gets the new position. Otherwise moveTo does the
  // work.
  if (player.Map == start_.Map && free(land(player), start_.X, start_.Y)) {
    toOthers(id, Despawn{.ID = id});
    player.X = start_.X;
    player.Y = start_.Y;
    deliver(*player.Sink, {Position{.X = player.X, .Y = player.Y, .Heading = player.Heading}});
    toOthers(id, spawnOf(id, player));
  } else {
    moveTo(id, player, start_.Map, start_.X, start_.Y);
  }
  deliver(*player.Sink, {statsOf(player)});
}

// Each drop at its chance, on the creature's tile or, when something lies there, not at all.
void World::leaveLoot(Land& here, const CreatureKind& kind, uint16_t x, uint16_t y) {
  for (const standin::Loot& loot : kind.Drops) {
    const ItemKind* item = scenery_.Item(loot.Item);
    // Checked anew for each drop, so the first one that lands takes the tile and the later ones
    // are passed over. The order of Drops therefore matters.
    if (item == nullptr || here.Ground.contains({x, y})) continue;
    // The roll is from 1 to 100: a chance of 25 succeeds on 1 to 25, 100 succeeds on every roll
    // and 0 on none.
    if (std::uniform_int_distribution<int>(1, 100)(random_) > loot.Chance) continue;
    const uint16_t least = std::min(loot.Least, loot.Most);
    const auto amount = uint16_t(std::uniform_int_distribution<int>(least, loot.Most)(random_));
    // At least one piece is left, even when the range allows 0.
    here.Ground[{x, y}] =
        PlacedItem{.Item = loot.Item, .Amount = std::max<uint16_t>(amount, 1), .X = x, .Y = y};
    toMap(here.Header.Map, Ground{.Items = {{.X = x, .Y = y, .Graphic = item->Graphic}}});
  }
}

void World::Attack(uint32_t id, const protocol::Attack&) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  if (found == nullptr) return;
  Player& player = *found;
  // Heading must be from 1 to 4 here.
  const StepOf step = kSteps[player.Heading - 1];
  const uint32_t target =
      creatureAt(land(player), uint16_t(player.X + step.dx), uint16_t(player.Y + step.dy));
  // Both ends count, so a blow does 4 to 9. With no creature ahead, strike tells the player there
  // is no target.
  strike(id, player, target, int32_t(std::uniform_int_distribution<int>(4, 9)(random_)));
}

void World::Cast(uint32_t id, const protocol::Cast& ask) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  if (found == nullptr || ask.Slot >= scenery_.Spells.size()) return;
  Player& player = *found;
  const SpellKind& spell = scenery_.Spells[ask.Slot];
  if (player.Mana < spell.Mana) return;
  // Paid before the target is looked up, so a spell cast at an empty tile costs its mana too.
  player.Mana -= spell.Mana;
  if (!spell.Words.empty()) toMap(player.Map, Chat{.ID = id, .From = player.Name, .Text = spell.Words});
  const int32_t least = std::min(spell.Least, spell.Most);
  const auto amount =
      int32_t(std::uniform_int_distribution<int>(least, std::max(least, spell.Most))(random_));
  if (spell.Heals) {
    // Heals whoever stands on the chosen tile of the caster's map, the caster included. The
    // caster's stats go out once after the loop, as the mana changed even if nobody was healed.
    for (auto& [other, someone] : players_) {
      if (someone.Map != player.Map || someone.X != ask.X || someone.Y != ask.Y) continue;
      someone.Health = std::min(kHealth, someone.Health + amount);
      if (spell.FX != 0) toMap(player.Map, Effect{.ID = other, .FX = spell.FX, .Loops = 1});
      if (other != id) deliver(*someone.Sink, {statsOf(someone)});
    }
    deliver(*player.Sink, {statsOf(player)});
    return;
  }
  const uint32_t target = creatureAt(land(player), ask.X, ask.Y);
  // Sent here because strike doesn't send stats in every case, for instance when the creature
  // lives and its kind doesn't strike back.
  deliver(*player.Sink, {statsOf(player)});
  // Shown before the blow, since strike may remove the creature that the effect belongs to.
  if (target != 0 && spell.FX != 0) toMap(player.Map, Effect{.ID = target, .FX = spell.FX, .Loops = 1});
  strike(id, player, target, amount);
}

// A trainer in use offers its creatures as the Creatures list; the one chosen stands beside it.
void World::Train(uint32_t id, const protocol::Train& ask) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  if (found == nullptr || found->Trader == nullptr || found->Trader->Trade != Trade::kTrainer) return;
  Player& player = *found;
  // Creature IDs stay below kFirstPlayer so that they can't meet a player's ID in messages that
  // carry either. The index counts in the same order as the names that Use sent.
  if (ask.Index >= player.Trader->Trains.size() || nextCreature_ >= kFirstPlayer) return;
  const CreatureKind* kind = scenery_.Creature(player.Trader->Trains[ask.Index].Kind);
  if (kind == nullptr) return;
  Land& here = land(player);
  for (const StepOf step : kSteps) {
    // Worked out as int, so that a step off the left or top edge shows as negative before the cast
    // to an unsigned type.
    const int x = player.TraderX + step.dx, y = player.TraderY + step.dy;
    if (x < 0 || y < 0 || !free(here, uint16_t(x), uint16_t(y))) continue;
    // An ID is used up once a free tile is found. If the four neighbours are taken, the request
    // ends with nothing changed.
    const uint32_t called = nextCreature_++;
    const Creature& creature = here.Creatures[called] =
        Creature{.Kind = kind, .X = uint16_t(x), .Y = uint16_t(y), .Health = kind->Health};
    toMap(player.Map, spawnOf(called, creature));
    return;
  }
}

}  // namespace tarvik::standin
