// Job objects and the low-integrity token, with the exact limits the host runs under.
#include <windows.h>

#include <string>

#include "scripting/winjail/jail.h"

namespace tarvik::winjail {
namespace {

// The system's text for the last error, as UTF-8.
Error lastError() {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (length > 0) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    out.resize(size_t(size));
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), out.data(), size, nullptr, nullptr);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) out.pop_back();
  }
  LocalFree(text);
  if (out.empty()) out = "error " + std::to_string(code);
  return Error(kInvalid, out, int64_t(code));
}

constexpr DWORD kLimitFlags = JOB_OBJECT_LIMIT_ACTIVE_PROCESS | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION |
                              JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
static_assert(kLimitFlags == 0x2408);
constexpr DWORD kUiLimits = JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD |
                            JOB_OBJECT_UILIMIT_WRITECLIPBOARD | JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS |
                            JOB_OBJECT_UILIMIT_DISPLAYSETTINGS | JOB_OBJECT_UILIMIT_GLOBALATOMS |
                            JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_EXITWINDOWS;
static_assert(kUiLimits == 0xFF);
constexpr DWORD kHostAccess = PROCESS_TERMINATE | PROCESS_SET_QUOTA;
static_assert(kHostAccess == 0x101);

struct Handle {
  HANDLE h = nullptr;
  ~Handle() {
    if (h) CloseHandle(h);
  }
};

}  // namespace

Job::~Job() { (void)Close(); }

Result<void> Job::Close() {
  if (handle_ == 0) return {};
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  handle_ = 0;
  if (!CloseHandle(h)) return Fail(lastError().Wrap("job"));
  return {};
}

Result<std::unique_ptr<Job>> Confine(int pid) {
  const HANDLE created = CreateJobObjectW(nullptr, nullptr);
  if (!created) return Fail(lastError().Wrap("job"));
  // From here every failure closes the job through its owner.
  auto job = std::make_unique<Job>(reinterpret_cast<intptr_t>(created));

  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  static_assert(sizeof limits == 144);
  limits.BasicLimitInformation.LimitFlags = kLimitFlags;
  limits.BasicLimitInformation.ActiveProcessLimit = 1;
  if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return Fail(lastError().Wrap("job limits"));

  JOBOBJECT_BASIC_UI_RESTRICTIONS ui{};
  static_assert(sizeof ui == 4);
  ui.UIRestrictionsClass = kUiLimits;
  if (!SetInformationJobObject(created, JobObjectBasicUIRestrictions, &ui, sizeof ui))
    return Fail(lastError().Wrap("job ui limits"));

  Handle host{OpenProcess(kHostAccess, FALSE, DWORD(pid))};
  if (!host.h) return Fail(lastError().Wrap("job: the host"));
  if (!AssignProcessToJobObject(created, host.h)) return Fail(lastError().Wrap("job"));
  return job;
}

Result<void> Lower() {
  Handle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_DEFAULT | TOKEN_QUERY, &token.h))
    return Fail(lastError().Wrap("token"));
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sid;
  if (!CreateWellKnownSid(WinLowLabelSid, nullptr, sid, &sidSize)) return Fail(lastError().Wrap("low label"));
  TOKEN_MANDATORY_LABEL label{};
  label.Label.Sid = sid;
  label.Label.Attributes = SE_GROUP_INTEGRITY;
  const DWORD size = DWORD(sizeof label + GetLengthSid(sid));
  if (!SetTokenInformation(token.h, TokenIntegrityLevel, &label, size))
    return Fail(lastError().Wrap("low integrity"));
  return {};
}

}  // namespace tarvik::winjail
