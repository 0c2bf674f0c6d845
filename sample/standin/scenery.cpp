#include "sample/standin/scenery.h"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "model/base/base.h"
#include "model/base/manifest.h"
#include "model/content/folder.h"
#include "model/grid/map_file.h"
#include "model/schema/schema.h"
#include "model/serverdata/server.h"
#include "model/stack/stack.h"
#include "sample/standin/standin.h"

namespace tarvik::standin {

namespace {

// Numbers from the data are checked once here, so the world can keep them in wire widths.
uint16_t narrow(int64_t n) { return uint16_t(std::clamp<int64_t>(n, 0, UINT16_MAX)); }
// Out of range values stick to the nearest end instead of wrapping: -5 becomes 0, and 3000000000
// becomes 2147483647.
int32_t narrow32(int64_t n) { return int32_t(std::clamp<int64_t>(n, 0, INT32_MAX)); }

// Pairs an armor's slot name in the data with the slot it fills. A name without a row leaves the
// item at Wear::kNone, which cannot be equipped.
struct WearOf {
  std::string_view Slot;
  Wear Worn;
};
constexpr std::array<WearOf, 3> kArmorSlots = {WearOf{"shield", Wear::kShield},
                                               WearOf{"helmet", Wear::kHelmet}, WearOf{"body", Wear::kBody}};

// The slot is worked out from the item's weapon and armor parts; an item with neither keeps
// Wear::kNone and Anim 0.
ItemKind itemOf(int64_t number, const serverdata::Item& item) {
  ItemKind kind{.Number = narrow(number),
                .Name = item.Name,
                .Graphic = uint32_t(std::clamp<int64_t>(item.Graphic, 0, UINT32_MAX)),
                .Price = narrow32(item.Value)};
  // A weapon part without a look (Anim 0 or less) does not count as a weapon here, so the item may
  // still become armor below.
  if (item.Weapon && item.Weapon->Anim > 0) {
    kind.Slot = Wear::kWeapon;
    kind.Anim = narrow(item.Weapon->Anim);
  } else if (item.Armor) {
    for (const WearOf& row : kArmorSlots) {
      if (item.Armor->Slot != row.Slot) continue;
      kind.Slot = row.Worn;
      // Body armor takes its look from Body, the other slots from Anim.
      kind.Anim = narrow(row.Worn == Wear::kBody ? item.Armor->Body : item.Armor->Anim);
    }
  }
  return kind;
}

// Health, HitMost and Trade carry meaning in their zero values (cannot be hit, never strikes back,
// no trade), so they are set only when the data says the creature has that side to it.
CreatureKind creatureOf(int64_t number, const serverdata::NPC& npc) {
  CreatureKind kind{.Number = narrow(number),
                    .Name = npc.Name,
                    .Body = narrow(npc.Body),
                    .Head = narrow(npc.Head),
                    .Exp = narrow32(npc.Loot.Exp),
                    .Gold = narrow32(npc.Loot.Gold),
                    .Wanders = npc.Movement != "static",
                    .Hurt = narrow(npc.Sounds.Hurt),
                    .Die = narrow(npc.Sounds.Die)};
  // At least 1, because 0 would mark the creature as one that cannot be hit: an attackable
  // creature with a maximum of 0 in the data gets 1.
  if (npc.Combat.Attackable) kind.Health = std::max<int32_t>(1, narrow32(npc.Combat.HP.Max));
  if (npc.Combat.Hostile) {
    kind.HitLeast = narrow(npc.Combat.Hit.Min);
    kind.HitMost = narrow(npc.Combat.Hit.Max);
  }
  for (const serverdata::Drop& drop : npc.Loot.Drops) {
    // Amounts start at 1, so a drop listed as 0 to 0 leaves one item. The chance is cut to whole
    // percent: 12.9 becomes 12, and 250 becomes 100.
    kind.Drops.push_back({.Item = narrow(drop.Item),
                          .Least = narrow(std::max<int64_t>(1, drop.Amount.Min)),
                          .Most = narrow(std::max<int64_t>(1, drop.Amount.Max)),
                          .Chance = int32_t(std::clamp(drop.Chance, 0.0, 100.0))});
  }
  if (npc.Role == "banker") kind.Trade = Trade::kBanker;
  if (npc.Role == "trainer") {
    kind.Trade = Trade::kTrainer;
    for (const serverdata::Creature& pupil : npc.Creatures)
      kind.Trains.push_back({.Kind = narrow(pupil.NPC), .Name = pupil.Name});
  }
  // Checked last, so trading wins over the role: a banker that also trades ends up a merchant. A
  // trainer that trades keeps its Trains list but is a merchant too.
  if (npc.Trades) {
    kind.Trade = Trade::kMerchant;
    for (const serverdata::ItemStack& goods : npc.Loot.Items) kind.Goods.push_back(narrow(goods.Item));
  }
  return kind;
}

// A spell's first health effect gives its kind and strength; a spell without one is left out.
std::optional<SpellKind> spellOf(int64_t number, const serverdata::Spell& spell) {
  for (const serverdata::Effect& effect : spell.Effects) {
    // Effects on other stats, and health effects that neither lower nor raise, are passed over, so
    // the match may be further down the list.
    if (effect.Stat != "health" || (effect.Kind != "lower" && effect.Kind != "raise")) continue;
    // The direction lives in Heals alone; Least and Most are plain sizes, and a negative amount
    // becomes 0.
    return SpellKind{.Number = narrow(number),
                     .Name = spell.Name,
                     .Words = spell.Words,
                     .FX = narrow(spell.FX),
                     .Mana = narrow32(spell.Mana),
                     .Heals = effect.Kind == "raise",
                     .Least = narrow32(effect.Amount.Min),
                     .Most = narrow32(effect.Amount.Max)};
  }
  return std::nullopt;
}

// A few tiles around the start, away from where the player stands.
constexpr std::array<std::pair<int, int>, 6> kAround = {std::pair{2, 0}, std::pair{-2, 0}, std::pair{0, 2},
                                                        std::pair{3, 3}, std::pair{-3, 3}, std::pair{0, -3}};

// Computed in 64 bits and clamped, so stepping off the low edge gives 0 rather than wrapping to a
// large number: near(1, -2) is 0, which BlockedAt refuses on a map with walls.
uint16_t near(uint16_t at, int by) { return narrow(int64_t(at) + by); }

}  // namespace

// Tiles count from 1. Without a wall table everything is open, even outside the map; with one,
// everything outside the square is blocked.
bool Scenery::BlockedAt(uint16_t x, uint16_t y) const {
  if (Blocked.empty()) return false;
  if (x < 1 || y < 1 || x > Side || y > Side) return true;
  // Row by row, from index 0: with Side 100, tile (3, 2) is at 1 * 100 + 2 = 102. The range check
  // above keeps both subtractions from going below zero.
  return Blocked[size_t(y - 1) * Side + (x - 1)];
}

// The first entry with the number, or null when there is none. The pointer leads into Items, so
// adding to or removing from that vector may leave it dangling.
const ItemKind* Scenery::Item(uint16_t number) const {
  const auto found = std::ranges::find(Items, number, &ItemKind::Number);
  return found == Items.end() ? nullptr : &*found;
}

const CreatureKind* Scenery::Creature(uint16_t number) const {
  const auto found = std::ranges::find(Creatures, number, &CreatureKind::Number);
  return found == Creatures.end() ? nullptr : &*found;
}

namespace {

// Names are copied in schema order, so a position in one of these lists is the same position in
// the schema's.
protocol::Schema schemaOf(const schema::Schema& schema) {
  protocol::Schema s;
  for (const auto& c : schema.Classes) s.Classes.push_back(c.Name);
  for (const auto& r : schema.Races) s.Races.push_back(r.Name);
  for (const auto& g : schema.Genders) s.Genders.push_back(g.Name);
  for (const auto& h : schema.Homes) s.Homes.push_back(h.Name);
  for (const auto& k : schema.Skills) s.Skills.push_back(k.Name);
  s.SkillPoints = narrow(schema.Start.SkillPoints);
  s.MaxSkill = narrow(schema.Limits.MaxSkill);
  s.Inventory = narrow(schema.Sizes.Inventory);
  s.Bank = narrow(schema.Sizes.Bank);
  s.Spells = narrow(schema.Sizes.Spells);
  return s;
}

// The walls of the map's grid file.
Result<void> readWalls(const files::Path& base, uint16_t map, Scenery& scene) {
  TRY(const std::string tiles,
      files::ReadBeneath(base, fmt::format("{}/{}.map", content::kMapsFolder, map), content::kMapFileCap));
  TRY(const grid::Grid grid, grid::ReadGrid(tiles, nullptr));
  // The shorter side makes the square: a grid 100 wide and 80 high gives Side 80, and columns 81
  // to 100 count as blocked.
  scene.Side = narrow(std::min(grid.Width(), grid.Height()));
  // Sized before the loop, which writes by index with the same formula BlockedAt reads by.
  scene.Blocked.resize(size_t(scene.Side) * scene.Side);
  for (uint16_t y = 1; y <= scene.Side; ++y)
    for (uint16_t x = 1; x <= scene.Side; ++x)
      scene.Blocked[size_t(y - 1) * scene.Side + (x - 1)] = grid.At(x, y).Blocked;
  return {};
}

// The map's townsfolk where the map puts them, its signs and its exits.
void placeMapOwn(const serverdata::Server& server, const serverdata::ServerMap& place, Scenery& scene) {
  for (const serverdata::Exit& way : place.Exits) {
    scene.Exits.push_back({.X = narrow(way.X),
                           .Y = narrow(way.Y),
                           .Radius = narrow(way.Radius),
                           .Map = narrow(way.To.Map),
                           .ToX = narrow(way.To.X),
                           .ToY = narrow(way.To.Y)});
  }
  for (const serverdata::NPCSpawn& npc : place.NPCs)
    scene.Standing.push_back({.Kind = narrow(npc.NPC), .X = narrow(npc.X), .Y = narrow(npc.Y)});
  for (const serverdata::GroundObject& object : place.Objects) {
    const serverdata::Item* item = nullptr;
    // An object naming an item the tables lack is skipped rather than failing the load.
    if (server.Items && server.Items->contains(object.Item)) item = &server.Items->at(object.Item);
    // Only signs are taken from the map's objects; other objects on the ground do not reach the
    // scenery.
    if (item == nullptr || !item->Sign) continue;
    scene.Signs.push_back({.X = narrow(object.X),
                           .Y = narrow(object.Y),
                           .Text = item->Sign->Text,
                           .Graphic = uint32_t(std::clamp<int64_t>(item->Sign->Graphic, 0, UINT32_MAX))});
  }
}

// Near the start, on open ground: two of the first creature that wanders and can be hit, and
// one of each item that can be worn in a slot of its own.
void placeNearStart(const protocol::ChangeMap& start, Scenery& scene) {
  // Shared by the calls of beside below, so a spot is handed out at most once and creatures and
  // items do not share one. From an open start at (50, 50) the creatures get (52, 50) and (48,
  // 50), and the items (50, 52), (53, 53) and (47, 53).
  size_t next = 0;
  const auto beside = [&]() -> std::pair<uint16_t, uint16_t> {
    while (next < kAround.size()) {
      const auto [dx, dy] = kAround[next++];
      if (!scene.BlockedAt(near(start.X, dx), near(start.Y, dy)))
        return {near(start.X, dx), near(start.Y, dy)};
    }
    // Once the six spots are used up or blocked, whatever remains is put on the start tile itself.
    return {start.X, start.Y};
  };
  const auto prey =
      std::ranges::find_if(scene.Creatures, [](const auto& c) { return c.Wanders && c.Health > 0; });
  if (prey != scene.Creatures.end()) {
    for (int i = 0; i < 2; ++i) {
      const auto [x, y] = beside();
      scene.Standing.push_back({.Kind = prey->Number, .X = x, .Y = y});
    }
  }
  // Body armor is not laid out. For the other slots the first matching item in the table is taken,
  // and a slot no item fills uses up no spot.
  for (const Wear slot : {Wear::kWeapon, Wear::kShield, Wear::kHelmet}) {
    const auto worn = std::ranges::find(scene.Items, slot, &ItemKind::Slot);
    if (worn == scene.Items.end()) continue;
    const auto [x, y] = beside();
    scene.Lying.push_back({.Item = worn->Number, .X = x, .Y = y});
  }
}

}  // namespace

namespace {

// Each start coordinate falls back to 50 on its own when the data has none above 0: a start of (0,
// 12) becomes (50, 12).
protocol::ChangeMap headerOf(uint16_t map, const serverdata::ServerMap& place) {
  const world::Position start = place.Info.Start;
  return {.Map = map,
          .X = narrow(start.X > 0 ? start.X : 50),
          .Y = narrow(start.Y > 0 ? start.Y : 50),
          .Heading = 3,
          .Name = place.Info.Name,
          .Music = narrow(place.Info.Music)};
}

// One map's scenery: the tables of the whole game, and the map's own walls and placings.
Result<Scenery> sceneryOf(const files::Path& base, const serverdata::Server& server,
                          const schema::Schema& schema, uint16_t map, const serverdata::ServerMap& place) {
  Scenery scene;
  TRY_VOID(readWalls(base, map, scene));
  if (server.Items)
    for (const auto& [number, item] : *server.Items) scene.Items.push_back(itemOf(number, item));
  if (server.NPCs)
    for (const auto& [number, npc] : *server.NPCs) scene.Creatures.push_back(creatureOf(number, npc));
  if (server.Spells) {
    for (const auto& [number, spell] : *server.Spells) {
      if (auto kind = spellOf(number, spell)) scene.Spells.push_back(std::move(*kind));
    }
  }
  // A new character looks like the first race with the first head of its first head list; without
  // races, or without such a head, the default of 1 stays.
  if (!schema.Races.empty()) {
    const schema::Race& race = schema.Races.front();
    scene.Player.Body = narrow(race.Body);
    if (!race.Heads.empty() && !race.Heads.front().empty())
      scene.Player.Head = narrow(race.Heads.front().front());
  }
  scene.Gold = 500;
  placeMapOwn(server, place, scene);
  return scene;
}

}  // namespace

Result<BaseWorld> LoadBaseWorld(const files::Path& base, uint16_t map) {
  TRY(const serverdata::Server server, serverdata::LoadServerData(base));
  TRY(const schema::Schema schema, schema::LoadSchema(base));
  const auto found = server.Maps.find(map);
  if (found == server.Maps.end()) return Fail(kNotFound, "stand-in: the base has no server map {}", map);

  BaseWorld out;
  // The header comes before the placing below, which measures its spots from Start.
  out.Start = headerOf(map, *found->second);
  out.Schema = schemaOf(schema);
  TRY(out.Scenery, sceneryOf(base, server, schema, map, *found->second));
  // After sceneryOf, since it picks from the item and creature tables and tests the walls.
  placeNearStart(out.Start, out.Scenery);
  for (const auto& [number, place] : server.Maps) {
    // Numbers that do not fit the wire are left out instead of clamped: 70000 would become 65535
    // and could pass for another map.
    if (number == map || number < 1 || number > UINT16_MAX) continue;
    const auto other = uint16_t(number);
    // A map that fails to load here fails the whole world, even though the start map was fine.
    TRY(Scenery scene, sceneryOf(base, server, schema, other, *place));
    out.Elsewhere.push_back({.Map = headerOf(other, *place), .Scenery = std::move(scene)});
  }
  return out;
}

// The name and the list of paths are taken from the loaded base first, because opening the stack
// moves it away.
Result<Content> ServedContent(const files::Path& folder) {
  TRY(base::Base loaded, base::Load(folder));
  Content out{.Name = loaded.Manifest.Name};
  std::vector<std::pair<std::string, size_t>> paths;  // with the listed size, the most each may hold
  for (const auto& [path, entry] : loaded.Files)
    if (loaded.Distributable(path)) paths.emplace_back(path, static_cast<size_t>(entry.Size));
  TRY(const stack::Stack stack, stack::Open(std::move(loaded), {}));
  out.Base = stack.ID();
  out.Hash = stack.Hash();
  // The manifest first: a client builds the base's listing itself, but not its manifest.
  TRY(std::string manifest, files::ReadBeneath(folder, base::kManifestFile, files::kTomlCap));
  out.Files.push_back({.Path = std::string(base::kManifestFile), .Bytes = std::move(manifest)});
  for (auto& [path, size] : paths) {
    TRY(std::string bytes, files::ReadBeneath(folder, path, size));
    // The path is moved out only after the read above has used it.
    out.Files.push_back({.Path = std::move(path), .Bytes = std::move(bytes)});
  }
  return out;
}

}  // namespace tarvik::standin
