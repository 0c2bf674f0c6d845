#include "platform/os/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvik::os {

namespace {
constexpr int kLargeBlock = 128 * 1024;
// Free space at a heap's top that stays with the heap. The GL driver's per-frame blocks (64 KiB
// pieces, several MiB a frame) come and go at the main heap's top: handed back as soon as 128 KiB
// of it was free, every frame grew the heap again and faulted its pages in anew, a large part of
// the launcher's CPU at idle.
constexpr int kKeptTop = 16 << 20;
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
  // Setting either threshold stops the allocator from moving both: the trim threshold is set to
  // about what the allocator's own rule would have raised it to after the backdrop's buffer.
  return mallopt(M_MMAP_THRESHOLD, kLargeBlock) == 1 && mallopt(M_TRIM_THRESHOLD, kKeptTop) == 1;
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
