#include "sample/standin/world.h"

#include <array>

namespace tarvik::standin {

using namespace protocol;

namespace {

struct StepOf {
  int dx;
  int dy;
};
// Headings 1 to 4: north, east, south, west; any other byte reads as south.
constexpr std::array<StepOf, 4> kSteps = {StepOf{0, -1}, StepOf{1, 0}, StepOf{0, 1}, StepOf{-1, 0}};

uint8_t headingOf(uint8_t heading) { return heading >= 1 && heading <= 4 ? heading : 3; }

void deliver(World::Peer& peer, std::initializer_list<MessageRef> messages) {
  peer.Deliver(std::span(messages.begin(), messages.size()));
}

constexpr int32_t kExpPerLevel = 300;
constexpr int32_t kHealth = 100;

}  // namespace

World::World(ChangeMap start, Sizes sizes, Scenery scenery, uint64_t seed)
    : start_(std::move(start)), sizes_(sizes), scenery_(std::move(scenery)), random_(seed) {
  uint32_t next = 1;
  for (const PlacedCreature& placed : scenery_.Standing) {
    const CreatureKind* kind = scenery_.Creature(placed.Kind);
    if (kind == nullptr || next >= kFirstPlayer) continue;
    creatures_[next++] = Creature{.Kind = kind, .X = placed.X, .Y = placed.Y, .Health = kind->Health};
  }
  for (const PlacedItem& item : scenery_.Lying)
    if (scenery_.Item(item.Item) != nullptr) ground_[{item.X, item.Y}] = item;
}

World::Player* World::player(uint32_t id) {
  const auto found = players_.find(id);
  return found == players_.end() ? nullptr : &found->second;
}

Spawn World::spawnOf(uint32_t id, const Player& player) const {
  return Spawn{.ID = id,
               .Name = player.Name,
               .X = player.X,
               .Y = player.Y,
               .Heading = player.Heading,
               .Look = player.Look};
}

Spawn World::spawnOf(uint32_t id, const Creature& creature) const {
  const CreatureKind& kind = *creature.Kind;
  const uint8_t flags = kind.Health > 0 ? kLookCreature : 0;
  return Spawn{.ID = id,
               .Name = kind.Name,
               .X = creature.X,
               .Y = creature.Y,
               .Heading = creature.Heading,
               .Look = {.Body = kind.Body, .Head = kind.Head, .Flags = flags}};
}

Stats World::statsOf(const Player& player) const {
  const Gauge full{.Cur = kHealth, .Max = kHealth};
  return Stats{.Health = full,
               .Mana = full,
               .Stamina = full,
               .Hunger = full,
               .Thirst = full,
               .Gold = player.Gold,
               .Exp = player.Exp,
               .NextLevel = player.Level * kExpPerLevel,
               .Level = player.Level,
               .Strength = 18,
               .Agility = 18};
}

void World::toAll(MessageRef message) {
  for (auto& [id, player] : players_) deliver(*player.Sink, {message});
}

void World::toOthers(uint32_t id, MessageRef message) {
  for (auto& [other, player] : players_) {
    if (other != id) deliver(*player.Sink, {message});
  }
}

bool World::free(uint16_t x, uint16_t y) const {
  if (x < 1 || y < 1 || x > sizes_.Map || y > sizes_.Map || scenery_.BlockedAt(x, y)) return false;
  for (const auto& [id, player] : players_) {
    if (player.X == x && player.Y == y) return false;
  }
  return creatureAt(x, y) == 0;
}

uint32_t World::creatureAt(uint16_t x, uint16_t y) const {
  for (const auto& [id, creature] : creatures_) {
    if (creature.X == x && creature.Y == y) return id;
  }
  return 0;
}

void World::notify(Player& player, Said said, const std::string& name, int32_t a, uint32_t speaker) {
  const Notice notice{
      .Key = std::string(kNoticeKeys[size_t(said)]), .Name = name, .A = a, .Speaker = speaker};
  deliver(*player.Sink, {notice});
}

void World::Join(uint32_t id, const std::string& name, Peer& peer) {
  std::lock_guard lock(mutex_);
  Player joined{.Name = name,
                .X = start_.X,
                .Y = start_.Y,
                .Heading = headingOf(start_.Heading),
                .Sink = &peer,
                .Look = scenery_.Player,
                .Gold = scenery_.Gold,
                .Inventory = std::vector<ItemSlot>(sizes_.Inventory),
                .Bank = std::vector<ItemSlot>(sizes_.Bank)};
  for (size_t i = 0; i < joined.Inventory.size(); ++i) joined.Inventory[i].Slot = uint8_t(i);
  for (size_t i = 0; i < joined.Bank.size(); ++i) joined.Bank[i].Slot = uint8_t(i);
  joined.Skills = {.Values = Bytes(sizes_.Skills, 0), .Points = sizes_.SkillPoints};
  deliver(peer, {spawnOf(id, joined)});
  for (const auto& [other, player] : players_) deliver(peer, {spawnOf(other, player)});
  for (const auto& [creature, placed] : creatures_) deliver(peer, {spawnOf(creature, placed)});
  Ground ground;
  for (const auto& [tile, item] : ground_)
    ground.Items.push_back({.X = tile.first, .Y = tile.second, .Graphic = scenery_.Item(item.Item)->Graphic});
  deliver(peer, {ground, statsOf(joined), Inventory{.Slots = joined.Inventory}, joined.Skills});
  toOthers(id, spawnOf(id, joined));
  Player& kept = players_[id] = std::move(joined);
  notify(kept, Said::kWelcome, name);
}

void World::Leave(uint32_t id) {
  std::lock_guard lock(mutex_);
  if (players_.erase(id) == 0) return;
  toOthers(id, Despawn{.ID = id});
}

void World::Step(uint32_t id, const Move& ask) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  if (found == nullptr) return;
  Player& player = *found;
  player.Heading = headingOf(ask.Heading);
  const StepOf step = kSteps[player.Heading - 1];
  const int x = player.X + step.dx;
  const int y = player.Y + step.dy;
  if (x < 0 || y < 0 || !free(uint16_t(x), uint16_t(y))) {
    deliver(*player.Sink, {Position{.X = player.X, .Y = player.Y, .Heading = player.Heading}});
    return;
  }
  player.X = uint16_t(x);
  player.Y = uint16_t(y);
  player.Trader = nullptr;  // walking away ends a trade
  toOthers(id, CharacterMove{.ID = id, .X = player.X, .Y = player.Y});
}

