/*
 * Pins down the panels' small texts at their edges: rounding ties, negative and non-finite
 * numbers, saturation, and names with multi-byte letters. Most tests walk a table of inputs and
 * expected results, and print the input when one fails.
 */
#include "ui/spectator/bots/texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvik::bots {
namespace {

using namespace std::chrono_literals;

TEST(BotsTexts, DecimalRoundsTheExactValueToATenth) {
  const std::pair<double, std::string> cases[] = {
      {1.5, "1,5"},  {2.0, "2"},      {0.25, "0,2"},  // an exact tie goes to the even digit
      {0.35, "0,3"},                                  // 0.35 lies just below its tie
      {0.15, "0,1"}, {0.05, "0,1"},                   // 0.05 lies just above its tie
      {2.25, "2,2"}, {2.75, "2,8"},   {0.04, "0"},         {12.46, "12,5"},
      {-0.04, "0"},  {-1.25, "-1,2"}, {std::nan(""), "0"}, {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(Decimal(value), text) << value;
  // 1e300 has 301 digits before the point.
  EXPECT_EQ(Decimal(1e300).size(), 301u);  // every digit, no exponent, no ",0"
}

TEST(BotsTexts, ClockWritesWholeSeconds) {
  const std::pair<recording::Span, std::string> cases[] = {
      {0s, "0:00"},      {59min + 59s, "59:59"}, {1h, "1:00:00"},
      {61900ms, "1:01"}, {-5s, "0:00"},          {25h + 1s, "25:00:01"},
  };
  for (const auto& [span, text] : cases) EXPECT_EQ(Clock(span), text) << span.count();
  // A millisecond is a million nanoseconds, so both ends of the range would overflow if multiplied
  // plainly.
  EXPECT_EQ(MsSpan(std::numeric_limits<int64_t>::max()).count(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(MsSpan(std::numeric_limits<int64_t>::min()).count(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(MsSpan(1500), 1500ms);
}

TEST(BotsTexts, ShortenCountsCharacters) {
  EXPECT_EQ(Shorten("Cueva", 5), "Cueva");
  EXPECT_EQ(Shorten("Cuevas", 5), "Cuev…");
  // "Ñ" takes two bytes in UTF-8, so counting bytes would cut this name too early or split a
  // letter.
  EXPECT_EQ(Shorten("ÑÑÑÑÑÑ", 5), "ÑÑÑÑ…");
  EXPECT_EQ(Shorten("ÑÑÑÑÑ", 5), "ÑÑÑÑÑ");
  const std::string thirty(30, 'a');
  EXPECT_EQ(Shorten(thirty, 24), std::string(23, 'a') + "…");
}

TEST(BotsTexts, NumbersFromTextAndFloatsAreChecked) {
  // The whole text has to be the number: a leading space, a trailing letter or a fraction gives
  // none, and so does a value beyond 64 bits.
  const std::pair<std::string_view, std::optional<int64_t>> reads[] = {
      {"12", 12},
      {"-3", -3},
      {"+7", 7},
      {"", std::nullopt},
      {"x", std::nullopt},
      {"3x", std::nullopt},
      {" 3", std::nullopt},
      {"1.5", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
  };
  for (const auto& [text, value] : reads) EXPECT_EQ(ReadInt(text), value) << text;
  EXPECT_EQ(Percent(0.1234), "12 %");
  // 12.5 + 0.5 is exactly 13, so a half goes up; 12.34 + 0.5 is cut back to 12.
  EXPECT_EQ(Percent(0.125), "13 %");
  EXPECT_EQ(Percent(std::nan("")), "0 %");
  EXPECT_EQ(Percent(1e300), "9223372036854774784 %");  // the largest double below 2^63
  EXPECT_EQ(Percent(-1e300), "-9223372036854775808 %");
  EXPECT_EQ(CutToInt(-2.7), -2);
}

TEST(BotsTexts, ZoneToneSaysHowFullAGroundIs) {
  struct Case {
    int64_t crowd;
    double berths;
    int64_t tone;
  };
  // With 4.5 berths a crowd of 5 fills the ground and 4 does not. Zero berths never count as full.
  const Case cases[] = {{0, 4, 0}, {0, 0, 0}, {4, 4, 2}, {4, 5, 1}, {3, 0, 1}, {5, 4.5, 2}, {4, 4.5, 1}};
  for (const Case& c : cases) EXPECT_EQ(ZoneTone(c.crowd, c.berths), c.tone) << c.crowd << "/" << c.berths;
}

}  // namespace
}  // namespace tarvik::bots
