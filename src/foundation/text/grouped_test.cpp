/*
 * Checks Grouped at zero, just below and at the first separator, with negatives, and at both ends
 * of int64_t, where the lowest value has no positive counterpart in the type.
 */
#include "foundation/text/grouped.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarvik::text {
namespace {

TEST(Grouped, PutsDotsBetweenGroupsOfThree) {
  const std::pair<int64_t, std::string> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1.000"},
      {-1500, "-1.500"},
      {1234567, "1.234.567"},
      {-100000, "-100.000"},
      {std::numeric_limits<int64_t>::max(), "9.223.372.036.854.775.807"},
      {std::numeric_limits<int64_t>::min(), "-9.223.372.036.854.775.808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(Grouped(value), text) << value;
}

}  // namespace
}  // namespace tarvik::text
