/*
 * Keeps the players, companions, creatures and ground items of several maps and tells each client
 * what changes on the map it shows. Public calls take the mutex, change the state and deliver
 * messages before letting go; the private helpers expect it to be held already and must not call a
 * public method, since the mutex is not recursive. A change of map runs through moveTo, arrive and
 * showAround, and a spectator's switch of view through showWhole. Each player holds a pointer to
 * its Peer, which has to stay alive until Leave.
 */
#include "sample/standin/world.h"

#include <array>
#include <cstdlib>

#include "foundation/text/numbers.h"
#include "wire/protocol/resources.h"

namespace tarvik::standin {

using namespace protocol;

namespace {

// The tile offset of one step; y grows to the south.
struct StepOf {
  int dx;
  int dy;
};
// Headings 1 to 4: north, east, south, west; any other byte reads as south.
constexpr std::array<StepOf, 4> kSteps = {StepOf{0, -1}, StepOf{1, 0}, StepOf{0, 1}, StepOf{-1, 0}};

// Keeps a client's byte within 1 to 4, because Step indexes kSteps with the heading minus one: 0
// or 9 becomes 3.
uint8_t headingOf(uint8_t heading) { return heading >= 1 && heading <= 4 ? heading : 3; }

void deliver(World::Peer& peer, std::initializer_list<MessageRef> messages) {
  peer.Deliver(std::span(messages.begin(), messages.size()));
}

}  // namespace

// The start map goes in first, and its scenery also serves as the book of creature, item and spell
// kinds for all the maps.
World::World(ChangeMap start, Sizes sizes, Scenery scenery, uint64_t seed, std::vector<Place> elsewhere)
    : start_(std::move(start)), sizes_(sizes), scenery_(std::move(scenery)), random_(seed) {
  lands_[start_.Map] = Land{.Header = start_, .Scene = scenery_, .Side = sizes_.Map};
  for (Place& place : elsewhere) {
    // The first map with a number wins, so a later place cannot replace the start map.
    if (lands_.contains(place.Map.Map)) continue;
    // Read before place.Scenery is moved from on the next statement.
    const uint16_t side = place.Scenery.Side > 0 ? place.Scenery.Side : sizes_.Map;
    lands_[place.Map.Map] =
        Land{.Header = std::move(place.Map), .Scene = std::move(place.Scenery), .Side = side};
  }
  // Runs once all maps are in, in order of map number: if the lowest map takes creature ids 1 to
  // 3, the next begins at 4.
  for (auto& [number, land] : lands_) populate(land, number);
}

// The map's creatures numbered on from the last map's, below the players' numbers.
void World::populate(Land& land, uint16_t) {
  for (const PlacedCreature& placed : land.Scene.Standing) {
    const CreatureKind* kind = scenery_.Creature(placed.Kind);
    // Creature ids stop at 999, as players are numbered from 1000. A kind the start scenery does
    // not know is left out, since the other methods dereference Kind unchecked.
    if (kind == nullptr || nextCreature_ >= kFirstPlayer) continue;
    land.Creatures[nextCreature_++] =
        Creature{.Kind = kind, .X = placed.X, .Y = placed.Y, .Health = kind->Health};
  }
  // Unknown items are left out because showAround dereferences the kind it looks up. A tile holds
  // one pile, so a second item placed on the same tile replaces the first.
  for (const PlacedItem& item : land.Scene.Lying)
    if (scenery_.Item(item.Item) != nullptr) land.Ground[{item.X, item.Y}] = item;
}

// The pointer stays good while other players come and go, as map nodes do not move; it ends when
// this player is erased.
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
  // A kind without health is sent without the creature flag.
  const uint8_t flags = kind.Health > 0 ? kLookCreature : 0;
  return Spawn{.ID = id,
               .Name = kind.Name,
               .X = creature.X,
               .Y = creature.Y,
               .Heading = creature.Heading,
               .Look = {.Body = kind.Body, .Head = kind.Head, .Flags = flags}};
}

