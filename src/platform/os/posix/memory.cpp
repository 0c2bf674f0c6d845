#include "platform/os/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvik::os {

namespace {
constexpr int kLargeBlock = 128 * 1024;
}  // namespace

std::optional<int64_t> HeapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  // Blocks within the arenas plus the large ones mapped on their own.
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
#else
  return std::nullopt;
#endif
}

bool KeepLargeBlocksApart() {
#if defined(__GLIBC__)
  // Setting either threshold stops the allocator from moving both; the trim threshold is set
  // too, to its usual value, in case an earlier large free had already raised it.
  return mallopt(M_MMAP_THRESHOLD, kLargeBlock) == 1 && mallopt(M_TRIM_THRESHOLD, kLargeBlock) == 1;
#else
  return false;
#endif
}

void ReturnFreePages() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace tarvik::os
