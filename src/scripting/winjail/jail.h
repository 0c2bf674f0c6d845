// The script host's confinement on Windows. The client puts the child in a job object that
// allows one process, keeps it from the desktop, the clipboard and the system settings, and
// ends it when the job is closed; the child lowers its own token to low integrity before it
// reads any script.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/error/error.h"

namespace tarvik::winjail {

class Job {
 public:
  explicit Job(intptr_t handle) : handle_(handle) {}
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  // Closes the job, which ends every process in it; a second call does nothing.
  Result<void> Close();

 private:
  intptr_t handle_;
};

// Puts the process with this id in a new job. Errors: "job: ...", "job limits: ...",
// "job ui limits: ...", "job: the host: ...".
Result<std::unique_ptr<Job>> Confine(int pid);

// Lowers this process's token to low integrity. Errors: "token: ...", "low label: ...",
// "low integrity: ...".
Result<void> Lower();

}  // namespace tarvik::winjail
