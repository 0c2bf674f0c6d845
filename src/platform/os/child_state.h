// The inside of a Child, shared by the portable half (served pipes, waiting) and the platform
// halves (starting, reaping, killing).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/net/stream.h"
#include "platform/os/process.h"

namespace tarvik::os {

struct Child::State {
  int pid = 0;
  intptr_t process = 0;  // Windows: the process handle
  intptr_t job = 0;      // Windows: the job object of a group, closed with the state
  bool group = false;    // Kill ends the child's whole group
  std::chrono::milliseconds pipeGrace{0};
  std::unique_ptr<net::Stream> pipes[3];
  std::vector<std::shared_ptr<net::Stream>> served;  // fed and sunk pipes, closed after the grace
  std::vector<std::thread> servers;
  std::mutex mutex;  // guards `reaped` against Kill, so a kill never reaches a reused pid
  bool reaped = false;
  std::mutex waitMutex;  // one Wait at a time; later ones read `exit`
  std::optional<Exit> exit;
  std::mutex servedMutex;  // served pipes report their end here
  std::condition_variable servedEnded;
  size_t servedRunning = 0;

  ~State();
  // Hands our ends of the child's streams out: kPipe ends to the caller, the others to threads.
  void Attach(std::unique_ptr<net::Stream> ours[3], const Command& command);
  void Serve(std::shared_ptr<net::Stream> pipe, const Redirect& redirect);
};

// Platform: blocks until the child has ended, reaps it (setting `reaped` under `mutex`) and
// releases its handle.
Exit ReapChild(Child::State& state);
// The check shared by both platforms' StartDetached.
Result<void> CheckDetachable(const Command& command);

}  // namespace tarvik::os
