// Child processes, started without a shell: the program and its arguments go to the system as
// they are. The child gets exactly the three standard streams the command names and no other
// descriptor of ours; its pipes are `net` streams, so Close and deadlines work on them as on a
// socket. Pipes the caller does not take (fed input, sinks) are served by the child's own
// threads together, so a child that writes much while reading never deadlocks.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"
#include "platform/net/stream.h"

namespace tarvik::os {

// Where one standard stream of the child goes.
struct Redirect {
  enum class How { kNull, kInherit, kPipe, kAppend, kFeed, kSink };
  How how = How::kNull;
  std::string text;                            // kAppend: the file; kFeed: the bytes
  std::function<void(std::string_view)> sink;  // kSink: called on a thread of the child's

  static Redirect Null() { return {}; }
  static Redirect Inherit() { return {How::kInherit}; }
  // The caller takes the other end with Child::TakeInput/TakeOutput/TakeError.
  static Redirect Pipe() { return {How::kPipe}; }
  // Output appended to a file, created 0600 when missing.
  static Redirect AppendTo(std::string path) { return {How::kAppend, std::move(path)}; }
  // Input: these bytes, then the end of the stream.
  static Redirect Feed(std::string bytes) { return {How::kFeed, std::move(bytes)}; }
  // Output handed over as it arrives.
  static Redirect Sink(std::function<void(std::string_view)> sink) {
    return {How::kSink, {}, std::move(sink)};
  }
};

struct Command {
  std::string program;  // a path, or a name looked up on our search path
  std::vector<std::string> args;
  std::optional<std::vector<std::string>> environment;  // "NAME=value" entries; absent: ours
  std::string folder;                                   // working folder; empty: ours
  Redirect input;
  Redirect output;
  Redirect error;
  // After the child ends, how long Wait lets fed and sunk pipes run before closing them (a
  // grandchild may hold them open).
  std::chrono::milliseconds pipeGrace{5000};
  // The child leads a group of its own (a process group; on Windows a job object), so that
  // Kill, and Run's limits, end it together with everything it started.
  bool group = false;
  // The child cannot outlive us: on Linux it is sent SIGKILL when the thread that started it
  // ends (the parent-death signal follows the starting thread, so start such children from one
  // thread that lives as long as they may); on Windows it is in a job object that kills it when
  // this process ends.
  bool diesWithStarter = false;
};

struct Exit {
  int code = -1;   // the exit code; -1 when ended by a signal
  int signal = 0;  // the signal that ended it
  bool Success() const { return code == 0; }
  // "exit status 3", "signal: killed"
  std::string Text() const;
};

inline constexpr ErrorKind kExitStatus{"os: exit status"};

class Child {
 public:
  // Errors: "exec: PROGRAM: ..." (kNotFound when there is no such program).
  static Result<Child> Start(Command command);
  // Starts a child that outlives us and is never waited for by the caller (reaped in the background).
  static Result<int> StartDetached(const Command& command);

  Child(Child&&) noexcept;
  Child& operator=(Child&&) noexcept;
  ~Child();  // a child not waited for is reaped in the background; it is not killed

  int Pid() const;
  // The caller's ends of kPipe streams (null when not a pipe or already taken).
  std::unique_ptr<net::Stream> TakeInput();
  std::unique_ptr<net::Stream> TakeOutput();
  std::unique_ptr<net::Stream> TakeError();

  // Ends the child at once (SIGKILL / TerminateProcess); harmless after it ended. A grandchild
  // may still hold a pipe open: a caller reading one afterwards bounds that with a read deadline.
  void Kill();
  // Waits for the end, then for the served pipes (at most pipeGrace). Callable from any thread,
  // repeatedly; each call gives the same answer.
  Exit Wait();

  struct State;

 private:
  explicit Child(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// What Run collected.
struct Output {
  Exit exit;
  std::string out;
  std::string err;
  // Fails with kExitStatus (code: the exit code) when the child did not succeed.
  Result<void> Check() const;
};

struct RunLimits {
  std::chrono::milliseconds time{0};  // 0: none; past it the child is killed and Run fails
  tasks::StopToken stop;              // stopping (or its deadline) kills the child: kCancelled or kTimeout
};

// Runs a command to its end, collecting both outputs (the command's own kSink or kAppend
// choices are kept; pipes are not allowed). Fails when it cannot start, or with kTimeout or
// kCancelled when `limits` ended it; a child that ran and failed is an Output with its Exit.
Result<Output> Run(Command command, const RunLimits& limits = {});

// The environment of this process, "NAME=value" each.
std::vector<std::string> Environment();
// One variable; nullopt when unset.
std::optional<std::string> Getenv(std::string_view name);
// `environment` with NAME set to value (replacing an entry of that name; on Windows, where names
// have no case, an entry of that name in any case).
std::vector<std::string> WithVariable(std::vector<std::string> environment, std::string_view name,
                                      std::string_view value);
// Whether an environment entry ("NAME=value") sets the variable `name`, as the system compares names.
bool Sets(std::string_view entry, std::string_view name);
// The file that reads as empty and swallows writes: "/dev/null", "NUL".
std::string_view NullDevice();
// What separates the folders of a search path such as PATH: ':', ';'.
char SearchPathSeparator();

// The program that `name` runs: itself when it holds a folder separator, else the first
// executable of that name on the search path. kNotFound otherwise.
Result<std::string> LookPath(std::string_view name);

// Whether a process with this id exists.
bool ProcessAlive(int pid);
// This process's id.
int OwnPid();

}  // namespace tarvik::os
