// The openssl program as a child of a test, killed when the test is done: its standard input
// from a file, its outputs to the null device. On Windows it is the openssl.exe beside the test
// program.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the child
// runs with the test's own environment.
extern char** environ;
#endif

#include <gtest/gtest.h>

namespace tarvik::net {

#ifdef _WIN32

class OpenSsl {
 public:
  explicit OpenSsl(std::vector<std::string> args, const std::string& input = "NUL") {
    char self[MAX_PATH];
    const DWORD size = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string program(self, size);
    // Keeps all up to the last separator, so "C:\t\net_test.exe" gives "C:\t\openssl.exe". With no
    // separator, npos + 1 wraps to 0 and the bare name is left.
    program = program.substr(0, program.find_last_of("\\/") + 1) + "openssl.exe";
    std::string line = "\"" + program + "\"";
    for (const auto& arg : args) line += " \"" + arg + "\"";  // no argument here holds a quote
    // The TRUE makes both handles inheritable. The child gets them only because CreateProcessA is
    // also told to inherit.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    in_ = CreateFileA(input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
    out_ = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_;
    startup.hStdOutput = out_;
    startup.hStdError = out_;
    PROCESS_INFORMATION info{};
    // A failed start is recorded but does not stop the test; info stays zeroed, so process_ is
    // null and the later steps skip it.
    EXPECT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &info))
        << program << ": " << GetLastError();
    process_ = info.hProcess;
    if (info.hThread) CloseHandle(info.hThread);
  }
  ~OpenSsl() {
    // Killing comes before waiting: a server does not end by itself, and Wait has no time limit.
    if (process_) TerminateProcess(process_, 1);
    Wait();
    if (in_ != INVALID_HANDLE_VALUE) CloseHandle(in_);
    if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
  }
  // Collects the child once. A later call, or one after a failed start, returns 0 at once.
  int Wait() {
    DWORD code = 0;
    if (process_) {
      WaitForSingleObject(process_, INFINITE);
      GetExitCodeProcess(process_, &code);
      CloseHandle(process_);
      process_ = nullptr;
    }
    return int(code);
  }

 private:
  HANDLE process_ = nullptr;
  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE out_ = INVALID_HANDLE_VALUE;
};

#else

class OpenSsl {
 public:
  explicit OpenSsl(std::vector<std::string> args, const std::string& input = "/dev/null") {
    args.insert(args.begin(), "openssl");
    std::vector<char*> argv;
    // These pointers reach into the strings of args, so the program name has to be inserted first
    // and args must not change before the spawn.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    EXPECT_EQ(posix_spawnp(&pid_, "openssl", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~OpenSsl() {
    if (pid_ <= 0) return;  // never kill(-1): that would reach every process of the user
    ::kill(pid_, SIGKILL);
    Wait();
  }
  // Returns the status word of waitpid, not the bare exit code: a child that exits with 1 gives
  // 256 on Linux. Setting pid_ to -1 keeps the destructor from signalling a process number that
  // has already been given back.
  int Wait() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

#endif

}  // namespace tarvik::net
