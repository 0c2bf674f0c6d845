#include "creator/bridge/protocol.h"

#include <gtest/gtest.h>

namespace tarvik::bridge {
namespace {

// Tools write their schemas by hand, over several lines: the members keep their own text, but
// every message must still be one line.
TEST(SchemaOf, NestedMembersKeepTheirTextOnOneLine) {
  const std::string schema = SchemaOf(
      "{\"type\": \"object\",\n \"properties\": {\n\"mapa\": {\"type\": \"integer\"},\r\n"
      "\"x\": {\"type\": \"integer\", \"description\": \"a\\nb\"}},\n \"required\": [\"mapa\"]}");
  EXPECT_EQ(schema.find('\n'), std::string::npos) << schema;
  EXPECT_EQ(schema.find('\r'), std::string::npos) << schema;
  EXPECT_EQ(schema,
            "{\"type\":\"object\",\"properties\":{ \"mapa\": {\"type\": \"integer\"},  \"x\": {\"type\": "
            "\"integer\", "
            "\"description\": \"a\\nb\"}},\"required\":[\"mapa\"]}");
}

}  // namespace
}  // namespace tarvik::bridge