// Stamina, hunger and thirst are not tracked and go out full. The next level's mark is the level
// times 300, so 600 at level 2.
Stats World::statsOf(const Player& player) const {
  const Gauge full{.Cur = kHealth, .Max = kHealth};
  return Stats{.Health = {.Cur = player.Health, .Max = kHealth},
               .Mana = {.Cur = player.Mana, .Max = kMana},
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

// Message routing goes by this and not by Player::Map, so a spectator gets the events of the map
// it watches and none from the map its own character stands on.
uint16_t World::seenMap(const Player& player) const {
  if (player.Watching == 0) return player.Map;
  const auto watched = players_.find(player.Watching);
  return watched == players_.end() ? player.Map : watched->second.Map;
}

void World::toMap(uint16_t map, MessageRef message) {
  for (auto& [id, player] : players_) {
    if (seenMap(player) == map) deliver(*player.Sink, {message});
  }
}

// Goes by the map the player stands on at the moment of the call, and does nothing for an unknown
// id. So a Despawn has to be sent before the player is moved or erased. Those who spectate the
// player are among the receivers.
void World::toOthers(uint32_t id, MessageRef message) {
  const Player* from = player(id);
  if (from == nullptr) return;
  for (auto& [other, player] : players_) {
    if (other != id && seenMap(player) == from->Map) deliver(*player.Sink, {message});
  }
}

// The bounds come first, so BlockedAt is asked only about tiles from 1 to Side. Companions do not
// count as obstacles here.
bool World::free(const Land& land, uint16_t x, uint16_t y) const {
  if (x < 1 || y < 1 || x > land.Side || y > land.Side || land.Scene.BlockedAt(x, y)) return false;
  for (const auto& [id, player] : players_) {
    // Maps are compared by address, so the land passed in must be the entry in lands_ and never a
    // copy.
    if (&lands_.at(player.Map) == &land && player.X == x && player.Y == y) return false;
  }
  return creatureAt(land, x, y) == 0;
}

// Creature ids start at 1, which leaves 0 to mean an empty tile.
uint32_t World::creatureAt(const Land& land, uint16_t x, uint16_t y) const {
  for (const auto& [id, creature] : land.Creatures) {
    if (creature.X == x && creature.Y == y) return id;
  }
  return 0;
}

void World::notify(Player& player, Said said, const std::string& name, int32_t a, uint32_t speaker) {
  const Notice notice{
      .Key = std::string(kNoticeKeys[size_t(said)]), .Name = name, .A = a, .Speaker = speaker};
  deliver(*player.Sink, {notice});
}

// The player must already stand on its new map and tile. The header goes out before any Spawn, so
// the client has the map before the characters on it; spectators of this player get the same
// sequence.
void World::arrive(uint32_t id, Player& player, bool announce) {
  if (announce) {
    ChangeMap header = land(player).Header;
    header.X = player.X;
    header.Y = player.Y;
    header.Heading = player.Heading;
    deliver(*player.Sink, {header});
    for (auto& [other, someone] : players_) {
      if (someone.Watching == id) deliver(*someone.Sink, {header});
    }
  }
  showAround(*player.Sink, id, player);
  for (auto& [other, someone] : players_) {
    if (someone.Watching == id) showAround(*someone.Sink, id, player);
  }
  toOthers(id, spawnOf(id, player));
}

// The ground goes last, as one message that is sent even when nothing lies there.
void World::showAround(Peer& to, uint32_t id, const Player& player) {
  const Land& here = lands_.at(player.Map);
  deliver(to, {spawnOf(id, player)});
  for (const auto& [other, someone] : players_) {
    if (other != id && someone.Map == player.Map) deliver(to, {spawnOf(other, someone)});
  }
  for (const auto& [creature, placed] : here.Creatures) deliver(to, {spawnOf(creature, placed)});
  for (const auto& [owner, follower] : followers_)
    if (follower.Map == player.Map) deliver(to, {spawnOf(followerID(owner), follower)});
  Ground ground;
  for (const auto& [tile, item] : here.Ground)
    ground.Items.push_back({.X = tile.first, .Y = tile.second, .Graphic = scenery_.Item(item.Item)->Graphic});
  deliver(to, {ground});
}

// EnterWorld tells the receiving client which character it plays, so it comes first. The id and
// player are those of the view shown, which while spectating are the followed player's and not the
// receiver's.
void World::showWhole(Peer& to, uint32_t id, const Player& player) {
  ChangeMap header = lands_.at(player.Map).Header;
  header.X = player.X;
  header.Y = player.Y;
  header.Heading = player.Heading;
  deliver(to, {EnterWorld{.ID = id}, header});
  showAround(to, id, player);
  deliver(to, {statsOf(player), Inventory{.Slots = player.Inventory}});
}

// The Despawn must go out while player.Map still names the old map, or the wrong map would be
// told. The target map has to be in lands_, as arrive looks it up with at, which throws otherwise.
void World::moveTo(uint32_t id, Player& player, uint16_t map, uint16_t x, uint16_t y) {
  toOthers(id, Despawn{.ID = id});
  player.Map = map;
  player.X = x;
  player.Y = y;
  player.Trader = nullptr;
  arrive(id, player, true);
}

void World::Join(uint32_t id, const std::string& name, Peer& peer, bool master) {
  std::lock_guard lock(mutex_);
  Player joined{.Name = name,
                .Map = start_.Map,
                .X = start_.X,
                .Y = start_.Y,
                .Heading = headingOf(start_.Heading),
                .Sink = &peer,
                .Look = scenery_.Player,
                .Gold = scenery_.Gold,
                .Health = kHealth,
                .Mana = kMana,
                .Inventory = std::vector<ItemSlot>(sizes_.Inventory),
                .Bank = std::vector<ItemSlot>(sizes_.Bank)};
  if (master) joined.Look.Flags |= kLookMayWarp;
  // A slot's number is its index in the list, and the client is sent both together.
  for (size_t i = 0; i < joined.Inventory.size(); ++i) joined.Inventory[i].Slot = uint8_t(i);
  for (size_t i = 0; i < joined.Bank.size(); ++i) joined.Bank[i].Slot = uint8_t(i);
  joined.Skills = {.Values = Bytes(sizes_.Skills, 0), .Points = sizes_.SkillPoints};
  // An id that is already present is overwritten with a fresh character.
  Player& kept = players_[id] = std::move(joined);
  arrive(id, kept, false);  // the session sent the map with EnterWorld
  deliver(peer, {statsOf(kept), Inventory{.Slots = kept.Inventory}, kept.Skills});
  if (!scenery_.Spells.empty()) {
    Spells book;
    // A spell's slot is its index in the scenery's list; those past kMaxList are not offered.
    for (size_t i = 0; i < scenery_.Spells.size() && i < kMaxList; ++i)
      book.List.push_back({.Slot = uint8_t(i), .Name = scenery_.Spells[i].Name});
    deliver(peer, {book});
  }
  notify(kept, Said::kWelcome, name);
}

// The companion and the player are announced as gone before the erase, because toOthers needs the
// player's entry to find the map.
void World::Leave(uint32_t id) {
  std::lock_guard lock(mutex_);
  if (!players_.contains(id)) return;
  sendAway(id);
  toOthers(id, Despawn{.ID = id});
  players_.erase(id);
  // Whoever watched the one who left is back to its own view.
  for (auto& [other, someone] : players_) {
    if (someone.Watching != id) continue;
    // The lock is held here, so the view is restored directly and not through StopSpectating,
    // which would lock again.
    someone.Watching = 0;
    deliver(*someone.Sink, {Watch{.On = false}});
    showWhole(*someone.Sink, other, someone);
  }
}

void World::Step(uint32_t id, const Move& ask) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  if (found == nullptr) return;
  Player& player = *found;
  // The heading changes even when the step is then refused.
  player.Heading = headingOf(ask.Heading);
  const StepOf step = kSteps[player.Heading - 1];
  // Worked out as int so that a step below zero is caught before the cast, where -1 would become
  // 65535.
  const int x = player.X + step.dx;
  const int y = player.Y + step.dy;
  if (x < 0 || y < 0 || !free(land(player), uint16_t(x), uint16_t(y))) {
    deliver(*player.Sink, {Position{.X = player.X, .Y = player.Y, .Heading = player.Heading}});
    return;
  }
  player.X = uint16_t(x);
  player.Y = uint16_t(y);
  player.Trader = nullptr;  // walking away ends a trade
  toOthers(id, CharacterMove{.ID = id, .X = player.X, .Y = player.Y});
  for (const Way& way : land(player).Scene.Exits) {
    // An exit covers a square: radius 1 around 10, 10 takes any tile from 9 to 11 on both axes.
    if (std::abs(int(way.X) - x) > way.Radius || std::abs(int(way.Y) - y) > way.Radius) continue;
    if (!lands_.contains(way.Map)) continue;
    // The first fitting exit is taken and the loop ends, since the player is no longer on the map
    // whose exits it walks.
    return moveTo(id, player, way.Map, way.ToX, way.ToY);
  }
}

// The player's own tile counts as taken, so a teleport to where it already stands returns false.
bool World::Teleport(uint32_t id, uint16_t map, uint16_t x, uint16_t y) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  const auto there = lands_.find(map);
  if (found == nullptr || there == lands_.end() || !free(there->second, x, y)) return false;
  moveTo(id, *found, map, x, y);
  return true;
}

