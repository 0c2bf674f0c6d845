/*
 * Makes two scratch folders of one kind in an inner scope, checks their paths while they live, and
 * checks that both are gone once the scope has ended.
 */
#include "foundation/files/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/files/file.h"
#include "foundation/files/system.h"

namespace tarvik::files {
namespace {

TEST(ScratchFolder, IsEmptyAndOwnAndGoesWithAllInIt) {
  Path first;
  Path second;
  {
    const ScratchFolder a("scratch");
    const ScratchFolder b("scratch");
    first = a.Root();
    second = b.Root();
    EXPECT_NE(first, second);
    EXPECT_EQ(first, std::filesystem::canonical(first));
    // The temporary folder may itself be reached through a link, so it is made canonical too
    // before it is compared with the canonical root.
    EXPECT_EQ(first.parent_path(), std::filesystem::canonical(std::filesystem::temp_directory_path()));
    const std::string name = ToUtf8(first.filename());
    EXPECT_TRUE(name.starts_with("tarvik-scratch-" + std::to_string(sys::OwnProcessId()) + "-")) << name;
    EXPECT_TRUE(std::filesystem::is_directory(first));
    EXPECT_TRUE(std::filesystem::is_empty(first));

    // Nested content means that removing just an empty folder would not be enough.
    ASSERT_TRUE(MakeFolders(first / "deep" / "er"));
    ASSERT_TRUE(WriteInPlace(first / "deep" / "er" / "file.txt", "text"));
  }
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(second));
}

}  // namespace
}  // namespace tarvik::files
