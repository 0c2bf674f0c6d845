/*
 * Tests signature lines from end to end with a key pair generated for each test. The fixture signs
 * a small file under a chosen domain, and the tests pass the line, whole or altered, to the
 * verifying functions. Refusals are compared by full text and by kind, since callers may depend on
 * either. The last tests cover the domains and the key table that verification rests on.
 */
#include "online/artifacts/signature.h"

#include <gtest/gtest.h>

#include "foundation/buildinfo/buildinfo.h"
#include "foundation/text/encoding.h"

namespace tarvik::artifacts {
namespace {

class SignatureTest : public ::testing::Test {
 protected:
  // Members are initialized in the order of their declaration, so pair must stay declared before
  // keys, which is built from it.
  SignatureTest() : pair(*crypto::GenerateKeyPair()), keys{{KeyID(pair.Public), pair.Public}} {}
  // Joins domain and bytes the way Verify does. A given id replaces the real one only in the text
  // of the line; the signature itself stays good.
  std::string line(std::string_view domain, std::string_view bytes, std::string_view id = {}) const {
    const auto signature = crypto::Sign(pair.Private, std::string(domain) + std::string(bytes));
    return fmt::format("vexal-sig 1 {} {}", id.empty() ? KeyID(pair.Public) : id,
                       text::Base64(signature.Bytes));
  }
  crypto::KeyPair pair;
  Keyring keys;
  const std::string file = "{\"format\": 1}\n";
};

TEST_F(SignatureTest, AValidLineVerifiesWithOrWithoutItsLineEnd) {
  const std::string signed_ = line(buildinfo::EngineManifestDomain(), file);
  // Blanks around the fields are accepted, and a CR before the LF counts as a blank.
  for (const std::string& form : {signed_, signed_ + "\n", signed_ + "\r\n", "  " + signed_ + " \t\n"}) {
    EXPECT_TRUE(VerifyEngineManifest(keys, file, form)) << form;
  }
  EXPECT_EQ(KeyID(pair.Public).size(), 16u);
}

TEST_F(SignatureTest, EachRefusalIsToldAndWrapsTheRightKind) {
  const std::string good = line(buildinfo::MinimumEngineDomain(), file);
  struct Row {
    const char* name;
    std::string signature;
    std::string text;
  };
  const std::string sig = good.substr(good.rfind(' ') + 1);
  // "too long" is padded with spaces to 1025 bytes, so its four fields are still right and only
  // the size refuses it. "three fields" lacks the key id. The unknown id has 20 digits, of which
  // the message shows 16. "AAAA" is proper base64 but decodes to 3 bytes, not 64.
  const Row rows[] = {
      {"second line", good + "\n\n",
       "motor/minimum.json: its signature is not valid (not an vexal-sig 1 line)"},
      {"too long", good + std::string(1025 - good.size(), ' '),
       "motor/minimum.json: its signature is not valid (1025 bytes)"},
      {"three fields", "vexal-sig 1 " + sig,
       "motor/minimum.json: its signature is not valid (not an vexal-sig 1 line)"},
      {"other format", "vexal-sig 2 " + KeyID(pair.Public) + " " + sig,
       "motor/minimum.json: its signature is not valid (not an vexal-sig 1 line)"},
      {"unknown key", line(buildinfo::MinimumEngineDomain(), file, "0123456789abcdef0123"),
       "motor/minimum.json: its signature is not valid (key \"0123456789abcdef\", which this program does "
       "not "
       "trust)"},
      {"short signature", "vexal-sig 1 " + KeyID(pair.Public) + " AAAA",
       "motor/minimum.json: its signature is not valid (not 64 bytes of base64)"},
      {"other kind", line(buildinfo::EngineManifestDomain(), file),
       "motor/minimum.json: its signature is not valid (key " + KeyID(pair.Public) +
           "): it was changed or signed by another"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto verified = VerifyMinimum(keys, file, row.signature);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().Text(), row.text);
    EXPECT_TRUE(verified.error().Is(kBadSignature));
    EXPECT_FALSE(verified.error().Is(kUnsigned));
  }
  EXPECT_TRUE(VerifyMinimum(keys, file, good));
  // One added space changes the signed bytes; the check after it leaves the bytes alone and
  // changes only the domain.
  EXPECT_FALSE(VerifyMinimum(keys, file + " ", good));
  EXPECT_FALSE(VerifyLatest(keys, file, good));
  EXPECT_EQ(good.size() <= 1024, true);
}

TEST_F(SignatureTest, BlankOrEmptyIsUnsignedAndAnEmptyKeyringTrustsNothing) {
  for (const char* blank : {"", " \n\t\r\n"}) {
    auto verified = VerifyLatest(keys, file, blank);
    ASSERT_FALSE(verified);
    EXPECT_TRUE(verified.error().Is(kUnsigned));
    EXPECT_EQ(verified.error().Text(), "motor/latest.json: it is not signed");
  }
  // The line itself is correct, so the empty keyring is the one reason for the refusal.
  auto untrusted = VerifyLatest({}, file, line(buildinfo::LatestEngineDomain(), file));
  ASSERT_FALSE(untrusted);
  EXPECT_NE(untrusted.error().Text().find("which this program does not trust"), std::string::npos);
}

TEST_F(SignatureTest, TheDomainLinesAreDistinctLinesOfTheirLengths) {
  // Three different lengths mean that no two domains are equal.
  EXPECT_EQ(buildinfo::EngineManifestDomain().size(), 24u);
  EXPECT_EQ(buildinfo::MinimumEngineDomain().size(), 23u);
  EXPECT_EQ(buildinfo::LatestEngineDomain().size(), 22u);
  for (const std::string_view domain : {buildinfo::EngineManifestDomain(), buildinfo::MinimumEngineDomain(),
                                        buildinfo::LatestEngineDomain()}) {
    // The first LF is the last byte, so no domain can be the beginning of another, and the point
    // where the domain ends and the file starts is never in doubt.
    EXPECT_EQ(domain.find('\n'), domain.size() - 1);
  }
}

TEST_F(SignatureTest, TheKeyTableIsCheckedByIdAndLength) {
  const std::string text = text::Base64(pair.Public.Bytes);
  auto parsed = ParseKeys({{KeyID(pair.Public), text}});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->at(KeyID(pair.Public)), pair.Public);
  // The key has the right length here, so the comparison of ids fails. "AAAA" below is refused for
  // its length before an id is computed.
  EXPECT_EQ(ParseKeys({{"0000000000000000", text}}).error().Text(),
            "artifacts: trusted key 0000000000000000 has id " + KeyID(pair.Public));
  EXPECT_EQ(ParseKeys({{"id", "AAAA"}}).error().Text(),
            "artifacts: trusted key id is not 32 bytes of base64");
  // The built-in table: a fresh copy each time, holding the build's one key or none.
  Keyring copy = TrustedKeys();
  EXPECT_EQ(copy.size(), buildinfo::TrustedKey().empty() ? 0u : 1u);
  // An entry added to the copy must not reach the keyring that later calls are given.
  copy.emplace("x", pair.Public);
  EXPECT_EQ(TrustedKeys().count("x"), 0u);
}

}  // namespace
}  // namespace tarvik::artifacts
