/*
 * Checks the conversions both as values and as encoded bytes. Small schemas are written as text,
 * decoded, converted and placed in a welcome, whose hexadecimal form is compared with bytes worked
 * out by hand. The pace is checked for its clamping, for its place at the end of the welcome, and
 * by a trip out and back that shows which intervals survive it.
 */
#include "wire/ruleswire/ruleswire.h"

#include <gtest/gtest.h>

#include "wire/protocol/codec.h"

namespace tarvik::ruleswire {
namespace {

// Puts the given classes before a fixed set of the other tables. The extra text lands behind
// [limits], so it has to open a table of its own, as "[start]" does. The 70000 spells are there to
// exceed 16 bits. A text that does not decode throws, which fails the running test, because a
// function that returns a value cannot use ASSERT.
schema::Schema schemaOf(std::string_view classes, std::string_view more = "") {
  std::string text(classes);
  text +=
      "[[races]]\nid = \"r\"\nname = \"Elf\"\nbody = 1\nheads = [[1, 2]]\nnaked = [1]\n"
      "[[genders]]\nid = \"g\"\nname = \"G\"\n"
      "[[homes]]\nid = \"h\"\nname = \"Hill\"\ncreatable = false\n[[homes]]\nid = \"k\"\nname = \"Keep\"\n"
      "[[skills]]\nid = \"s\"\nname = \"Sail\"\ncreatable = false\n"
      "[sizes]\ninventory = 20\nbank = 40\nspells = 70000\n"
      "[limits]\nmax_level = 5\nmax_exp = 9\nmax_skill = 100\nmax_gold = 9\nmax_stack = 9\nmax_attribute = "
      "9\n";
  text += more;
  auto schema = schema::DecodeSchema(text);
  if (!schema) throw std::runtime_error(schema.error().Text());
  return std::move(*schema);
}

// One class for each state of creatable: not mentioned, false and true. The last one's inventory
// of 30 exceeds the common 20, so the test can tell which of the two is sent.
constexpr std::string_view kClasses =
    "[[classes]]\nid = \"a\"\nname = \"Ann\"\n[[classes]]\nid = \"b\"\nname = \"Bo\"\ncreatable = false\n"
    "[[classes]]\nid = \"c\"\nname = \"Cy\"\ncreatable = true\ninventory = 30\n";

std::string hex(const protocol::Bytes& bytes) {
  std::string out;
  for (const uint8_t b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

TEST(WireSchema, NamesKeepTheirPlacesAndNumbersTheirLow16Bits) {
  const protocol::Schema wire = WireSchema(schemaOf(kClasses, "[start]\nskill_points = 10\n"));
  EXPECT_EQ(wire.Classes, (std::vector<std::string>{"Ann", "", "Cy"}));
  EXPECT_EQ(wire.Homes, (std::vector<std::string>{"", "Keep"}));
  EXPECT_EQ(wire.Skills, (std::vector<std::string>{"Sail"}));  // a skill's creatable changes nothing
  EXPECT_EQ(wire.SkillPoints, 10);
  EXPECT_EQ(wire.Inventory, 30);
  // The remainder is 4464, or 0x1170, which is the 7011 at the end of the bytes below.
  EXPECT_EQ(wire.Spells, 70000 - 65536);

  // The bytes of a welcome that carries it, by hand.
  protocol::Welcome welcome{.Schema = wire};
  // Counts, lengths and numbers are 16 bits with the low byte first: three classes are 0300, and
  // "Ann" is 0300 followed by its three letters. A blanked name is a bare length of 0000, so it
  // still takes its place in the list. The comparison covers just the front of the welcome, up to
  // the spells, because other fields follow.
  auto bytes = protocol::Encode(welcome);
  ASSERT_TRUE(bytes) << bytes.error().Text();
  // clang-format off
  const std::string want =
      "80" "0000"                                  // base
      "0300" "0300416e6e" "0000" "02004379"        // classes: Ann, (kept off), Cy
      "0100" "0300456c66"                          // races
      "0100" "010047"                              // genders
      "0200" "0000" "04004b656570"                 // homes: (kept off), Keep
      "0100" "04005361696c"                        // skills
      "0a00" "6400" "1e00" "2800" "7011";          // points, max skill, inventory, bank, spells
  // clang-format on
  EXPECT_EQ(hex(*bytes).substr(0, want.size()), want);
}

TEST(WireSchema, SkillsLaterSendsNoPoints) {
  // The text still sets 10 points, so the 0 can come from skills_later alone.
  EXPECT_EQ(WireSchema(schemaOf(kClasses, "[start]\nskill_points = 10\nskills_later = true\n")).SkillPoints,
            0);
}

TEST(WireSchema, TheLargestSchemaFitsAWelcome) {
  std::string skills;
  for (int i = 0; i < 255; ++i)
    skills += fmt::format("[[skills]]\nid = \"s{}\"\nname = \"Skill {}\"\n", i, i);
  // The text is built here and not by schemaOf, whose fixed part already holds a skill and would
  // bring the count to 256.
  std::string text(kClasses);
  text +=
      "[[races]]\nid = \"r\"\nname = \"Elf\"\nbody = 1\nheads = [[1, 2]]\nnaked = [1]\n"
      "[[genders]]\nid = \"g\"\nname = \"G\"\n[[homes]]\nid = \"h\"\nname = \"Hill\"\n" +
      skills +
      "[sizes]\ninventory = 20\n"
      "[limits]\nmax_level = 5\nmax_exp = 9\nmax_skill = 100\nmax_gold = 9\nmax_stack = 9\nmax_attribute = "
      "9\n";
  auto schema = schema::DecodeSchema(text);
  ASSERT_TRUE(schema) << schema.error().Text();
  protocol::Welcome welcome{.Schema = WireSchema(*schema)};
  ASSERT_EQ(welcome.Schema.Skills.size(), 255u);
  EXPECT_TRUE(protocol::Encode(welcome));
}

TEST(WirePace, ClampsAndComesBack) {
  rules::Intervals in;
  in.Attack = 70000;
  in.Spell = -5;
  in.Use = 60000;
  in.Arrow = 0;
  in.UseClock = 17;
  // None of these has a partner in the pace, so their values must not turn up in the bytes below.
  in.Potion = in.Work = in.Move = in.Meditation = in.Think = in.Cooldown = 9;
  in.CreatureClock = true;
  const protocol::Pace pace = WirePace(in);
  EXPECT_EQ(pace.Attack, 60000);
  EXPECT_EQ(pace.Spell, 0);
  EXPECT_EQ(pace.Use, 60000);
  EXPECT_EQ(pace.UseClock, 17);

  protocol::Welcome welcome{.Pace = pace};
  auto bytes = protocol::Encode(welcome);
  ASSERT_TRUE(bytes);
  const std::string all = hex(*bytes);
  // The pace is the tail of the welcome: 18 numbers of two bytes, or four hexadecimal digits, make
  // the last 72 characters. 60000 is 0xEA60 and reads 60ea with its low byte first; the 17 of
  // UseClock comes last as 1100.
  EXPECT_EQ(all.substr(all.size() - 4 * 18),
            "60ea"
            "0000"
            "60ea"
            "0000"
            "0000"
            "0000"
            "0000"
            "0000"
            "0000"
            "0000"
            "0000"
            "0000"
            "0000"
            "0000"
            "0000"
            "0000"
            "0000"
            "1100");

  rules::Intervals every;
  int64_t v = 1;
  // Gives the travelling fields the distinct values 1000 to 18000 in table order, all below the
  // clamp. ComboSpellLeast is the fourteenth and so must come back as 14000.
  for (int64_t* field : {&every.Attack, &every.Spell, &every.Use, &every.Arrow, &every.AttackAfterSpell,
                         &every.AttackAfterArrow, &every.SpellAfterAttack, &every.SpellAfterArrow,
                         &every.ArrowAfterAttack, &every.ArrowAfterSpell, &every.ComboAttackAfterSpell,
                         &every.ComboAttackLeast, &every.ComboSpellAfterAttack, &every.ComboSpellLeast,
                         &every.CombatClock, &every.UseKey, &every.UseClick, &every.UseClock})
    *field = v++ * 1000;
  every.Potion = every.Work = 5;
  every.CreatureClock = true;
  const rules::Intervals back = IntervalsOf(WirePace(every));
  EXPECT_EQ(back.UseClock, 18000);
  EXPECT_EQ(back.Attack, 1000);
  EXPECT_EQ(back.ComboSpellLeast, 14000);
  EXPECT_EQ(back.Potion, 0);
  EXPECT_EQ(back.Work, 0);
  EXPECT_FALSE(back.CreatureClock);
  rules::Intervals travelled = every;
  travelled.Potion = travelled.Work = 0;
  travelled.CreatureClock = false;
  EXPECT_EQ(IntervalsOf(WirePace(travelled)).Arrow, travelled.Arrow);
}

}  // namespace
}  // namespace tarvik::ruleswire
