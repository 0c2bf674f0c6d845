// Child processes on Windows: CreateProcessW with exactly the three standard handles inherited
// (a handle list), no console window, a working folder and a UTF-16 environment block. Our ends
// of pipes are overlapped named-pipe ends, which the socket core can wait on.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "platform/net/socket_core.h"
#include "platform/os/child_state.h"
#include "platform/os/process.h"
#include "platform/os/windows/wide.h"

namespace tarvik::os {
namespace {

using net::detail::SocketCore;

// Owns one system handle and closes it on destruction; null means none. CreateFileW and
// CreateNamedPipeW report failure as INVALID_HANDLE_VALUE, other calls as null, so the constructor
// folds both into null and callers need a single test.
struct Handle {
  HANDLE handle = nullptr;
  Handle() = default;
  explicit Handle(HANDLE value) : handle(value == INVALID_HANDLE_VALUE ? nullptr : value) {}
  Handle(Handle&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
  // Swapping hands the old handle to the temporary on the right, which closes it at the end of the
  // statement. Assigning Handle() is therefore the way to close one early.
  Handle& operator=(Handle&& other) noexcept {
    std::swap(handle, other.handle);
    return *this;
  }
  ~Handle() {
    if (handle) CloseHandle(handle);
  }
  HANDLE release() { return std::exchange(handle, nullptr); }
};

// Takes the code as a value, because later system calls may overwrite the thread's last error. A
// missing file or folder becomes kNotFound, a refusal kPermission, and the rest kInvalid.
Error windowsError(std::string_view context, DWORD code) {
  const ErrorKind& kind = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? kNotFound
                          : code == ERROR_ACCESS_DENIED                                ? kPermission
                                                                                       : kInvalid;
  return Error(kind, fmt::format("{}: {}", context, WindowsMessage(code)));
}

// The two ends of one standard stream. Only a pipe fills both; for NUL, an inherited handle or a
// file to append to, `ours` stays null.
struct Prepared {
  Handle child;  // inheritable
  Handle ours;   // overlapped, not inherited
};

// A pipe whose our end is overlapped (named pipes are the only anonymous-like pipes that are).
Result<Prepared> makePipe(bool childReads) {
  // The process id, tick count and serial make the name unique, also between threads. Should the
  // name exist all the same, FILE_FLAG_FIRST_PIPE_INSTANCE makes the creation fail instead of
  // joining another pipe.
  static std::atomic<uint64_t> serial{0};
  const std::wstring name = Wide(fmt::format("\\\\.\\pipe\\tarvik-{}-{}-{}", GetCurrentProcessId(),
                                             GetTickCount64(), serial.fetch_add(1)));
  Prepared prepared;
  // The direction is seen from our side: when the child reads, we write, hence outbound. With no
  // security attributes given, this end cannot be inherited.
  prepared.ours = Handle(CreateNamedPipeW(name.c_str(),
                                          (childReads ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND) |
                                              FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                          PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536,
                                          65536, 0, nullptr));
  if (!prepared.ours.handle) return Fail(windowsError("pipe", GetLastError()));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Opening the name connects the two ends, and the limit of one instance leaves no room for a
  // second client. Without the overlapped flag the child gets an ordinary blocking handle.
  prepared.child = Handle(CreateFileW(name.c_str(), childReads ? GENERIC_READ : GENERIC_WRITE, 0, &inherit,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!prepared.child.handle) return Fail(windowsError("pipe", GetLastError()));
  return prepared;
}

// Makes the child's end of stream `which` (0 input, 1 output, 2 error), and ours where there is a
// pipe. Each child handle must be inheritable, or it could not go into the handle list in spawn.
Result<Prepared> prepare(const Redirect& redirect, int which) {
  using How = Redirect::How;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Prepared prepared;
  switch (redirect.how) {
    case How::kNull:
      prepared.child =
          Handle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, OPEN_EXISTING, 0, nullptr));
      if (!prepared.child.handle) return Fail(windowsError("open NUL", GetLastError()));
      return prepared;
    case How::kInherit: {
      static constexpr DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
      HANDLE own = GetStdHandle(kStandard[which]);
      HANDLE copy = nullptr;
      // A copy is passed on because our own handle may not be inheritable, and because Prepared
      // closes what it holds, which must not be our standard stream.
      if (own && own != INVALID_HANDLE_VALUE &&
          DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                          DUPLICATE_SAME_ACCESS)) {
        prepared.child = Handle(copy);
        return prepared;
      }
      return prepare(Redirect::Null(), which);  // we have none to give
    }
    case How::kAppend:
      if (which == 0) return Fail(kInvalid, "exec: input cannot be appended to");
      // Append access without general write access makes the system put each write at the current
      // end of the file, even with several writers. OPEN_ALWAYS creates a missing file and keeps
      // an existing one.
      prepared.child = Handle(CreateFileW(Wide(redirect.text).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!prepared.child.handle)
        return Fail(windowsError(fmt::format("open {}", redirect.text), GetLastError()));
      return prepared;
    case How::kFeed:
    case How::kSink:
      // Refuses the two mismatches: a feed on stream 1 gives true != false, a sink on stream 0
      // gives false != true.
      if ((redirect.how == How::kFeed) != (which == 0)) {
        return Fail(kInvalid, "exec: feed is for input, sink for output");
      }
      [[fallthrough]];
    case How::kPipe:
      return makePipe(which == 0);
  }
  return prepared;
}

// One argument quoted so that the child's CommandLineToArgvW gives it back unchanged.
void appendQuoted(std::wstring& line, std::wstring_view arg) {
  // A plain argument goes in bare. An empty one must be quoted, or it would vanish from the
  // command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line += arg;
    return;
  }
  line += L'"';
  // Backslashes are special only in front of a quote, so each run of them is counted first and
  // written once the next character is known.
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      // Doubles the run and adds one backslash to escape the quote itself: a"b becomes "a\"b", and
      // a\"b becomes "a\\\"b".
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += arg[i];
  }
  line += L'"';
}

