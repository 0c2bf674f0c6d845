/*
 * Runs the same callable on the calling thread and its helpers at once, then joins them.
 */
#include "foundation/tasks/several.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace tarvik::tasks {

void OnSeveral(size_t items, size_t perHelper, const std::function<void()>& work) {
  const size_t cores = std::min<size_t>(UsableCores(), 8);
  // Division rounds down: 10 items at 64 each give no helper, 5000 give 78, cut to 7 on eight
  // cores.
  const size_t helpers = std::min(items / std::max<size_t>(perHelper, 1), cores - 1);
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace tarvik::tasks
