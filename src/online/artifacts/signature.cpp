/*
 * Checks signature lines over the store's files against a keyring of public keys held by id. The
 * three functions for the kinds of file differ only in the domain put before the bytes and in the
 * prefix of the error; the work is done in Verify. A keyring is built by ParseKeys, which
 * TrustedKeys calls with the key of the build. A failure carries one of two kinds, so callers can
 * tell an absent signature from a bad one.
 */
#include "online/artifacts/signature.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "foundation/buildinfo/buildinfo.h"
#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"
#include "foundation/text/quote.h"

namespace tarvik::artifacts {
namespace {

constexpr size_t kMaxSignature = 1024;
constexpr std::string_view kTag = "vexal-sig";
constexpr std::string_view kFormat = "1";

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A run of blanks counts as one separator, and blanks at either end give no empty field.
std::vector<std::string_view> fieldsOf(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !blank(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// The kind travels as the cause, so Is(kBadSignature) holds while the text gives the details.
Error bad(std::string text) {
  return Error::Caused(fmt::format("{} {}", kBadSignature.name, text),
                       {Error(kBadSignature, std::string(kBadSignature.name))});
}

}  // namespace

std::string KeyID(const crypto::PublicKey& key) {
  const crypto::Sha256Digest digest = crypto::Sha256Of(key.Bytes);
  return text::Hex(std::span(digest).first(8));
}

Result<Keyring> ParseKeys(const std::map<std::string, std::string, std::less<>>& table) {
  Keyring keys;
  for (const auto& [id, text] : table) {
    auto bytes = text::ParseBase64(text);
    if (!bytes || bytes->size() != 32)
      return Fail("artifacts: trusted key {} is not {} bytes of base64", id, 32);
    TRY(const crypto::PublicKey key, crypto::PublicKey::From(*bytes));
    // Verify picks the key by the id in the signature line, so an id that does not belong to its
    // key must not get into the keyring.
    if (const std::string computed = KeyID(key); computed != id)
      return Fail("artifacts: trusted key {} has id {}", id, computed);
    keys.emplace(id, key);
  }
  return keys;
}

Keyring TrustedKeys() {
  static const Keyring parsed = [] {
    // The table holds the publishing key the build was given, under its own id.
    std::map<std::string, std::string, std::less<>> table;
    if (const std::string_view text = buildinfo::TrustedKey(); !text.empty()) {
      auto bytes = text::ParseBase64(text);
      // Text that is not 32 bytes of base64 becomes its own id. ParseKeys then refuses it, and the
      // message printed before the abort shows it.
      std::string id(text);
      if (bytes && bytes->size() == 32) id = KeyID(*crypto::PublicKey::From(*bytes));
      table.emplace(std::move(id), std::string(text));
    }
    auto keys = ParseKeys(table);
    if (!keys) {
      std::fprintf(stderr, "%s\n", keys.error().Text().c_str());
      std::abort();
    }
    return std::move(*keys);
  }();
  return parsed;
}

Result<void> Verify(const Keyring& keys, std::string_view domain, std::string_view bytes,
                    std::string_view signature) {
  // all_of is true for an empty range, so a missing and a blank signature both end here. This
  // comes before the size limit: 2000 spaces are unsigned, not too long.
  if (std::all_of(signature.begin(), signature.end(), blank))
    return Fail(Error(kUnsigned, std::string(kUnsigned.name)));
  if (signature.size() > kMaxSignature) return Fail(bad(fmt::format("({} bytes)", signature.size())));
  std::string_view line = signature;
  // Only one LF is taken off. The search for another one below is needed because fieldsOf treats
  // LF as a blank and would accept four fields spread over several lines.
  if (line.ends_with('\n')) line.remove_suffix(1);
  const std::vector<std::string_view> fields = fieldsOf(line);
  if (fields.size() != 4 || fields[0] != kTag || fields[1] != kFormat ||
      line.find('\n') != std::string_view::npos)
    return Fail(bad(fmt::format("(not an {} {} line)", kTag, kFormat)));
  const auto key = keys.find(fields[2]);
  if (key == keys.end())
    return Fail(
        bad(fmt::format("(key {}, which this program does not trust)", text::QuotePrefix(fields[2], 16))));
  auto raw = text::ParseBase64(fields[3]);
  auto parsed = raw ? crypto::Signature::From(*raw) : Result<crypto::Signature>(Fail(kInvalid, "base64"));
  if (!parsed) return Fail(bad(fmt::format("(not {} bytes of base64)", 64)));
  // The signed message is the domain directly followed by the bytes, so a signature made for one
  // kind of file fails for another, even over equal bytes.
  std::string message(domain);
  message += bytes;
  if (!crypto::Verify(key->second, message, *parsed))
    return Fail(bad(fmt::format("(key {}): it was changed or signed by another", key->first)));
  return {};
}

Result<void> VerifyEngineManifest(const Keyring& keys, std::string_view bytes, std::string_view signature) {
  return Verify(keys, buildinfo::EngineManifestDomain(), bytes, signature)
      .transform_error(Wrap("the engine's manifest"));
}

Result<void> VerifyMinimum(const Keyring& keys, std::string_view bytes, std::string_view signature) {
  return Verify(keys, buildinfo::MinimumEngineDomain(), bytes, signature)
      .transform_error(Wrap(std::string(kMinimumName)));
}

Result<void> VerifyLatest(const Keyring& keys, std::string_view bytes, std::string_view signature) {
  return Verify(keys, buildinfo::LatestEngineDomain(), bytes, signature)
      .transform_error(Wrap(std::string(kLatestName)));
}

}  // namespace tarvik::artifacts