// Starts the program at `path` with the child ends in `streams`, which stay the caller's to close.
// Returns the process handle and sets `pid`. `job` is written only for a child that got a job, and
// then the caller owns it: closing that last handle kills the child.
Result<Handle> spawn(const std::string& path, const Command& command, std::array<Prepared, 3>& streams,
                     HANDLE* job, bool detached, int* pid) {
  std::wstring line;
  // The child sees the name as the caller wrote it, while the resolved path goes to CreateProcessW
  // separately, so the system does no search of its own.
  appendQuoted(line, Wide(command.program));
  for (const std::string& arg : command.args) {
    line += L' ';
    appendQuoted(line, Wide(arg));
  }
  // Each entry ends with a null and one more ends the block: A=1 and B=2 become A=1\0B=2\0\0.
  std::wstring block;
  for (const std::string& entry : command.environment ? *command.environment : Environment()) {
    block += Wide(entry);
    block += L'\0';
  }
  block += L'\0';

  // Only the three standard handles are inherited: the handle list names them.
  HANDLE inherited[3];
  DWORD count = 0;
  for (Prepared& stream : streams) {
    // Adds a handle once only, since the system refuses a list that names one twice.
    if (std::find(inherited, inherited + count, stream.child.handle) == inherited + count) {
      inherited[count++] = stream.child.handle;
    }
  }
  SIZE_T size = 0;
  // This call is expected to fail; it only reports how many bytes the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size) ||
      !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                 count * sizeof(HANDLE), nullptr, nullptr)) {
    return Fail(windowsError("exec: handle list", GetLastError()));
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = streams[0].child.handle;
  startup.StartupInfo.hStdOutput = streams[1].child.handle;
  startup.StartupInfo.hStdError = streams[2].child.handle;
  startup.lpAttributeList = attributes;
  // A detached child never gets a job, as it has to outlive us.
  const bool jobbed = !detached && (command.group || command.diesWithStarter);
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT |
                      (detached ? DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP : CREATE_NO_WINDOW) |
                      (jobbed ? CREATE_SUSPENDED : 0);
  PROCESS_INFORMATION info{};
  const std::wstring program = Wide(path);
  const std::wstring folder = Wide(command.folder);
  // Inheritance must be on for the handle list to work. The command line is passed as a writable
  // buffer because CreateProcessW may change it.
  const BOOL started =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, block.data(),
                     folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info);
  // Read before the cleanup below, which could replace it.
  const DWORD error = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  if (!started) return Fail(windowsError(fmt::format("exec: {}", command.program), error));
  Handle thread(info.hThread);
  Handle process(info.hProcess);
  if (jobbed) {
    // Started suspended, so that it is in the job before it can start anything of its own; the
    // job kills everything in it when its last handle closes, ours included at our end.
    Handle made(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    // On failure the child is still suspended, so it is killed before it has run a single
    // instruction of its own.
    if (!made.handle ||
        !SetInformationJobObject(made.handle, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
        !AssignProcessToJobObject(made.handle, process.handle)) {
      const DWORD failed = GetLastError();
      TerminateProcess(process.handle, 1);
      return Fail(windowsError(fmt::format("exec: {}: job object", command.program), failed));
    }
    ResumeThread(thread.handle);
    *job = made.release();
  }
  *pid = static_cast<int>(info.dwProcessId);
  return process;
}

}  // namespace

