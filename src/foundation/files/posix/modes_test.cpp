/*
 * Creates files and folders under a chosen umask and checks the permission bits that they end up
 * with. The umask belongs to the whole process, so the old one is put back before the modes are
 * read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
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
  // Asking again without a mode must succeed and leave the existing folders at 0700.
  ASSERT_TRUE(MakeFolders(root() / "a" / "b").has_value());  // already there
  umask(old);
  EXPECT_EQ(Info(root() / "secret")->ModeBits, 0600u);
  EXPECT_EQ(Info(root() / "replaced")->ModeBits, 0600u);
  EXPECT_EQ(Info(root() / "plain")->ModeBits, 0644u);
  EXPECT_EQ(Info(root() / "a")->ModeBits, 0700u);
  EXPECT_EQ(Info(root() / "a" / "b")->ModeBits, 0700u);
  EXPECT_TRUE(IsFolder(root() / "a" / "b"));
}

// Whatever the umask, a private temporary folder has exactly its mode, and each is new.
TEST_F(ModesTest, TemporaryFoldersAreNewAndHaveExactlyTheirMode) {
  // The mask 0277 would cut 0700 down to 0500, so a folder that relied on the creating call alone
  // would fail here.
  for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
    const mode_t old = umask(mask);
    auto a = MakeTempFolder(root(), "run-*");
    auto b = MakeTempFolder(root(), "run-*");
    umask(old);
    ASSERT_TRUE(a && b) << (a ? b.error().Text() : a.error().Text());
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(ToUtf8(a->filename()).starts_with("run-"));
    EXPECT_EQ(Info(*a)->ModeBits, 0700u) << mask;
  }
  // A pattern without "*" is refused, and a missing parent folder is not created.
  EXPECT_FALSE(MakeTempFolder(root(), "no-star"));
  EXPECT_FALSE(MakeTempFolder(root() / "missing", "run-*"));
}

}  // namespace
}  // namespace tarvik::files
