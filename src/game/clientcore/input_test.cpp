/*
 * Checks the input detectors with short call sequences whose later results depend on the earlier
 * calls, and Wrap with fixed cases followed by generated byte strings. The generated texts are
 * checked against general properties instead of expected lines.
 */
#include "game/clientcore/input.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "foundation/text/utf8.h"

namespace tarvik::clientcore {
namespace {

using world::Heading;

TEST(Input, WalkKeyPolicies) {
  WalkKeys fixed;
  // The result is ignored; the call makes west the older key before north joins it.
  fixed.Choose(false, false, false, true);
  EXPECT_EQ(fixed.Choose(true, false, false, true), Heading::North);
  WalkKeys latest;
  latest.Latest = true;
  latest.Choose(false, false, false, true);
  EXPECT_EQ(latest.Choose(true, false, false, true), Heading::North);
  // Letting go of west drops it from the press order, so pressing it again makes it the newest.
  latest.Choose(true, false, false, false);
  EXPECT_EQ(latest.Choose(true, false, false, true), Heading::West);
  EXPECT_FALSE(latest.Choose(false, false, false, false));
}

TEST(Input, DoubleClicksAndReleases) {
  Clicker clicker;
  EXPECT_FALSE(clicker.Double(3, 10));
  EXPECT_TRUE(clicker.Double(3, 12));
  // The click at 12 already completed a pair, so this one counts as a first click.
  EXPECT_FALSE(clicker.Double(3, 14));
  KeyRelease keys;
  keys.Scan(1, {"a", "b"});
  EXPECT_EQ(keys.Scan(2, {"a"}), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(keys.Scan(4, {}).empty());  // a tick was skipped
  // The skipped scan still stored its empty set, so this consecutive scan has nothing to release.
  keys.Scan(5, {"zeta", "alfa", "mu"});
  EXPECT_EQ(keys.Scan(6, {"mu"}), (std::vector<std::string>{"alfa", "zeta"}));
}

TEST(Input, Wrap) {
  EXPECT_EQ(Wrap("abcdefgh", 3), (std::vector<std::string>{"abc", "def", "gh"}));
  EXPECT_EQ(Wrap("uno dos tres", 7), (std::vector<std::string>{"uno dos", "tres"}));
  EXPECT_TRUE(Wrap("", 5).empty());
  EXPECT_EQ(Wrap("  a  ", 9), (std::vector<std::string>{"  a  "}));
  EXPECT_EQ(Wrap("ñññññ", 2), (std::vector<std::string>{"ññ", "ññ", "ñ"}));  // code points
  EXPECT_EQ(Wrap("\xff\xff\xff", 2).size(), 2u);                             // invalid bytes count one each
  // "g" and "hi" would need 4 code points with the space between them, so they take separate
  // lines.
  EXPECT_EQ(Wrap("ab abcdefg hi", 3), (std::vector<std::string>{"ab", "abc", "def", "g", "hi"}));
  EXPECT_EQ(Wrap("abcdef", 3), (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(Wrap("a b c", 0), (std::vector<std::string>{"a", "b", "c"}));  // width at least 1
  EXPECT_TRUE(Wrap(" \t\n ", 2).empty());
  // The second word counts 3: one whole character and two stray bytes. The cut after 2 therefore
  // falls inside the unfinished sequence.
  EXPECT_EQ(Wrap("\xe2\x82 \xe2\x82\xac\xe2\x82", 2),
            (std::vector<std::string>{"\xe2\x82", "\xe2\x82\xac\xe2", "\x82"}));
}

// Whatever the bytes, broken UTF-8 included: no line is longer than the width, none is empty, and
// every byte that is not white space comes out once and in order.
TEST(Input, WrapKeepsEveryByteOfAnyText) {
  // Bytes are picked one at a time, so multibyte characters come out whole, cut short or out of
  // order.
  constexpr std::string_view kAlphabet = "ab \t\xc3\xb1\xff\xe2\x82\xac";
  const auto solid = [](std::string_view s) {
    std::string out;
    for (const char c : s) {
      if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    }
    return out;
  };
  // The fixed start value gives the same texts on every run, so a failure can be repeated.
  uint32_t state = 3;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    state = state * 1664525u + 1013904223u;
    // The top four bits give lengths from 0 to 15, empty text included.
    const size_t length = state >> 28;
    for (size_t i = 0; i < length; ++i) {
      state = state * 1664525u + 1013904223u;
      text += kAlphabet[(state >> 16) % kAlphabet.size()];
    }
    // Widths cycle through 1 to 6.
    const int64_t width = round % 6 + 1;
    const auto lines = Wrap(text, width);
    std::string joined;
    for (const std::string& line : lines) {
      joined += line;
      if (lines.size() == 1 && line == text) continue;  // short enough to stay whole
      EXPECT_FALSE(line.empty()) << text;
      EXPECT_LE(text::CountCodePoints(line), static_cast<size_t>(width)) << text;
    }
    // White space is removed from both sides because Wrap may drop it or put a single space in its
    // place.
    EXPECT_EQ(solid(joined), solid(text)) << text << " at " << width;
  }
}

}  // namespace
}  // namespace tarvik::clientcore