// Resolves the program, prepares the three streams, spawns, then moves the handles into the shared
// State. On an earlier error, the streams made so far close with the array.
Result<Child> Child::Start(Command command) {
  TRY(const std::string path, LookPath(command.program));
  std::array<Prepared, 3> streams;
  const Redirect* redirects[3] = {&command.input, &command.output, &command.error};
  for (int which = 0; which < 3; ++which) {
    TRY(streams[which], prepare(*redirects[which], which));
  }
  int pid = 0;
  HANDLE job = nullptr;
  TRY(Handle process, spawn(path, command, streams, &job, false, &pid));

  auto state = std::make_shared<State>();
  state->pid = pid;
  // From here ReapChild closes the process and the job, not a Handle.
  state->process = reinterpret_cast<intptr_t>(process.release());
  state->job = reinterpret_cast<intptr_t>(job);
  state->group = command.group;
  state->pipeGrace = command.pipeGrace;
  static constexpr const char* kNames[] = {"stdin", "stdout", "stderr"};
  std::unique_ptr<net::Stream> ours[3];
  for (int which = 0; which < 3; ++which) {
    // Our copy of the child's end has to go now. While we held a write end, reading the child's
    // output would never reach its end.
    streams[which].child = Handle();
    if (!streams[which].ours.handle) continue;
    auto core =
        SocketCore::Adopt(reinterpret_cast<intptr_t>(streams[which].ours.release()), SocketCore::Kind::kPipe);
    if (core) {
      ours[which] = SocketCore::MakeStream(std::move(*core), "pipe",
                                           fmt::format("{} {}", command.program, kNames[which]));
    }
  }
  state->Attach(ours, command);
  return Child(std::move(state));
}

// Passes a null job, which spawn never writes through when detached. No State is made, so there is
// nothing to wait on or kill later.
Result<int> Child::StartDetached(const Command& command) {
  TRY_VOID(CheckDetachable(command));
  TRY(const std::string path, LookPath(command.program));
  std::array<Prepared, 3> streams;
  const Redirect* redirects[3] = {&command.input, &command.output, &command.error};
  for (int which = 0; which < 3; ++which) {
    TRY(streams[which], prepare(*redirects[which], which));
  }
  int pid = 0;
  TRY(Handle process, spawn(path, command, streams, nullptr, true, &pid));
  return pid;  // the process handle closes here; nothing of ours waits for it
}

