// Where the key of SecretBox lives on Windows: in the key file, sealed by the system's per-user
// data protection (DPAPI), so that the file opens only for this user on this machine.
#include <windows.h>

#include <dpapi.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <openssl/rand.h>

#include "platform/os/secret.h"
#include "platform/os/windows/wide.h"

namespace tarvik::os {
namespace {

constexpr size_t kKeySize = 32;

Result<std::string> unseal(const std::string& sealed, const std::string& path) {
  DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()))};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return Fail(kSecretDamaged, "secret: {} does not open for this user: {}", path,
                WindowsMessage(GetLastError()));
  }
  std::string key(reinterpret_cast<char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  if (key.size() != kKeySize) return Fail(kSecretDamaged, "secret: {} does not hold a key", path);
  return key;
}

Result<std::string> seal(const std::string& key) {
  DATA_BLOB in{static_cast<DWORD>(key.size()), reinterpret_cast<BYTE*>(const_cast<char*>(key.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"tarvik secret key", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                        &out)) {
    return Fail("secret: the system does not protect the key: {}", WindowsMessage(GetLastError()));
  }
  std::string sealed(reinterpret_cast<char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return sealed;
}

}  // namespace

Result<std::pair<std::string, std::string>> LoadOrMakeSecretKey(const SecretBox::Options& options) {
  if (options.keyFile.empty()) return Fail(kInvalid, "secret: no key file");
  const std::wstring path = Wide(options.keyFile);
  {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (file) {
      std::stringstream bytes;
      bytes << file.rdbuf();
      TRY(std::string key, unseal(bytes.str(), options.keyFile));
      return std::pair(std::move(key), options.keyFile);
    }
  }
  std::string key(kKeySize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1)
    return Fail("secret: no random bytes");
  TRY(const std::string sealed, seal(key));
  // Created exclusively: a file made meanwhile by another launcher wins.
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_EXISTS) return LoadOrMakeSecretKey(options);
    return Fail("secret: cannot write {}: {}", options.keyFile, WindowsMessage(GetLastError()));
  }
  DWORD written = 0;
  const bool ok = WriteFile(file, sealed.data(), static_cast<DWORD>(sealed.size()), &written, nullptr) &&
                  written == sealed.size() && FlushFileBuffers(file);
  CloseHandle(file);
  if (!ok) {
    DeleteFileW(path.c_str());
    return Fail("secret: cannot write {}", options.keyFile);
  }
  return std::pair(std::move(key), options.keyFile);
}

}  // namespace tarvik::os
