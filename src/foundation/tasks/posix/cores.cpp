#include <sched.h>

#include <thread>

#include "foundation/tasks/several.h"

namespace tarvik::tasks {

size_t UsableCores() {
  // The set is sized for any number of processors; a process held to a few (by `taskset`, a
  // container's quota of processors, a job scheduler) runs on those alone, whatever the machine has.
  constexpr int kMost = 4096;
  cpu_set_t* set = CPU_ALLOC(kMost);
  size_t cores = 0;
  if (set) {
    const size_t bytes = CPU_ALLOC_SIZE(kMost);
    CPU_ZERO_S(bytes, set);
    if (sched_getaffinity(0, bytes, set) == 0) cores = size_t(CPU_COUNT_S(bytes, set));
    CPU_FREE(set);
  }
  if (cores == 0) cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace tarvik::tasks
