// The portable half of processes: exit texts, collecting a run, and the time limit.
#include "platform/os/process.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/text/times.h"

namespace tarvik::os {

std::string Exit::Text() const {
  // The names of the signals a child is usually ended by; others by number.
  struct Row {
    int number;
    std::string_view name;
  };
  static constexpr Row kSignals[] = {{1, "hangup"},     {2, "interrupt"},           {6, "aborted"},
                                     {9, "killed"},     {11, "segmentation fault"}, {13, "broken pipe"},
                                     {15, "terminated"}};
  if (signal == 0) return fmt::format("exit status {}", code);
  for (const Row& row : kSignals) {
    if (row.number == signal) return fmt::format("signal: {}", row.name);
  }
  // A signal outside the table keeps its number: 9 gives "signal: killed", 10 gives "signal: 10".
  return fmt::format("signal: {}", signal);
}

Result<void> Output::Check() const {
  if (exit.Success()) return {};
  return Fail(Error(kExitStatus, exit.Text(), exit.code));
}

std::vector<std::string> WithVariable(std::vector<std::string> environment, std::string_view name,
                                      std::string_view value) {
  // Drops every earlier entry of the name, so the one appended below is the only one left.
  std::erase_if(environment, [&](const std::string& entry) { return Sets(entry, name); });
  environment.push_back(fmt::format("{}={}", name, value));
  return environment;
}

bool Sets(std::string_view entry, std::string_view name) {
  // The length test comes first so that the index stays in range. For PATH, "PATH=/bin" has '=' at
  // index 4, while "PATHEXT=x" has 'E' there and is refused.
  if (entry.size() <= name.size() || entry[name.size()] != '=') return false;
#ifdef _WIN32
  for (size_t i = 0; i < name.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(entry[i]) != lower(name[i])) return false;
  }
  return true;
#else
  return entry.starts_with(name);
#endif
}

std::string_view NullDevice() {
#ifdef _WIN32
  return "NUL";
#else
  return "/dev/null";
#endif
}

char SearchPathSeparator() {
#ifdef _WIN32
  return ';';
#else
  return ':';
#endif
}

Result<Output> Run(Command command, const RunLimits& limits) {
  using How = Redirect::How;
  if (command.input.how == How::kPipe || command.output.how == How::kPipe ||
      command.error.how == How::kPipe) {
    return Fail(kInvalid, "exec: {}: Run serves no pipes of the caller", command.program);
  }
  // The collectors outlive the child's threads: Wait joins them before Run returns.
  auto collected = std::make_shared<Output>();
  auto collect = [&collected](std::string Output::* field) {
    return Redirect::Sink(
        [collected, field](std::string_view bytes) { ((*collected).*field).append(bytes); });
  };
  // kNull, the default, means collect here: output that is to be discarded needs a sink that
  // ignores it.
  if (command.output.how == How::kNull) command.output = collect(&Output::out);
  if (command.error.how == How::kNull) command.error = collect(&Output::err);
  const std::string program = command.program;
  TRY(Child child, Child::Start(std::move(command)));

  // The watchdog kills the child at the time limit or the token's deadline; a stop request
  // kills it at once.
  std::chrono::nanoseconds limit = limits.time;
  // The earlier bound wins: a time of 30 s with 5 s left on the token gives 5 s. A time of 0 sets
  // no bound, so the token's applies alone.
  if (const auto left = limits.stop.Remaining()) {
    const std::chrono::nanoseconds byToken(*left);
    if (limit.count() == 0 || byToken < limit) limit = byToken;
  }
  std::mutex mutex;
  std::condition_variable wake;
  bool ended = false;
  const ErrorKind* endedBy = nullptr;
  // The first reason to arrive is kept, and the lock orders it against the child's end: once ended
  // is set, a late limit or stop neither kills nor changes the result.
  auto kill = [&](const ErrorKind& why) {
    std::lock_guard lock(mutex);
    if (ended || endedBy) return;
    endedBy = &why;
    child.Kill();
  };
  // A token already stopped runs this callback right here, in the constructor.
  std::stop_callback onStop(limits.stop.Std(), [&] { kill(kCancelled); });
  std::thread watchdog;
  // The deadline is asked for as well because a token already past it may leave limit at zero; the
  // wait then ends at once and the child is killed.
  if (limit.count() > 0 || limits.stop.Deadline()) {
    watchdog = std::thread([&] {
      std::unique_lock lock(mutex);
      if (wake.wait_for(lock, limit, [&] { return ended; })) return;
      // kill takes the same mutex, which is not recursive.
      lock.unlock();
      kill(kTimeout);
    });
  }
  // Waited for without the lock, which kill needs. Wait also covers the served pipes, so the limit
  // runs on through their grace.
  const Exit exit = child.Wait();
  {
    std::lock_guard lock(mutex);
    ended = true;
  }
  wake.notify_all();
  if (watchdog.joinable()) watchdog.join();

  if (endedBy == &kTimeout) {
    return Fail(kTimeout, "{}: did not end within {} and was killed", program, text::FormatDuration(limit));
  }
  if (endedBy == &kCancelled) return Fail(kCancelled, "{}: cancelled", program);
  collected->exit = exit;
  return std::move(*collected);
}

}  // namespace tarvik::os
