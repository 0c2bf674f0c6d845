// Windows side of the socket core. Sockets are made non-blocking by WSAEventSelect and waited
// for on their event together with the wake-up event of the direction. Anonymous pipes have no
// readiness, so a pipe end (opened for overlapped I/O) emulates it: a read or write is started
// in the background and "would block" until it completes; a write is only counted once the
// system has taken its bytes, so closing right after a write loses nothing.
#include <winsock2.h>  // before windows.h

#include <windows.h>

#include <cerrno>
#include <vector>

#include "platform/net/errors.h"
#include "platform/net/socket_core.h"

namespace tarvik::net::detail {
namespace {

// The system's error as the errno value that SystemError names and classifies.
int errnoOf(DWORD error) {
  struct Row {
    DWORD windows;
    int posix;
  };
  static constexpr Row kRows[] = {
      {WSAECONNREFUSED, ECONNREFUSED}, {WSAECONNRESET, ECONNRESET},
      {WSAECONNABORTED, ECONNRESET},   {WSAETIMEDOUT, ETIMEDOUT},
      {ERROR_BROKEN_PIPE, EPIPE},      {ERROR_NO_DATA, EPIPE},
      {WSAEADDRINUSE, EADDRINUSE},     {WSAEACCES, EACCES},
      {ERROR_ACCESS_DENIED, EACCES},   {WSAENETUNREACH, ENETUNREACH},
      {WSAEHOSTUNREACH, EHOSTUNREACH}, {WSAENOTSOCK, EBADF},
  };
  for (const Row& row : kRows) {
    if (row.windows == error) return row.posix;
  }
  return EIO;
}

// One direction of a pipe end: the background operation and its buffer.
struct PipeSide {
  OVERLAPPED overlapped{};
  std::vector<uint8_t> buffer = std::vector<uint8_t>(64 * 1024);
  size_t size = 0;    // bytes in flight (write) or arrived (read)
  size_t offset = 0;  // read: bytes already handed out
  bool pending = false;
  bool ended = false;  // read: the writer closed its end
  DWORD error = 0;
};

}  // namespace

// The pipe state lives beside the core; sockets need none.
struct PipeState {
  std::mutex mutex[2];
  PipeSide side[2];
  PipeState() {
    for (PipeSide& s : side) s.overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ~PipeState() {
    for (PipeSide& s : side) CloseHandle(s.overlapped.hEvent);
  }
};

namespace {

// Finishes a background operation that has completed; false while it runs.
bool settle(HANDLE handle, PipeSide& side) {
  if (!side.pending) return true;
  DWORD moved = 0;
  if (GetOverlappedResult(handle, &side.overlapped, &moved, FALSE)) {
    side.pending = false;
    side.size = moved;
    return true;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_IO_INCOMPLETE) return false;
  side.pending = false;
  side.size = 0;
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
    side.ended = true;
  } else {
    side.error = error;
  }
  return true;
}

}  // namespace

Result<std::unique_ptr<SocketCore>> SocketCore::Adopt(intptr_t handle, Kind kind) {
  HANDLE wakeRead = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE wakeWrite = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (kind == Kind::kSocket) {
    HANDLE event = WSACreateEvent();
    if (WSAEventSelect(static_cast<SOCKET>(handle), event,
                       FD_READ | FD_WRITE | FD_CLOSE | FD_ACCEPT | FD_CONNECT) != 0) {
      const int error = WSAGetLastError();
      WSACloseEvent(event);
      CloseHandle(wakeRead);
      CloseHandle(wakeWrite);
      closesocket(static_cast<SOCKET>(handle));
      return Fail(SystemError(errnoOf(error)));
    }
    auto core = std::unique_ptr<SocketCore>(new SocketCore(handle, kind, reinterpret_cast<intptr_t>(wakeRead),
                                                           reinterpret_cast<intptr_t>(wakeWrite)));
    core->socketEvent_ = reinterpret_cast<intptr_t>(event);
    return core;
  }
  auto core = std::unique_ptr<SocketCore>(new SocketCore(handle, kind, reinterpret_cast<intptr_t>(wakeRead),
                                                         reinterpret_cast<intptr_t>(wakeWrite)));
  core->pipe_ = std::make_unique<PipeState>();
  return core;
}

SocketCore::SocketCore(intptr_t handle, Kind kind, intptr_t wakeRead, intptr_t wakeWrite)
    : handle_(handle), kind_(kind), wake_{wakeRead, wakeWrite} {}

SocketCore::~SocketCore() {
  Close();
  CloseHandle(reinterpret_cast<HANDLE>(wake_[0]));
  CloseHandle(reinterpret_cast<HANDLE>(wake_[1]));
  if (socketEvent_) WSACloseEvent(reinterpret_cast<HANDLE>(socketEvent_));
}

Attempt SocketCore::Receive(std::span<uint8_t> buffer) {
  if (kind_ == Kind::kSocket) {
    const int n = ::recv(static_cast<SOCKET>(handle_), reinterpret_cast<char*>(buffer.data()),
                         static_cast<int>(std::min<size_t>(buffer.size(), INT_MAX)), 0);
    if (n > 0) return {Attempt::kDone, static_cast<size_t>(n), 0};
    if (n == 0) return {Attempt::kEnd, 0, 0};
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return {Attempt::kWouldBlock, 0, 0};
    return {Attempt::kFailed, 0, errnoOf(error)};
  }
  std::lock_guard lock(pipe_->mutex[0]);
  PipeSide& side = pipe_->side[0];
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  for (;;) {
    if (!settle(handle, side)) return {Attempt::kWouldBlock, 0, 0};
    if (side.offset < side.size) {
      const size_t n = std::min(buffer.size(), side.size - side.offset);
      std::copy_n(side.buffer.data() + side.offset, n, buffer.data());
      side.offset += n;
      return {Attempt::kDone, n, 0};
    }
    if (side.ended) return {Attempt::kEnd, 0, 0};
    if (side.error) return {Attempt::kFailed, 0, errnoOf(side.error)};
    side.size = side.offset = 0;
    ResetEvent(side.overlapped.hEvent);
    side.pending = true;
    if (!ReadFile(handle, side.buffer.data(), static_cast<DWORD>(side.buffer.size()), nullptr,
                  &side.overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
      side.pending = false;
      const DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
        side.ended = true;
      } else {
        side.error = error;
      }
    }
  }
}

Attempt SocketCore::Send(std::span<const uint8_t> data) {
  if (kind_ == Kind::kSocket) {
    const int n = ::send(static_cast<SOCKET>(handle_), reinterpret_cast<const char*>(data.data()),
                         static_cast<int>(std::min<size_t>(data.size(), INT_MAX)), 0);
    if (n >= 0) return {Attempt::kDone, static_cast<size_t>(n), 0};
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return {Attempt::kWouldBlock, 0, 0};
    return {Attempt::kFailed, 0, errnoOf(error)};
  }
  std::lock_guard lock(pipe_->mutex[1]);
  PipeSide& side = pipe_->side[1];
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  if (side.pending || side.size > 0) {
    // A write of the caller's earlier attempt (the same bytes, retried): report it once done.
    if (!settle(handle, side)) return {Attempt::kWouldBlock, 0, 0};
    if (side.error) return {Attempt::kFailed, 0, errnoOf(side.error)};
    const size_t done = side.size;
    side.size = 0;
    return {Attempt::kDone, done, 0};
  }
  const size_t n = std::min(data.size(), side.buffer.size());
  std::copy_n(data.data(), n, side.buffer.data());
  ResetEvent(side.overlapped.hEvent);
  side.pending = true;
  side.size = n;
  if (!WriteFile(handle, side.buffer.data(), static_cast<DWORD>(n), nullptr, &side.overlapped) &&
      GetLastError() != ERROR_IO_PENDING) {
    const DWORD error = GetLastError();
    side.pending = false;
    side.size = 0;
    return {Attempt::kFailed, 0, errnoOf(error)};
  }
  if (!settle(handle, side)) return {Attempt::kWouldBlock, 0, 0};
  const size_t done = side.size;
  side.size = 0;
  if (side.error) return {Attempt::kFailed, 0, errnoOf(side.error)};
  return {Attempt::kDone, done, 0};
}

Result<void> SocketCore::Wait(Direction direction, bool readable) {
  const int side = static_cast<int>(direction);
  if (closed_.load()) return Fail(ClosedError());
  const int64_t deadline = deadline_[side].load();
  // Sockets share one event between both directions, so a wait is also cut into slices: a
  // waiter whose event the other direction consumed looks again soon.
  DWORD timeout = kind_ == Kind::kSocket ? 100 : INFINITE;
  if (deadline != 0) {
    const int64_t left = deadline - SteadyNanos();
    if (left <= 0) return Fail(TimeoutError());
    timeout = static_cast<DWORD>(std::min<int64_t>((left + 999'999) / 1'000'000, timeout));
  }
  HANDLE ready = kind_ == Kind::kSocket ? reinterpret_cast<HANDLE>(socketEvent_)
                                        : pipe_->side[readable ? 0 : 1].overlapped.hEvent;
  HANDLE handles[2] = {ready, reinterpret_cast<HANDLE>(wake_[side])};
  WaitForMultipleObjects(2, handles, FALSE, timeout);
  if (kind_ == Kind::kSocket) {
    WSANETWORKEVENTS events;
    WSAEnumNetworkEvents(static_cast<SOCKET>(handle_), reinterpret_cast<HANDLE>(socketEvent_), &events);
  }
  if (closed_.load()) return Fail(ClosedError());
  return {};  // the caller tries again, and comes back here if it still would block
}

void SocketCore::SetDeadline(Direction direction, Deadline deadline) {
  const int side = static_cast<int>(direction);
  deadline_[side].store(DeadlineNanos(deadline));
  SetEvent(reinterpret_cast<HANDLE>(wake_[side]));
}

void SocketCore::Close() {
  std::lock_guard lock(mutex_);
  if (closed_.exchange(true)) return;
  if (kind_ == Kind::kSocket) shutdown(static_cast<SOCKET>(handle_), SD_BOTH);
  for (intptr_t wake : wake_) SetEvent(reinterpret_cast<HANDLE>(wake));
  if (users_ == 0) closeHandleLocked();
}

Result<void> SocketCore::ShutdownWrite() {
  if (kind_ != Kind::kSocket) return Fail(kInvalid, "half-close of a pipe");
  if (shutdown(static_cast<SOCKET>(handle_), SD_SEND) != 0)
    return Fail(SystemError(errnoOf(DWORD(WSAGetLastError()))));
  return {};
}

void SocketCore::closeHandleLocked() {
  if (!handleOpen_) return;
  handleOpen_ = false;
  if (kind_ == Kind::kSocket) {
    closesocket(static_cast<SOCKET>(handle_));
    return;
  }
  // Background operations must end before their buffers go.
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  CancelIoEx(handle, nullptr);
  for (PipeSide& side : pipe_->side) {
    DWORD moved;
    if (side.pending) GetOverlappedResult(handle, &side.overlapped, &moved, TRUE);
    side.pending = false;
  }
  CloseHandle(handle);
}

Error AttemptError(const Attempt& attempt) {
  if (attempt.status == Attempt::kEnd) return EndOfStream();
  return SystemError(attempt.error);
}

}  // namespace tarvik::net::detail
