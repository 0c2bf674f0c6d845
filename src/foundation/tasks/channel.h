// A bounded queue between threads that can be closed. Copies of a Channel are handles to one
// queue. TrySend never waits (a full or closed channel refuses, and the value is dropped), so
// a job's progress reports never slow it; receivers drain what is left after Close and then get
// kClosed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"

namespace tarvik::tasks {

template <class T>
class Channel {
 public:
  explicit Channel(size_t capacity) : state_(std::make_shared<State>(capacity == 0 ? 1 : capacity)) {}

  // True when the value went in; false (dropping it) when the channel is full or closed.
  bool TrySend(T value) {
    {
      std::scoped_lock lock(state_->mutex);
      if (state_->closed || state_->items.size() >= state_->capacity) return false;
      state_->items.push_back(std::move(value));
    }
    state_->changed.notify_all();
    return true;
  }

  // Waits for room; kClosed when the channel is or becomes closed, or the token's failure.
  Result<void> Send(T value, const StopToken& stop = {}) {
    std::unique_lock lock(state_->mutex);
    TRY_VOID(stop.Wait(state_->changed, lock,
                       [&] { return state_->closed || state_->items.size() < state_->capacity; }));
    if (state_->closed) return Fail(kClosed, "channel closed");
    state_->items.push_back(std::move(value));
    lock.unlock();
    state_->changed.notify_all();
    return {};
  }

  std::optional<T> TryReceive() {
    std::optional<T> out;
    {
      std::scoped_lock lock(state_->mutex);
      if (state_->items.empty()) return std::nullopt;
      out.emplace(std::move(state_->items.front()));
      state_->items.pop_front();
    }
    state_->changed.notify_all();
    return out;
  }

  // Waits for a value; kClosed once the channel is closed and empty, or the token's failure.
  Result<T> Receive(const StopToken& stop = {}) {
    std::unique_lock lock(state_->mutex);
    TRY_VOID(stop.Wait(state_->changed, lock, [&] { return state_->closed || !state_->items.empty(); }));
    if (state_->items.empty()) return Fail(kClosed, "channel closed");
    T out = std::move(state_->items.front());
    state_->items.pop_front();
    lock.unlock();
    state_->changed.notify_all();
    return out;
  }

  // Later sends fail; what is queued can still be received. Closing twice is harmless.
  void Close() {
    {
      std::scoped_lock lock(state_->mutex);
      state_->closed = true;
    }
    state_->changed.notify_all();
  }

  bool Closed() const {
    std::scoped_lock lock(state_->mutex);
    return state_->closed;
  }
  size_t Size() const {
    std::scoped_lock lock(state_->mutex);
    return state_->items.size();
  }

 private:
  struct State {
    explicit State(size_t capacity) : capacity(capacity) {}
    mutable std::mutex mutex;
    std::condition_variable_any changed;
    std::deque<T> items;
    size_t capacity;
    bool closed = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace tarvik::tasks
