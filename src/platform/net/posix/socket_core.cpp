// POSIX side of the socket core: non-blocking descriptors, poll with one eventfd per direction
// as the wake-up, and no SIGPIPE (MSG_NOSIGNAL on sockets, a blocked signal around pipe writes).
#include "platform/net/socket_core.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "platform/net/errors.h"

namespace tarvik::net::detail {
namespace {

// A write to a pipe whose reader is gone raises SIGPIPE, which would end the program. Block it
// for this thread around the write and swallow one that the write raised.
ssize_t writeWithoutSigpipe(int fd, const void* data, size_t size) {
  sigset_t pipeOnly, old;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
  ssize_t n = ::write(fd, data, size);
  const int saved = errno;
  if (n < 0 && saved == EPIPE && !wasPending) {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipeOnly, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return n;
}

Attempt attemptOf(ssize_t n, bool reading) {
  if (n > 0) return {Attempt::kDone, static_cast<size_t>(n), 0};
  if (n == 0) return reading ? Attempt{Attempt::kEnd, 0, 0} : Attempt{Attempt::kDone, 0, 0};
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {Attempt::kWouldBlock, 0, 0};
  return {Attempt::kFailed, 0, errno};
}

}  // namespace

Result<std::unique_ptr<SocketCore>> SocketCore::Adopt(intptr_t handle, Kind kind) {
  const int fd = static_cast<int>(handle);
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) {
    const int saved = errno;
    ::close(fd);
    return Fail(SystemError(saved));
  }
  const int wakeRead = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const int wakeWrite = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeRead < 0 || wakeWrite < 0) {
    const int saved = errno;
    for (int other : {fd, wakeRead, wakeWrite}) {
      if (other >= 0) ::close(other);
    }
    return Fail(SystemError(saved));
  }
  return std::unique_ptr<SocketCore>(new SocketCore(handle, kind, wakeRead, wakeWrite));
}

SocketCore::SocketCore(intptr_t handle, Kind kind, intptr_t wakeRead, intptr_t wakeWrite)
    : handle_(handle), kind_(kind), wake_{wakeRead, wakeWrite} {}

SocketCore::~SocketCore() {
  Close();
  ::close(static_cast<int>(wake_[0]));
  ::close(static_cast<int>(wake_[1]));
}

Attempt SocketCore::Receive(std::span<uint8_t> buffer) {
  const int fd = static_cast<int>(handle_);
  const ssize_t n = kind_ == Kind::kSocket ? ::recv(fd, buffer.data(), buffer.size(), 0)
                                           : ::read(fd, buffer.data(), buffer.size());
  return attemptOf(n, true);
}

Attempt SocketCore::Send(std::span<const uint8_t> data) {
  const int fd = static_cast<int>(handle_);
  const ssize_t n = kind_ == Kind::kSocket ? ::send(fd, data.data(), data.size(), MSG_NOSIGNAL)
                                           : writeWithoutSigpipe(fd, data.data(), data.size());
  return attemptOf(n, false);
}

Result<void> SocketCore::Wait(Direction direction, bool readable) {
  const int side = static_cast<int>(direction);
  // Counted before the deadline is read: SetDeadline stores first and looks here second, so
  // either it sees this waiter and wakes it, or the waiter reads the new deadline.
  waiting_[side].fetch_add(1);
  struct Leave {
    std::atomic<int>& count;
    ~Leave() { count.fetch_sub(1); }
  } leave{waiting_[side]};
  for (;;) {
    if (closed_.load()) return Fail(ClosedError());
    const int64_t deadline = deadline_[side].load();
    int timeoutMs = -1;
    if (deadline != 0) {
      const int64_t left = deadline - SteadyNanos();
      if (left <= 0) return Fail(TimeoutError());
      timeoutMs = static_cast<int>(std::min<int64_t>((left + 999'999) / 1'000'000, 1 << 30));
    }
    pollfd fds[2] = {{static_cast<int>(handle_), static_cast<short>(readable ? POLLIN : POLLOUT), 0},
                     {static_cast<int>(wake_[side]), POLLIN, 0}};
    const int n = ::poll(fds, 2, timeoutMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(SystemError(errno));
    }
    if (closed_.load()) return Fail(ClosedError());
    if (fds[1].revents != 0) {
      uint64_t drained;
      [[maybe_unused]] ssize_t ignored = ::read(static_cast<int>(wake_[side]), &drained, sizeof drained);
      continue;  // a moved deadline: look again
    }
    if (fds[0].revents != 0) return {};
  }
}

void SocketCore::SetDeadline(Direction direction, Deadline deadline) {
  const int side = static_cast<int>(direction);
  deadline_[side].store(DeadlineNanos(deadline));
  // A stream that moves its deadline before each transfer, as a request and its answer do,
  // would otherwise pay a write here and a spurious wake-up with a drain in its next wait.
  if (waiting_[side].load() == 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t ignored = ::write(static_cast<int>(wake_[side]), &one, sizeof one);
}

void SocketCore::Close() {
  std::lock_guard lock(mutex_);
  if (closed_.exchange(true)) return;
  if (kind_ == Kind::kSocket) ::shutdown(static_cast<int>(handle_), SHUT_RDWR);
  const uint64_t one = 1;
  for (intptr_t wake : wake_) {
    [[maybe_unused]] ssize_t ignored = ::write(static_cast<int>(wake), &one, sizeof one);
  }
  if (users_ == 0) closeHandleLocked();
}

Result<void> SocketCore::ShutdownWrite() {
  if (kind_ != Kind::kSocket) return Fail(kInvalid, "half-close of a pipe");
  if (::shutdown(static_cast<int>(handle_), SHUT_WR) != 0) return Fail(SystemError(errno));
  return {};
}

void SocketCore::closeHandleLocked() {
  if (!handleOpen_) return;
  handleOpen_ = false;
  ::close(static_cast<int>(handle_));
}

Error AttemptError(const Attempt& attempt) {
  if (attempt.status == Attempt::kEnd) return EndOfStream();
  return SystemError(attempt.error);
}

}  // namespace tarvik::net::detail
