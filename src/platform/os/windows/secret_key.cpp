// Where the key of SecretBox lives on Windows: in the key file, sealed by the system's per-user
// data protection (DPAPI), so that the file opens only for this user on this machine.
#include <windows.h>

#include <dpapi.h>

#include "platform/os/key_file.h"
#include "platform/os/secret.h"
#include "platform/os/windows/wide.h"

namespace tarvik::os {
namespace {

// The bytes come from the key file as seal wrote them. The system allocates the output buffer, so
// the key is copied out before LocalFree gives that buffer back.
Result<std::string> unseal(std::string_view sealed, const std::string& path) {
  DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()))};
  DATA_BLOB out{};
  // With CRYPTPROTECT_UI_FORBIDDEN the call fails instead of showing a prompt. The failure is
  // reported as kSecretDamaged, the kind the tests expect for an altered blob.
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return Fail(kSecretDamaged, "secret: {} does not open for this user: {}", path,
                WindowsMessage(GetLastError()));
  }
  std::string key(reinterpret_cast<char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return key;
}

// The text passed along is a description that the system stores inside the blob; unseal passes
// null for it and so does not read it back.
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

// The two functions must stay inverses: what Write produces is what Read gets on the next start.
constexpr KeyFileForm kSealedForm{.Write = seal, .Read = unseal};

}  // namespace

Result<std::pair<std::string, std::string>> LoadOrMakeSecretKey(const SecretBox::Options& options) {
  if (options.keyFile.empty()) return Fail(kInvalid, "secret: no key file");
  // An error here leaves at once, before a new key is made, so a file that does not open is not
  // replaced by a fresh key.
  TRY(auto existing, ReadKeyFile(options.keyFile, kSealedForm));
  if (existing) return std::pair(std::move(*existing), options.keyFile);
  TRY(const std::string key, FreshKey());
  // The answer carries what MakeKeyFile hands back, not the key passed in.
  TRY(std::string kept, MakeKeyFile(options.keyFile, key, kSealedForm));
  return std::pair(std::move(kept), options.keyFile);
}

}  // namespace tarvik::os
