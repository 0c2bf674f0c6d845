/*
 * Finds the user's folders, the temporary folder and the program's own path through the wide
 * Windows calls, with Narrow turning their answers into the program's strings.
 */
#include <shlobj.h>
#include <windows.h>

#include "platform/os/folders.h"
#include "platform/os/windows/wide.h"

namespace tarvik::os {
namespace {

Result<std::string> knownFolder(const KNOWNFOLDERID& id, std::string_view what) {
  wchar_t* path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path);
  std::string out = SUCCEEDED(result) && path ? Narrow(path) : std::string();
  // Freed on failure too, as the system call asks; null is accepted.
  CoTaskMemFree(path);
  if (out.empty()) return Fail(kNotFound, "os: no {} folder", what);
  return out;
}

}  // namespace

Result<std::string> ConfigFolder() { return knownFolder(FOLDERID_RoamingAppData, "AppData"); }
Result<std::string> CacheFolder() { return knownFolder(FOLDERID_LocalAppData, "LocalAppData"); }
Result<std::string> HomeFolder() { return knownFolder(FOLDERID_Profile, "profile"); }

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD size = GetTempPathW(MAX_PATH + 1, buffer);
  std::wstring path(buffer, size);
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return Narrow(path);
}

Result<std::string> ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (size == 0) return Fail(kNotFound, "os: own executable not found");
    // A size equal to the buffer's means the path was cut, so the buffer doubles: 260, 520 and on.
    if (size < buffer.size()) return Narrow(std::wstring_view(buffer.data(), size));
    buffer.resize(buffer.size() * 2);
  }
}

std::string SoundFontFolder() { return ""; }

}  // namespace tarvik::os
