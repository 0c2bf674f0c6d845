// Sharing one piece of work among a few threads: the caller's own and up to seven helpers, one
// for every `perHelper` items beyond the first batch and no more than the process has cores, so
// that small inputs or a single core start no thread. The work takes its items from a shared
// counter of its own and returns when none are left; every thread has ended when OnSeveral
// returns.
#pragma once

#include <cstddef>
#include <functional>

namespace tarvik::tasks {

void OnSeveral(size_t items, size_t perHelper, const std::function<void()>& work);

// The processors that this work may run on: the calling thread's affinity on Linux, the
// process's on Windows (where a thread of ours keeps the process's), else the machine's count;
// at least 1.
size_t UsableCores();

}  // namespace tarvik::tasks
