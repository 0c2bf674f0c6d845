// Where the key of SecretBox lives on Linux: an existing key file, else the Secret Service
// (libsecret), else a new key file. The Secret Service is asked only when a session bus is
// there, so a machine without a desktop never waits on it.
#include <errno.h>
#include <fcntl.h>
#include <libsecret/secret.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "foundation/text/encoding.h"
#include "platform/os/process.h"
#include "platform/os/secret.h"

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

Result<std::string> freshKey() {
  std::string key(kKeySize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1)
    return Fail("secret: no random bytes");
  return key;
}

Result<void> makeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) < 0 && errno != EEXIST) {
      return Fail("secret: cannot make {}: {}", folder, std::strerror(errno));
    }
  }
  return {};
}

// The key file: read when there, else nullopt.
Result<std::optional<std::string>> readKeyFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (errno == ENOENT) return std::optional<std::string>();
    return Fail(kPermission, "secret: cannot read {}: {}", path, std::strerror(errno));
  }
  std::stringstream text;
  text << file.rdbuf();
  auto key = keyOfHex(text.str());
  if (!key) return Fail(kSecretDamaged, "secret: {} does not hold a key", path);
  return key;
}

// Writes a new key file exclusively (mode 0600); a file made meanwhile by another launcher wins.
Result<std::string> writeKeyFile(const std::string& path, const std::string& key) {
  TRY_VOID(makeFolders(path));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) {
      TRY(auto existing, readKeyFile(path));
      if (existing) return *existing;
    }
    return Fail("secret: cannot write {}: {}", path, std::strerror(errno));
  }
  const std::string text = text::Hex(key) + "\n";
  const bool written =
      ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    return Fail("secret: cannot write {}", path);
  }
  return key;
}

const SecretSchema* schema() {
  static const SecretSchema kSchema = {"org.tarvik.SecretKey",
                                       SECRET_SCHEMA_NONE,
                                       {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}}};
  return &kSchema;
}

// The key from the Secret Service (made there when missing); nullopt when no service answers.
std::optional<std::string> serviceKey(const std::string& application) {
  if (!Getenv("DBUS_SESSION_BUS_ADDRESS")) return std::nullopt;
  GError* error = nullptr;
  gchar* stored =
      secret_password_lookup_sync(schema(), nullptr, &error, "application", application.c_str(), nullptr);
  if (error) {
    g_error_free(error);
    return std::nullopt;
  }
  if (stored) {
    auto key = keyOfHex(stored);
    secret_password_free(stored);
    return key;
  }
  auto key = freshKey();
  if (!key) return std::nullopt;
  const std::string label = application + " secret key";
  const bool saved =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text::Hex(*key).c_str(),
                                 nullptr, &error, "application", application.c_str(), nullptr);
  if (error) g_error_free(error);
  if (!saved) return std::nullopt;
  return *key;
}

}  // namespace

Result<std::pair<std::string, std::string>> LoadOrMakeSecretKey(const SecretBox::Options& options) {
  if (options.keyFile.empty() || !options.keyFile.starts_with('/')) {
    return Fail(kInvalid, "secret: the key file needs an absolute path");
  }
  TRY(auto existing, readKeyFile(options.keyFile));
  if (existing) return std::pair(std::move(*existing), options.keyFile);
  if (options.useSecretService) {
    if (auto key = serviceKey(options.application))
      return std::pair(std::move(*key), std::string("secret service"));
  }
  TRY(const std::string key, freshKey());
  TRY(std::string written, writeKeyFile(options.keyFile, key));
  return std::pair(std::move(written), options.keyFile);
}

}  // namespace tarvik::os