std::optional<World::Followed> World::Spectate(uint32_t id, std::string_view watched,
                                               std::string_view which) {
  std::lock_guard lock(mutex_);
  // The ids come out in ascending order because players_ is sorted, which is what gives "+" and
  // "-" their order.
  std::vector<uint32_t> others;
  for (const auto& [other, player] : players_) {
    if (other != id) others.push_back(other);
  }
  if (others.empty()) return std::nullopt;
  const auto named = [&](std::string_view name) {
    return std::ranges::find_if(others, [&](uint32_t o) { return players_.at(o).Name == name; });
  };
  auto at = others.end();
  if (which == "+" || which == "-") {
    const auto now = named(watched);
    // When the player watched before is gone or none was, "+" starts at the first and "-" at the
    // last. Otherwise both wrap: among 1001, 1002 and 1003, "+" from 1003 gives 1001.
    if (now == others.end()) {
      at = which == "+" ? others.begin() : others.end() - 1;
    } else if (which == "+") {
      at = now + 1 == others.end() ? others.begin() : now + 1;
    } else {
      at = now == others.begin() ? others.end() - 1 : now - 1;
    }
  } else {
    at = named(which);
  }
  if (at == others.end()) return std::nullopt;
  const Player& p = players_.at(*at);
  Followed f{.Name = p.Name, .Level = p.Level, .Map = p.Map, .X = p.X, .Y = p.Y};
  for (const protocol::ItemSlot& slot : p.Bank)
    f.Banked = text::SatCast<int32_t>(int64_t{f.Banked} + slot.Amount);
  // The id must belong to a joined player, as at throws for any other.
  Player& spectator = players_.at(id);
  spectator.Watching = *at;
  showWhole(*spectator.Sink, *at, p);
  return f;
}

