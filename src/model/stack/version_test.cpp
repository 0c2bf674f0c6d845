/*
 * Checks ranges against versions in tables, first those that read, with the expected answer, then
 * texts that do not, with the exact message.
 */
#include "model/stack/version.h"

#include <gtest/gtest.h>

namespace tarvik::stack {
namespace {

TEST(Version, SatisfiesRanges) {
  struct Row {
    std::string_view version, range;
    bool holds;
  };
  // Missing numbers are 0, so 1.6 equals 1.6.0 and ">1.6" does not admit it. "+1.6" and "1.-0.0"
  // read as well: a plus sign is accepted, and -0 is 0, which is not negative.
  const Row rows[] = {
      {"1.6.0", ">=1.0, <2.0", true},  {"1.6.0", "^1.2", true},   {"1.6.0", "~1.6", true},
      {"1.6.0", "1.6", true},          {"1.6.0", "=1.6.0", true}, {"1.6.0", "^2", false},
      {"1.6.0", "~1.5", false},        {"1.6.0", ">1.6", false},  {"1.6.0", "1.6.1", false},
      {"1.5.9", "~1.5", true},         {"1.5.9", "^1.0", true},   {"1.5.9", "~1.4", false},
      {"1.6.0", ">= 1.0 , < 2", true}, {"+1.6", "<=1.6.0", true}, {"1.-0.0", "=1", true},
  };
  for (const Row& r : rows) {
    auto result = Satisfies(r.version, r.range);
    ASSERT_TRUE(result) << r.range << ": " << result.error().Text();
    EXPECT_EQ(*result, r.holds) << r.version << " " << r.range;
  }
}

TEST(Version, TextsThatDoNotRead) {
  // The message quotes what is left after the operator: "=>1" loses its "=" and ">1" fails to
  // read.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"", "version \"\""},         {">=1.0,", "version \"\""},
      {"=>1", "version \">1\""},    {"1.2.3.4", "version \"1.2.3.4\""},
      {"1..2", "version \"1..2\""}, {"1.a", "version \"1.a\""},
      {"-1", "version \"-1\""},
  };
  for (const auto& [range, message] : rows) {
    auto result = Satisfies("1.0.0", range);
    ASSERT_FALSE(result) << range;
    EXPECT_EQ(result.error().Text(), message);
  }
  // Called directly, ParseVersion quotes the text with its spaces, although it trims them before
  // reading.
  EXPECT_EQ(ParseVersion(" 1.x ").error().Text(), "version \" 1.x \"");
  EXPECT_EQ(ParseVersion(" 1.6 ").value(), (Version{1, 6, 0}));
  // Admits answers false where Satisfies gives an error.
  EXPECT_FALSE(Admits("1.0.0", "=>1"));
}

}  // namespace
}  // namespace tarvik::stack
