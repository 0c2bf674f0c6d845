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

// The processors the calling thread may run on (its affinity where the system keeps one, else
// the machine's count); at least 1.
size_t UsableCores();

}  // namespace tarvik::tasks
