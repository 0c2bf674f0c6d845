// Linux: the client's side is prlimit on the child and a process descriptor that the jail kills
// through; the child's side is no-new-privileges, a parent-death signal and a seccomp filter
// that lets the engine run and refuses, with an error return, everything that would open a
// file, make or reach a socket, or make a process.
#include <errno.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/os/standard.h"
#include "scripting/hostproc/confine.h"

namespace tarvik::hostproc {
namespace {

Error systemError(std::string_view context, int number) {
  return Error(number == EPERM || number == EACCES ? kPermission : kInvalid,
               fmt::format("{}: {}", context, std::strerror(number)));
}

// The child's limits. The address space bounds what hostile scripts can take of the machine; a
// sanitized build reserves far more than that for its shadow memory, so it goes without.
// There is no file-size limit: standard error is inherited and may be a file, and crossing
// such a limit ends the process with a signal at its next line.
#ifndef TARVIK_HOST_SANITIZED
constexpr rlim_t kAddressSpace = rlim_t{4} << 30;
#endif
constexpr rlim_t kDescriptors = 16;

class PidJail final : public Jail {
 public:
  explicit PidJail(int fd) : fd_(fd) {}
  ~PidJail() override { Close(); }
  // Lets the child go without ending it.
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void Close() override {
    if (fd_ < 0) return;
    // Closing the descriptor alone would end nothing.
    syscall(SYS_pidfd_send_signal, fd_, SIGKILL, nullptr, 0);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

Result<void> limit(int pid, int resource, rlim_t value, std::string_view name) {
  const rlimit limits{value, value};
  if (prlimit(pid, __rlimit_resource(resource), &limits, nullptr) != 0)
    return Fail(systemError(fmt::format("limit {}", name), errno));
  return {};
}

Result<void> limits(int pid) {
#ifndef TARVIK_HOST_SANITIZED
  TRY_VOID(limit(pid, RLIMIT_AS, kAddressSpace, "address space"));
#endif
  TRY_VOID(limit(pid, RLIMIT_CORE, 0, "core files"));
  return limit(pid, RLIMIT_NOFILE, kDescriptors, "descriptors");
}

// One thread for every start, alive until the process ends; it is never joined.
class Starter {
 public:
  Result<os::Child> Start(os::Command command) {
    std::packaged_task<Result<os::Child>()> task(
        [command = std::move(command)]() mutable { return os::Child::Start(std::move(command)); });
    auto result = task.get_future();
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(task));
    }
    ready_.notify_one();
    return result.get();
  }
  static Starter& Lasting() {
    // Deliberately never destroyed: the thread must outlive every caller, exit handlers included.
    static Starter* starter = new Starter;
    return *starter;
  }

 private:
  Starter() : thread_([this] { run(); }) { thread_.detach(); }
  void run() {
    for (;;) {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return !queue_.empty(); });
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
    }
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::packaged_task<Result<os::Child>()>> queue_;
  std::thread thread_;
};

// The system calls the engine makes once its start-up is done.
constexpr int kAllowed[] = {
    SCMP_SYS(brk),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(madvise),
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(nanosleep),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(getppid),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(getrandom),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    SCMP_SYS(restart_syscall),
    SCMP_SYS(close),
    SCMP_SYS(fstat),
    SCMP_SYS(lseek),
};
// Read and write only on the three standard descriptors.
constexpr int kOnStandard[] = {SCMP_SYS(read), SCMP_SYS(write), SCMP_SYS(readv), SCMP_SYS(writev)};
#ifdef TARVIK_HOST_SANITIZED
// The undefined-behaviour checker asks whether memory may be read by writing it into a pipe of
// its own: sanitized builds let the child make pipes and use them. A pipe reaches no file, socket
// or process, and the descriptor limit bounds how many there can be.
constexpr int kSanitizerCalls[] = {SCMP_SYS(pipe), SCMP_SYS(pipe2)};
constexpr scmp_datum_t kLastDescriptor = kDescriptors - 1;
#else
constexpr scmp_datum_t kLastDescriptor = 2;
#endif

Result<void> filter() {
  scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (!ctx) return Fail(kInvalid, "filter: cannot be made");
  auto fail = [ctx](std::string_view what, int rc) {
    seccomp_release(ctx);
    return Fail(systemError(fmt::format("filter: {}", what), -rc));
  };
  for (int call : kAllowed)
    if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 0); rc < 0) return fail("rule", rc);
  for (int call : kOnStandard)
    if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 1, SCMP_A0(SCMP_CMP_LE, kLastDescriptor));
        rc < 0)
      return fail("rule", rc);
#ifdef TARVIK_HOST_SANITIZED
  for (int call : kSanitizerCalls)
    if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 0); rc < 0) return fail("rule", rc);
#endif
  // Signals only to its own threads (raise and abort use tgkill): another process of the same
  // user, the client among them, is out of reach.
  if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                                SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(getpid())));
      rc < 0)
    return fail("rule", rc);
  // No newfstatat, although glibc's fstat goes through it: a filter cannot read the path, and
  // AT_EMPTY_PATH still looks a given path up, so allowing it would tell what lies at any path.
  // clone3 passes its flags in memory, where a filter cannot read them: glibc falls back to
  // clone when told the call does not exist, and clone may make threads only.
  if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0); rc < 0)
    return fail("rule", rc);
  if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                                SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
      rc < 0)
    return fail("rule", rc);
  if (int rc = seccomp_load(ctx); rc < 0) return fail("load", rc);
  seccomp_release(ctx);
  return {};
}

}  // namespace

const std::string_view kWithoutJail = "it runs without its limits";
const std::string_view kWithoutLockdown = "it runs without its filter";

Result<std::unique_ptr<Jail>> Confine(int pid) {
  const int fd = int(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return Fail(systemError("the host", errno));
  auto jail = std::make_unique<PidJail>(fd);
  // A child that could not be limited runs on without the jail, as the client's log says: the
  // jail must not end it on the way out.
  if (auto limited = limits(pid); !limited) {
    jail->Release();
    return Fail(limited.error());
  }
  return std::unique_ptr<Jail>(std::move(jail));
}

Result<os::Child> StartLasting(os::Command command) { return Starter::Lasting().Start(std::move(command)); }

Result<void> Lockdown() {
  // A host whose client is gone has no one to answer; writes to a closed pipe fail instead.
  ::signal(SIGPIPE, SIG_IGN);
  std::optional<Error> first;
  const pid_t parent = getppid();
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
    first = systemError("parent-death signal", errno);
  else if (getppid() != parent || parent == 1)
    Exit(1);  // the client ended before the signal was set
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 && !first) first = systemError("no new privileges", errno);
  if (auto filtered = filter(); !filtered && !first) first = filtered.error();
  if (first) return Fail(*first);
  return {};
}

std::unique_ptr<net::Stream> StandardInput() { return os::StandardInput(); }
std::unique_ptr<net::Stream> StandardOutput() { return os::StandardOutput(); }

void Exit(int code) {
  std::fflush(stderr);
#ifdef TARVIK_HOST_SANITIZED
  ::_exit(code);
#else
  std::exit(code);
#endif
}

}  // namespace tarvik::hostproc
