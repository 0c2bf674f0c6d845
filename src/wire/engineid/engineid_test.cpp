/*
 * Pins two rules: a build without stamps reads as "dev" throughout, and engine codes keep to their
 * length and alphabet.
 */
#include "wire/engineid/engineid.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik::engineid {
namespace {

TEST(EngineId, EmptyStampsReadDev) {
  const Info dev = Stamped("", "", "");
  EXPECT_EQ(dev.Code, "dev");
  EXPECT_EQ(dev.Commit, "dev");
  EXPECT_EQ(dev.Built, "dev");
  EXPECT_TRUE(dev.Dev());
  const Info shipped = Stamped(std::string(64, 'a'), "0123abcd", "2026-01-02T03:04:05Z");
  EXPECT_FALSE(shipped.Dev());
  EXPECT_EQ(shipped.Built, "2026-01-02T03:04:05Z");
  // Holds with or without stamps in the test program, because "dev" is itself a valid code.
  EXPECT_TRUE(ValidCode(Current().Code));
}

TEST(EngineId, Codes) {
  for (const std::string& code :
       {std::string("dev"), std::string("a"), std::string(64, '9'), std::string("a-1-b")}) {
    EXPECT_TRUE(ValidCode(code)) << code;
  }
  // 65 characters is one past the limit, and the bytes of "ñ" fall outside the ASCII ranges.
  for (const std::string& code : {std::string(""), std::string(65, 'a'), std::string("Dev"),
                                  std::string("a_b"), std::string("ñ"), std::string("a b")}) {
    EXPECT_FALSE(ValidCode(code)) << code;
  }
}

}  // namespace
}  // namespace tarvik::engineid
