// Child processes on POSIX with posix_spawn: no shell, no descriptor beyond the three standard
// ones (closefrom in the child), a working folder, and a clean signal state (a thread of ours may
// hold SIGPIPE blocked while it writes a pipe; the child must not inherit that). A child that
// must die with its starter is forked by hand, as posix_spawn cannot set the parent-death signal.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include <array>
#include <cstring>
#include <thread>

#include "platform/net/socket_core.h"
#include "platform/os/child_state.h"
#include "platform/os/process.h"

extern char** environ;

namespace tarvik::os {
namespace {

using net::detail::SocketCore;

Error systemError(std::string_view context, int number) {
  return Error(number == ENOENT   ? kNotFound
               : number == EACCES ? kPermission
                                  : kInvalid,
               fmt::format("{}: {}", context, std::strerror(number)));
}

// Owns one descriptor and closes it on destruction; -1 means none. Through it, an early return
// from any of the starting steps closes the pipe ends opened so far.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int value) : fd(value) {}
  Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  // Swapping hands the old descriptor to the other object, which closes it when it dies. Assigning
  // a temporary Fd() therefore closes the held descriptor at the end of that statement.
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// One standard stream being prepared: the child's end, and ours when there is a pipe.
struct Prepared {
  Fd child;
  Fd ours;
};

// Opens what one standard stream needs; `which` is 0 for input, 1 for output, 2 for error. A child
// end left at -1 tells the start to leave that stream as the child inherits it.
Result<Prepared> prepare(const Redirect& redirect, int which) {
  using How = Redirect::How;
  Prepared prepared;
  switch (redirect.how) {
    case How::kNull:
      // Opened for reading and writing, so the same case serves input and both outputs.
      prepared.child = Fd(::open("/dev/null", O_RDWR | O_CLOEXEC));
      if (prepared.child.fd < 0) return Fail(systemError("open /dev/null", errno));
      break;
    case How::kInherit:
      break;
    case How::kAppend:
      if (which == 0) return Fail(kInvalid, "exec: input cannot be appended to");
      // O_APPEND puts each write at the file's current end, so output and error may open the same
      // file separately without overwriting each other. A new file is for its owner alone.
      prepared.child = Fd(::open(redirect.text.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
      if (prepared.child.fd < 0) return Fail(systemError(fmt::format("open {}", redirect.text), errno));
      break;
    case How::kFeed:
    case How::kSink:
      // Refuses a feed on an output (true != false) and a sink on the input (false != true); what
      // passes needs an ordinary pipe.
      if ((redirect.how == How::kFeed) != (which == 0))
        return Fail(kInvalid, "exec: feed is for input, sink for output");
      [[fallthrough]];
    case How::kPipe: {
      int ends[2];
      // Close-on-exec keeps both ends out of a child that another thread starts meanwhile. A stray
      // copy of a writing end there would hold back the end of the stream.
      if (::pipe2(ends, O_CLOEXEC) < 0) return Fail(systemError("pipe", errno));
      // The child reads its input and writes its outputs; we hold the other end.
      const int childEnd = which == 0 ? 0 : 1;
      prepared.child = Fd(ends[childEnd]);
      prepared.ours = Fd(ends[1 - childEnd]);
      break;
    }
  }
  // A parent whose own standard streams are closed gets 0 to 2 for new descriptors; moved
  // above 2 they cannot be overwritten by the child's dup2 of another stream.
  for (Fd* fd : {&prepared.child, &prepared.ours}) {
    if (fd->fd >= 0 && fd->fd < 3) *fd = Fd(fcntl(fd->fd, F_DUPFD_CLOEXEC, 3));
  }
  return prepared;
}

// The result points into `texts`, which must outlive it and stay unchanged. The closing null is
// how exec finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD};

// The forked child's side: only calls that are safe between fork and exec. A failure is told
// through `report` as the errno value, and the child ends.
[[noreturn]] void becomeChild(const char* path, char** argv, char** environment, const char* folder,
                              const std::array<int, 3>& fds, bool group, pid_t parent, int report) {
  // Ends with _exit, not exit: the parent's exit handlers and its buffered output, both copied by
  // the fork, must not run or be written a second time here.
  auto fail = [report](int number) {
    while (::write(report, &number, sizeof number) < 0 && errno == EINTR) {
    }
    ::_exit(127);
  };
  // The child leads a new group whose id is its own pid, which is what lets Kill signal the whole
  // group as -pid.
  if (group && ::setpgid(0, 0) < 0) fail(errno);
#ifdef __linux__
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) < 0) fail(errno);
#endif
  // Comes after the prctl on purpose. A starter that died before the setting took hold sends no
  // signal, but the changed parent pid shows it; one that dies later triggers the signal.
  if (::getppid() != parent) ::_exit(127);  // the starter is already gone
  for (int which = 0; which < 3; ++which) {
    // The copy that dup2 makes has no close-on-exec flag, so it survives the exec while the
    // original does not.
    if (fds[which] >= 0 && ::dup2(fds[which], which) < 0) fail(errno);
  }
  if (folder && ::chdir(folder) < 0) fail(errno);
  struct sigaction plain{};
  plain.sa_handler = SIG_DFL;
  // Dispositions are reset before the mask is emptied, so that one of these signals arriving in
  // between cannot run a handler of the parent's. An ignored signal would also stay ignored across
  // the exec.
  for (int signal : kDefaultSignals) ::sigaction(signal, &plain, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Everything above the standard three, except the report pipe, which closes on exec.
#ifdef __linux__
  if (report > 3) ::syscall(SYS_close_range, 3u, static_cast<unsigned>(report - 1), 0u);
  ::syscall(SYS_close_range, static_cast<unsigned>(report + 1), ~0u, 0u);
#endif
  ::execve(path, argv, environment);
  // Reached only when execve failed, since on success it does not return.
  fail(errno);
  ::_exit(127);
}

// Forks and learns through a close-on-exec pipe whether the exec worked. A successful exec closes
// the child's writing end and the read gives 0 bytes; a failure sends the errno value first.
Result<int> forkChild(const std::string& path, const Command& command, std::array<Prepared, 3>& streams,
                      std::vector<char*>& argv, std::vector<char*>& environment) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) < 0) return Fail(systemError("pipe", errno));
  Fd reading(report[0]), writing(report[1]);
  const std::array<int, 3> fds{streams[0].child.fd, streams[1].child.fd, streams[2].child.fd};
  const pid_t parent = ::getpid();
  const char* folder = command.folder.empty() ? nullptr : command.folder.c_str();
  const pid_t pid = ::fork();
  if (pid < 0) return Fail(systemError(fmt::format("exec: {}", command.program), errno));
  if (pid == 0)
    becomeChild(path.c_str(), argv.data(), environment.data(), folder, fds, command.group, parent,
                writing.fd);
  // Our own copy of the writing end has to go before the read, which would otherwise never see the
  // end of the pipe after a successful exec.
  writing = Fd();
  int number = 0;
  ssize_t got;
  while ((got = ::read(reading.fd, &number, sizeof number)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return static_cast<int>(pid);  // the exec closed the pipe: it runs
  int status;
  // No Child will exist for this pid, so the failed process is reaped here and leaves no zombie.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::string context = fmt::format("exec: {}", command.program);
  // ENOENT can come from the chdir as well as from the program, so the message names the folder
  // too.
  if (number == ENOENT && folder) context += fmt::format(" (in {})", command.folder);
  return Fail(systemError(context, number));
}

// Starts the program at `path` by one of two ways: by hand when it must die with its starter,
// otherwise with posix_spawn. A detached child never takes the first way.
Result<int> spawn(const std::string& path, const Command& command, std::array<Prepared, 3>& streams,
                  bool detached) {
  if (command.diesWithStarter && !detached) {
    // The lists are built before the fork: another thread may hold the allocator's lock at that
    // moment, and the child could then never allocate.
    std::vector<std::string> argv{command.program};
    argv.insert(argv.end(), command.args.begin(), command.args.end());
    std::vector<std::string> environment = command.environment ? *command.environment : Environment();
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> environmentPointers = pointers(environment);
    return forkChild(path, command, streams, argvPointers, environmentPointers);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  for (int which = 0; which < 3; ++which) {
    if (streams[which].child.fd >= 0)
      posix_spawn_file_actions_adddup2(&actions, streams[which].child.fd, which);
  }
  if (!command.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());
  // File actions run in the order they were added. This one must stay last, because the dup2
  // sources lie at 3 or above and would be closed before being copied.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : kDefaultSignals) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // An attribute set above has no effect without its flag here.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (detached) {
    // A new session also makes the child the leader of a new group, so `group` needs no handling
    // of its own in this case.
    flags |= POSIX_SPAWN_SETSID;
  } else if (command.group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  posix_spawnattr_setflags(&attributes, flags);

  std::vector<std::string> argv{command.program};
  argv.insert(argv.end(), command.args.begin(), command.args.end());
  std::vector<std::string> environment = command.environment ? *command.environment : Environment();
  std::vector<char*> argvPointers = pointers(argv);
  std::vector<char*> environmentPointers = pointers(environment);

  pid_t pid = 0;
  const int status =
      posix_spawn(&pid, path.c_str(), &actions, &attributes, argvPointers.data(), environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (status != 0) {
    std::string context = fmt::format("exec: {}", command.program);
    if (status == ENOENT && !command.folder.empty()) context += fmt::format(" (in {})", command.folder);
    return Fail(systemError(context, status));
  }
  return static_cast<int>(pid);
}

std::unique_ptr<net::Stream> streamOf(Fd fd, std::string name) {
  auto core = SocketCore::Adopt(fd.release(), SocketCore::Kind::kPipe);
  if (!core) return nullptr;
  return SocketCore::MakeStream(std::move(*core), "pipe", std::move(name));
}

// A process either exited or was ended by a signal, so one of the two fields is filled and the
// other keeps its default.
Exit exitOf(int status) {
  Exit exit;
  if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
  return exit;
}

}  // namespace

Result<Child> Child::Start(Command command) {
  TRY(const std::string path, LookPath(command.program));
  std::array<Prepared, 3> streams;
  const Redirect* redirects[3] = {&command.input, &command.output, &command.error};
  for (int which = 0; which < 3; ++which) {
    TRY(streams[which], prepare(*redirects[which], which));
  }
  TRY(const int pid, spawn(path, command, streams, false));

  auto state = std::make_shared<State>();
  state->pid = pid;
  state->group = command.group;
  state->pipeGrace = command.pipeGrace;
  static constexpr const char* kNames[] = {"stdin", "stdout", "stderr"};
  std::unique_ptr<net::Stream> ours[3];
  for (int which = 0; which < 3; ++which) {
    // The parent's copy of the child's end is closed once the child runs. While it stayed open,
    // reading the child's output would not reach the end, and writing to a dead child's input
    // would not fail.
    streams[which].child = Fd();
    if (streams[which].ours.fd < 0) continue;
    ours[which] =
        streamOf(std::move(streams[which].ours), fmt::format("{} {}", command.program, kNames[which]));
  }
  state->Attach(ours, command);
  return Child(std::move(state));
}

Result<int> Child::StartDetached(const Command& command) {
  TRY_VOID(CheckDetachable(command));
  TRY(const std::string path, LookPath(command.program));
  std::array<Prepared, 3> streams;
  const Redirect* redirects[3] = {&command.input, &command.output, &command.error};
  for (int which = 0; which < 3; ++which) {
    TRY(streams[which], prepare(*redirects[which], which));
  }
  TRY(const int pid, spawn(path, command, streams, true));
  // Nobody holds a Child to wait on, so a thread reaps the process when it ends. From then on the
  // system may give the returned pid to another process.
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return pid;
}

void Child::Kill() {
  std::lock_guard lock(state_->mutex);
  // ReapChild sets `reaped` under the same mutex. After that the pid may belong to a stranger and
  // must not be signalled.
  if (state_->reaped || state_->pid <= 0) return;
  // Unreaped, the leader keeps its group's id from being reused.
  if (state_->group) ::kill(-state_->pid, SIGKILL);
  ::kill(state_->pid, SIGKILL);
}

Exit ReapChild(Child::State& state) {
  // Wait without reaping, so that the pid stays ours until Kill can no longer reach it.
  siginfo_t info{};
  // Blocks without the mutex, so Kill can still get in and end the child that is being waited for.
  while (::waitid(P_PID, static_cast<id_t>(state.pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  int status = 0;
  std::lock_guard lock(state.mutex);
  // The child has already ended, so this returns at once and the mutex is held only briefly.
  // Reaping and setting `reaped` are one step as Kill sees it.
  while (::waitpid(state.pid, &status, 0) < 0 && errno == EINTR) {
  }
  state.reaped = true;
  return exitOf(status);
}

std::vector<std::string> Environment() {
  std::vector<std::string> out;
  for (char** each = environ; each && *each; ++each) out.emplace_back(*each);
  return out;
}

// Tells a variable set to nothing, which gives an empty string, from one that is unset, which
// gives none.
std::optional<std::string> Getenv(std::string_view name) {
  const char* value = ::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

Result<std::string> LookPath(std::string_view name) {
  auto runnable = [](const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return Fail(kNotFound, "exec: no program named");
  if (name.find('/') != std::string_view::npos) {
    if (runnable(std::string(name))) return std::string(name);
    return Fail(kNotFound, "exec: {}: no such executable file", name);
  }
  // The fallback list serves only an unset PATH; a PATH that is set but empty finds nothing.
  const std::string path = Getenv("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  size_t start = 0;
  // With "/a::/b" the rounds start at 0, 3 and 4 and give "/a", an empty entry that is skipped,
  // and "/b"; the next start, 7, is past the size of 6 and ends the loop.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;  // an empty entry would mean the current folder: never
    std::string candidate = folder + "/" + std::string(name);
    if (runnable(candidate)) return candidate;
  }
  return Fail(kNotFound, "exec: \"{}\": executable file not found in $PATH", name);
}

bool ProcessAlive(int pid) {
  // For kill, 0 means the caller's own group and -1 every process it may signal, so neither may
  // pass as a pid.
  if (pid <= 0) return false;
  // Signal 0 only checks. EPERM means the process exists but belongs to someone else; a zombie not
  // yet reaped counts as alive too.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

int OwnPid() { return static_cast<int>(::getpid()); }

}  // namespace tarvik::os
