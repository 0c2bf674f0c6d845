#include "platform/os/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tarvik::os {
namespace {

// A sanitizer's allocator replaces the C library's, whose books the count reads. GCC names
// the sanitizers with macros, clang through __has_feature.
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

}  // namespace
}  // namespace tarvik::os
