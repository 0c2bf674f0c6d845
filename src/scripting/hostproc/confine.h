// What the operating system adds around the script host process. The client confines the child
// by its process id and keeps a Jail, whose Close ends the child for certain; the child locks
// itself down after the start-up that needs files and before it reads any script. On Linux the
// jail holds resource limits and a process descriptor, and the lock-down is no-new-privileges,
// a parent-death signal and a system-call filter that refuses files, sockets and new processes;
// on Windows the jail is a job object and the lock-down lowers the token to low integrity.
#pragma once

#include <memory>
#include <string_view>

#include "foundation/error/error.h"
#include "platform/net/stream.h"
#include "platform/os/process.h"

namespace tarvik::hostproc {

// How the log tells that a step did not take: "script host: <error>; it runs without ...".
extern const std::string_view kWithoutJail;      // the client could not confine the child
extern const std::string_view kWithoutLockdown;  // the child could not lock itself down

class Jail {
 public:
  virtual ~Jail() = default;
  // Ends the child and lets the jail go; a second call does nothing.
  virtual void Close() = 0;
};

// Puts the child with this id under the client's limits. Errors name the step that failed.
Result<std::unique_ptr<Jail>> Confine(int pid);

// Starts a child from a thread that lives as long as this process, so that a parent-death
// signal the child sets fires only when the client itself ends.
Result<os::Child> StartLasting(os::Command command);

// The host's own lock-down, run once in the child. An error names what did not take; the host
// then goes on without it.
Result<void> Lockdown();

// The host's standard input and output as plain blocking streams: the host needs no poller or
// timer descriptors, which its filter would refuse. Writing to a closed pipe fails; it does not
// end the process.
std::unique_ptr<net::Stream> StandardInput();
std::unique_ptr<net::Stream> StandardOutput();

// Ends the host with its code at once: no exit handlers, which in a sanitized build would
// check for leaks by stopping threads the filter does not let it stop.
[[noreturn]] void Exit(int code);

}  // namespace tarvik::hostproc
