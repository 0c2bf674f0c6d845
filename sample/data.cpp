/*
 * Generates the base's data files: character schema, rules, server data, Spanish texts and
 * particles. PutData drives it, building text from tables here and from the graphic numbers in
 * Terrain and Figures. Schema, rules and server data are decoded again before they reach the
 * output, so a slip in the hand-written TOML or JSON stops the generator. Item and creature
 * numbers are literals repeated across the schema, the rules and the server data, so renumbering
 * one means changing every place that uses it.
 */
#include "sample/data.h"

#include <fmt/format.h>

#include <vector>

#include "foundation/json/json.h"
#include "model/content/folder.h"
#include "model/particles/system.h"
#include "model/rules/rules.h"
#include "model/schema/schema.h"
#include "model/serverdata/server.h"
#include "model/texts/texts.h"
#include "sample/maps.h"

namespace tarvik::sample {
namespace {

// The skills of the schema: id, name, and the mechanic each one plays.
struct Skill {
  // Used twice: as the skill's id in the schema and as the value of its mechanic under [roles].
  const char* ID;
  const char* Name;
  // Becomes the key under [roles], so two skills must not share a mechanic: TOML forbids a
  // repeated key.
  const char* Mechanic;
};
// Adding a row is enough to extend the schema, the roles and SkillCount, which MakeBase hands to
// the layout.
constexpr Skill kSkills[] = {
    {"magia", "Magia", "magic"},
    {"combate", "Combate con armas", "armed_combat"},
    {"tacticas", "Tácticas", "tactics"},
    {"defensa", "Defensa con escudos", "shield_defense"},
    {"arqueria", "Arquería", "archery"},
    {"meditar", "Meditar", "meditation"},
    {"tala", "Tala", "woodcutting"},
    {"pesca", "Pesca", "fishing"},
    {"mineria", "Minería", "mining"},
    {"herreria", "Herrería", "smithing"},
    {"carpinteria", "Carpintería", "carpentry"},
    {"comercio", "Comercio", "trading"},
    {"navegacion", "Navegación", "sailing"},
    {"supervivencia", "Supervivencia", "survival"},
};

std::string SchemaText(const Figures& people) {
  std::string t;
  // Id, shown name and mana; the mana is kept as text because it goes into the TOML unquoted.
  const char* classes[][3] = {
      {"guerrero", "Guerrero", "0"}, {"mago", "Mago", "40"}, {"cazador", "Cazador", "10"}};
  for (auto& c : classes)
    t += fmt::format("[[classes]]\nid = \"{}\"\nname = \"{}\"\nmana = {}\n\n", c[0], c[1], c[2]);
  // Id, shown name and whether the race is short, as TOML text. The rows run parallel to
  // people.Races, so their order must match it.
  const char* races[][3] = {
      {"humano", "Humano", "false"}, {"enano", "Enano", "true"}, {"elfo", "Elfo", "false"}};
  for (size_t r = 0; r < 3; ++r) {
    const auto& kinds = people.Races[r];
    // Tests the first letter of "true" or "false": the dwarf's 't' picks Clothes[4], the human and
    // the elf get Clothes[0].
    const int64_t clothes = people.Clothes[races[r][2][0] == 't' ? 4 : 0];
    // The heads and naked pairs take kinds[0] first and kinds[1] second, the order in which the
    // genders are written below.
    t += fmt::format(
        "[[races]]\nid = \"{}\"\nname = \"{}\"\nbody = {}\nclothes = {}\nshort = {}\nheads = [[{}, {}], [{}, "
        "{}]]\n"
        "naked = [{}, {}]\n\n",
        races[r][0], races[r][1], clothes, clothes, races[r][2], kinds[0].FirstHead, kinds[0].LastHead,
        kinds[1].FirstHead, kinds[1].LastHead, kinds[0].Naked, kinds[1].Naked);
  }
  t += "[[genders]]\nid = \"hombre\"\nname = \"Hombre\"\n\n[[genders]]\nid = \"mujer\"\nname = "
       "\"Mujer\"\nwoman = true\n\n";
  // The same id is a key under "cities" in ServerText, which gives the place its map and position.
  t += "[[homes]]\nid = \"ferrow\"\nname = \"Ferrow\"\n\n";
  for (const Skill& s : kSkills) t += fmt::format("[[skills]]\nid = \"{}\"\nname = \"{}\"\n\n", s.ID, s.Name);
  t += "[sizes]\ninventory = 20\nbank = 40\nspells = 12\n\n";
  t += "[start]\nskill_points = 10\n";
  // Item numbers are rows of ServerText: everyone gets 5 red potions and 10 loaves; the warrior
  // adds a short sword, the mage a staff, the hunter a bow and 50 arrows. The class names must be
  // ids from the table above.
  t +=
      "items = [{item = 12, amount = 5}, {item = 15, amount = 10}, {item = 2, amount = 1, equipped = true, "
      "classes = [\"guerrero\"]}, {item = 4, amount = 1, equipped = true, classes = [\"mago\"]}, "
      "{item = 29, amount = 1, equipped = true, classes = [\"cazador\"]}, {item = 28, amount = 50, classes = "
      "[\"cazador\"]}]\n";
  // Has to come before the [roles] header, since a TOML key belongs to the last header written.
  // The spot is the same as the city's in ServerText and the graduation place in the rules.
  t += "place = {map = 1, x = 58, y = 45}\n\n[roles]\n";
  // Maps mechanic to skill id, for example magic = "magia".
  for (const Skill& s : kSkills) t += fmt::format("{} = \"{}\"\n", s.Mechanic, s.ID);
  t += "\n[limits]\nnewbie_level = 8\nmax_level = 40\nmax_exp = 99999999\nmax_skill = 100\nmax_gold = "
       "90000000\n"
       "max_stack = 10000\nmax_attribute = 35\ncharacters_per_account = 8\n";
  return t;
}

// Section name to its dotted keys and TOML values.
using Sections = std::map<std::string, std::map<std::string, std::string>>;

// One rules file: its keys in order, one "key = value" line each.
std::string SectionText(const std::map<std::string, std::string>& keys) {
  std::string text;
  // Values go in as they are, so a string must carry its own quotes and a list its brackets. The
  // section's name is not written: it becomes the file name. The "trade" section gives two lines,
  // sell_divisor = 3 and win_percent = 25.
  for (const auto& [key, value] : keys) text += fmt::format("{} = {}\n", key, value);
  return text;
}

Sections RulesText(const Figures& people) {
  Sections s;
  // This reference and the ones below stay valid as sections are added, because std::map does not
  // move its elements on insertion.
  auto& i = s["intervals"];
  const char* intervals[][2] = {{"attack_ms", "1200"},     {"spell_ms", "1000"}, {"use_ms", "400"},
                                {"potion_ms", "300"},      {"work_ms", "1500"},  {"move_ms", "220"},
                                {"meditation_ms", "1000"}, {"think_ms", "400"},  {"cooldown_ms", "1000"}};
  // Values are text even for numbers, as SectionText writes them unquoted.
  for (auto& kv : intervals) i[kv[0]] = kv[1];
  s["combat"] = {{"luck", "[5, 10, 15]"},
                 {"default",
                  "{evasion = 1, melee_attack = 1, ranged_attack = 1, melee_damage = 1, ranged_damage = 1, "
                  "shield = 1}"}};
  s["progress"] = {
      {"first_level_exp", "300"},
      {"exp_curve", "[{factor = 1.4}]"},
      {"skill_caps", "[10, 20, 40]"},
      {"skill_odds", "[{one_in = 3}]"},
      {"skills_stop_at", "100"},
      {"sailing_factor", "1"},
      {"caps",
       "{health = 500, stamina = 500, mana = 900, hit = 99, veteran_level = 30, veteran_mana = 2, "
       "veteran_hit = 1}"}};
  auto& w = s["work"];
  // Assigns the whole section, so it must come before the loop that adds the gathering keys; run
  // after it, it would wipe them.
  w = {{"luck", "10"},
       {"default_ore", "18"},
       {"items.fish", "16"},
       {"items.wood", "17"},
       {"items.net_catch", "[16]"},
       {"ingots.iron", "{item = 19, ore = 18}"},
       {"ingots.silver", "{item = 19, ore = 18}"},
       {"ingots.gold", "{item = 19, ore = 18}"},
       {"smelting.others", "5"},
       {"smithing.others", "5"},
       {"carpentry.others", "5"}};
  // Writes two dotted keys for each kind, for example gathering.rod.odds and gathering.rod.most,
  // eight in all.
  for (const char* g : {"rod", "net", "wood", "ore"}) {
    w[std::string("gathering.") + g + ".odds"] = "[3, 2, 1]";
    w[std::string("gathering.") + g + ".most"] = "3";
  }
  auto& sv = s["survival"];
  // Fifteen timers share one value; to tune a single one, set its key again after the loop.
  for (const char* key :
       {"health", "resting_health", "stamina", "resting_stamina", "thirst", "hunger", "cold", "poison",
        "invisible", "paralysis", "summon", "buff", "debuff", "stupid", "blind"})
    sv[std::string("ticks.") + key] = "10";
  sv["amounts.hunger_step"] = "10";
  s["trade"] = {{"sell_divisor", "3"}, {"win_percent", "25"}};
  auto& f = s["faction"];
  // Replaces the section as a whole, so the keys for each side have to be added after it.
  f = {{"kills_per_reward", "25"},
       {"enlistment_level", "20"},
       {"max_enlistments", "2"},
       {"banned_forever", "3"}};
  for (const char* side : {"royal", "chaos"}) {
    // A std::string, so that + joins text below; two C string literals or pointers cannot be
    // added.
    const std::string p = side;
    f[p + ".titles"] = "[\"Soldado\", \"Teniente\", \"Capitán\"]";
    // Each uniform slot of both sides names item 11, the mail coat in ServerText, including the
    // tall and short variants.
    for (const char* k :
         {".uniform.vestments", ".uniform.armors", ".uniform.tall.vestment", ".uniform.tall.armor"})
      f[p + k] = "11";
    f[p + ".uniform.short.vestment"] = "11";
    f[p + ".uniform.short.armor"] = "11";
  }
  s["reputation"] = {{"max", "6000000"}};
  s["magic"] = {{"min_attribute", "12"}, {"taming.default", "1.0"}, {"auras", "[{fx = 6}]"}};
  auto& wo = s["world"];
  // Position gives the sound number: "swing" is 1 and "boat" is 20, matching recipes 1 to 20 in
  // sample/audio.cpp. Inserting a name in the middle would shift every sound after it.
  const char* worldSounds[] = {"swing", "hit",         "struck",        "block",     "warp",
                               "death", "draw_weapon", "door",          "level_up",  "eat",
                               "drink", "chop",        "fish",          "mine",      "smith",
                               "carve", "guild_join",  "guild_founded", "guild_war", "boat"};
  // The bound is the array's length written by hand, so a new name needs it raised as well.
  for (int n = 0; n < 20; ++n) wo[std::string("sounds.") + worldSounds[n]] = std::to_string(n + 1);
  // Effects are looked up by name, and at() throws when the figures have no such effect, rather
  // than writing a wrong number.
  wo["effects.blood"] = std::to_string(people.Effects.at("sangre"));
  wo["effects.warp"] = std::to_string(people.Effects.at("portal"));
  wo["effects.burn"] = std::to_string(people.Effects.at("fuego"));
  wo["creatures.imperial_guard"] = std::to_string(ids::kGuard);
  // Creatures 7 and 8 are the two elementals that ServerText adds under the same literal numbers.
  wo["creatures.fire_elemental"] = "7";
  wo["creatures.soil_elemental"] = "8";
  wo["ghost.body"] = std::to_string(people.Ghost);
  wo["ghost.head"] = std::to_string(people.GhostHead);
  wo["ghost.ship"] = std::to_string(people.Ship);
  wo["items.gold"] = "1";
  // Item 30 is the scroll of return and item 17 the firewood, both rows of ServerText.
  wo["items.teleport"] = "30";
  wo["items.firewood"] = "17";
  wo["items.campfire"] = std::to_string(ids::kCampfire);
  // The cell and its door share a column, with the door two tiles further along y.
  wo["places.jail_cell"] = "{map = 1, x = 70, y = 52}";
  wo["places.jail_door"] = "{map = 1, x = 70, y = 54}";
  wo["places.graduation"] = "{map = 1, x = 58, y = 45}";
  wo["ambient.out_of"] = "100";
  // The bounds are cumulative out of 100, so birds have a share of 40, waves 30 and wind 30.
  // Doubled braces come out of fmt as single ones.
  wo["ambient.sounds"] =
      fmt::format("[{{up_to = 40, sound = {}}}, {{up_to = 70, sound = {}}}, {{up_to = 100, sound = {}}}]",
                  sounds::kBirds, sounds::kWaves, sounds::kWind);
  // ParticlesText stores the rain under this same id, which ties the rule to its particle system.
  wo["rain.particle"] = std::to_string(ids::kRainParticle);
  wo["motd"] = "[\"Bienvenido a Ferrow.\", \"El bosque queda al este; la costa, al sur.\"]";
  return s;
}

// The server data as the game server reads it; decoded and written back through its record.
std::string ServerText(const Terrain& t, const Figures& p) {
  // One row an item: number, name, kind, picture, value (0: none, for fixed things) and the
  // kind's own fields as JSON members.
  struct ItemRow {
    int N;
    const char* Name;
    const char* Kind;
    int64_t Graphic;
    int Value;
    std::string Extra;
  };
  // An unknown icon name throws from at(), so a typo in the rows below cannot pass unnoticed.
  auto icon = [&](const char* name) { return p.Icons.at(name); };
  // The extra text lands inside the weapon object, right after the hit range, so it must begin
  // with a comma, as the staff's ", \"staffPower\": 5" does.
  auto weapon = [](int64_t anim, int lo, int hi, std::string_view more = "") {
    return fmt::format("\"weapon\": {{\"anim\": {}, \"hit\": {{\"min\": {}, \"max\": {}}}{}}}", anim, lo, hi,
                       more);
  };
  // For worn pieces that have an animation of their own, such as shields and helmets; body clothes
  // go through cloth instead.
  auto armor = [](const char* slot, int64_t anim, int lo, int hi) {
    return fmt::format(
        "\"armor\": {{\"slot\": \"{}\", \"anim\": {}, \"defense\": {{\"min\": {}, \"max\": {}}}}}", slot,
        anim, lo, hi);
  };
  // Every potion restores 10 to 20; only the effect differs.
  auto potion = [](const char* effect) {
    return fmt::format(
        "\"sound\": {}, \"potion\": {{\"effect\": \"{}\", \"amount\": {{\"min\": 10, \"max\": 20}}}}",
        sounds::kPotion, effect);
  };
  auto food = [](int hunger) { return fmt::format("\"nourishment\": {{\"hunger\": {}}}", hunger); };
  // Clothes k is the usual body and k + 4 the dwarf's version of it. Defence runs from k to 2k +
  // 1: 0 to 1 for the blue tunic, 1 to 3 for the red one, 2 to 5 for the mail.
  auto cloth = [&](int k) {
    return fmt::format(
        "\"armor\": {{\"slot\": \"body\", \"body\": {}, \"bodies\": {{\"enano\": {}}}, "
        "\"defense\": {{\"min\": {}, \"max\": {}}}}}",
        p.Clothes[size_t(k)], p.Clothes[size_t(k + 4)], k, k * 2 + 1);
  };
  // The first column becomes the item's JSON key and must be unique. It is also the number that
  // the start items, the rules, the merchant's stock and the craft lists use.
  const ItemRow rows[] = {
      {1, "Monedas de oro", "gold", icon("oro"), 1, ""},
      {2, "Espada corta", "weapon", icon("espada"), 120, weapon(p.Weapons[0], 2, 6)},
      {3, "Hacha de leñador", "weapon", icon("hacha"), 80, weapon(p.Weapons[2], 1, 5)},
      {4, "Báculo de aprendiz", "weapon", icon("baculo"), 150,
       weapon(p.Weapons[1], 1, 3, ", \"staffPower\": 5")},
      {5, "Escudo de madera", "armor", icon("escudo"), 60, armor("shield", p.Shields[0], 1, 2)},
      {6, "Escudo azul", "armor", icon("escudo"), 200, armor("shield", p.Shields[1], 2, 4)},
      {7, "Casco de hierro", "armor", icon("casco"), 90, armor("helmet", p.Helmets[0], 1, 2)},
      {8, "Casco dorado", "armor", icon("casco"), 400, armor("helmet", p.Helmets[1], 2, 3)},
      {9, "Túnica azul", "armor", icon("tunica"), 50, cloth(0)},
      {10, "Túnica roja", "armor", icon("tunica"), 200, cloth(1)},
      {11, "Cota de malla", "armor", icon("tunica"), 350, cloth(2)},
      {12, "Poción roja", "potion", icon("pocion_roja"), 20, potion("health")},
      {13, "Poción azul", "potion", icon("pocion_azul"), 25, potion("mana")},
      {14, "Manzana", "food", icon("manzana"), 2, food(10)},
      {15, "Pan", "food", icon("pan"), 4, food(20)},
      {16, "Pescado", "food", icon("pez"), 6, food(25)},
      {17, "Leña", "wood", icon("lena"), 3, ""},
      {18, "Mineral de hierro", "mineral", icon("mineral"), 8, "\"mineral\": {\"ingot\": 19}"},
      {19, "Lingote de hierro", "ingot", icon("lingote"), 30, ""},
      {20, "Puerta", "door", t.Door, 0, "\"door\": {}"},
      {21, "Cartel", "sign", t.Sign, 0,
       "\"sign\": {\"text\": \"Ferrow: la plaza. Al este, el bosque; al sur, la Costa Gris.\"}"},
      {22, "Fogata", "campfire", t.Campfire, 0, ""},
      {23, "Roble", "tree", t.Oak, 0, "\"wood\": 17"},
      {24, "Pino", "tree", t.Pine, 0, "\"wood\": 17"},
      {25, "Yacimiento de hierro", "deposit", t.Ore, 0, "\"ore\": 18"},
      {26, "Caña de pescar", "tool", icon("cana"), 40, "\"tool\": {\"work\": \"fish\"}"},
      {27, "Pico de minero", "tool", icon("pico"), 60, "\"tool\": {\"work\": \"mine\"}"},
      {28, "Flecha", "ammo", icon("flecha"), 1, "\"ammo\": {\"hit\": {\"min\": 1, \"max\": 3}}"},
      {29, "Arco simple", "weapon", icon("arco"), 140,
       "\"weapon\": {\"hit\": {\"min\": 2, \"max\": 5}, \"projectile\": true, \"needsAmmo\": true}"},
      {30, "Pergamino de regreso", "teleport", icon("pergamino"), 100, ""},
      {31, "Llave de bronce", "key", icon("llave"), 10, "\"key\": 1"},
  };
  std::vector<std::string> items;
  for (const ItemRow& row : rows) {
    std::string body =
        fmt::format("\"name\": \"{}\", \"kind\": \"{}\", \"graphic\": {}", row.Name, row.Kind, row.Graphic);
    // A value of 0 is never written; the door, sign, campfire, trees and ore deposit get "fixed":
    // true in its place.
    body += row.Value > 0 ? fmt::format(", \"value\": {}", row.Value) : std::string(", \"fixed\": true");
    // The comma is added here, so a row's own fields must start without one.
    if (!row.Extra.empty()) body += ", " + row.Extra;
    // Six braces around the body make one literal pair and one placeholder. Firewood comes out as
    // "17": {"name": "Leña", "kind": "wood", "graphic": its icon number, "value": 3}.
    items.push_back(fmt::format("\"{}\": {{{}}}", row.N, body));
  }

  std::vector<std::string> npcs;
  // Takes the members without outer braces and wraps them under the number. Two creatures with one
  // number would give a repeated JSON key.
  auto npc = [&](int n, std::string body) { npcs.push_back(fmt::format("\"{}\": {{{}}}", n, body)); };
  const auto& c = p.Creatures;
  // The weakest hit of the sample, 1 to 2, shared with the crab. One sound serves both for being
  // hurt and for dying.
  npc(ids::kSlime,
      fmt::format(
          "\"name\": \"Babosa verde\", \"role\": \"common\", \"body\": {}, \"movement\": \"random\", "
          "\"combat\": {{\"attackable\": true, \"hostile\": true, \"hp\": {{\"min\": 12, \"max\": 18}}, "
          "\"hit\": {{\"min\": 1, \"max\": 2}}}}, \"loot\": {{\"exp\": 10, \"gold\": 3}}, \"sounds\": "
          "{{\"hurt\": {}, \"die\": {}}}, \"respawns\": true",
          c.at("slime"), sounds::kSlimeHit, sounds::kSlimeHit));
  npc(ids::kWolf,
      fmt::format(
          "\"name\": \"Lobo gris\", \"role\": \"common\", \"body\": {}, \"movement\": \"hunt_users\", "
          "\"combat\": {{\"attackable\": true, \"hostile\": true, \"hp\": {{\"min\": 30, \"max\": 40}}, "
          "\"hit\": {{\"min\": 2, \"max\": 5}}}}, \"loot\": {{\"exp\": 35, \"gold\": 8}}, \"sounds\": "
          "{{\"attack\": {}, \"idle\": {}, \"die\": {}}}, \"respawns\": true",
          c.at("lobo"), sounds::kWolfBite, sounds::kWolfHowl, sounds::kGrowl));
  // The loot list doubles as the shop's stock: potions, bread, a sword, a shield, a tunic and
  // arrows, by item number. She uses the second kind of the first race for her head.
  npc(ids::kMerchant,
      fmt::format(
          "\"name\": \"Marta la mercader\", \"role\": \"common\", \"body\": {}, \"head\": {}, "
          "\"movement\": \"static\", \"trades\": true, \"loot\": {{\"items\": [{{\"item\": 12, "
          "\"amount\": 50}}, {{\"item\": 13, \"amount\": 50}}, {{\"item\": 15, \"amount\": 80}}, "
          "{{\"item\": 2, \"amount\": 5}}, {{\"item\": 5, \"amount\": 5}}, {{\"item\": 9, \"amount\": 5}}, "
          "{{\"item\": 28, \"amount\": 500}}]}}",
          p.Clothes[1], p.Races[0][1].FirstHead));
  npc(ids::kBanker, fmt::format("\"name\": \"Tomás el banquero\", \"role\": \"banker\", \"body\": {}, "
                                "\"head\": {}, \"movement\": \"static\"",
                                p.Clothes[3], p.Races[1][0].FirstHead));
  // Minimum and maximum health are equal, so a guard has exactly 300. Unlike the slime and the
  // wolf it is attackable but not marked hostile.
  npc(ids::kGuard,
      fmt::format(
          "\"name\": \"Guardia imperial\", \"role\": \"guard\", \"body\": {}, \"head\": {}, \"movement\": "
          "\"static\", \"combat\": {{\"attackable\": true, \"hp\": {{\"min\": 300, \"max\": 300}}, \"hit\": "
          "{{\"min\": 10, \"max\": 20}}}}, \"phrases\": [\"Ferrow duerme tranquila.\"]",
          p.Clothes[2], p.Races[0][0].LastHead));
  // Gives no gold; its loot is 6 experience and a drop of one fish, item 16, with a chance of 30.
  npc(ids::kCrab,
      fmt::format(
          "\"name\": \"Cangrejo\", \"role\": \"common\", \"body\": {}, \"movement\": \"random\", "
          "\"combat\": {{\"attackable\": true, \"hostile\": true, \"hp\": {{\"min\": 8, \"max\": 12}}, "
          "\"hit\": {{\"min\": 1, \"max\": 2}}}}, \"loot\": {{\"exp\": 6, \"drops\": [{{\"item\": 16, "
          "\"amount\": {{\"min\": 1, \"max\": 1}}, \"chance\": 30}}]}}, \"sounds\": {{\"attack\": {}}}, "
          "\"respawns\": true",
          c.at("cangrejo"), sounds::kCrabClick));
  // Literal numbers, which the ids constants must not reuse. The rules name both elementals, and
  // the fourth spell summons number 8.
  npc(7, fmt::format(
             "\"name\": \"Elemental de fuego\", \"role\": \"common\", \"body\": {}, \"movement\": "
             "\"hunt_users\", "
             "\"combat\": {{\"attackable\": true, \"hostile\": true, \"hp\": {{\"min\": 60, \"max\": 80}}}}",
             c.at("elemental_fuego")));
  npc(8, fmt::format(
             "\"name\": \"Elemental de tierra\", \"role\": \"common\", \"body\": {}, \"movement\": "
             "\"hunt_users\", "
             "\"combat\": {{\"attackable\": true, \"hostile\": true, \"hp\": {{\"min\": 90, \"max\": 110}}}}",
             c.at("elemental_tierra")));

  const auto& fx = p.Effects;
  // The ten arguments fill the placeholders strictly in order: sound and fx for each spell, then
  // travel for the dart and the fireball only. A field added to one spell needs its argument at
  // the matching place, or every later number slides into the wrong field.
  const std::string spells = fmt::format(
      "\"1\": {{\"name\": \"Dardo mágico\", \"words\": \"OHL VOR\", \"target\": \"anyone\", \"sound\": {}, "
      "\"fx\": {}, "
      "\"mana\": 10, \"travel\": {}, \"effects\": [{{\"kind\": \"lower\", \"stat\": \"health\", \"amount\": "
      "{{\"min\": 3, "
      "\"max\": 7}}}}]}},\n"
      "\"2\": {{\"name\": \"Curar heridas\", \"words\": \"CORP SAN\", \"target\": \"user\", \"sound\": {}, "
      "\"fx\": {}, "
      "\"mana\": 15, \"effects\": [{{\"kind\": \"raise\", \"stat\": \"health\", \"amount\": {{\"min\": 8, "
      "\"max\": 14}}}}]}},\n"
      "\"3\": {{\"name\": \"Bola de fuego\", \"words\": \"IGNIS MAR\", \"target\": \"anyone\", \"sound\": "
      "{}, \"fx\": {}, "
      "\"mana\": 30, \"minSkill\": 20, \"travel\": {}, \"effects\": [{{\"kind\": \"lower\", \"stat\": "
      "\"health\", "
      "\"amount\": {{\"min\": 10, \"max\": 18}}}}]}},\n"
      "\"4\": {{\"name\": \"Invocar elemental\", \"words\": \"KAL TERRA\", \"target\": \"terrain\", "
      "\"sound\": {}, \"fx\": {}, "
      "\"mana\": 60, \"minSkill\": 50, \"effects\": [{{\"kind\": \"summon\", \"npc\": 8, \"count\": 1}}]}}",
      sounds::kSpark, fx.at("magia"), p.Travel.at("chispa"), sounds::kHeal, fx.at("curar"), sounds::kFireball,
      fx.at("fuego"), p.Travel.at("bola_fuego"), sounds::kSummon, fx.at("portal"));

  // Joining with ",\n" puts separators only between entries, since JSON allows no trailing comma.
  // The outer object stays open here and is closed by the last piece of text.
  std::string text = "{\"items\": {" + fmt::format("{}", fmt::join(items, ",\n")) + "},\n\"npcs\": {" +
                     fmt::format("{}", fmt::join(npcs, ",\n")) + "},\n\"spells\": {" + spells + "},\n";
  text += "\"cities\": {\"ferrow\": {\"map\": 1, \"x\": 58, \"y\": 45}},\n";
  // The creature to kill and the giver are literal numbers, while the NPC keys above come from ids
  // constants, so a change there has to be carried over here.
  text +=
      "\"quests\": {\"1\": {\"name\": \"Babosas en el bosque\", \"description\": \"El guardia de Ferrow pide "
      "que limpies "
      "el bosque de babosas.\", \"level\": 1, \"kill\": [{\"item\": 1, \"amount\": 5}], \"gold\": 50, "
      "\"exp\": 100, "
      "\"items\": [{\"item\": 12, \"amount\": 3}], \"givers\": [5]}},\n";
  // Craft lists by item number: sword and axe; wooden shield, helmet and mail; staff and bow; the
  // two potions; the two tunics. This piece ends the whole object, so new sections go before it.
  text +=
      "\"weaponsmithing\": [2, 3], \"armorsmithing\": [5, 7, 11], \"carpentry\": [4, 29], \"alchemy\": [12, "
      "13], "
      "\"tailoring\": [9, 10]}";
  return text;
}

}  // namespace

texts::Texts SpanishTexts() {
  texts::Texts t;
  // The last argument is the wording for a single one, left empty where a notice has none. Notices
  // are stored by key, so noting a key twice keeps the later text.
  auto note = [&](const char* key, const char* tone, const char* text, const char* one = "") {
    t.Notices[key] = {.Tone = tone, .Text = text, .One = one};
  };
  // Exactly the notices the stand-in server sends, and the one the client writes itself.
  note("combat_mode_needed", "warning", "Debes pasar al modo de combate para atacar.");
  // {n} and {a} stay in the text as written, to be filled when the notice is shown; no formatting
  // happens here.
  note("welcome", "server", "Bienvenido a Ferrow, {n}.");
  note("hit_creature", "fight", "Le has pegado a {n} por {a}.");
  note("creature_killed", "fight", "Has matado a {n}.");
  note("exp_gained", "info", "Has ganado {a} puntos de experiencia.", "Has ganado un punto de experiencia.");
  note("gold_gained", "info", "Has ganado {a} monedas de oro.", "Has ganado una moneda de oro.");
  note("no_target", "warning", "No hay nada que golpear ahí.");
  note("picked_up", "info", "Has recogido {a} de {n}.", "Has recogido {n}.");
  note("nothing_here", "info", "No hay nada aquí.");
  note("bought", "info", "Has comprado {a} de {n}.", "Has comprado {n}.");
  note("sold", "info", "Has vendido {a} de {n}.", "Has vendido {n}.");
  note("deposited", "info", "Has guardado {a} de {n} en el banco.", "Has guardado {n} en el banco.");
  note("withdrawn", "info", "Has retirado {a} de {n} del banco.", "Has retirado {n} del banco.");
  note("no_gold", "warning", "No tienes suficiente oro.");
  note("see_creature", "info", "Ves a {n}, {status}.");
  // Ordered from unhurt to almost dead, so the position carries the meaning and a new step must go
  // in at its rank.
  t.Wounds = {"ileso", "levemente herido", "herido", "gravemente herido", "casi muerto"};
  // Each part has two wordings, first for the reader's own body ("tu cabeza"), then for someone
  // else's ("la cabeza").
  t.Body = {{"head", {"tu cabeza", "la cabeza"}},
            {"torso", {"tu torso", "el torso"}},
            {"left_arm", {"tu brazo izquierdo", "el brazo izquierdo"}},
            {"right_arm", {"tu brazo derecho", "el brazo derecho"}},
            {"left_leg", {"tu pierna izquierda", "la pierna izquierda"}},
            {"right_leg", {"tu pierna derecha", "la pierna derecha"}}};
  t.Standing = {.Newbie = "<novato>", .Criminal = "<criminal>", .Citizen = "<ciudadano>"};
  t.Tips = std::vector<std::string>{
      "Pulsa M para ver el mapa del mundo.", "Las babosas del bosque son buenas para empezar.",
      "La mercader de la plaza compra y vende de todo.", "En la costa llueve a menudo."};
  return t;
}

namespace {

std::string ParticlesText(const Terrain& t) {
  // Sparks start in a box 12 wide and 4 high that ends at the origin, and their vertical speed is
  // negative, opposite to the rain's, so they rise. Designated initialisers must follow the order
  // in which the struct declares its fields.
  particles::ParticleSystem fire{.Name = "fogata",
                                 .Particles = 12,
                                 .Graphics = {t.Spark},
                                 .X1 = -6,
                                 .Y1 = -4,
                                 .X2 = 6,
                                 .Y2 = 0,
                                 .VX1 = -1,
                                 .VX2 = 1,
                                 .VY1 = -3,
                                 .VY2 = -1,
                                 .Life = {4, 12},
                                 .Friction = 2,
                                 .Additive = true,
                                 .Speed = 0.5,
                                 .LifeCounter = -1,
                                 .Tints = {0xd86048, 0xe8b838, 0xefdcae, 0xa8383a}};
  // Drops start in a strip 600 wide and 300 high above the origin and fall at 8 to 12, with a
  // sideways drift of at most 1 to the left.
  particles::ParticleSystem rain{.Name = "lluvia",
                                 .Particles = 80,
                                 .Graphics = {t.Rain},
                                 .X1 = -300,
                                 .Y1 = -300,
                                 .X2 = 300,
                                 .Y2 = 0,
                                 .VX1 = -1,
                                 .VX2 = 0,
                                 .VY1 = 8,
                                 .VY2 = 12,
                                 .Life = {20, 40},
                                 .Friction = 1,
                                 .Speed = 0.2,
                                 .LifeCounter = -1};
  // Keyed by the ids that other data refers to; the rain's is also written in the world rules.
  std::map<int64_t, particles::ParticleSystem> all{{ids::kCampfireParticle, fire},
                                                   {ids::kRainParticle, rain}};
  return json::Encode(all, json::kContent).value_or("");
}

}  // namespace

// Taken from the table itself, so the count cannot drift from the skills written in the schema.
size_t SkillCount() { return std::size(kSkills); }

// Files are put as each part passes, so a later failure leaves the earlier ones in out; MakeBase
// then drops the whole output with its own return.
Result<void> PutData(Output& out, const Terrain& terrain, const Figures& figures) {
  // The schema and rules, read back and bound exactly as a base check does.
  const std::string schemaText = SchemaText(figures);
  // Decoding needs the text only, but the result is kept, because the rules are resolved against
  // it further down.
  auto schema = schema::DecodeSchema(schemaText);
  if (!schema) return Fail(Wrapf(schema.error(), "schema"));
  TRY_VOID(schema->Check().transform_error(Wrap("schema")));
  // Put only after it has decoded and passed its check; the text is written as generated, not
  // encoded again.
  out.Put("schema/character.toml", schemaText);
  const Sections sections = RulesText(figures);
  // ReadRules asks for each section by name through this callback, which builds the text on demand
  // from sections. A name that is not there comes back as kNotFound.
  auto rules = rules::ReadRules([&](std::string_view name) -> Result<std::string> {
    auto it = sections.find(std::string(name));
    if (it == sections.end()) return Fail(kNotFound, "{}: no such file", name);
    return SectionText(it->second);
  });
  if (!rules) return Fail(rules.error());
  // Binds the rules to the decoded schema, so this has to follow the schema's own check; errors
  // from here are wrapped with "rules".
  TRY_VOID(rules->Resolve(*schema).transform_error(Wrap("rules")));
  TRY_VOID(rules::Check(*rules));
  // SectionText gives the same text for the same keys, so the files hold what the rules reader was
  // given. A section "work" becomes rules/work.toml.
  for (const auto& [name, keys] : sections) out.Put(fmt::format("rules/{}.toml", name), SectionText(keys));

  auto server = content::DecodeJson<serverdata::Server>(ServerText(terrain, figures));
  if (!server) return Fail(Wrapf(server.error(), "server data"));
  // MakeBase decodes this very file again to count items, creatures, spells and quests for the
  // manifest.
  TRY_VOID(out.PutJson(content::kServerDataFile, *server));
  TRY_VOID(out.PutToml("text/es.toml", SpanishTexts()));
  out.Put(content::kParticlesFile, ParticlesText(terrain));
  return {};
}

}  // namespace tarvik::sample
