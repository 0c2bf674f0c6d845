// The task scheduler: threads and functions that run later, either at a time of the runtime's
// simulated clock or at the next flush, and the `task` library with the older wait, delay and
// spawn. Time is only ever the runtime's Clock, which only the frame step advances.
//
// A zero wait is due again within the same run: a thread that waits 0 in a loop runs until it
// stops waiting or its budget ends it (which counts an overrun). Schedulers that re-arm
// themselves with a zero delay and time themselves with os.clock finish within one frame
// because of this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scripting/luau/state.h"
#include "scripting/luau/thread.h"
#include "scripting/luau/value.h"

namespace tarvik::script {

class Runtime;

class Scheduler {
 public:
  // Deferred entries run in at most this many rounds per flush.
  static constexpr int kFlushRounds = 80;

  explicit Scheduler(Runtime& runtime) : r_(runtime) {}

  // Runs the function in a new thread at once with the values; the thread.
  luau::Thread Spawn(const luau::Function& fn, std::span<const luau::Value> args);
  // Resumes the thread; an error it ends with is reported.
  void Resume(luau::Thread& thread, std::span<const luau::Value> args);
  void Later(std::optional<luau::Thread> thread, std::optional<luau::Function> fn,
             std::vector<luau::Value> args, bool wait, double at, double since);
  void Defer(std::optional<luau::Thread> thread, std::optional<luau::Function> fn,
             std::vector<luau::Value> args);
  // Every due timed entry, then a flush.
  void Run();
  void Flush();
  void Cancel(const luau::Thread& thread);
  size_t Waiting() const { return waiting_.size() + deferred_.size(); }
  void Clear();

  // The task library and the globals wait, delay, spawn.
  luau::Table TaskLibrary(luau::State& s);
  void AddGlobals(Runtime& r);

 private:
  struct Entry {
    std::optional<luau::Thread> th;
    std::optional<luau::Function> fn;
    std::vector<luau::Value> args;
    double at = 0, since = 0;
    uint64_t seq = 0;
    bool wait = false;
  };
  void start(Entry& entry, double now);
  int waitFor(luau::State& s, double seconds);
  // A thread for a task function, credited to the package that asked for it.
  luau::Thread newThread(luau::State& s, const luau::Function& fn);

  Runtime& r_;
  std::vector<Entry> waiting_;  // by (at, seq)
  std::vector<Entry> deferred_;
  uint64_t seq_ = 0;
};

}  // namespace tarvik::script
