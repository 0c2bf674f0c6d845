/*
 * Checks within one process that a held FileLock turns a second taker away with kLockHeld, and
 * that Release frees it while the first object still exists.
 */
#include "foundation/files/lock.h"

#include <gtest/gtest.h>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

using FileLockTest = TestFolder;

TEST_F(FileLockTest, ExcludesASecondHolderUntilReleased) {
  auto first = FileLock::Acquire(root() / "state.lock");
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(FileLock::TryAcquire(root() / "state.lock").error().Is(kLockHeld));
  first->Release();
  EXPECT_TRUE(FileLock::TryAcquire(root() / "state.lock").has_value());
}

}  // namespace
}  // namespace tarvik::files
