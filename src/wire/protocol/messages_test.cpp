// Every message kind against bytes written out by hand: a round trip alone would hide a wrong
// field order, so each case's fields hold distinct values.
#include <gtest/gtest.h>

#include <set>

#include "wire/protocol/actions.h"
#include "wire/protocol/plain_text.h"
#include "wire/protocol/registry.h"
#include "wire/protocol/resources.h"
#include "wire/protocol/session.h"
#include "wire/protocol/world.h"

namespace tarvik::protocol {
namespace {

// Takes lower-case digits only and skips spaces, so the table can group bytes by field. The value
// -1 in high means that no first digit is waiting; zero could not serve, being a digit itself. For
// "2c01", 2 waits until c completes 0x2c, then 0 waits for 1.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  int high = -1;
  for (char c : hex) {
    if (c == ' ') continue;
    const int digit = c <= '9' ? c - '0' : c - 'a' + 10;
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(uint8_t(high << 4 | digit));
      high = -1;
    }
  }
  return out;
}

// All 32 bytes differ, so a hash that is shifted, reversed or cut short cannot match the expected
// bytes.
constexpr Hash kCounting{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                         16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
#define COUNTING_HEX "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"

// The hex is only a view, so it must point at text that outlives the table; the rows use string
// literals.
struct Case {
  Message message;
  std::string_view hex;
};

std::vector<Case> Table() {
  // The sixth value takes one byte and the other six take two each, which gives the 13 bytes that
  // a later test counts.
  const Look look{1, 2, 3, 4, 5, 6, 7};
#define LOOK_HEX "0100 0200 0300 0400 0500 06 0700"
  std::vector<Case> cases;
  auto add = [&](Message message, std::string_view hex) { cases.push_back({std::move(message), hex}); };

  // The session.
  add(Hello{16, "b", "h", {"es", "+resume"}}, "01 1000 0100 62 0100 68 0200 0200 6573 0700 2b726573756d65");
  add(Login{"ana"}, "02 0300 616e61");
  add(RollDice{}, "03");
  add(CreateCharacter{"a", 1, 2, 3, 4, {5, 6}}, "04 0100 61 01 02 03 04 0200 0506");
  add(Ping{0x04030201}, "08 01020304");
  add(DeleteCharacter{"a"}, "1f 0100 61");
  add(Authenticate{{0xAA, 0xBB}}, "23 0200 aabb");
  add(Resume{{1}}, "28 0100 01");
  // The nested record adds no bytes of its own; its fields follow one another directly. The empty
  // third list still writes its 0000 count, without which the lists after it would be read from
  // the wrong place.
  add(Welcome{"b",
              {{"c", ""}, {"r"}, {}, {"h"}, {"s", "t"}, 10, 100, 25, 40, 35},
              "i",
              {1, 2},
              {3},
              {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      "80 0100 62"
      " 0200 0100 63 0000  0100 0100 72  0000  0100 0100 68  0200 0100 73 0100 74"
      " 0a00 6400 1900 2800 2300"
      " 0100 69 0200 0102 0100 03"
      " 0100 0200 0300 0400 0500 0600 0700 0800 0900 0a00 0b00 0c00 0d00 0e00 0f00 1000 1100 1200");
  add(Failure{7}, "81 07");
  add(Dice{1, 2, 3, 4, 5}, "82 01 02 03 04 05");
  add(EnterWorld{0x01020304}, "83 04030201");
  add(Pong{5}, "8e 05000000");
  add(Bye{}, "95");
  add(Deleted{}, "9f");
  add(Account{"a", {"x", "y"}}, "a6 0100 61 0200 0100 78 0100 79");
  // 300 is 0x012c, so its bytes are 2c 01.
  add(Restarting{{9}, 300, "r"}, "b0 0100 09 2c01 0100 72");

  // The world and its actors.
  add(Move{1}, "05 01");
  add(Turn{4}, "06 04");
  add(ChangeMap{0x0102, 3, 4, 2, "m", 5}, "84 0201 0300 0400 02 0100 6d 0500");
  add(Spawn{1, "n", 2, 3, 4, look, "g"}, "85 01000000 0100 6e 0200 0300 04 " LOOK_HEX " 0100 67");
  add(Despawn{9}, "86 09000000");
  add(CharacterMove{1, 2, 3}, "87 01000000 0200 0300");
  add(CharacterLook{1, 2, look}, "88 01000000 02 " LOOK_HEX);
  add(Position{1, 2, 3}, "89 0100 0200 03");
  add(Ground{{{1, 2, 3, true, 4}}}, "8f 0100 0100 0200 03000000 01 0400");
  add(Tiles{{{1, 2, true}, {3, 4, false}}}, "90 0200 0100 0200 01 0300 0400 00");
  add(Sound{0x8001, 2, 3}, "91 0180 0200 0300");
  add(Sign{"s", 7}, "92 0100 73 07000000");
  add(State{0x0201}, "94 0102");
  add(Rain{true, 5}, "96 01 0500");
  add(Effect{1, 2, 999}, "97 01000000 0200 e703");
  add(CharacterTag{1, "g"}, "9e 01000000 0100 67");
  add(Music{3}, "a0 0300");
  add(Projectile{1, 2, 3}, "a7 01000000 02000000 03000000");
  add(Damage{1, 2, 3}, "a8 01000000 02000000 03");
  add(Daylight{200}, "a9 c8");
  add(CharacterSpeed{1, 1000}, "ab 01000000 e803");
  // Signed numbers travel as four bytes in two's complement: -1 is ffffffff, and the -2 in the
  // next row is feffffff.
  add(CharacterParticle{1, 2, -1, true}, "ac 01000000 0200 ffffffff 01");
  add(GroundParticle{1, 2, 3, -2, false}, "ad 0100 0200 0300 feffffff 00");
  add(Zone{"z", 4}, "ae 0100 7a 0400");
  add(CharacterAttrs{1, {0xAB}}, "b1 01000000 0100 ab");
  add(FarActors{{{1, 2, 3, 8, {0xCD}}}}, "b2 0100 01000000 0200 0300 08 0100 cd");
  add(FarMoves{{{1, 2, 3}}}, "b3 0100 01000000 0200 0300");
  // The second element has only its top byte set, so it shows that list elements, too, are written
  // low byte first.
  add(FarGone{{1, 0x01000000}}, "b4 0200 01000000 00000001");
  add(MapTiles{7, {{1, 2, true, 3, 4, {5, 6}}}}, "b6 0700 0100 0100 0200 01 03 04 0200 05000000 06000000");

  // Resources, studio, spectators and extensions.
  add(ExtCall{"n", "p"}, "20 0100 6e 0100 70");
  add(GetManifest{2}, "21 0200");
  // A hash has a fixed size, so its 32 bytes stand without a length in front, unlike the byte
  // strings in other rows.
  add(GetChunk{kCounting, 0x10}, "22 " COUNTING_HEX " 10000000");
  add(ScriptCall{"c", {1, 2}}, "25 0100 63 0200 0102");
  add(GetArtifacts{}, "27");
  add(StudioCall{1, 2, true, false, {9}}, "29 01000000 0200 01 00 0100 09");
  add(Watch{true, "n", "a", "d"}, "a1 01 0100 6e 0100 61 0100 64");
  add(Deed{0x5f000000, "t", 2}, "a2 0000005f 0100 74 0200");
  add(Ext{"n", "p"}, "a3 0100 6e 0100 70");
  add(Manifest{"b", "n", "l", "h", {"m@1"}, 3, {{"p", kCounting, 7}}},
      "a4 0100 62 0100 6e 0100 6c 0100 68 0100 0300 6d4031 0300 0100 0100 70 " COUNTING_HEX " 07000000");
  add(Chunk{kCounting, 1, 2, {3}}, "a5 " COUNTING_HEX " 01000000 02000000 0100 03");
  add(ScriptMessage{"c", {}}, "aa 0100 63 0000");
  add(Artifacts{"u"}, "af 0100 75");
  add(StudioReply{1, 2, 3, {4}}, "b5 01000000 0200 0300 0100 04");

  // The player's actions and character sheet.
  add(Say{2, "t", "x"}, "07 02 0100 74 0100 78");
  add(PickUp{}, "09");
  add(Drop{255, 0x01020304}, "0a ff 04030201");
  add(Equip{3}, "0b 03");
  add(Use{4, true}, "0c 04 01");
  add(Click{1, 2}, "0d 0100 0200");
  add(Action{3, 4}, "0e 0300 0400");
  add(Command{"go"}, "0f 0200 676f");
  // A record without fields is its opcode byte alone.
  add(Attack{}, "10");
  add(Shoot{5, 6}, "11 0500 0600");
  add(AssignSkills{{1, 0, 2}}, "12 0300 010002");
  add(Train{2}, "13 02");
  add(Cast{1, 2, 3}, "14 01 0200 0300");
  add(SpellInfo{4}, "15 04");
  add(MoveSpell{5, true}, "16 05 01");
  add(TargetSkill{6, 7, 8}, "17 06 0700 0800");
  add(Buy{1, 2}, "18 01 02000000");
  add(Sell{3, 4}, "19 03 04000000");
  add(Deposit{5, 6}, "1a 05 06000000");
  add(Withdraw{7, 8}, "1b 07 08000000");
  add(CloseShop{}, "1c");
  add(WindowAction{1, 255, -1, {"a"}}, "1d 01 ff ffffffff 0100 0100 61");
  add(CombatMode{true}, "26 01");
  add(Chat{1, 2, "f", "t"}, "8a 01000000 02 0100 66 0100 74");
  add(Notice{"k", "n", 30, -2, 7}, "8b 0100 6b 0100 6e 1e000000 feffffff 07000000");
  // Ten four-byte numbers from the five pairs, three more of the same width, then three single
  // bytes: 55 bytes after the opcode.
  add(Stats{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, 11, 12, 13, 14, 15, 16},
      "8c 01000000 02000000 03000000 04000000 05000000 06000000 07000000 08000000 09000000 0a000000"
      " 0b000000 0c000000 0d000000 0e 0f 10");
  add(Inventory{{{1, 2, 3, true, 4, "i"}}}, "8d 0100 01 0200 0300 01 04000000 0100 69");
  add(Aim{3}, "93 03");
  add(Skills{{1, 2}, 5}, "98 0200 0102 0500");
  add(Creatures{{"a", "b"}}, "99 0200 0100 61 0100 62");
  add(Spells{{{3, "s"}}}, "9a 0100 03 0100 73");
  add(SpellDetails{"n", "d", 1, 2, 3}, "9b 0100 6e 0100 64 0100 0200 0300");
  add(Shop{2, {{1, 2, 3, -4, 5, "x"}}, "oro"},
      "9c 02 0100 01 0200 0300 fcffffff 05000000 0100 78 0300 6f726f");
  // Lists of records nest without markers. Each list gives its count once, and each record's
  // fields follow in order, so a reader can find the next list only by reading the previous one
  // completely.
  add(Window{1, false, "t", {"l"}, {{-1, "r", 2}}, {{"a", "b", 3}}, {"ok"}},
      "9d 01 00 0100 74 0100 0100 6c 0100 ffffffff 0100 72 0200 0100 0100 61 0100 62 0300 0100 0200 6f6b");
  return cases;
}

TEST(Messages, EveryKindHasItsBytes) {
  // Holds the opcodes met so far; a failed insert means that two rows cover the same kind.
  std::set<Op> seen;
  for (const Case& c : Table()) {
    const Bytes want = FromHex(c.hex);
    // Adds the message's name to any failure in this pass, since all rows share the same lines.
    SCOPED_TRACE(std::string(c.message.Name()));
    EXPECT_TRUE(seen.insert(c.message.Opcode()).second);
    auto encoded = Encode(c.message);
    // A failed ASSERT leaves the whole test, not just this row, so the rows after it go unchecked
    // and the count at the end is not reached.
    ASSERT_TRUE(encoded) << encoded.error().Text();
    EXPECT_EQ(*encoded, want);
    auto decoded = Decode(want);
    ASSERT_TRUE(decoded) << decoded.error().Text();
    EXPECT_EQ(decoded->Name(), c.message.Name());
    // Encoding the decoded message again compares all its fields through their bytes, so the
    // records need no equality operator.
    EXPECT_EQ(*Encode(*decoded), want);
  }
  // Each row has been decoded, so its kind is registered. Equal counts therefore mean that every
  // registered kind has a row; a new kind fails here until one is added.
  EXPECT_EQ(seen.size(), Kinds().All().size());
}

// The round trip above never looks at a decoded field by itself. Here the plain text and direct
// member access show that the values land in the members they belong to.
TEST(Messages, DecodedFieldsAreTheTableValues) {
  auto spawn = Decode(FromHex("85 01000000 0100 6e 0200 0300 04 " LOOK_HEX " 0100 67"));
  ASSERT_TRUE(spawn);
  std::string text;
  plain::Append(text, *spawn->As<Spawn>());
  EXPECT_EQ(text, "{1 n 2 3 4 {1 2 3 4 5 6 7} g}");
  auto chunk = Decode(FromHex("a5 " COUNTING_HEX " 01000000 02000000 0100 03"));
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->As<Chunk>()->Hash, kCounting);
  EXPECT_EQ(chunk->As<Chunk>()->Data, Bytes{3});
}

// The opcode, a four-byte number, a one-byte number and the look add up to 19 bytes.
TEST(Messages, LookIsThirteenBytes) { EXPECT_EQ(Encode(CharacterLook{})->size(), 1u + 4 + 1 + 13); }

// Builds a list one over the limit by editing bytes: 256 skills encode properly, then the count in
// the body is raised to 257.
TEST(Messages, SchemaOfTooManySkillsDoesNotDecode) {
  Welcome welcome;
  welcome.Schema.Skills.assign(256, "s");
  Bytes body = *Encode(welcome);
  // The Skills count sits after the opcode, Base and four empty lists.
  const size_t at = 1 + 2 + 4 * 2;
  // The count 256 is stored as 00 01. Checking both bytes first makes a change in the layout fail
  // here, rather than letting the edit below hit another field.
  ASSERT_EQ(body[at], 0x00);
  ASSERT_EQ(body[at + 1], 0x01);
  body[at] = 0x01;  // 257
  auto decoded = Decode(body);
  ASSERT_FALSE(decoded);
  // The body also lacks the 257th skill, but the error names the limit, so the count is refused
  // before the missing element is noticed.
  EXPECT_EQ(decoded.error().Text(), "decode Welcome: length over the limit");
}

// The currency's separating space goes with it, so the braces close right after the list.
TEST(Messages, ShopTextLeavesOutAnEmptyCurrency) {
  EXPECT_EQ(Format(Shop{0, {}, ""}), "{0 []}");
  EXPECT_EQ(Format(Shop{2, {{1, 2, 3, -4, 5, "x"}}, "oro"}), "{2 [{1 2 3 -4 5 x}] oro}");
}

TEST(Messages, NoticeTexts) {
  const Notice notice{"unstuck_done", "Ullathorpe", 30, 0, 0};
  EXPECT_EQ(FillNotice(*BuiltinNoticeText(notice.Key), notice),
            "Te destrabaste y llegaste a Ullathorpe. Podés volver a hacerlo en 30 minutos.");
  EXPECT_FALSE(BuiltinNoticeText("nope"));
  // Only known names in closed braces are replaced: {b} takes the second number, -6, while the
  // unknown {x} and the unclosed {a are copied as they stand.
  EXPECT_EQ(FillNotice("{b}{x}{a", Notice{"", "", 1, -6, 0}), "-6{x}{a");
  EXPECT_EQ(BodyPart(1), "head");
  EXPECT_EQ(BodyPart(6), "torso");
  // Parts are numbered from 1 to 6; the numbers on either side give an empty text instead of
  // failing.
  EXPECT_EQ(BodyPart(0), "");
  EXPECT_EQ(BodyPart(7), "");
}

// Zero stands for a default of 300 seconds, not for a window that is already over; other values
// are used as given.
TEST(Messages, RestartWindowOfZeroIsFiveMinutes) {
  EXPECT_EQ(ResumeWindowSeconds(Restarting{{}, 0, ""}), 300u);
  EXPECT_EQ(ResumeWindowSeconds(Restarting{{}, 60, ""}), 60u);
}

}  // namespace
}  // namespace tarvik::protocol
