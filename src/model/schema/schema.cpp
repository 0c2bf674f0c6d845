/*
 * Reads a game's character schema, checks it and answers questions about it. The text is decoded
 * into a Schema, Check looks for the first problem, and only then are the skill roles built and
 * stored, so a schema that loading returns has passed each of these steps. The checks run in a
 * fixed order and some lean on earlier ones. Queries that take a place in a list go through one
 * bounds-tested accessor, so a bad place gives a plain answer instead of an error.
 */
#include "model/schema/schema.h"

#include <algorithm>
#include <set>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/text/quote.h"
#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "foundation/text/values.h"
#include "foundation/toml/toml.h"

namespace tarvik::schema {

Result<Schema> LoadSchema(const files::Path& folder) {
  auto text = files::ReadBeneath(folder, "schema/character.toml", files::kDataCap);
  if (!text) return Fail(text.error().Wrap("schema"));
  // Passed on as it is, because DecodeSchema already wraps its own errors with the same word.
  return DecodeSchema(*text);
}

Result<Schema> DecodeSchema(std::string_view text) {
  auto decoded = toml::Decode<Schema>(text);
  if (!decoded) return Fail(decoded.error().Wrap("schema"));
  Schema schema = std::move(*decoded);
  if (auto checked = schema.Check(); !checked) return Fail(checked.error().Wrap("schema"));
  auto roles = RolesOf(schema.RoleSkills, schema.Skills);
  if (!roles) return Fail(roles.error().Wrap("schema"));
  // The roles are not among Schema's Fields, so decoding leaves them at -1 until this line fills
  // them.
  schema.skillRoles_ = *roles;
  return schema;
}

bool IsEntryID(std::string_view id) {
  if (id.empty()) return false;
  // Steps by code point, since a lower case letter may take several bytes. By these rules war-2
  // passes, -war fails because a hyphen cannot come first, and War fails at its capital.
  for (size_t at = 0; at < id.size();) {
    const text::Decoded d = text::DecodeAt(id, at);
    if (!d.Valid) return false;
    const char32_t c = d.CodePoint;
    const bool letterOrDigit = text::IsLower(c) || (c >= U'0' && c <= U'9');
    if (!letterOrDigit && (at == 0 || (c != U'_' && c != U'-'))) return false;
    at += d.Size;
  }
  return true;
}

Result<void> CheckUnique(std::span<const std::pair<std::string_view, std::string_view>> keys) {
  // An empty list is an error, so a schema needs at least one class, race, gender, home and skill.
  if (keys.empty() || keys.size() > 255) return Fail("want between 1 and 255 entries");
  std::set<std::string_view> seen;
  for (const auto& [id, name] : keys) {
    if (!IsEntryID(id) || name.empty() || !seen.insert(id).second)
      return Fail("{} needs a unique lower case id and a name", text::Q(id));
  }
  return {};
}

// Except wins over Classes: with Classes of mage and bard and Except of bard, only the mage gets
// the item. With both lists empty, every class does.
bool StartItem::For(std::string_view classID) const {
  if (!Classes.empty() && std::find(Classes.begin(), Classes.end(), classID) == Classes.end()) return false;
  return std::find(Except.begin(), Except.end(), classID) == Except.end();
}

namespace {

// Gives a pointer into the list itself, or null for a place outside it. The pointer holds only
// until the list changes.
template <class T>
const T* at(const std::vector<T>& list, int64_t n) {
  if (n < 0 || static_cast<uint64_t>(n) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(n)];
}

// A range of 0 to 0 passes, which lets a range that is not set through; 5 to 3 fails.
bool rangeOK(const world::Range& r) { return r.Min >= 0 && r.Max >= r.Min; }

Result<void> checkLists(const Schema& s) {
  struct List {
    std::string_view key;
    Result<void> result;
  };
  // All five lists are checked before the loop starts, and the order of these rows decides which
  // failure is reported.
  const List lists[] = {
      {"classes", Unique(std::span<const Class>(s.Classes))},
      {"races", Unique(std::span<const Race>(s.Races))},
      {"genders", Unique(std::span<const Gender>(s.Genders))},
      {"homes", Unique(std::span<const Entry>(s.Homes))},
      {"skills", Unique(std::span<const Entry>(s.Skills))},
  };
  for (const List& list : lists)
    if (!list.result) return Fail(list.result.error().Wrap(list.key));
  return {};
}

Result<void> checkRaces(const Schema& s) {
  const size_t genders = s.Genders.size();
  for (const Race& race : s.Races) {
    if (race.Heads.size() != genders || race.Naked.size() != genders || race.Body < 1 || race.Clothes < 0)
      return Fail("races: {} needs a body, clothes, and heads and a naked body for each gender", race.ID);
    // A first head equal to the last is allowed and gives a single choice. The size is tested
    // before the numbers, so a short pair is never read past its end.
    for (const auto& pair : race.Heads) {
      // A pair that is not two numbers has no first and last head.
      if (pair.size() != 2 || pair[0] < 1 || pair[1] < pair[0])
        return Fail("races: {} has heads {}", race.ID, text::V(pair));
    }
  }
  return {};
}

Result<void> checkClassStarts(const Schema& s) {
  for (const Class& c : s.Classes) {
    if (c.Mana < 0 || c.ManaRoll < 0 || c.Spell < 0 ||
        std::any_of(c.Spells.begin(), c.Spells.end(), [](int64_t spell) { return spell < 0; }))
      return Fail("classes: {} cannot start with negative mana or spell", c.ID);
    if (c.Attributes) {
      // Compared with max_attribute before the limits themselves are checked.
      const Bonus& a = *c.Attributes;
      // If max_attribute is missing and so 0, any fixed attribute fails here, and the error names
      // the class instead of the limits.
      for (const int64_t value : {a.Strength, a.Agility, a.Intelligence, a.Charisma, a.Constitution})
        if (value < 1 || value > s.Limits.MaxAttribute)
          return Fail("classes: {} starts with an attribute of {}", c.ID, value);
    }
    for (const std::string& trait : c.Traits) {
      if (std::find(std::begin(kTraits), std::end(kTraits), trait) == std::end(kTraits))
        return Fail("classes: {} has the trait {}, which the engine lacks (want one of {})", c.ID,
                    text::Q(trait), text::List(std::span<const std::string_view>(kTraits)));
    }
  }
  return {};
}

// Counts one slot for each item the class gets, whatever its amount and whether or not it is
// equipped. Three such items and the clothes need 4 slots, so an inventory of 3 fails.
Result<void> checkKitFits(const Schema& s) {
  for (size_t n = 0; n < s.Classes.size(); ++n) {
    const Class& c = s.Classes[n];
    int64_t slots = 1;  // the clothes, whether the race's or the kit's
    // A clothes entry is skipped because the starting 1 already covers it.
    for (const StartItem& item : s.Start.Items)
      if (!item.Clothes && item.For(c.ID)) ++slots;
    if (s.InventoryOf(static_cast<int64_t>(n)) < slots)
      return Fail("start: the kit of {} does not fit its inventory with the clothes", c.ID);
  }
  return {};
}

Result<void> checkKit(const Schema& s, const std::set<std::string_view>& classIDs) {
  int clothes = 0;
  for (const StartItem& item : s.Start.Items) {
    // A clothes entry is only counted: its item number, amount and class lists are not looked at.
    // A second one fails after the loop, even if the two name different classes.
    if (item.Clothes) {
      ++clothes;
      continue;
    }
    if (item.Item < 1 || item.Amount < 1) return Fail("start: item {} needs an amount", item.Item);
    for (const auto* list : {&item.Classes, &item.Except})
      for (const std::string& id : *list)
        if (!classIDs.contains(id)) return Fail("start: item {} names no class {}", item.Item, text::Q(id));
  }
  if (clothes > 1) return Fail("start: the clothes go in one place");
  return {};
}

}  // namespace

Result<void> Schema::Check() const {
  // Goes first so that the later checks can rely on at least one gender and on class ids that are
  // unique.
  TRY_VOID(checkLists(*this));
  if (Sizes.Inventory < 1 || Sizes.Bank < 0 || Sizes.Spells < 0)
    return Fail("sizes: want an inventory and no negative bank or spells");
  TRY_VOID(checkRaces(*this));
  TRY_VOID(checkClassStarts(*this));
  const schema::Limits& l = Limits;
  if (l.NewbieLevel < 0 || l.MaxLevel < 1 || l.MaxExp < 1 || l.MaxSkill < 1 || l.MaxGold < 1 ||
      l.MaxStack < 1 || l.MaxAttribute < 1)
    return Fail("limits: want a newbie level and positive maximums");
  if (Start.SkillPoints < 0 || !rangeOK(Start.Hit)) return Fail("start: want skill points and a hit range");
  TRY_VOID(checkKitFits(*this));
  // A Dice of 0 passes and means that none is set.
  if (Start.Dice < 0 || Start.Dice > 18 || !rangeOK(Start.Health))
    return Fail("start: dice from 1 to 18 and a health range, if set");
  const world::Position& p = Start.Place;
  // The place is either all zero or a full tile. Map 1 with x 0 and y 50 is neither, so a
  // half-written place fails.
  const bool unset = p.Map == 0 && p.X == 0 && p.Y == 0;
  const bool tile = p.Map >= 1 && p.X >= 1 && p.X <= 4096 && p.Y >= 1 && p.Y <= 4096;
  if (!unset && !tile) return Fail("start: place {} is not a tile of a map", text::PlusV(p));
  std::set<std::string_view> classIDs;
  for (const Class& c : Classes) {
    if (c.ManaSpread < 0) return Fail("class {}: a negative mana spread", c.ID);
    // 0 means the base size. Otherwise a class may only add to the base: with a base of 20, 25
    // passes, and 10 or a negative number fails.
    if (c.Inventory != 0 && (c.Inventory < Sizes.Inventory || c.Inventory > 255))
      return Fail("class {}: an inventory from the base's {} to 255", c.ID, Sizes.Inventory);
    classIDs.insert(c.ID);
  }
  return checkKit(*this, classIDs);
}

bool Schema::ClassCreatable(int64_t n) const {
  const Class* c = at(Classes, n);
  // A class must exist and not be switched off; leaving the key out counts as creatable.
  return c != nullptr && c->Creatable.value_or(true);
}

bool Schema::HomeCreatable(int64_t n) const {
  const Entry* home = at(Homes, n);
  return home != nullptr && home->Creatable.value_or(true);
}

bool Schema::FixedAttributes(int64_t n) const {
  const Class* c = at(Classes, n);
  return c != nullptr && c->Attributes.has_value();
}

bool Schema::Has(int64_t n, std::string_view trait) const {
  const Class* c = at(Classes, n);
  return c != nullptr && std::find(c->Traits.begin(), c->Traits.end(), trait) != c->Traits.end();
}

int64_t Schema::InventoryOf(int64_t n) const {
  const Class* c = at(Classes, n);
  // Both a place outside the list and a class whose inventory is 0 get the base size.
  return c != nullptr && c->Inventory >= 1 ? c->Inventory : Sizes.Inventory;
}

int64_t Schema::MaxInventory() const {
  // Starting from the base keeps classes with 0 from counting as smaller: a base of 20 with
  // classes of 0 and 25 gives 25.
  int64_t most = Sizes.Inventory;
  for (const Class& c : Classes) most = std::max(most, c.Inventory);
  return most;
}

}  // namespace tarvik::schema
