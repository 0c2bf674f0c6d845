#include "scripting/script/scheduler.h"

#include <algorithm>
#include <cmath>

#include "scripting/script/runtime.h"

namespace tarvik::script {
namespace {

// NaN, negative and infinite waits would break the order of the list or never come due.
double delaySeconds(double seconds) {
  if (!(seconds > 0)) return 0;
  return seconds;
}

}  // namespace

luau::Thread Scheduler::Spawn(const luau::Function& fn, std::span<const luau::Value> args) {
  luau::Thread thread = r_.Vm().NewThread(fn);
  Resume(thread, args);
  return thread;
}

void Scheduler::Resume(luau::Thread& thread, std::span<const luau::Value> args) {
  auto result = thread.Resume(args);
  if (result.Status == luau::ResumeStatus::Failed && result.Failure) r_.Report(*result.Failure);
}

void Scheduler::Later(std::optional<luau::Thread> thread, std::optional<luau::Function> fn,
                      std::vector<luau::Value> args, bool wait, double at, double since) {
  Entry entry{std::move(thread), std::move(fn), std::move(args), at, since, ++seq_, wait};
  auto pos = std::upper_bound(waiting_.begin(), waiting_.end(), entry, [](const Entry& a, const Entry& b) {
    return a.at < b.at || (a.at == b.at && a.seq < b.seq);
  });
  waiting_.insert(pos, std::move(entry));
}

void Scheduler::Defer(std::optional<luau::Thread> thread, std::optional<luau::Function> fn,
                      std::vector<luau::Value> args) {
  deferred_.push_back(Entry{std::move(thread), std::move(fn), std::move(args), 0, 0, 0, false});
}

void Scheduler::start(Entry& entry, double now) {
  std::vector<luau::Value> values;
  if (entry.wait)
    values.emplace_back(now - entry.since);
  else
    values = std::move(entry.args);
  if (!entry.th) {
    if (entry.fn) Spawn(*entry.fn, values);
    return;
  }
  // A finished, failed or running thread is skipped without a word.
  if (entry.th->Status() != luau::ResumeStatus::Suspended) return;
  Resume(*entry.th, values);
}

void Scheduler::Run() {
  const double now = r_.Clock();
  while (!waiting_.empty() && waiting_.front().at <= now) {
    Entry entry = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    start(entry, now);
  }
  Flush();
}

void Scheduler::Flush() {
  for (int round = 0; round < kFlushRounds && !deferred_.empty(); ++round) {
    std::vector<Entry> batch;
    batch.swap(deferred_);
    for (Entry& entry : batch) start(entry, r_.Clock());
  }
}

void Scheduler::Cancel(const luau::Thread& thread) {
  auto same = [&](const Entry& e) { return e.th && e.th->Same(thread); };
  std::erase_if(waiting_, same);
  std::erase_if(deferred_, same);
}

void Scheduler::Clear() {
  waiting_.clear();
  deferred_.clear();
}

luau::Thread Scheduler::newThread(luau::State& s, const luau::Function& fn) {
  luau::Thread thread = s.Vm().NewThread(fn);
  r_.CreditThread(s, thread);
  return thread;
}

int Scheduler::waitFor(luau::State& s, double seconds) {
  auto running = s.Running();
  if (!running || !s.IsYieldable()) s.RaiseError("wait may only be called from a thread that can yield");
  const double now = r_.Clock();
  Later(std::move(running), std::nullopt, {}, true, now + delaySeconds(seconds), now);
  return s.Yield();
}

namespace {

struct Target {
  std::optional<luau::Thread> th;
  std::optional<luau::Function> fn;
};

Target targetAt(luau::State& s, int n) {
  luau::Value v = s.Get(n);
  if (auto fn = v.If<luau::Function>()) return {std::nullopt, *fn};
  if (const auto* object = v.If<luau::Object>()) {
    if (auto th = s.ThreadOf(*object)) return {std::move(th), std::nullopt};
  }
  s.ArgError(1, "function or thread expected");
}

std::vector<luau::Value> argsFrom(luau::State& s, int first) {
  std::vector<luau::Value> args;
  for (int i = first; i <= s.GetTop(); ++i) args.push_back(s.Get(i));
  return args;
}

}  // namespace

luau::Table Scheduler::TaskLibrary(luau::State& s) {
  luau::Table task = s.NewTable();
  auto add = [&](std::string_view name, luau::HostFunction fn) {
    task.RawSetString(name, s.NewNamedFunction(std::string(name), std::move(fn)));
  };
  add("spawn", [this](luau::State& s) {
    Target t = targetAt(s, 1);
    auto args = argsFrom(s, 2);
    luau::Thread th = t.th ? *t.th : newThread(s, *t.fn);
    Resume(th, args);
    return s.Return(th.GetValue());
  });
  add("defer", [this](luau::State& s) {
    Target t = targetAt(s, 1);
    luau::Thread th = t.th ? *t.th : newThread(s, *t.fn);
    Defer(th, std::nullopt, argsFrom(s, 2));
    return s.Return(th.GetValue());
  });
  add("delay", [this](luau::State& s) {
    const double seconds = s.CheckNumber(1);
    Target t = targetAt(s, 2);
    luau::Thread th = t.th ? *t.th : newThread(s, *t.fn);
    Later(th, std::nullopt, argsFrom(s, 3), false, r_.Clock() + delaySeconds(seconds), r_.Clock());
    return s.Return(th.GetValue());
  });
  add("wait", [this](luau::State& s) { return waitFor(s, s.OptNumber(1, 0)); });
  add("cancel", [this](luau::State& s) {
    Target t = targetAt(s, 1);
    if (t.th) Cancel(*t.th);
    return 0;
  });
  add("synchronize", [](luau::State&) { return 0; });
  add("desynchronize", [](luau::State&) { return 0; });
  task.SetReadOnly(true);
  return task;
}

void Scheduler::AddGlobals(Runtime& r) {
  luau::VM& vm = r.Vm();
  r.extraGlobals_.emplace_back("wait", vm.NewNamedFunction("wait", [this](luau::State& s) {
    return waitFor(s, std::max(delaySeconds(s.OptNumber(1, 0)), 1.0 / 30));
  }));
  r.extraGlobals_.emplace_back("delay", vm.NewNamedFunction("delay", [this](luau::State& s) {
    const double seconds = s.CheckNumber(1);
    luau::Function fn = s.CheckFunction(2);
    Later(std::nullopt, fn, {}, false, r_.Clock() + delaySeconds(seconds), r_.Clock());
    return 0;
  }));
  r.extraGlobals_.emplace_back("spawn", vm.NewNamedFunction("spawn", [this](luau::State& s) {
    Defer(std::nullopt, s.CheckFunction(1), {});
    return 0;
  }));
}

}  // namespace tarvik::script
