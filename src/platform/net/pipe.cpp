/*
 * Joins two stream ends through one shared block that holds a byte queue for each direction, the
 * closed flags and the deadlines. Write fills the queue toward the other end and Read drains the
 * queue toward its own. Changes to queues, flags and deadlines are made under the one lock and
 * wake all waiters, which then look at the state afresh. Both ends own the block jointly, so it
 * outlives whichever end goes first.
 */
#include "platform/net/pipe.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/net/errors.h"

namespace tarvik::net {
namespace {

// Both directions of one pipe under one lock; `closed[i]` is end i closed by its owner.
struct Shared {
  // A capacity of 0 becomes 1; otherwise the queue would count as full even when empty and a Write
  // could never move a byte.
  explicit Shared(size_t capacity) : capacity(capacity == 0 ? 1 : capacity) {}
  const size_t capacity;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<uint8_t> toward[2];  // toward[i]: bytes waiting for end i to read
  bool closed[2] = {false, false};
  Deadline readDeadline[2]{};
  Deadline writeDeadline[2]{};
};

class PipeEnd final : public Stream {
 public:
  PipeEnd(std::shared_ptr<Shared> shared, int side) : shared_(std::move(shared)), side_(side) {}
  ~PipeEnd() override { Close(); }

  Result<size_t> Read(std::span<uint8_t> buffer) override {
    if (buffer.empty()) return 0;
    std::unique_lock lock(shared_->mutex);
    std::deque<uint8_t>& in = shared_->toward[side_];
    // The order of the checks matters: waiting bytes come before the peer's closed flag, so what
    // was written before a close is still read, and the end of stream follows. They also come
    // before the deadline, so a Read with bytes at hand does not time out.
    for (;;) {
      if (shared_->closed[side_]) return fail(Op::kRead, ClosedError());
      if (!in.empty()) break;
      if (shared_->closed[peer()]) return Fail(EndOfStream());
      if (!waitUntil(lock, shared_->readDeadline[side_])) return fail(Op::kRead, TimeoutError());
    }
    const size_t n = std::min(buffer.size(), in.size());
    std::copy_n(in.begin(), n, buffer.begin());
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
    shared_->changed.notify_all();
    return n;
  }

  // Returns once all the data is queued, not once it is read. With a capacity of 4, 10 bytes go in
  // as 4, 4 and 2 if the reader empties the queue each time. After a failure the part already
  // queued stays readable, and the error does not tell how much that was.
  Result<void> Write(std::span<const uint8_t> data) override {
    std::unique_lock lock(shared_->mutex);
    std::deque<uint8_t>& out = shared_->toward[peer()];
    while (!data.empty()) {
      if (shared_->closed[side_]) return fail(Op::kWrite, ClosedError());
      if (shared_->closed[peer()])
        return fail(Op::kWrite, Error(kClosed, "write on a pipe closed by its reader"));
      if (out.size() >= shared_->capacity) {
        if (!waitUntil(lock, shared_->writeDeadline[side_])) return fail(Op::kWrite, TimeoutError());
        continue;
      }
      const size_t n = std::min(data.size(), shared_->capacity - out.size());
      out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
      data = data.subspan(n);
      shared_->changed.notify_all();
    }
    return {};
  }

  void Close() override {
    std::lock_guard lock(shared_->mutex);
    shared_->closed[side_] = true;
    // Drops only what this end had not read. Bytes it sent stay in the other queue for the peer.
    shared_->toward[side_].clear();
    shared_->changed.notify_all();
  }

  Result<void> SetReadDeadline(Deadline deadline) override {
    return setDeadline(shared_->readDeadline, deadline);
  }
  Result<void> SetWriteDeadline(Deadline deadline) override {
    return setDeadline(shared_->writeDeadline, deadline);
  }
  std::string RemoteAddress() const override { return "pipe"; }

 private:
  int peer() const { return 1 - side_; }

  Result<void> setDeadline(Deadline* deadlines, Deadline deadline) {
    std::lock_guard lock(shared_->mutex);
    deadlines[side_] = deadline;
    // A blocked Read or Write has to wake to see the new deadline, which may be earlier than the
    // one it sleeps on.
    shared_->changed.notify_all();
    return {};
  }

  // Waits for a change; false once the deadline (read again after every wake) has passed.
  bool waitUntil(std::unique_lock<std::mutex>& lock, const Deadline& deadline) {
    if (deadline == kNoDeadline) {
      shared_->changed.wait(lock);
      // True means only that the caller should look again: a wake-up may be spurious or meant for
      // another waiter.
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    shared_->changed.wait_until(lock, deadline);
    return deadline == kNoDeadline || std::chrono::steady_clock::now() < deadline;
  }

  Unexpected fail(Op op, const Error& cause) const { return Fail(OpError(op, "pipe", "", cause)); }

  std::shared_ptr<Shared> shared_;
  int side_;
};

}  // namespace

std::pair<std::unique_ptr<Stream>, std::unique_ptr<Stream>> Pipe(size_t capacity) {
  auto shared = std::make_shared<Shared>(capacity);
  return {std::make_unique<PipeEnd>(shared, 0), std::make_unique<PipeEnd>(shared, 1)};
}

}  // namespace tarvik::net
