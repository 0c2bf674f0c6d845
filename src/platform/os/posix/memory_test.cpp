#include "platform/os/memory.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tarvik::os {
namespace {

// A sanitizer's allocator replaces the C library's, whose books the count reads and whose
// settings the tests below make. GCC names the sanitizers with macros, clang (before 20) only
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
constexpr bool kOwnAllocator = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kOwnAllocator = false;
#endif

// A large block and many small ones are counted while held and no longer once freed.
TEST(HeapInUse, FollowsWhatIsHeld) {
  if (kOwnAllocator) GTEST_SKIP() << "a sanitizer's allocator keeps its own books";
  const auto before = HeapInUse();
  ASSERT_TRUE(before.has_value());
  constexpr size_t kLarge = 8 << 20, kSmall = 100, kCount = 20000;
  auto large = std::make_unique<char[]>(kLarge);
  std::memset(large.get(), 1, kLarge);
  std::vector<std::unique_ptr<char[]>> small;
  for (size_t i = 0; i < kCount; ++i) small.push_back(std::make_unique<char[]>(kSmall));
  const auto held = HeapInUse();
  ASSERT_TRUE(held.has_value());
  EXPECT_GE(*held - *before, static_cast<int64_t>(kLarge + kSmall * kCount));
  large.reset();
  small.clear();
  small.shrink_to_fit();
  const auto after = HeapInUse();
  ASSERT_TRUE(after.has_value());
  EXPECT_LT(*after - *before, static_cast<int64_t>(kSmall * kCount));
}

// After a 10 MiB block has come and gone, a 1 MiB block still gets a mapping of its own (the
// allocator's own rule would keep it in the heap from then on), and gives it back when freed.
// In a fresh process: the setting is for a process's whole run, made before the heap has grown.
TEST(KeepLargeBlocksApart, ALargeBlockIsMappedEvenAfterALargerOneWasFreed) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "only the C library's own allocator has the setting";
#else
  if (kOwnAllocator) GTEST_SKIP() << "only the C library's own allocator has the setting";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!KeepLargeBlocksApart()) std::_Exit(1);
        // The blocks escape through an empty assembly statement, so that an optimising build
        // cannot leave out a block that is written and freed unread.
        auto touched = [](size_t size) {
          auto* block = static_cast<char*>(std::malloc(size));
          if (block == nullptr) std::_Exit(4);
          std::memset(block, 1, size);
          asm volatile("" : : "r"(block) : "memory");
          return block;
        };
        std::free(touched(10 << 20));
        const size_t mappedBefore = mallinfo2().hblks;
        char* block = touched(1 << 20);
        if (mallinfo2().hblks != mappedBefore + 1) std::_Exit(2);
        std::free(block);
        std::_Exit(mallinfo2().hblks == mappedBefore ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

#if defined(__GLIBC__)
// The process's resident memory in MiB, from the kernel's own count.
long ResidentMiB() {
  long size = 0;
  long resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm || std::fscanf(statm, "%ld %ld", &size, &resident) != 2) std::_Exit(1);
  std::fclose(statm);
  return resident * sysconf(_SC_PAGESIZE) / (1 << 20);
}

// 40 MB in small blocks kept inside the heap, all freed but the last one, which holds the heap's
// top in place; 0 when handing the free pages back shrank the resident memory by 30 MiB or more.
int FreeBeneathALiveBlockAndHandBack() {
  constexpr size_t kBlock = 1000, kCount = 40000;
  std::vector<char*> blocks(kCount);
  for (char*& block : blocks) {
    block = static_cast<char*>(std::malloc(kBlock));
    std::memset(block, 1, kBlock);
  }
  for (size_t i = 0; i + 1 < kCount; ++i) std::free(blocks[i]);
  const long freed = ResidentMiB();
  ReturnFreePages();
  const long returned = ResidentMiB();
  std::free(blocks.back());
  return freed - returned >= 30 ? 0 : 2;
}
#endif

// Pages freed beneath a block that lives on stay resident until they are handed back.
// In a fresh process, so that no other test's blocks sit in the heap.
TEST(ReturnFreePages, GivesBackWhatWasFreedBeneathALiveBlock) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "only the C library's own allocator keeps freed pages inside its heap";
#else
  if (kOwnAllocator) GTEST_SKIP() << "only the C library's own allocator keeps freed pages inside its heap";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(FreeBeneathALiveBlockAndHandBack()), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace tarvik::os