void World::Turn(uint32_t id, const protocol::Turn& ask) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  if (found == nullptr) return;
  found->Heading = headingOf(ask.Heading);
  toOthers(id, CharacterLook{.ID = id, .Heading = found->Heading, .Look = found->Look});
}

void World::Say(uint32_t id, const protocol::Say& say) {
  std::lock_guard lock(mutex_);
  const Player* speaker = player(id);
  if (speaker == nullptr) return;
  const Chat chat{.ID = id, .Mode = say.Mode, .From = speaker->Name, .Text = say.Text};
  // A whisper reaches the speaker and the one named; anything else everyone on the map.
  for (auto& [other, player] : players_) {
    if (say.To.empty() || other == id || player.Name == say.To) deliver(*player.Sink, {chat});
  }
}

void World::Attack(uint32_t id, const protocol::Attack&) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  if (found == nullptr) return;
  Player& player = *found;
  const StepOf step = kSteps[player.Heading - 1];
  const uint32_t target = creatureAt(uint16_t(player.X + step.dx), uint16_t(player.Y + step.dy));
  const auto hit = creatures_.find(target);
  if (hit == creatures_.end() || hit->second.Kind->Health <= 0) return notify(player, Said::kNoTarget);
  Creature& creature = hit->second;
  const auto blow = int32_t(std::uniform_int_distribution<int>(4, 9)(random_));
  creature.Health -= blow;
  toAll(Damage{.ID = target, .Amount = uint32_t(blow)});
  notify(player, Said::kHitCreature, creature.Kind->Name, blow);
  const uint16_t sound = creature.Health > 0 ? creature.Kind->Hurt : creature.Kind->Die;
  if (sound != 0) toAll(Sound{.ID = sound, .X = creature.X, .Y = creature.Y});
  if (creature.Health > 0) return;

  const CreatureKind& kind = *creature.Kind;
  creatures_.erase(hit);
  toAll(Despawn{.ID = target});
  notify(player, Said::kCreatureKilled, kind.Name);
  player.Exp += kind.Exp;
  player.Gold += kind.Gold;
  while (player.Exp >= player.Level * kExpPerLevel && player.Level < 255) ++player.Level;
  if (kind.Exp > 0) notify(player, Said::kExpGained, {}, kind.Exp);
  if (kind.Gold > 0) notify(player, Said::kGoldGained, {}, kind.Gold);
  deliver(*player.Sink, {statsOf(player)});
}

void World::Look(uint32_t id, const Click& ask) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  const auto seen = creatures_.find(creatureAt(ask.X, ask.Y));
  if (found == nullptr || seen == creatures_.end()) return;
  const Creature& creature = seen->second;
  // The wound texts run from unhurt (0) to nearly dead (4).
  const int32_t full = creature.Kind->Health;
  const int32_t wound = full <= 0 ? 0 : std::min(4, (full - creature.Health) * 5 / full);
  notify(*found, Said::kSeeCreature, creature.Kind->Name, wound, seen->first);
}

void World::AssignSkills(uint32_t id, const protocol::AssignSkills& ask) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  if (found == nullptr || ask.Add.size() != found->Skills.Values.size()) return;
  protocol::Skills& skills = found->Skills;
  uint32_t spent = 0;
  for (size_t i = 0; i < ask.Add.size(); ++i) {
    spent += ask.Add[i];
    if (skills.Values[i] + ask.Add[i] > sizes_.MaxSkill) return;
  }
  if (spent > skills.Points) return;
  for (size_t i = 0; i < ask.Add.size(); ++i) skills.Values[i] = uint8_t(skills.Values[i] + ask.Add[i]);
  skills.Points = uint16_t(skills.Points - spent);
  deliver(*found->Sink, {skills});
}

void World::Wander() {
  std::lock_guard lock(mutex_);
  for (auto& [id, creature] : creatures_) {
    if (!creature.Kind->Wanders) continue;
    creature.Heading = uint8_t(std::uniform_int_distribution<int>(1, 4)(random_));
    const StepOf step = kSteps[creature.Heading - 1];
    const int x = creature.X + step.dx, y = creature.Y + step.dy;
    if (x < 0 || y < 0 || !free(uint16_t(x), uint16_t(y))) continue;
    creature.X = uint16_t(x);
    creature.Y = uint16_t(y);
    toAll(CharacterMove{.ID = id, .X = creature.X, .Y = creature.Y});
  }
}

std::map<uint32_t, PlacedCreature> World::Creatures() const {
  std::lock_guard lock(mutex_);
  std::map<uint32_t, PlacedCreature> out;
  for (const auto& [id, creature] : creatures_)
    out[id] = {.Kind = creature.Kind->Number, .X = creature.X, .Y = creature.Y};
  return out;
}

}  // namespace tarvik::standin