void World::StopSpectating(uint32_t id) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  // A second call does nothing, so the view is not sent twice.
  if (found == nullptr || found->Watching == 0) return;
  found->Watching = 0;
  showWhole(*found->Sink, id, *found);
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
    // This comes before the whisper test, so a whisper does not reach someone whose client shows
    // another map.
    if (seenMap(player) != speaker->Map) continue;
    if (say.To.empty() || other == id || player.Name == say.To) deliver(*player.Sink, {chat});
  }
}

void World::Look(uint32_t id, const Click& ask) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  if (found == nullptr) return;
  Land& here = land(*found);
  // With no creature on the tile the lookup is for id 0, which is never a key, so it ends at the
  // next line.
  const auto seen = here.Creatures.find(creatureAt(here, ask.X, ask.Y));
  if (seen == here.Creatures.end()) return;
  const Creature& creature = seen->second;
  // The wound texts run from unhurt (0) to nearly dead (4).
  const int32_t full = creature.Kind->Health;
  // With 50 full health, 30 left gives 20 * 5 / 50 = 2, and 0 left gives 5, held to 4. A kind
  // without health reads as unhurt, which also avoids dividing by zero.
  const int32_t wound = full <= 0 ? 0 : std::min(4, (full - creature.Health) * 5 / full);
  notify(*found, Said::kSeeCreature, creature.Kind->Name, wound, seen->first);
}

