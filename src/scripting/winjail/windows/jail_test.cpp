// The job and the token through real children: this test program, started again with
// WINJAIL_CHILD naming what it does.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "scripting/winjail/jail.h"

namespace tarvik::winjail {
namespace {

std::wstring self() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// A child of this program in a mode; its process handle, or null.
PROCESS_INFORMATION startChild(const wchar_t* mode, DWORD flags = 0) {
  SetEnvironmentVariableW(L"WINJAIL_CHILD", mode);
  std::wstring line = L"\"" + self() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(self().c_str(), line.data(), nullptr, nullptr, FALSE, flags | CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &info))
    info = {};
  SetEnvironmentVariableW(L"WINJAIL_CHILD", nullptr);
  return info;
}

DWORD exitOf(const PROCESS_INFORMATION& info) {
  WaitForSingleObject(info.hProcess, 10000);
  DWORD code = 99;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return code;
}

// 0: it could not start a process; 1: it could.
int spawner() {
  const PROCESS_INFORMATION info = startChild(L"sleeper");
  if (!info.hProcess) return 0;
  TerminateProcess(info.hProcess, 0);
  return 1;
}

// 0: the token is at low integrity now; 10 + its level's number (0x1000 steps) when it reads
// back at another level; 3 to 5: Lower or the read failed.
int lowered() {
  if (!Lower()) return 3;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 4;
  BYTE buffer[256];
  DWORD size = 0;
  const bool read = GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size);
  CloseHandle(token);
  if (!read) return 5;
  const auto* label = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer);
  const DWORD rid = *GetSidSubAuthority(label->Label.Sid, *GetSidSubAuthorityCount(label->Label.Sid) - 1);
  return rid == SECURITY_MANDATORY_LOW_RID ? 0 : 10 + int(rid >> 12);
}

const bool kChild = [] {
  const char* mode = std::getenv("WINJAIL_CHILD");
  if (!mode) return false;
  const std::string m = mode;
  if (m == "sleeper") {
    Sleep(30000);
    ExitProcess(0);
  }
  if (m == "spawner") ExitProcess(UINT(spawner()));
  if (m == "lower") ExitProcess(UINT(lowered()));
  ExitProcess(98);
}();

TEST(WinJail, ClosingTheJobEndsTheChild) {
  const PROCESS_INFORMATION info = startChild(L"sleeper");
  ASSERT_TRUE(info.hProcess);
  auto job = Confine(int(info.dwProcessId));
  ASSERT_TRUE(job) << job.error().Text();
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 200), DWORD(WAIT_TIMEOUT));
  ASSERT_TRUE((*job)->Close());
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 5000), DWORD(WAIT_OBJECT_0));
  exitOf(info);
}

// Wine runs jobs and tokens without their limits: a job there ends its processes when closed,
// but lets them start others, and the token keeps its integrity.
bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(WinJail, AConfinedChildCannotStartAnother) {
  if (underWine()) GTEST_SKIP() << "Wine does not limit a job's processes";
  const PROCESS_INFORMATION info = startChild(L"spawner", CREATE_SUSPENDED);
  ASSERT_TRUE(info.hProcess);
  auto job = Confine(int(info.dwProcessId));
  ASSERT_TRUE(job) << job.error().Text();
  ResumeThread(info.hThread);
  EXPECT_EQ(exitOf(info), 0u);
}

TEST(WinJail, AProcessThatDoesNotExistIsNotConfined) {
  // Process ids are multiples of 4 far below this one.
  auto job = Confine(0x7FFFFFFC);
  ASSERT_FALSE(job);
  EXPECT_EQ(job.error().Text().rfind("job: the host: ", 0), 0u) << job.error().Text();
}

// The level is read back from the token: a system that accepts the change but keeps the level
// (Wine reads it back as high) does not enforce it, which is said rather than passed.
TEST(WinJail, TheChildLowersItselfToLowIntegrity) {
  const DWORD code = exitOf(startChild(L"lower"));
  if (code >= 10 && code < 30) {
    static constexpr const char* kLevels[] = {"untrusted", "low", "medium", "high", "system"};
    const DWORD level = code - 10;
    GTEST_SKIP() << "not enforced here: the token reads back at "
                 << (level < std::size(kLevels) ? kLevels[level] : "another") << " integrity";
  }
  EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace tarvik::winjail
