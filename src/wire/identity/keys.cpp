
/*
 * Loads or makes key files, checks the proof that ties a TLS certificate to a server key, and
 * computes fingerprints. A key file is read first and made only when it is missing. Key files and
 * public keys given as text go through the same reading of 32 bytes. Malformed input gives an
 * error where a key is wanted and plain false in the proof check.
 */
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/stream.h"
#include "foundation/text/encoding.h"
#include "foundation/text/quote.h"
#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"
#include "wire/identity/identity.h"

namespace tarvik::identity {

namespace {

// 32 bytes from hexadecimal digits, or nothing.
std::optional<std::vector<std::byte>> key32(std::string_view content) {
  auto bytes = text::ParseHex(text::TrimSpace(content));
  if (!bytes || bytes->size() != 32) return std::nullopt;
  return std::move(*bytes);
}

Result<crypto::KeyPair> pairOf(const crypto::PrivateKey& key) {
  return crypto::KeyPair{key, crypto::PublicKeyOf(key)};
}

// The error names the path and leaves out the content, which may be most of a private seed.
Result<crypto::KeyPair> readKey(const files::Path& path, std::string_view content) {
  const auto seed = key32(content);
  if (!seed) return Fail("identity: {} is not a key", files::ToUtf8(path));
  TRY(const crypto::PrivateKey key, crypto::PrivateKey::From(*seed));
  return pairOf(key);
}

// Writes a new key whole beside the path and links it into place only where no file is: of two
// first callers, one links and the other finds its key and reads that one.
Result<crypto::KeyPair> createKey(const files::Path& path) {
  // The pair is made before it is known whether this call will create the file; a caller that
  // loses the race drops it.
  TRY(const crypto::KeyPair pair, crypto::GenerateKeyPair());
  // A bare file name has an empty parent path, so the current folder stands in for it.
  TRY_VOID(files::MakeFolders(path.parent_path().empty() ? files::Path(".") : path.parent_path(),
                              files::kPrivateFolderMode));
  TRY(const bool made, files::WriteNew(path, text::Hex(pair.Private.Seed) + "\n", files::kPrivateFileMode)
                           .transform_error(Wrap("identity")));
  if (made) return pair;
  TRY(const std::string content, files::Read(path));
  return readKey(path, content);
}

}  // namespace

Result<crypto::KeyPair> LoadOrCreateKey(const files::Path& path) {
  auto content = files::Read(path);
  if (content) return readKey(path, *content);
  // Only a missing file leads to a new key. Any other failure to read goes back to the caller,
  // since a key may well be there.
  if (!content.error().Is(kNotFound)) return Fail(content.error());
  return createKey(path);
}

std::string TlsMessage(std::string_view fingerprint) {
  // The prefix is part of the signed bytes, so a signature over the bare fingerprint does not
  // pass.
  std::string message = "vexal tls\n";
  message += fingerprint;
  return message;
}

bool CheckTLS(std::span<const std::byte> publicKey, std::string_view fingerprint,
              std::span<const std::byte> proof) {
  auto key = crypto::PublicKey::From(publicKey);
  if (!key) return false;
  auto signature = crypto::Signature::From(proof);
  if (!signature) return false;
  return crypto::Verify(*key, TlsMessage(fingerprint), *signature);
}

std::string Fingerprint(std::span<const std::byte> bytes) { return text::Hex(crypto::Sha256Of(bytes)); }
std::string Fingerprint(std::string_view bytes) { return text::Hex(crypto::Sha256Of(bytes)); }

Result<crypto::PublicKey> ParseKey(std::string_view digits) {
  const auto bytes = key32(digits);
  if (!bytes) return Fail("identity: {} is not a public key", text::Quote(digits));
  return crypto::PublicKey::From(*bytes);
}

}  // namespace tarvik::identity
