// Sharing one piece of work among a few threads: the caller's own and up to seven helpers, one
// for every `perHelper` items beyond the first batch, so that small inputs start no thread. The
// work takes its items from a shared counter of its own and returns when none are left; every
// thread has ended when OnSeveral returns.
#pragma once

#include <cstddef>
#include <functional>

namespace tarvik::tasks {

void OnSeveral(size_t items, size_t perHelper, const std::function<void()>& work);

}  // namespace tarvik::tasks
