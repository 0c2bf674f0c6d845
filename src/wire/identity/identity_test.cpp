/*
 * Exercises key files, login tickets, certificate proofs and public key parsing through the
 * functions of identity.h. The key file tests work on real files below the fixture's root(),
 * including a race between threads. A fixed seed makes the signing keys repeatable, while nonces
 * stay random and are read back from the ticket. Encodings are checked with the separate text::
 * helpers.
 */
#include "wire/identity/identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/files/file.h"
#include "foundation/files/stream.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"

namespace tarvik::identity {
namespace {

using files::TestFolder;

constexpr std::string_view kSeed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";

class KeyFiles : public TestFolder {};

// The same seed in lower case with a line feed, and in upper case amid spaces and CRLF line ends,
// must give one key pair.
TEST_F(KeyFiles, ReadsHandEditedKeys) {
  const auto lower = root() / "lower.key";
  const auto upper = root() / "upper.key";
  ASSERT_TRUE(files::WriteInPlace(lower, std::string(kSeed) + "\n"));
  std::string shouting(kSeed);
  for (char& c : shouting) c = char(std::toupper(c));
  ASSERT_TRUE(files::WriteInPlace(upper, "\r\n " + shouting + "\r\n"));
  auto a = LoadOrCreateKey(lower);
  auto b = LoadOrCreateKey(upper);
  ASSERT_TRUE(a) << a.error().Text();
  ASSERT_TRUE(b) << b.error().Text();
  EXPECT_EQ(a->Public, b->Public);
  EXPECT_EQ(text::Hex(a->Private.Seed), kSeed);
}

TEST_F(KeyFiles, RefusesWhatIsNotAKey) {
  // The cases are 63 digits, 64 characters of which the last is no digit, and an empty file. The
  // empty file exists, so it is refused like the others and no new key is made in its place.
  for (const std::string& content :
       {std::string(kSeed.substr(1)), std::string(kSeed.substr(1)) + "g", std::string()}) {
    const auto path = root() / "bad.key";
    ASSERT_TRUE(files::WriteInPlace(path, content));
    auto key = LoadOrCreateKey(path);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().Text(), "identity: " + files::ToUtf8(path) + " is not a key");
    EXPECT_EQ(*files::Read(path), content);  // never rewritten
  }
}

TEST_F(KeyFiles, MakesAMissingKeyOnce) {
  // Two folder levels are missing, so the call has to make both before it can write the key.
  const auto path = root() / "deep" / "er" / "launcher.key";
  auto made = LoadOrCreateKey(path);
  ASSERT_TRUE(made) << made.error().Text();
  const std::string content = *files::Read(path);
  EXPECT_EQ(content, text::Hex(made->Private.Seed) + "\n");
  // The first 64 characters leave out the closing line feed, which is not part of the seed.
  EXPECT_EQ(*text::ParseHex(content.substr(0, 64)),
            std::vector<std::byte>(made->Private.Seed.begin(), made->Private.Seed.end()));
#ifndef _WIN32  // modes are POSIX's
  // The mask keeps the permission bits and drops any others in the mode.
  EXPECT_EQ(files::Info(path)->ModeBits & 0777, 0600u);
  EXPECT_EQ(files::Info(path.parent_path())->ModeBits & 0777, 0700u);
#endif
  // The second call finds the file and must read the key that the first one made.
  auto again = LoadOrCreateKey(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Public, made->Public);
  // Nothing is left beside the key.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

TEST_F(KeyFiles, FirstCallsAtOnceAgreeOnOneKey) {
  // Each round takes a new path, since the callers can race only while the file is missing.
  for (int round = 0; round < 20; ++round) {
    const auto path = root() / fmt::format("race{}.key", round);
    // Every slot starts as a failure, so a thread that stored no result would fail the test below.
    // The vector keeps its size from here on, which keeps the references held by the threads
    // valid, and each thread writes only its own slot.
    std::vector<Result<crypto::KeyPair>> keys(4, Fail("not run"));
    std::vector<std::thread> threads;
    for (auto& key : keys) threads.emplace_back([&key, &path] { key = LoadOrCreateKey(path); });
    // All threads must have ended before their slots are read.
    for (auto& thread : threads) thread.join();
    // The file exists by now, so this call reads the key that the four callers must have agreed
    // on.
    auto onDisk = LoadOrCreateKey(path);
    ASSERT_TRUE(onDisk);
    for (const auto& key : keys) {
      ASSERT_TRUE(key) << key.error().Text();
      EXPECT_EQ(key->Public, onDisk->Public);
    }
  }
}

TEST(Tickets, ClaimsInOrderAndSigned) {
  const crypto::PrivateKey issuer = *crypto::PrivateKey::From(*text::ParseHex(kSeed));
  // With a lifetime of 300 seconds, 1700000000 gives the expiry 1700000300 expected below.
  const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
  auto ticket = Issue(issuer, "acc-1", "Ana <&>", "local-g1", std::string(64, 'f'), at);
  ASSERT_TRUE(ticket);
  const size_t dot = ticket->find('.');
  ASSERT_NE(dot, std::string::npos);
  const std::string_view head = std::string_view(*ticket).substr(0, dot);
  const std::string_view signature = std::string_view(*ticket).substr(dot + 1);
  // A signature has 64 bytes: 63 of them give 84 characters and the last one gives 2, with no
  // padding.
  EXPECT_EQ(signature.size(), 86u);
  EXPECT_EQ(head.find('='), std::string::npos);
  const std::string json(text::AsText(*text::ParseBase64Url(head)));
  // The nonce differs from run to run, so it is taken from the ticket and put into the expected
  // text. Comparing the whole text then also pins the order of the claims and their escapes.
  const std::string nonce = nlohmann::json::parse(json)["nonce"];
  // 16 random bytes: 15 give 20 characters and the last one gives 2.
  EXPECT_EQ(nonce.size(), 22u);
  EXPECT_EQ(json,
            "{\"sub\":\"acc-1\",\"name\":\"Ana \\u003c\\u0026\\u003e\",\"aud\":\"local-g1\",\"srv_key\":\"" +
                std::string(64, 'f') + "\",\"iat\":1700000000,\"exp\":1700000300,\"nonce\":\"" + nonce +
                "\"}");
  auto sig = crypto::Signature::From(*text::ParseBase64Url(signature));
  ASSERT_TRUE(sig);
  // The signature covers the base64url text before the dot, not the JSON inside it.
  EXPECT_TRUE(crypto::Verify(crypto::PublicKeyOf(issuer), head, *sig));
  // Each ticket has a fresh nonce.
  EXPECT_NE(*Issue(issuer, "acc-1", "Ana", "local-g1", "", at),
            *Issue(issuer, "acc-1", "Ana", "local-g1", "", at));
}

TEST(Proof, ChecksTheCertificateFingerprint) {
  const crypto::PrivateKey server = *crypto::PrivateKey::From(*text::ParseHex(kSeed));
  const crypto::PublicKey key = crypto::PublicKeyOf(server);
  const std::string fingerprint = Fingerprint(std::string_view("certificate bytes"));
  EXPECT_EQ(fingerprint.size(), 64u);
  EXPECT_EQ(TlsMessage("ab"), "vexal tls\nab");
  const auto proof = crypto::Sign(server, TlsMessage(fingerprint));
  const auto keyBytes = std::span<const std::byte>(key.Bytes);
  const auto proofBytes = std::span<const std::byte>(proof.Bytes);
  // The matching triple passes; each check after it spoils one part only: a key one byte short,
  // another fingerprint, a proof one byte short.
  EXPECT_TRUE(CheckTLS(keyBytes, fingerprint, proofBytes));
  EXPECT_FALSE(CheckTLS(keyBytes.first(31), fingerprint, proofBytes));
  EXPECT_FALSE(CheckTLS(keyBytes, Fingerprint(std::string_view("another")), proofBytes));
  EXPECT_FALSE(CheckTLS(keyBytes, fingerprint, proofBytes.first(63)));
}

TEST(Keys, ParseKey) {
  const std::string hex(64, 'a');
  auto key = ParseKey("  " + hex + "\n");
  ASSERT_TRUE(key);
  EXPECT_EQ(text::Hex(key->Bytes), hex);
  // 66 digits are sound hexadecimal but make 33 bytes, so it is the length that is refused.
  auto longer = ParseKey(hex + "aa");
  ASSERT_FALSE(longer);
  EXPECT_EQ(longer.error().Text(), "identity: \"" + hex + "aa\" is not a public key");
  EXPECT_EQ(Fingerprint(std::string_view("")),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace tarvik::identity
