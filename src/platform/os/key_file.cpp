#include "platform/os/key_file.h"

#include <openssl/rand.h>

#include <chrono>
#include <thread>

#include "foundation/files/file.h"
#include "foundation/files/lock.h"
#include "platform/os/secret.h"

namespace tarvik::os {

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kMostBytes = 4096;  // far more than any form of a key takes
constexpr std::chrono::seconds kReaderGrace{2};

}  // namespace

Result<std::string> FreshKey() {
  std::string key(kKeySize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1)
    return Fail("secret: no random bytes");
  return key;
}

Result<std::optional<std::string>> ReadKeyFile(const std::string& path, const KeyFileForm& form) {
  auto bytes = files::Read(files::FromUtf8(path), kMostBytes);
  if (!bytes) {
    if (bytes.error().Is(kNotFound)) return std::nullopt;
    if (bytes.error().Is(files::kTooLarge))
      return Fail(kSecretDamaged, "secret: {} does not hold a key", path);
    return Fail(kPermission, "secret: {}", bytes.error().Text());
  }
  if (bytes->empty()) return std::nullopt;
  TRY(std::string key, form.Read(*bytes, path));
  if (key.size() != kKeySize) return Fail(kSecretDamaged, "secret: {} does not hold a key", path);
  return key;
}

Result<std::string> MakeKeyFile(const std::string& path, const std::string& key, const KeyFileForm& form) {
  const files::Path file = files::FromUtf8(path);
  const auto failed = Wrap("secret");
  TRY_VOID(files::MakeFolders(file.parent_path(), files::kPrivateFolderMode).transform_error(failed));
  TRY(const std::string bytes, form.Write(key));
  TRY(const bool made, files::WriteNew(file, bytes, files::kPrivateFileMode).transform_error(failed));
  if (made) return key;
  TRY(const auto first, ReadKeyFile(path, form));
  if (first) return *first;
  // An empty file. It is replaced only under a lock, and looked at again once the lock is held,
  // so that of two makers the second finds the first one's key rather than replacing it. The
  // key is renamed over the empty file, never put where it was removed: on Windows a removed
  // file keeps its name while a reader still has it open, so a key linked in then would find
  // the name taken, and the reader after it no file at all. Makers without the lock only link
  // where no file is, which they cannot while the empty one stands.
  files::Path lockFile = file;
  lockFile += ".lock";
  TRY(const files::FileLock lock, files::FileLock::Acquire(lockFile).transform_error(failed));
  TRY(const auto again, ReadKeyFile(path, form));
  if (again) return *again;
  if (!files::Exists(file)) {
    TRY(const bool made, files::WriteNew(file, bytes, files::kPrivateFileMode).transform_error(failed));
    if (made) return key;
    TRY(const auto maker, ReadKeyFile(path, form));
    if (maker) return *maker;
    return Fail(kSecretDamaged, "secret: {} does not hold a key", path);
  }
  // Windows refuses to rename over a file that another start holds open for its first read; it
  // closes it within moments, and then takes this lock and finds the key.
  for (const auto until = std::chrono::steady_clock::now() + kReaderGrace;;) {
    auto replaced = files::WriteReplace(file, bytes, files::kPrivateFileMode);
    if (replaced) return key;
    if (!replaced.error().Is(kPermission) || std::chrono::steady_clock::now() >= until)
      return Fail(failed(replaced.error()));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace tarvik::os
