// The stand-in programs end on SIGINT or SIGTERM, taken by their main loop.
#pragma once

#include <csignal>

#include <pthread.h>

namespace tarvik::standin {

// Blocks the two stop signals in the calling thread; called before any other thread starts, so
// that every thread inherits the mask and leaves them to the main loop's sigtimedwait. Gives the
// set to wait on.
inline sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

}  // namespace tarvik::standin
