#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

using ModesTest = TestFolder;

TEST_F(ModesTest, CreatesWithTheGivenModes) {
  const mode_t old = umask(022);
  ASSERT_TRUE(WriteInPlace(root() / "secret", "k", kPrivateFileMode).has_value());
  ASSERT_TRUE(WriteReplace(root() / "replaced", "k", kPrivateFileMode).has_value());
  ASSERT_TRUE(WriteInPlace(root() / "plain", "k").has_value());
  ASSERT_TRUE(MakeFolders(root() / "a" / "b", kPrivateFolderMode).has_value());
  ASSERT_TRUE(MakeFolders(root() / "a" / "b").has_value());  // already there
  umask(old);
  EXPECT_EQ(Info(root() / "secret")->ModeBits, 0600u);
  EXPECT_EQ(Info(root() / "replaced")->ModeBits, 0600u);
  EXPECT_EQ(Info(root() / "plain")->ModeBits, 0644u);
  EXPECT_EQ(Info(root() / "a")->ModeBits, 0700u);
  EXPECT_EQ(Info(root() / "a" / "b")->ModeBits, 0700u);
  EXPECT_TRUE(IsFolder(root() / "a" / "b"));
}

}  // namespace
}  // namespace tarvik::files
