/*
 * Checks the notes of bots from three sides: folding single lines into a snapshot, converting the
 * array forms to and from JSON, and opening a whole recording to ask for its state at a moment.
 * The fold tests pass raw lines, one kind letter followed by JSON, with no recording around them.
 * The last test builds a recording in memory, so that its header, blocks and times take part as
 * well. Bands, good grounds and reason texts are pure functions of their input and are checked
 * against fixed values.
 */
#include "game/botmind/notes.h"

#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "game/recording/recording_testing.h"

namespace tarvik::botmind {
namespace {

using namespace std::chrono_literals;

// Note lines as the recording hands them out.
std::vector<recording::Bytes> lines(const std::vector<std::string>& texts) {
  // The copy lives behind a shared pointer that goes into the Bytes next to its view. Views into
  // the parameter would dangle after the call, as the tests pass temporary lists.
  auto hold = std::make_shared<std::vector<std::string>>(texts);
  std::vector<recording::Bytes> out;
  for (const auto& t : *hold)
    out.emplace_back(hold, std::span(reinterpret_cast<const uint8_t*>(t.data()), t.size()));
  return out;
}

TEST(BotNotes, FoldKeepsTheLatestOfEachAndSkipsBadLines) {
  const auto snap = Fold(lines({
      R"(m{"id":4,"n":"Ana","c":"mago","l":3,"x":10,"g":5,"m":1,"px":20,"py":30,"o":{"k":"cazar"}})",
      R"(m{"id":4,"n":"Ana","l":4,"o":{"k":"vender","yy":7},"bi":[]})",
      R"(m{"id":5,"n":"Bo","l":2.5})",  // a float where an integer goes: the whole line
      R"(m{"id":6,"n":"Cy","L":9})",    // keys are exact: "L" is not "l"
      R"(p{"id":4,"at":900,"c":2,"y":"best","o":[[2,100,1.5,0.1,3,4,1],[9,50,1,0,0,0,2,7,8]]})",
      R"(p{"id":8,"at":900,"c":2,"y":"none"})",  // no mind for bot 8
      "m",                                       // nothing after the kind
      "m[1,2]",
      "x{}",
      "",
      R"(r{"g":0.7,"b":[{"lo":1,"hi":5,"r":[[3,900,40,0.1234,2,0.5,0.25,1]]}]})",
  }));
  // Bots 4 and 6 remain: the 2.5 discards bot 5's line, and a pick alone creates no mind for bot
  // 8.
  ASSERT_EQ(snap.Minds.size(), 2u);
  const Mind& ana = snap.Minds.at(4);
  EXPECT_EQ(ana.Level, 4);
  EXPECT_EQ(ana.Class, "");  // the later line replaced the earlier whole
  EXPECT_EQ(ana.Goal.Kind, "vender");
  EXPECT_EQ(ana.Goal.Y, 7);
  ASSERT_TRUE(ana.Vault.has_value());  // present though empty
  EXPECT_TRUE(ana.Vault->empty());
  EXPECT_FALSE(ana.Lumber.has_value());
  ASSERT_TRUE(ana.Pick.has_value());
  ASSERT_EQ(ana.Pick->Options.size(), 2u);
  // The seventh number is a set of bits: 1 gives Good, 2 gives Full. The eighth and ninth, 7 and 8
  // in the second option, are Learned and Walk.
  EXPECT_TRUE(ana.Pick->Options[0].Good);
  EXPECT_EQ(ana.Pick->Options[0].Learned, 0);  // seven numbers: learned and walk stay 0
  EXPECT_TRUE(ana.Pick->Options[1].Full);
  EXPECT_EQ(ana.Pick->Options[1].Walk, 8);
  // An unknown key does not spoil its line: bot 6 is kept, with the level at its default.
  EXPECT_EQ(snap.Minds.at(6).Level, 0);
  EXPECT_FALSE(snap.Board.has_value());
  ASSERT_TRUE(snap.Ranking.has_value());
  const Rank& rank = snap.Ranking->Bands[0].Ranking[0];
  // Chosen is the eighth number of the entry and GoldH the third.
  EXPECT_EQ(rank.Chosen, 1);
  EXPECT_EQ(rank.FitExpH, 0);  // eight numbers
  EXPECT_EQ(rank.GoldH, 40);
}

TEST(BotNotes, BoardsAbsentDifferFromEmpty) {
  EXPECT_TRUE(Fold(lines({})).Empty());
  // An object is no board, and broken JSON after the kind letter is skipped, so neither line makes
  // the board present.
  EXPECT_TRUE(Fold(lines({"b{}", "bnull]"})).Empty());
  for (const char* line : {"b[]", "bnull"}) {
    const auto snap = Fold(lines({line}));
    EXPECT_FALSE(snap.Empty()) << line;
    ASSERT_TRUE(snap.Board.has_value()) << line;
    EXPECT_TRUE(snap.Board->empty()) << line;
  }
  const auto board = Fold(lines({R"(b[{"p":3,"h":2,"b":4.5}])", R"(b[{"p":3,"h":"x"}])"}));
  // The second line has a string for its count and fails whole, so the board of the first line
  // stays.
  ASSERT_EQ(board.Board->size(), 1u);
  EXPECT_EQ((*board.Board)[0].Hunters, 2);
}

TEST(BotNotes, ArrayFormsNeedTheirLengthAndWholeRanges) {
  // An option needs at least seven numbers. A number too large for its integer field or a string
  // among them refuses the whole array.
  const struct {
    const char* json;
    bool ok;
  } options[] = {
      {"[1,2,3,4,5,6]", false},       {"[1,2,3,4,5,6,3]", true},      {"[1,2,3,4,5,6,3,9]", true},
      {"[1e300,2,3,4,5,6,3]", false}, {"[1,2,\"x\",4,5,6,3]", false}, {"{}", false},
  };
  for (const auto& c : options) {
    const auto got = json::Decode<Option>(c.json);
    EXPECT_EQ(got.has_value(), c.ok) << c.json;
  }
  // Array forms cut fractions toward zero where the object form of a mind refuses them: -2.9
  // becomes -2, and 3.9 becomes 3, which sets both the Good and the Full bit.
  const auto option = *json::Decode<Option>("[-2.9,100.7,1,2,3,4,3.9,5,6]");
  EXPECT_EQ(option.Place, -2);
  EXPECT_EQ(option.ExpH, 100);
  EXPECT_TRUE(option.Good && option.Full);
  EXPECT_EQ(option.Learned, 5);

  EXPECT_FALSE(json::Decode<Rank>("[1,2,3,4,5,6,7]").has_value());
  // Eight numbers are enough for a rank; FitExpH is the optional ninth.
  EXPECT_EQ(json::Decode<Rank>("[1,2,3,4,5,6,7,8,9]")->FitExpH, 9);
  EXPECT_FALSE(json::Decode<Stack>(R"(["lobo"])").has_value());
  // A stack needs a name and an amount; what follows them is ignored.
  EXPECT_EQ(json::Decode<Stack>(R"(["lobo",3,"más"])")->Amount, 3);
  const auto tooShort = json::Decode<Stack>(R"(["lobo"])");
  EXPECT_TRUE(tooShort.error().Is(kNotNote));
  EXPECT_EQ(tooShort.error().Text(), "not a note of the minds of bots");

  // Ranks write their floats to three decimals and FitExpH last; options unrounded.
  EXPECT_EQ(
      *json::Encode(Rank{.Place = 1, .ExpH = 2, .FitExpH = 9, .GoldH = 3, .Risk = 0.12345, .Chosen = 0.0004}),
      "[1,2,3,0.123,0,0,0,0,9]");
  // Good alone is written as 1 in the seventh place, and Learned and Walk follow even when zero.
  EXPECT_EQ(*json::Encode(Option{.Place = 1, .ExpH = 2, .Worth = 0.12345, .Good = true}),
            "[1,2,0.12345,0,0,0,1,0,0]");
}

TEST(BotNotes, BandsAndGoodGrounds) {
  const struct {
    int64_t level;
    // Bands are five levels wide from level 1, so 5 is still in band 0 and 6 opens band 1. Levels
    // below 1 fall into band 0.
    int64_t band;
  } bands[] = {{0, 0}, {1, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {-4, 0}};
  for (const auto& c : bands) EXPECT_EQ(BandOf(c.level), c.band) << c.level;

  Ranking ranking{.GoodShare = 0.7,
                  .Bands = {{.Low = 0, .Ranking = {}}, {.Low = 6}, {.Low = 11, .High = 15}}};
  EXPECT_EQ(ranking.Band(0), &ranking.Bands[0]);
  EXPECT_EQ(ranking.Band(1), &ranking.Bands[1]);
  EXPECT_EQ(ranking.Band(3), nullptr);
  EXPECT_EQ(ranking.Last(), 2);
  EXPECT_EQ(Ranking{}.Last(), -1);

  Band band{.Ranking = {{.ExpH = 100, .Risk = 0.1},
                        {.ExpH = 70, .Risk = 0.15},
                        {.ExpH = 69, .Risk = 0},
                        {.ExpH = 90, .Risk = 0.16}}};
  // With a share of 0.7 and 100 in the first entry, 70 is just enough and 69 is not. Risk is a
  // separate bar: 0.15 passes, while 0.16 fails in spite of its 90.
  EXPECT_EQ(band.Good(0.7), (std::vector<bool>{true, true, false, false}));
  band.Ranking[0].ExpH = 0;
  // Only the first entry changed, yet 70 fails now too, although it is more than 0.7 of the 90
  // still in the list. The first entry is the measure, and with zero there nothing is good.
  EXPECT_EQ(band.Good(0.7), (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(Band{}.Good(0.7).empty());
}

TEST(BotNotes, WhyTexts) {
  EXPECT_EQ(WhyText("best"), "la mejor, y tiene lugar");
  EXPECT_EQ(WhyText("draw"), "todas llenas: sorteo según lo que rinde cada una");
  // A word without a text of its own comes back unchanged.
  EXPECT_EQ(WhyText("misterio"), "misterio");
}

// A snapshot sees only the notes of the block that holds its moment, and fills the options'
// names from the grounds.
TEST(BotNotes, OpenAndSnapshotsFromARecording) {
  using namespace recording::testing;
  const std::string header =
      R"({"Format":1,"Notes":{"grounds":[{"p":2,"n":"Cueva","m":3,"x":1,"y":1,"a":[0,0,5,5],"c":[["lobo",4]]}]}})";
  const std::string mind = R"(m{"id":4,"n":"Ana","l":3,"o":{"k":"cazar"}})";
  const std::string pick = R"(p{"id":4,"at":10,"c":2,"y":"best","o":[[2,1,1,1,1,1,1],[7,1,1,1,1,1,0]]})";
  const auto rec =
      *recording::Recording::FromBytes(File(header, {BlockOf(0, 100, {}, {{10, mind, {0}}, {20, pick, {0}}}),
                                                     BlockOf(100, 200, {}, {{150, "b[]", {0}}})}));
  const auto notes = Open(rec);
  ASSERT_TRUE(notes.has_value());
  ASSERT_EQ(notes->Grounds().size(), 1u);
  EXPECT_EQ(notes->Grounds()[0].Prey, (std::vector<Stack>{{"lobo", 4}}));
  // At 15 ms the mind noted at 10 counts and the pick noted at 20 does not yet.
  EXPECT_TRUE(notes->At(15ms).Minds.at(4).Pick == std::nullopt);
  const auto snap = notes->At(50ms);
  const auto& options = snap.Minds.at(4).Pick->Options;
  EXPECT_EQ(options[0].Name, "Cueva");
  EXPECT_EQ(options[0].Map, 3);
  // No ground in the header has the number 7, so this option keeps an empty name.
  EXPECT_EQ(options[1].Name, "");
  const auto later = notes->At(160ms);
  EXPECT_TRUE(later.Minds.empty());  // Ana was not noted again in the second block
  EXPECT_TRUE(later.Board.has_value());

  // The header must hold a list of grounds, which may be empty; a missing, null or differently
  // typed one keeps the notes from opening.
  const struct {
    const char* notes;
    bool opens;
  } headers[] = {{"", false},
                 {R"("Notes":null,)", false},
                 {R"("Notes":{},)", false},
                 {R"("Notes":{"grounds":null},)", false},
                 {R"("Notes":{"grounds":7},)", false},
                 {R"("Notes":{"grounds":[]},)", true}};
  for (const auto& c : headers) {
    const auto r = *recording::Recording::FromBytes(File(std::string("{") + c.notes + R"("Format":1})", {}));
    EXPECT_EQ(Open(r).has_value(), c.opens) << c.notes;
  }
}

}  // namespace
}  // namespace tarvik::botmind
