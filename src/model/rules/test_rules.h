// Rules files for tests: a valid set of section files held as dotted keys, so that a test sets,
// replaces or drops one key and reads the whole set back through ReadRules.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "model/rules/rules.h"
#include "model/schema/schema.h"

namespace tarvik::rules {

// Values are TOML source text, not decoded values, so a string carries its own quotes and a list
// its brackets. Read passes Reader to ReadRules, and Reader in turn renders a section with Text
// each time it is asked for one.
struct TestRules {
  // Section name to (dotted key to TOML value).
  std::map<std::string, std::map<std::string, std::string>> Files;

  // Fills in small values that satisfy the checks, often the least allowed, such as 1 for each
  // survival period. When a check starts to require another key, it needs a value here too, or
  // tests that start from this set fail for an unrelated reason.
  TestRules() {
    // References into Files stay valid while later sections are added, because std::map does not
    // move its elements.
    auto& i = Files["intervals"];
    for (const char* key : {"attack_ms", "spell_ms", "use_ms", "potion_ms", "work_ms", "move_ms",
                            "meditation_ms", "think_ms", "cooldown_ms"})
      i[key] = "100";
    // An inline table is closed in TOML, so a test cannot add a key such as default.shield beside
    // it; it has to replace the whole value of default.
    Files["combat"] = {{"luck", "[5]"},
                       {"default",
                        "{evasion = 1, melee_attack = 1, ranged_attack = 1, melee_damage = 1, "
                        "ranged_damage = 1, shield = 1}"}};
    Files["progress"] = {{"first_level_exp", "100"},
                         {"exp_curve", "[{factor = 1.5}]"},
                         {"skill_caps", "[10]"},
                         {"skill_odds", "[{one_in = 3}]"},
                         {"skills_stop_at", "50"},
                         {"sailing_factor", "1"},
                         {"caps",
                          "{health = 1, stamina = 1, mana = 1, hit = 1, veteran_level = 1, veteran_mana = 1, "
                          "veteran_hit = 1}"}};
    auto& w = Files["work"];
    // Assigning the list replaces the whole section, so the gathering keys below must be added
    // after it.
    w = {{"luck", "10"},
         {"default_ore", "5"},
         {"items.fish", "1"},
         {"items.wood", "2"},
         {"items.net_catch", "[3]"},
         {"ingots.iron", "{item = 1, ore = 1}"},
         {"ingots.silver", "{item = 2, ore = 1}"},
         {"ingots.gold", "{item = 3, ore = 1}"},
         {"smelting.others", "1"},
         {"smithing.others", "1"},
         {"carpentry.others", "1"}};
    // These are the four gatherings Work::Check requires. Leaving out roots also means that
    // items.roots need not be set.
    for (const char* g : {"rod", "net", "wood", "ore"}) {
      w[std::string("gathering.") + g + ".odds"] = "[1]";
      w[std::string("gathering.") + g + ".most"] = "1";
    }
    auto& s = Files["survival"];
    for (const char* key :
         {"health", "resting_health", "stamina", "resting_stamina", "thirst", "hunger", "cold", "poison",
          "invisible", "paralysis", "summon", "buff", "debuff", "stupid", "blind"})
      s[std::string("ticks.") + key] = "1";
    // The only amount that Survival::Check wants above 0; the others pass at their defaults.
    s["amounts.hunger_step"] = "1";
    // With max_bet left out it stays 0, which Trade::Check accepts.
    Files["trade"] = {{"sell_divisor", "2"}, {"win_percent", "50"}};
    auto& f = Files["faction"];
    f = {{"kills_per_reward", "1"},
         {"enlistment_level", "1"},
         {"max_enlistments", "1"},
         {"banned_forever", "2"}};
    for (const char* side : {"royal", "chaos"}) {
      // A std::string, so that + joins text; the keys become royal.titles, chaos.titles and so on.
      const std::string p = side;
      f[p + ".titles"] = "[\"Soldier\"]";
      f[p + ".uniform.vestments"] = "1";
      f[p + ".uniform.armors"] = "1";
      f[p + ".uniform.tall.vestment"] = "1";
      f[p + ".uniform.tall.armor"] = "1";
      f[p + ".uniform.short.vestment"] = "1";
      f[p + ".uniform.short.armor"] = "1";
    }
    Files["reputation"] = {{"max", "10"}};
    Files["magic"] = {{"min_attribute", "1"}, {"taming.default", "1.0"}, {"auras", "[{fx = 1}]"}};
    auto& wo = Files["world"];
    for (const char* key :
         {"swing", "hit",      "struck",     "block",         "warp",      "death", "draw_weapon",
          "door",  "level_up", "eat",        "drink",         "chop",      "fish",  "mine",
          "smith", "carve",    "guild_join", "guild_founded", "guild_war", "boat"})
      wo[std::string("sounds.") + key] = "1";
    for (const char* key :
         {"effects.blood", "effects.warp", "effects.burn", "creatures.imperial_guard",
          "creatures.fire_elemental", "creatures.soil_elemental", "ghost.body", "ghost.head", "ghost.ship",
          "items.gold", "items.teleport", "items.firewood", "items.campfire", "ambient.out_of"})
      wo[key] = "1";
    // Map, x and y of 1 are the lowest values World::Check takes for a place.
    for (const char* key : {"places.jail_cell", "places.jail_door", "places.graduation"})
      wo[key] = "{map = 1, x = 1, y = 1}";
    wo["ambient.sounds"] = "[{up_to = 100, sound = 1}]";
  }

