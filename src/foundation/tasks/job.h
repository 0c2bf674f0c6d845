// A background job with one result slot, for work that must not run on the frame loop. The
// owner starts it, polls once per frame without waiting, and takes the result once. Dropping a
// Job never waits (std::async's future and std::jthread both do): the job is asked to stop and
// left to finish on its own thread, which then owns the slot. A result that nobody will read
// and that holds something (an open link, a game) is released when it arrives, by the
// `onUnread` function given at the start, or by its own destructor, always off the caller's
// thread.
//
// The work owns what it uses: capture copies, and shared_ptr to long-lived owners (the shell,
// the application) rather than `this` or references, since the owner may be gone by the time
// the work ends. Every job belongs to a Crew, which the program's way out stops and waits for.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/error/error.h"
#include "foundation/tasks/crew.h"
#include "foundation/tasks/stop.h"

namespace tarvik::tasks {

template <class T>
class Job {
 public:
  using Work = std::move_only_function<Result<T>(const StopToken&)>;
  using Release = std::move_only_function<void(Result<T>&&)>;

  // An idle job: nothing pending.
  Job() = default;
  Job(Job&&) noexcept = default;
  Job& operator=(Job&& other) noexcept {
    if (this != &other) {
      Abandon();
      slot_ = std::move(other.slot_);
    }
    return *this;
  }
  ~Job() { Abandon(); }

  // Runs `work` on a new thread of the crew, with a token that Cancel, dropping the job and the
  // crew's StopAll stop.
  static Job Start(Crew& crew, Work work, Release onUnread = {}) {
    Job job;
    job.slot_ = std::make_shared<Slot>(crew.state_, std::move(onUnread));
    try {
      std::thread([member = crew.join(), slot = job.slot_, work = std::move(work)]() mutable {
        // Locals end in reverse order: the work's captures and the slot go before the member,
        // so the crew counts the job until nothing of it is left on this thread.
        const Crew::Member counted = std::move(member);
        const std::shared_ptr<Slot> mine = std::move(slot);
        Work held = std::move(work);
        const std::stop_callback onCrewStop(counted.StopToken(), [&mine] { mine->stop.Stop(); });
        Slot::deliver(mine, held(mine->stop.Token()));
      }).detach();
    } catch (const std::system_error& error) {
      Slot::deliver(job.slot_, Fail("tasks: cannot start a thread: {}", error.what()));
    }
    return job;
  }

  // Started and its result not taken yet.
  bool Pending() const { return slot_ != nullptr; }

  // The result, once, when it has arrived; never waits.
  std::optional<Result<T>> Poll() {
    if (!slot_) return std::nullopt;
    std::unique_lock lock(slot_->mutex);
    if (!slot_->result) return std::nullopt;
    std::optional<Result<T>> out = std::move(slot_->result);
    lock.unlock();
    slot_.reset();
    return out;
  }

  // Waits for the result: only on a way out, never on the frame loop. An idle job fails with
  // kClosed.
  Result<T> Wait() {
    if (!slot_) return Fail(kClosed, "tasks: no job is pending");
    std::unique_lock lock(slot_->mutex);
    slot_->arrived.wait(lock, [&] { return slot_->result.has_value(); });
    Result<T> out = std::move(*slot_->result);
    lock.unlock();
    slot_.reset();
    return out;
  }

  // Asks the job to stop; its result (usually kCancelled) still arrives.
  void Cancel() {
    if (slot_) slot_->stop.Stop();
  }

  // Forgets the job without waiting: it is asked to stop, and its result is released when it
  // arrives (or now, on another thread, if it is already there).
  void Abandon() {
    if (!slot_) return;
    std::shared_ptr<Slot> slot = std::move(slot_);
    slot->stop.Stop();
    std::unique_lock lock(slot->mutex);
    if (!slot->result) {
      slot->abandoned = true;
      return;
    }
    lock.unlock();
    try {
      std::thread([member = Crew::Member(slot->crew), slot]() mutable {
        const Crew::Member counted = std::move(member);
        const std::shared_ptr<Slot> mine = std::move(slot);
        Slot::release(*mine, std::move(*mine->result));
      }).detach();
    } catch (const std::system_error&) {
      Slot::release(*slot, std::move(*slot->result));  // no thread to spare: release here
    }
  }

 private:
  struct Slot {
    Slot(std::shared_ptr<Crew::State> crew, Release onUnread)
        : crew(std::move(crew)), onUnread(std::move(onUnread)) {}
    std::shared_ptr<Crew::State> crew;
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<Result<T>> result;
    bool abandoned = false;
    Release onUnread;
    StopSource stop;

    static void deliver(const std::shared_ptr<Slot>& slot, Result<T> result) {
      std::unique_lock lock(slot->mutex);
      if (slot->abandoned) {
        lock.unlock();
        release(*slot, std::move(result));
        return;
      }
      slot->result.emplace(std::move(result));
      lock.unlock();
      slot->arrived.notify_all();
    }
    // Takes the result over, so that what it holds is released here, on this thread.
    static void release(Slot& slot, Result<T> result) {
      if (slot.onUnread) slot.onUnread(std::move(result));
    }
  };
  std::shared_ptr<Slot> slot_;
};

}  // namespace tarvik::tasks
