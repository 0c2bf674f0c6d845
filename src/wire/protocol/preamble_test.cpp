/*
 * Checks the question's exact bytes and runs answers built in memory through the reader, comparing
 * whole error texts. Answer builds the bytes, Read parses them and ErrorOf reduces the outcome to
 * a text. The remaining tests cover what callers depend on: the bytes after an answer stay unread,
 * and error kinds survive the wrapping.
 */
#include "wire/protocol/preamble.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik::protocol {
namespace {

// By default the head gives the body's true size; passing claimed makes the two disagree, as in an
// answer that is cut off.
std::string Answer(std::string_view body, uint8_t version = 1, size_t claimed = std::string::npos) {
  const size_t size = claimed == std::string::npos ? body.size() : claimed;
  std::string out = "vexal engine";
  out += char(version);
  out += char(size & 0xFF);
  out += char(size >> 8);
  out += body;
  return out;
}

Result<Engine> Read(const std::string& bytes) {
  files::BytesReader reader(bytes);
  return ReadPreambleAnswer(reader);
}

// A successful read gives "(read)", which matches no expected error, so an answer accepted by
// mistake fails the comparison.
std::string ErrorOf(const std::string& bytes) {
  auto answer = Read(bytes);
  return answer ? "(read)" : answer.error().Text();
}

TEST(Preamble, Request) {
  const auto request = PreambleRequest();
  const std::string text(reinterpret_cast<const char*>(request.data()), request.size());
  // The length is passed explicitly because the text starts with a zero byte and would otherwise
  // end up empty.
  EXPECT_EQ(text, std::string("\0\0vexal engine\1", 15));
}

TEST(Preamble, ReadsTheAnswerAndNothingMore) {
  const std::string bytes =
      Answer(
          R"({"CODE": "ab-12", "commit": "c0ffee", "built": "2026-01-01T00:00:00Z", "protocol": 16, "x": [1]})") +
      "framed traffic";
  files::BytesReader reader(bytes);
  auto engine = ReadPreambleAnswer(reader);
  ASSERT_TRUE(engine) << engine.error().Text();
  EXPECT_EQ(engine->Code, "ab-12");
  EXPECT_EQ(engine->Commit, "c0ffee");
  EXPECT_EQ(engine->Built, "2026-01-01T00:00:00Z");
  EXPECT_EQ(engine->Protocol, 16);
  // The leftover text must be complete; a reader that fetched ahead would have swallowed part of
  // it.
  EXPECT_EQ(*files::ReadAll(reader), "framed traffic");
}

TEST(Preamble, BodyLimit) {
  std::string body = R"({"code": "dev", "pad": ")";
  // The 2 leaves room for the closing quote and brace, so the body is exactly 4096 bytes, the
  // largest size accepted. One more space makes it 4097.
  body += std::string(4096 - body.size() - 2, 'x') + "\"}";
  ASSERT_EQ(body.size(), 4096u);
  EXPECT_TRUE(Read(Answer(body)));
  EXPECT_EQ(ErrorOf(Answer(body + " ", 1)), "preamble: an answer of 4097 bytes");
}

TEST(Preamble, Faults) {
  struct Case {
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {std::string("vexal engime\1\0\0", 15), "preamble: not an answer of the engine"},
      {Answer("{}", 0), "preamble: answer in a version not asked for: 0"},
      {Answer("{}", 2), "preamble: answer in a version not asked for: 2"},
      {Answer(R"({"code": ""})"), R"(preamble: "" is not the code of an engine)"},
      {Answer(R"({"code": "Dev"})"), R"(preamble: "Dev" is not the code of an engine)"},
      {Answer(R"({"code": "a_b"})"), R"(preamble: "a_b" is not the code of an engine)"},
      {Answer(R"({"code": "ñ"})"), R"(preamble: "ñ" is not the code of an engine)"},
      {Answer("{\"code\": \"" + std::string(65, 'a') + "\"}"),
       "preamble: \"" + std::string(65, 'a') + "\" is not the code of an engine"},
      {Answer(R"({"code": "dev", "protocol": 65536})"),
       "preamble: protocol: want a whole number from 0 to 65535"},
      {Answer(R"({"code": "dev", "protocol": -1})"),
       "preamble: protocol: want a whole number from 0 to 65535"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.bytes), c.error);
  auto version = Read(Answer("{}", 2));
  // Looks for the kind rather than the text, which shows that it is kept beneath the added version
  // number.
  EXPECT_TRUE(version.error().Is(kPreambleVersion));
  // An empty body is no JSON object.
  EXPECT_TRUE(ErrorOf(Answer("")).starts_with("preamble: "));
  EXPECT_FALSE(Read(Answer("")));
}

TEST(Preamble, EndsOfStreamKeepTheirKind) {
  auto none = Read("");
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().Is(kEndOfStream));
  EXPECT_EQ(none.error().Text(), "preamble: end of stream");
  // Eight of the head's 15 bytes arrive, so this is an unexpected end, not the plain end of an
  // empty stream.
  auto part = Read("vexal en");
  ASSERT_FALSE(part);
  EXPECT_TRUE(part.error().Is(kUnexpectedEnd));
  // The head promises ten bytes and only two follow, so the stream ends inside the body.
  auto body = Read(Answer("{}", 1, 10));
  ASSERT_FALSE(body);
  EXPECT_TRUE(body.error().Is(kUnexpectedEnd));
}

}  // namespace
}  // namespace tarvik::protocol
