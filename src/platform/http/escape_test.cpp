/*
 * Runs both escapers over one table, so that each row shows where a path segment and a query value
 * differ.
 */
#include "platform/http/escape.h"

#include <gtest/gtest.h>

namespace tarvik::http {
namespace {

TEST(Escape, PathSegmentsAndQueryValues) {
  struct Row {
    std::string_view text, segment, query;
  };
  // The last row ends in a two-byte UTF-8 letter, escaped one byte at a time.
  const Row rows[] = {
      {"mundo-1_a.b~", "mundo-1_a.b~", "mundo-1_a.b~"},
      {"a/b?c#d", "a%2Fb%3Fc%23d", "a%2Fb%3Fc%23d"},
      {"a b", "a%20b", "a+b"},
      {"a+b&c=d:e@f$", "a+b&c=d:e@f$", "a%2Bb%26c%3Dd%3Ae%40f%24"},
      {"%;,ñ", "%25%3B%2C%C3%B1", "%25%3B%2C%C3%B1"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EscapePathSegment(row.text), row.segment) << row.text;
    EXPECT_EQ(EscapeQueryValue(row.text), row.query) << row.text;
  }
}

}  // namespace
}  // namespace tarvik::http
