// Per-user protection for secrets kept in files (session tokens, resume tokens). A protected
// value is text, safe inside JSON, that only this user on this machine can turn back:
//   "tarvik-secret:1:" + base64(nonce | AES-256-GCM ciphertext | tag)
// On Linux the key lives in the desktop's Secret Service when one answers, else in a key file
// of mode 0600 that the caller places apart from the files holding the protected values. On
// Windows the key file holds the key sealed by the system's per-user data protection.
#pragma once

#include <string>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::os {

inline constexpr ErrorKind kSecretDamaged{"os: protected secret does not open"};

class SecretBox {
 public:
  struct Options {
    std::string keyFile;  // where the key is kept when there is no Secret Service
    std::string application = "tarvik";
    bool useSecretService = true;  // false: the key file only
  };

  // Finds the user's key, or makes one: an existing key file wins, then the Secret Service,
  // then a new key file (its folder made 0700).
  static Result<SecretBox> Open(const Options& options);

  Result<std::string> Protect(std::string_view plain) const;
  // kSecretDamaged when the text was not protected with this key or was changed.
  Result<std::string> Unprotect(std::string_view sealed) const;
  // Whether a text has the protected form (a plain value from an older file does not).
  static bool IsProtected(std::string_view text);

  // "secret service" or the key file's path.
  const std::string& KeptIn() const { return keptIn_; }

 private:
  SecretBox(std::string key, std::string keptIn) : key_(std::move(key)), keptIn_(std::move(keptIn)) {}
  std::string key_;  // 32 bytes
  std::string keptIn_;
};

}  // namespace tarvik::os
