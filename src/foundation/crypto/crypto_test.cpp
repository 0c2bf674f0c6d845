/*
 * Checks the hashing, signing, random and comparing functions of this library against fixed
 * vectors and against each other. Known answers are written as lower-case hexadecimal and decoded
 * by fromHex, while the fixed-size results pass through bytes, so both sides of a comparison are
 * plain vectors. The hashing tests also vary how the input is cut and reuse one hasher, because a
 * digest must depend neither on the pieces nor on what was hashed before. The signing tests follow
 * a key from its seed to a verified signature, then change one part at a time and expect a
 * refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/crypto/compare.h"
#include "foundation/crypto/ed25519.h"
#include "foundation/crypto/random.h"
#include "foundation/crypto/sha1.h"
#include "foundation/crypto/sha256.h"

namespace tarvik::crypto {
namespace {

// Takes two digits per byte: "af" gives 10 * 16 + 15 = 175. Only 0-9 and a-f decode properly,
// since there is no check for other characters, and a last digit without a partner is dropped by
// the loop condition.
std::vector<std::byte> fromHex(std::string_view hex) {
  std::vector<std::byte> out;
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::byte>(digit(hex[i]) * 16 + digit(hex[i + 1])));
  }
  return out;
}

// Copies into a vector because an array and the vector from fromHex have no common equality
// operator.
template <size_t N>
std::vector<std::byte> bytes(const std::array<std::byte, N>& array) {
  return {array.begin(), array.end()};
}

TEST(Sha256, MatchesThePublishedVectors) {
  struct Row {
    std::string message;
    std::string_view digest;
  };
  const Row rows[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(bytes(Sha256Of(row.message)), fromHex(row.digest)) << row.message.size();
  }
}

TEST(Sha256, StreamsInPiecesAndStartsAgainAfterFinish) {
  const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  Sha256 hasher;
  // The position advances by the old step before the step grows, so the pieces are 1, 4, 7, 10, 13
  // and 16 bytes long, 51 in all. The next step of 19 runs past the 56-byte message and substr
  // cuts it to the last 5.
  for (size_t at = 0, step = 1; at < message.size(); at += step, step += 3) {
    hasher.Update(std::string_view(message).substr(at, step));
  }
  EXPECT_EQ(hasher.Finish(), Sha256Of(message));
  // The same hasher goes on without being rebuilt; if Finish left earlier state behind, this would
  // not be the plain digest of "abc".
  hasher.Update("abc");
  EXPECT_EQ(bytes(hasher.Finish()),
            fromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(Sha1, MatchesThePublishedVectorsInPieces) {
  struct Row {
    std::string message;
    std::string_view digest;
  };
  const Row rows[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
  };
  // One hasher serves all rows, so each row after the first also relies on the restart inside
  // Finish.
  Sha1 hasher;
  for (const Row& row : rows) {
    // Steps grow by 2: "abc" goes in as 1 byte and then 2, the step of 3 being cut short. For the
    // empty message the loop body never runs, so Finish is called with no Update for that row.
    for (size_t at = 0, step = 1; at < row.message.size(); at += step, step += 2) {
      hasher.Update(std::string_view(row.message).substr(at, step));
    }
    EXPECT_EQ(bytes(hasher.Finish()), fromHex(row.digest)) << row.message;
  }
}

TEST(Sha256, HashesAStreamAndCountsItsBytes) {
  const std::string million(1'000'000, 'a');
  // A million bytes do not fit the 64 KiB buffer of Sha256Of, so at least 16 reads are needed and
  // the size has to be summed over them.
  files::BytesReader stream(million);
  const auto digest = Sha256Of(stream);
  ASSERT_TRUE(digest.has_value());
  EXPECT_EQ(bytes(digest->Digest),
            fromHex("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"));
  EXPECT_EQ(digest->Size, 1'000'000);
  // Fails on its first read, to show that the stream's own error kind reaches the caller instead
  // of a digest of partial data.
  struct Broken final : files::Reader {
    Result<size_t> Read(std::span<std::byte>) override { return Fail(kUnexpectedEnd, "read: cut"); }
  } broken;
  EXPECT_TRUE(Sha256Of(broken).error().Is(kUnexpectedEnd));
}

TEST(Ed25519, MatchesTheRfcVectors) {
  struct Row {
    std::string_view seed, publicKey, message, signature;
  };
  const Row rows[] = {
      {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
       "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
       "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf"
       "5f0595bb"
       "e24655141438e7a100b"},
      {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
       "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2"
       "eaeb43"
       "02aeeb00d291612bb0c00"},
      {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
       "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
       "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c1"
       "5e9716"
       "ed28dc027beceea1ec40a"},
  };
  for (const Row& row : rows) {
    const auto key = PrivateKey::From(fromHex(row.seed));
    ASSERT_TRUE(key.has_value());
    const PublicKey publicKey = PublicKeyOf(*key);
    EXPECT_EQ(bytes(publicKey.Bytes), fromHex(row.publicKey));
    const std::vector<std::byte> message = fromHex(row.message);
    // Ed25519 signing is deterministic, with no random nonce, so the signature can be compared
    // byte for byte with the vector.
    const Signature signature = Sign(*key, message);
    EXPECT_EQ(bytes(signature.Bytes), fromHex(row.signature));
    EXPECT_TRUE(Verify(publicKey, message, signature));
  }
}

TEST(Ed25519, RefusesChangedMessagesSignaturesAndKeys) {
  const auto pair = GenerateKeyPair();
  ASSERT_TRUE(pair.has_value());
  const Signature signature = Sign(pair->Private, "entry ticket");
  EXPECT_TRUE(Verify(pair->Public, "entry ticket", signature));
  EXPECT_FALSE(Verify(pair->Public, "entry ticket.", signature));
  Signature flipped = signature;
  // Flips the lowest bit of a single byte, leaving the length valid, so the refusal must come from
  // the verification itself.
  flipped.Bytes[10] ^= std::byte{1};
  EXPECT_FALSE(Verify(pair->Public, "entry ticket", flipped));
  const auto other = GenerateKeyPair();
  ASSERT_TRUE(other.has_value());
  EXPECT_NE(other->Public, pair->Public);
  EXPECT_FALSE(Verify(other->Public, "entry ticket", signature));
}

TEST(Ed25519, RefusesBytesOfTheWrongLength) {
  // Parentheses give a count: these are 31, 33 and 64 zero bytes.
  const std::vector<std::byte> short31(31), long33(33), sixtyFour(64);
  EXPECT_TRUE(PublicKey::From(short31).error().Is(kBadKey));
  EXPECT_TRUE(PrivateKey::From(long33).error().Is(kBadKey));
  EXPECT_TRUE(Signature::From(short31).error().Is(kBadKey));
  // From checks the length and nothing else, so 64 zero bytes are accepted as a Signature though
  // they sign nothing here.
  EXPECT_TRUE(Signature::From(sixtyFour).has_value());
}

TEST(Random, FillsDifferentBytesEachTime) {
  const auto a = RandomBytes(32), b = RandomBytes(32);
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_EQ(a->size(), 32u);
  // Two independent 32-byte draws coincide with a chance of 1 in 2^256, so equality would mean a
  // repeating generator.
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(RandomBytes(0).has_value());
}

TEST(ConstantTimeEqual, ComparesLengthAndBytes) {
  EXPECT_TRUE(ConstantTimeEqual("secret", "secret"));
  // The texts differ in the last byte only, so a comparison that stopped early would miss it.
  EXPECT_FALSE(ConstantTimeEqual("secret", "secreT"));
  EXPECT_FALSE(ConstantTimeEqual("secret", "secret!"));
  EXPECT_TRUE(ConstantTimeEqual("", ""));
}

}  // namespace
}  // namespace tarvik::crypto
