// The inside of every handle-backed stream: a non-blocking socket or pipe handle, its two
// deadlines, and the waking that lets Close and a moved deadline reach a blocked operation.
// Shared by this package's streams and listeners and by `os`'s child-process pipes; the
// handle type is the platform's (a file descriptor on POSIX).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "foundation/error/error.h"
#include "platform/net/dial.h"
#include "platform/net/errors.h"
#include "platform/net/stream.h"

namespace tarvik::net::detail {

enum class Direction { kRead, kWrite };

// A deadline as the core keeps it: steady-clock nanoseconds, 0 for none.
int64_t DeadlineNanos(Deadline deadline);
// The steady clock now, in the same nanoseconds.
int64_t SteadyNanos();

// One attempt at a transfer that never blocks.
struct Attempt {
  enum Status { kDone, kWouldBlock, kEnd, kFailed } status = kDone;
  size_t count = 0;  // bytes moved when kDone
  int error = 0;     // the system's error number when kFailed
};

struct PipeState;  // Windows: the emulated readiness of a pipe end

class SocketCore {
 public:
  enum class Kind { kSocket, kPipe };

  // Takes ownership of `handle` and makes it non-blocking.
  static Result<std::unique_ptr<SocketCore>> Adopt(intptr_t handle, Kind kind);
  ~SocketCore();
  SocketCore(const SocketCore&) = delete;
  SocketCore& operator=(const SocketCore&) = delete;

  // While a Use is held the handle stays open; a Use taken after Close is empty.
  class Use {
   public:
    explicit Use(SocketCore& core);
    ~Use();
    explicit operator bool() const { return held_; }

   private:
    SocketCore& core_;
    bool held_;
  };

  intptr_t Handle() const { return handle_; }
  Kind GetKind() const { return kind_; }

  Attempt Receive(std::span<uint8_t> buffer);
  Attempt Send(std::span<const uint8_t> data);

  // Waits until the handle is readable (or writable), bounded by the deadline of `direction`.
  // kTimeout when that deadline passes, kClosed when the core is closed.
  Result<void> Wait(Direction direction, bool readable);
  // Fails with kTimeout when the deadline of `direction` has passed.
  Result<void> CheckDeadline(Direction direction) const;

  void SetDeadline(Direction direction, Deadline deadline);
  bool Closed() const { return closed_.load(); }
  // Shuts the socket down, wakes every waiter and closes the handle once no Use holds it.
  void Close();
  // Shuts down the socket's sending side only (kInvalid for a pipe).
  Result<void> ShutdownWrite();

  // Streams over a handle: plain sockets and pipes (`os` hands its pipes in here).
  static std::unique_ptr<Stream> MakeStream(std::unique_ptr<SocketCore> core, std::string network,
                                            std::string remote);

 private:
  SocketCore(intptr_t handle, Kind kind, intptr_t wakeRead, intptr_t wakeWrite);
  void closeHandleLocked();

  const intptr_t handle_;
  const Kind kind_;
  const intptr_t wake_[2];                  // per direction
  std::atomic<int64_t> deadline_[2]{0, 0};  // steady-clock nanoseconds; 0 is none
  std::atomic<int> waiting_[2]{0, 0};       // threads inside Wait, per direction (POSIX)
  std::atomic<bool> closed_{false};
  std::mutex mutex_;
  int users_ = 0;
  bool handleOpen_ = true;
#if defined(_WIN32)
  intptr_t socketEvent_ = 0;
  std::unique_ptr<PipeState> pipe_;
#endif
};

// The part every stream over a core shares: the core, the peer's name, deadlines, and errors
// named "op network peer: cause".
class CoreStream : public Stream {
 public:
  CoreStream(std::unique_ptr<SocketCore> core, std::string network, std::string remote)
      : core_(std::move(core)), network_(std::move(network)), remote_(std::move(remote)) {}

  Result<void> SetReadDeadline(Deadline deadline) override {
    core_->SetDeadline(Direction::kRead, deadline);
    return {};
  }
  Result<void> SetWriteDeadline(Deadline deadline) override {
    core_->SetDeadline(Direction::kWrite, deadline);
    return {};
  }
  std::string RemoteAddress() const override { return remote_; }

 protected:
  Unexpected fail(Op op, const Error& cause) const;

  std::unique_ptr<SocketCore> core_;
  std::string network_;
  std::string remote_;
};

// A connected socket before it becomes a stream, for layers (TLS) that wrap the core itself.
struct Connected {
  std::unique_ptr<SocketCore> core;
  std::string network;  // "tcp" or "unix"
  std::string remote;
};
using WrapConnection = std::function<std::unique_ptr<Stream>(Connected)>;

// DialTcp without the stream: the same errors.
Result<Connected> DialTcpCore(std::string_view address, Deadline deadline);
// ListenTcp whose accepted connections pass through `wrap`.
Result<std::unique_ptr<Listener>> ListenTcpWrapped(std::string_view address, WrapConnection wrap);

// Makes an operation error for a failed attempt or wait.
Error AttemptError(const Attempt& attempt);

}  // namespace tarvik::net::detail
