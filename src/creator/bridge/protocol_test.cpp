#include "creator/bridge/protocol.h"

#include <gtest/gtest.h>

#include "foundation/text/encoding.h"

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

// A picture of several slices, not a multiple of three bytes long, between two texts: the slices
// join into one line whose picture decodes to the same bytes.
TEST(WriteCallReply, SlicesJoinIntoTheWholeLine) {
  std::vector<uint8_t> picture(kReplySlice * 2 + 7);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 131 + i / 977);
  std::vector<std::string> slices;
  WriteCallReply("\"7\"", {{.Text = "antes"}, {.Image = picture, .MIME = "image/png"}, {.Text = "después"}},
                 false, [&slices](std::string_view slice) { slices.emplace_back(slice); });
  ASSERT_GE(slices.size(), 3u);
  for (size_t i = 0; i + 1 < slices.size(); ++i) EXPECT_LE(slices[i].size(), kReplySlice + 4096) << i;
  std::string line;
  for (const std::string& slice : slices) line += slice;
  ASSERT_TRUE(line.ends_with("}\n"));
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(
      line,
      R"({"jsonrpc":"2.0","id":"7","result":{"content":[{"type":"text","text":"antes"},{"type":"image","data":")" +
          text::Base64(std::as_bytes(std::span(picture))) +
          R"(","mimeType":"image/png"},{"type":"text","text":"después"}],"isError":false}})" + "\n");
}

TEST(WriteCallReply, NoPiecesIsOneEmptyTextInOneSlice) {
  std::vector<std::string> slices;
  WriteCallReply("", {}, true, [&slices](std::string_view slice) { slices.emplace_back(slice); });
  EXPECT_EQ(
      slices,
      (std::vector<std::string>{
          R"({"jsonrpc":"2.0","id":null,"result":{"content":[{"type":"text","text":""}],"isError":true}})"
          "\n"}));
}

}  // namespace
}  // namespace tarvik::bridge
