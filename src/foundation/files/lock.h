// Two ways of keeping work apart.
//
// PidLock: a file created exclusively (mode 0600) that holds the decimal id of the process that
// took it. It keeps apart runs of one program and runs of several, survives nothing but the
// file, and a crashed holder's lock is recognised as dead and taken over: its process no longer
// exists, or its content is not a process id and it has not been touched for 30 minutes (a
// holder that crashed between creating and writing it). The holder's own lock is never dead, so
// a second taker in the same process is refused too. Takers judge, remove and create under a
// FileLock on the sibling file "<name>.guard", so that two who both judge a lock dead never
// both take it.
//
// FileLock: the system's exclusive lock on an open file, released by the system when the
// process ends, for files that several processes read and write.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::files {

inline constexpr ErrorKind kLockHeld{"files: lock held"};

class PidLock {
 public:
  PidLock(PidLock&& other) noexcept;
  PidLock& operator=(PidLock&& other) noexcept;
  ~PidLock();  // releases, ignoring a failure

  // Removes a dead lock at the path, then takes it. A live lock fails with kLockHeld (and
  // kExists); other failures are the system's, and leave no file behind. Waits while another
  // taker judges.
  static Result<PidLock> Take(const Path& path, const clock::Wall& wall);
  // Removes the file. Later calls do nothing.
  Result<void> Release();

  // Whether a lock file at the path may be taken over; false when it cannot be read.
  static bool Dead(const Path& path, const clock::Wall& wall);

 private:
  explicit PidLock(Path path) : path_(std::move(path)) {}
  Path path_;
};

class FileLock {
 public:
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock();

  // Opens (creating with mode 0600) the file and locks it, waiting for another holder.
  static Result<FileLock> Acquire(const Path& path);
  // As Acquire, but a held lock fails at once with kLockHeld.
  static Result<FileLock> TryAcquire(const Path& path);
  void Release();

 private:
  static Result<FileLock> lock(const Path& path, bool wait);
  FileLock(intptr_t handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  intptr_t handle_ = -1;
  std::string name_;
};

}  // namespace tarvik::files