void Child::Kill() {
  // ReapChild sets `reaped` and closes the handles under this same mutex, so the handles used
  // below are still open.
  std::lock_guard lock(state_->mutex);
  if (state_->reaped) return;
  // A child that only dies with its starter has a job too, but is ended alone here; whatever it
  // started goes when ReapChild closes the job.
  if (state_->group && state_->job) {
    TerminateJobObject(reinterpret_cast<HANDLE>(state_->job), 1);
  } else {
    TerminateProcess(reinterpret_cast<HANDLE>(state_->process), 1);
  }
}

Exit ReapChild(Child::State& state) {
  const HANDLE process = reinterpret_cast<HANDLE>(state.process);
  // Waits without the lock, so that Kill can run meanwhile and bring this wait to its end.
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  std::lock_guard lock(state.mutex);
  state.reaped = true;
  CloseHandle(process);
  // A group's job goes with its leader: what the leader left running ends with it.
  if (state.job) CloseHandle(reinterpret_cast<HANDLE>(std::exchange(state.job, 0)));
  return Exit{static_cast<int>(code), 0};
}

std::vector<std::string> Environment() {
  std::vector<std::string> out;
  wchar_t* block = GetEnvironmentStringsW();
  // The entries lie one after another, each closed by a null; an empty one marks the end.
  for (const wchar_t* each = block; each && *each; each += wcslen(each) + 1) {
    if (*each != L'=') out.push_back(Narrow(each));  // "=C:=C:\..." entries are the shell's own
  }
  FreeEnvironmentStringsW(block);
  return out;
}

std::optional<std::string> Getenv(std::string_view name) {
  const std::wstring wide = Wide(name);
  // The first call counts the closing null and the second does not: for "abc" they return 4 and 3.
  // A variable set to nothing therefore gives 1, then 0, and comes back as an empty string, while
  // an unset one gives 0 at once.
  const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD got = GetEnvironmentVariableW(wide.c_str(), value.data(), size);
  value.resize(got);
  return Narrow(value);
}

// A name holding a separator or a drive colon is tried where it points. A bare name is looked up
// in the PATH folders in order, and the current folder is not added to them.
Result<std::string> LookPath(std::string_view name) {
  auto runnable = [](const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  };
  // Only programs CreateProcess runs itself: no scripts that would need a shell.
  auto withExtension = [&](const std::string& base) -> std::optional<std::string> {
    // Looks for a dot after the last separator only, so C:\v1.2\tool counts as having no
    // extension. Without a separator, npos + 1 wraps to 0 and the whole name is searched.
    const bool hasExtension = base.find('.', base.find_last_of("\\/") + 1) != std::string::npos;
    if (hasExtension && runnable(base)) return base;
    // Also tried when a name with a dot was not found as it stands: tool.v2 can still match
    // tool.v2.exe.
    for (const char* extension : {".exe", ".com"}) {
      if (runnable(base + extension)) return base + extension;
    }
    return std::nullopt;
  };
  if (name.empty()) return Fail(kNotFound, "exec: no program named");
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    if (auto found = withExtension(std::string(name))) return *found;
    return Fail(kNotFound, "exec: {}: no such executable file", name);
  }
  const std::string path = Getenv("PATH").value_or("");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
      folder = folder.substr(1, folder.size() - 2);
    // Joined with a separator, an empty entry would mean the root of the current drive.
    if (folder.empty()) continue;
    if (auto found = withExtension(folder + "\\" + std::string(name))) return *found;
  }
  return Fail(kNotFound, "exec: \"{}\": executable file not found in %PATH%", name);
}

bool ProcessAlive(int pid) {
  if (pid <= 0) return false;
  HANDLE process =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // exists, but not ours to open
  // A process object stays as long as someone holds a handle to it, so opening it proves little.
  // It is signalled at exit, so a wait of zero that times out means it still runs.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

int OwnPid() { return static_cast<int>(GetCurrentProcessId()); }

}  // namespace tarvik::os