void World::AssignSkills(uint32_t id, const protocol::AssignSkills& ask) {
  std::lock_guard lock(mutex_);
  Player* found = player(id);
  if (found == nullptr || ask.Add.size() != found->Skills.Values.size()) return;
  protocol::Skills& skills = found->Skills;
  uint32_t spent = 0;
  // Every skill is checked before any is written, so a refusal part way changes nothing. With a
  // maximum of 100, adding 6 to a skill of 95 refuses the whole request, and no message is sent.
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
  for (auto& [number, here] : lands_) {
    for (auto& [id, creature] : here.Creatures) {
      if (!creature.Kind->Wanders) continue;
      creature.Heading = uint8_t(std::uniform_int_distribution<int>(1, 4)(random_));
      const StepOf step = kSteps[creature.Heading - 1];
      const int x = creature.X + step.dx, y = creature.Y + step.dy;
      // A blocked creature keeps its new heading, but nobody is told until something sends its
      // Spawn again.
      if (x < 0 || y < 0 || !free(here, uint16_t(x), uint16_t(y))) continue;
      creature.X = uint16_t(x);
      creature.Y = uint16_t(y);
      toMap(number, CharacterMove{.ID = id, .X = creature.X, .Y = creature.Y});
    }
  }
}

Spawn World::spawnOf(uint32_t id, const Follower& follower) const {
  return Spawn{
      .ID = id, .Name = follower.Name, .X = follower.X, .Y = follower.Y, .Heading = 3, .Look = follower.Look};
}

void World::sendAway(uint32_t owner) {
  const auto found = followers_.find(owner);
  if (found == followers_.end()) return;
  // Copied out first, because the erase ends the entry the iterator points to.
  const uint16_t map = found->second.Map;
  followers_.erase(found);
  toMap(map, Despawn{.ID = followerID(owner)});
}

bool World::Companion(uint32_t id, const std::string& name) {
  std::lock_guard lock(mutex_);
  Player* owner = player(id);
  if (owner == nullptr) return false;
  // The old companion goes before a tile is sought, so when none is free the player is left
  // without one.
  sendAway(id);
  if (name.empty()) return true;
  const Land& here = land(*owner);
  // The four sides are tried before the corners, east first.
  for (const auto& [dx, dy] : std::initializer_list<std::pair<int, int>>{
           {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}}) {
    const int x = owner->X + dx, y = owner->Y + dy;
    if (x < 1 || y < 1 || !free(here, uint16_t(x), uint16_t(y))) continue;
    bool taken = false;
    // Other players' companions are checked here because free does not look at them.
    for (const auto& [other, f] : followers_) taken |= f.Map == owner->Map && f.X == x && f.Y == y;
    if (taken) continue;
    protocol::Look look = owner->Look;
    // Clears the owner's flags, among them the one that lets a game master's client ask for
    // teleports.
    look.Flags = 0;
    const Follower& placed = followers_[id] = {name, owner->Map, uint16_t(x), uint16_t(y), look};
    toMap(owner->Map, spawnOf(followerID(id), placed));
    return true;
  }
  return false;
}

bool World::CompanionSays(uint32_t id, const std::string& text) {
  std::lock_guard lock(mutex_);
  const auto found = followers_.find(id);
  if (found == followers_.end()) return false;
  toMap(found->second.Map, Chat{.ID = followerID(id), .Mode = 0, .From = found->second.Name, .Text = text});
  return true;
}

uint32_t World::CompanionOf(uint32_t id) const {
  std::lock_guard lock(mutex_);
  return followers_.contains(id) ? followerID(id) : 0;
}

// Creature ids run on across maps, so putting them all in one list overwrites none.
std::map<uint32_t, PlacedCreature> World::Creatures() const {
  std::lock_guard lock(mutex_);
  std::map<uint32_t, PlacedCreature> out;
  for (const auto& [number, here] : lands_) {
    for (const auto& [id, creature] : here.Creatures)
      out[id] = {.Kind = creature.Kind->Number, .X = creature.X, .Y = creature.Y};
  }
  return out;
}

World::Standing World::Where(uint32_t id) const {
  std::lock_guard lock(mutex_);
  const auto found = players_.find(id);
  if (found == players_.end()) return {};
  const Player& p = found->second;
  return {.Map = p.Map, .X = p.X, .Y = p.Y, .Health = p.Health};
}

}  // namespace tarvik::standin
