// Where the key of SecretBox lives on Linux: an existing key file, else the Secret Service
// (libsecret), else a new key file. The Secret Service is asked only when a session bus is
// there, so a machine without a desktop never waits on it; and libsecret, with the dozen
// libraries it brings, is loaded only then, so that a start that finds its key file or has no
// desktop does not pay for them.
#include <libsecret/secret.h>

#include <optional>

#include "foundation/text/encoding.h"
#include "platform/os/key_file.h"
#include "platform/os/process.h"
#include "platform/os/secret.h"
#include "platform/os/shared_library.h"

namespace tarvik::os {
namespace {

constexpr size_t kKeySize = 32;

std::optional<std::string> keyOfHex(std::string_view hex) {
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.remove_suffix(1);
  if (hex.size() != 2 * kKeySize) return std::nullopt;
  std::string key;
  for (size_t i = 0; i < hex.size(); i += 2) {
    auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key += static_cast<char>(high * 16 + low);
  }
  return key;
}

Result<std::string> hexForm(const std::string& key) { return text::Hex(key) + "\n"; }

Result<std::string> keyOfForm(std::string_view bytes, const std::string& path) {
  auto key = keyOfHex(bytes);
  if (!key) return Fail(kSecretDamaged, "secret: {} does not hold a key", path);
  return std::move(*key);
}

constexpr KeyFileForm kHexForm{.Write = hexForm, .Read = keyOfForm};

const SecretSchema* schema() {
  static const SecretSchema kSchema = {"org.tarvik.SecretKey",
                                       SECRET_SCHEMA_NONE,
                                       {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}}};
  return &kSchema;
}

// The calls of libsecret this file makes, found when it is first loaded.
#define TARVIK_SECRET_FUNCTIONS(X)       \
  X(Lookup, secret_password_lookup_sync) \
  X(Store, secret_password_store_sync)   \
  X(Free, secret_password_free)          \
  X(ErrorFree, g_error_free)

struct SecretCalls {
  TARVIK_SECRET_FUNCTIONS(TARVIK_LIBRARY_FIELD)
};

Result<SecretCalls> openSecret() {
  return LoadTable<SecretCalls>("libsecret-1.so.0", [](SharedLibrary& library, SecretCalls& table) {
    TARVIK_SECRET_FUNCTIONS(TARVIK_LIBRARY_TAKE)
  });
}

// Nothing when the library or one of its calls is missing, which is as no service answering.
const SecretCalls* secretCalls() {
  const auto calls = LoadOnce<openSecret>();
  return calls ? *calls : nullptr;
}

// The key from the Secret Service (made there when missing); nullopt when no service answers.
std::optional<std::string> serviceKey(const std::string& application) {
  if (!Getenv("DBUS_SESSION_BUS_ADDRESS")) return std::nullopt;
  const SecretCalls* secret = secretCalls();
  if (secret == nullptr) return std::nullopt;
  GError* error = nullptr;
  gchar* stored = secret->Lookup(schema(), nullptr, &error, "application", application.c_str(), nullptr);
  if (error) {
    secret->ErrorFree(error);
    return std::nullopt;
  }
  if (stored) {
    auto key = keyOfHex(stored);
    secret->Free(stored);
    return key;
  }
  auto key = FreshKey();
  if (!key) return std::nullopt;
  const std::string label = application + " secret key";
  const bool saved =
      secret->Store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text::Hex(*key).c_str(), nullptr,
                    &error, "application", application.c_str(), nullptr);
  if (error) secret->ErrorFree(error);
  if (!saved) return std::nullopt;
  return *key;
}

}  // namespace

Result<std::pair<std::string, std::string>> LoadOrMakeSecretKey(const SecretBox::Options& options) {
  if (options.keyFile.empty() || !options.keyFile.starts_with('/')) {
    return Fail(kInvalid, "secret: the key file needs an absolute path");
  }
  TRY(auto existing, ReadKeyFile(options.keyFile, kHexForm));
  if (existing) return std::pair(std::move(*existing), options.keyFile);
  if (options.useSecretService) {
    if (auto key = serviceKey(options.application))
      return std::pair(std::move(*key), std::string("secret service"));
  }
  TRY(const std::string key, FreshKey());
  TRY(std::string kept, MakeKeyFile(options.keyFile, key, kHexForm));
  return std::pair(std::move(kept), options.keyFile);
}

}  // namespace tarvik::os
