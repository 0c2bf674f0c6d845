/*
 * Pins the text forms behind the named extensions: playback status payloads, the playback command
 * lines, craft needs in JSON and the watched bank number. Writers and parsers are checked against
 * literal strings first, and large times also go through a parse, write and parse again. The last
 * two tests hold the parsers to shared rules for reading integers and splitting words, so a change
 * to one reader shows up here as a disagreement with the others.
 */
#include "wire/protocol/extensions.h"

#include <gtest/gtest.h>

namespace tarvik::protocol {
namespace {

using std::chrono::milliseconds;

TEST(Playback, StatusPayload) {
  // The position is given in microseconds and cut down to whole milliseconds, not rounded:
  // 1'500'900 becomes 1500.
  const Ext ext = PlaybackExt(Playback{std::chrono::microseconds(1'500'900), milliseconds(90'000), 2, true});
  EXPECT_EQ(ext.Name, "vexal.playback");
  EXPECT_EQ(ext.Payload, "1500 90000 2 1");
  auto parsed = ParsePlayback(ext.Payload);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->At, milliseconds(1500));
  EXPECT_EQ(parsed->Total, milliseconds(90'000));
  EXPECT_EQ(parsed->Speed, 2);
  EXPECT_TRUE(parsed->Paused);

  EXPECT_TRUE(ParsePlayback("0 0 1 1"));  // paused at the start of an empty recording
  EXPECT_TRUE(ParsePlayback(" 5\t10  1 0 "));
  // In order: a position past the total, too few and too many words, speed 0, a pause flag other
  // than 0 or 1, a negative position, a word that is no number, and no words.
  for (const char* bad :
       {"10 5 1 0", "1 2 3", "1 2 3 4 5", "0 0 0 0", "0 0 1 2", "-1 0 1 0", "0 x 1 0", ""}) {
    EXPECT_FALSE(ParsePlayback(bad)) << bad;
  }
  // A length in milliseconds beyond what nanoseconds hold saturates instead of wrapping, at a
  // whole millisecond, so that the state writes back to what it read.
  for (const char* beyond : {"0 9223372036854775807 1 0", "9223372036855 9223372036855 1 0"}) {
    auto huge = ParsePlayback(beyond);
    ASSERT_TRUE(huge) << beyond;
    EXPECT_EQ(huge->Total, milliseconds(9'223'372'036'854)) << beyond;
    EXPECT_LE(huge->Total, std::chrono::nanoseconds::max()) << beyond;
    const auto again = ParsePlayback(PlaybackExt(*huge).Payload);
    ASSERT_TRUE(again) << beyond;
    EXPECT_EQ(again->At, huge->At) << beyond;
    EXPECT_EQ(again->Total, huge->Total) << beyond;
  }
}

TEST(Playback, Commands) {
  // The flag is the state being left, not the one wanted: true writes "seguir", which parses back
  // as Pause -1, while "pausa" parses as 1.
  EXPECT_EQ(PlaybackPause(true).Text, "reproducir seguir");
  EXPECT_EQ(PlaybackPause(false).Text, "reproducir pausa");
  EXPECT_EQ(PlaybackSpeed(4).Text, "reproducir velocidad 4");
  EXPECT_EQ(PlaybackGo(std::chrono::microseconds(2'000'700)).Text, "reproducir ir 2000");

  EXPECT_EQ(ParsePlaybackLine("reproducir pausa")->Pause, 1);
  EXPECT_EQ(ParsePlaybackLine("reproducir  seguir")->Pause, -1);
  EXPECT_EQ(ParsePlaybackLine("reproducir velocidad 3")->Speed, 3);
  auto go = ParsePlaybackLine("reproducir ir 0");
  ASSERT_TRUE(go);
  EXPECT_EQ(go->GoTo, milliseconds(0));
  // Zero means that the line says nothing about pausing, so a jump leaves the pause state alone.
  EXPECT_EQ(go->Pause, 0);
  const auto far = ParsePlaybackLine("reproducir ir 99999999999999999");
  ASSERT_TRUE(far);
  EXPECT_EQ(PlaybackGo(*far->GoTo).Text, "reproducir ir 9223372036854");
  for (const char* bad :
       {"reproducir ir", "reproducir pausa ya", "Reproducir pausa", "reproducir velocidad 0",
        "reproducir ir -5", "reproducir", "reproducir saltar 3", "pausa"}) {
    EXPECT_FALSE(ParsePlaybackLine(bad)) << bad;
  }
}

TEST(CraftNeeds, WholeOrNothing) {
  // Record keys match in any case and unknown ones are ignored; map keys may be negative, and an
  // empty list is a valid value.
  auto needs =
      ParseCraftNeeds(R"({"12": [{"name": "Hierro", "AMOUNT": 3, "icon": 7, "extra": 1}], "-4": []})");
  ASSERT_TRUE(needs);
  ASSERT_EQ(needs->size(), 2u);
  const CraftNeed& need = needs->at(12).at(0);
  EXPECT_EQ(need.Name, "Hierro");
  EXPECT_EQ(need.Amount, 3);
  EXPECT_EQ(need.Icon, 7);
  EXPECT_TRUE(needs->at(-4).empty());
  EXPECT_TRUE(ParseCraftNeeds("{}")->empty());
  // One bad key or amount refuses the whole text. 4294967296 is 2^32, too large for a key, and a
  // quoted "3" does not count as a number.
  for (const char* bad : {R"({"1a": []})", R"({"1": [{"amount": -1}]})", "null", "[]", R"({"1": null})",
                          R"({"4294967296": []})", R"({"1": [{"amount": "3"}]})", "{"}) {
    EXPECT_FALSE(ParseCraftNeeds(bad)) << bad;
  }
}

TEST(WatchedBank, DigitsOnly) {
  EXPECT_EQ(ParseWatchedBank("2147483647"), 2147483647);
  EXPECT_EQ(ParseWatchedBank("0"), 0);
  for (const char* bad : {"-1", " 5", "5 ", "2147483648", "", "1e3"})
    EXPECT_FALSE(ParseWatchedBank(bad)) << bad;
}

TEST(Ext, ReservedNames) {
  EXPECT_TRUE(ReservedExt("vexal.something"));
  EXPECT_FALSE(ReservedExt("vexal"));
  EXPECT_FALSE(ReservedExt("quests"));
}

TEST(Words, OneIntegerReaderEverywhere) {
  // A sign is allowed wherever a number is read; nothing else around the digits is.
  EXPECT_EQ(ParseWatchedBank("+7"), 7);
  EXPECT_EQ(ParseCraftNeeds(R"({"+7": [], "-0": []})")->count(7), 1u);
  EXPECT_EQ(ParsePlaybackLine("reproducir ir +5")->GoTo, milliseconds(5));
  EXPECT_FALSE(ParseWatchedBank("+"));
  EXPECT_FALSE(ParseWatchedBank("1_000"));
  // One past the signed 64-bit maximum is refused, whereas the maximum itself is read and clamped.
  EXPECT_FALSE(ParsePlayback("0 9223372036854775808 1 0"));
}

TEST(Words, PayloadsAndCommandsSplitAtUnicodeSpace) {
  EXPECT_FALSE(ParsePlaybackLine(" \t "));
  const auto go = ParsePlaybackLine(
      "\xC2\xA0"
      "reproducir\xE3\x80\x80"
      "ir  5\n");
  ASSERT_TRUE(go);
  EXPECT_EQ(go->GoTo, std::chrono::milliseconds(5));
  // The literal is split after \x85 because a hex escape takes in every hex digit that follows,
  // and the 2 would become part of it.
  const auto status = ParsePlayback(
      "1\xC2\x85"
      "2 3\t0");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->Total, std::chrono::milliseconds(2));
  EXPECT_EQ(status->Speed, 3);
}

}  // namespace
}  // namespace tarvik::protocol