  // Sets a key (an empty value drops it).
  TestRules& Set(std::string_view section, std::string_view key, std::string_view value) {
    // Creates the section when it is new, even if the value is empty. Dropping a key from an
    // unknown section therefore leaves an empty file that Reader serves, not a missing one.
    auto& file = Files[std::string(section)];
    if (value.empty()) {
      // Matches the exact key only: dropping ghost leaves ghost.body in place.
      file.erase(std::string(key));
    } else {
      file[std::string(key)] = std::string(value);
    }
    // Returns the object itself so that calls can be chained.
    return *this;
  }

  // Writes one line per key in map order, so trade gives "sell_divisor = 2" and then "win_percent
  // = 50". An absent section makes at() throw, which is why Reader looks for it first.
  std::string Text(std::string_view section) const {
    std::string out;
    for (const auto& [key, value] : Files.at(std::string(section)))
      out += fmt::format("{} = {}\n", key, value);
    return out;
  }

  // The reader holds a pointer to this object and must not outlive it. It renders the text when
  // called, so it sees keys set after it was made.
  SectionReader Reader() const {
    return [this](std::string_view section) -> Result<std::string> {
      if (!Files.contains(std::string(section))) return Fail(kNotFound, "{}: no such file", section);
      return Text(section);
    };
  }

  Result<Rules> Read() const { return ReadRules(Reader()); }
};

// A schema of the classes "a", "b" and "c" (numbers 0 to 2) and the skills "magic" and "mining".
inline schema::Schema TestSchema(std::string_view classes = "a b c") {
  std::string text;
  size_t from = 0;
  // Splits on single spaces: for "a b" the first round takes 0 to 1 and goes on from 2, the second
  // ends at size 3 and sets from to 4, which stops the loop. Two spaces in a row would give an
  // empty id.
  while (from < classes.size()) {
    size_t to = classes.find(' ', from);
    if (to == std::string_view::npos) to = classes.size();
    const std::string id(classes.substr(from, to - from));
    text += fmt::format("[[classes]]\nid = \"{0}\"\nname = \"{0}\"\n", id);
    from = to + 1;
  }
  text +=
      "[[races]]\nid = \"r\"\nname = \"R\"\nbody = 1\nheads = [[1, 2]]\nnaked = [1]\n"
      "[[genders]]\nid = \"g\"\nname = \"G\"\n[[homes]]\nid = \"h\"\nname = \"H\"\n"
      "[[skills]]\nid = \"magic\"\nname = \"Magic\"\n[[skills]]\nid = \"mining\"\nname = \"Mining\"\n"
      "[sizes]\ninventory = 10\n[roles]\nmining = \"mining\"\n"
      "[limits]\nmax_level = 50\nmax_exp = 9\nmax_skill = 100\nmax_gold = 9\nmax_stack = 9\nmax_attribute = "
      "9\n";
  // The variable may share the namespace's name because a name before :: is looked up only among
  // namespaces and types.
  auto schema = schema::DecodeSchema(text);
  // A schema that does not decode is a mistake in the test's own setup, so it throws instead of
  // returning a Result.
  if (!schema) throw std::runtime_error(schema.error().Text());
  return std::move(*schema);
}

}  // namespace tarvik::rules
