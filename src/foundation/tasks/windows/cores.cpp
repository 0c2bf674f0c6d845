/*
 * Counts the processors in the process's affinity mask, one for each set bit.
 */
#include <windows.h>

#include <bit>
#include <thread>

#include "foundation/tasks/several.h"

namespace tarvik::tasks {

size_t UsableCores() {
  DWORD_PTR process = 0, system = 0;
  size_t cores = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    cores = size_t(std::popcount(static_cast<unsigned long long>(process)));
  // Still 0 when the call fails or gives an empty mask; this count can be 0 too.
  if (cores == 0) cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace tarvik::tasks
