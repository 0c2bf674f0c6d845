// The sealing of secrets with the user's key: AES-256-GCM with a fresh 12-byte nonce each time.
#include "platform/os/secret.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace tarvik::os {
namespace {

constexpr std::string_view kPrefix = "tarvik-secret:1:";
constexpr size_t kNonce = 12;
constexpr size_t kTag = 16;

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

std::string base64(std::string_view raw) {
  // Four characters for each started group of three bytes: 33 bytes give 44. EVP_EncodeBlock also
  // writes a closing NUL, which falls on the string's own terminator.
  std::string out(4 * ((raw.size() + 2) / 3), '\0');
  const int size =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes(raw), static_cast<int>(raw.size()));
  out.resize(static_cast<size_t>(size));
  return out;
}

std::optional<std::string> unbase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes(text),
                                   static_cast<int>(text.size()));
  if (size < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here: 44 characters
  // ending in one '=' decode to 33 bytes, of which 32 are real.
  size_t padding = 0;
  while (padding < 2 && text.size() > padding && text[text.size() - 1 - padding] == '=') ++padding;
  out.resize(static_cast<size_t>(size) - padding);
  return out;
}

}  // namespace

// Defined per platform: the key from the Secret Service or the key file.
Result<std::pair<std::string, std::string>> LoadOrMakeSecretKey(const SecretBox::Options& options);

Result<SecretBox> SecretBox::Open(const Options& options) {
  TRY(auto found, LoadOrMakeSecretKey(options));
  return SecretBox(std::move(found.first), std::move(found.second));
}

// Looks at the prefix alone, so a damaged value still counts as protected and fails only in
// Unprotect.
bool SecretBox::IsProtected(std::string_view text) { return text.starts_with(kPrefix); }

Result<std::string> SecretBox::Protect(std::string_view plain) const {
  // Laid out as nonce, ciphertext, tag; GCM keeps the length of the text, so "token" takes 12 + 5
  // + 16 = 33 bytes.
  std::string sealed(kNonce + plain.size() + kTag, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  // A nonce used twice under one key breaks GCM, so without random bytes nothing is sealed.
  if (RAND_bytes(out, kNonce) != 1) return Fail("secret: no random bytes");
  Cipher ctx(EVP_CIPHER_CTX_new());
  int size = 0;
  // The cipher reads 32 bytes from key_ without being told its length, and takes 12 nonce bytes,
  // GCM's default. The tag exists only after the final step, so it is fetched last.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key_), out) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out + kNonce, &size, bytes(plain), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out + kNonce + size, &size) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, out + kNonce + plain.size()) != 1) {
    return Fail("secret: sealing failed");
  }
  return std::string(kPrefix) + base64(sealed);
}

Result<std::string> SecretBox::Unprotect(std::string_view text) const {
  if (!IsProtected(text)) return Fail(kSecretDamaged, "secret: not a protected value");
  const std::optional<std::string> sealed = unbase64(text.substr(kPrefix.size()));
  // An empty secret seals to exactly 28 bytes; anything shorter would make the subtraction below
  // wrap around.
  if (!sealed || sealed->size() < kNonce + kTag)
    return Fail(kSecretDamaged, "secret: a protected value is damaged");
  const size_t length = sealed->size() - kNonce - kTag;
  const auto* in = bytes(*sealed);
  std::string plain(length, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  Cipher ctx(EVP_CIPHER_CTX_new());
  int size = 0;
  // Decryption fills plain before anything is verified; the final step compares the tag, which
  // must be set before it. A wrong key and altered bytes both fail there, and plain is not
  // returned.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key_), in) != 1 ||
      EVP_DecryptUpdate(ctx.get(), out, &size, in + kNonce, static_cast<int>(length)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag,
                          const_cast<unsigned char*>(in + kNonce + length)) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out + size, &size) != 1) {
    return Fail(kSecretDamaged, "secret: a protected value does not open with this user's key");
  }
  return plain;
}

}  // namespace tarvik::os
