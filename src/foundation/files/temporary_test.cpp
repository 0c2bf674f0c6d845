#include "foundation/files/temporary.h"

#include <gtest/gtest.h>

#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

using TemporaryFileTest = TestFolder;

size_t entries(const Path& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST_F(TemporaryFileTest, IsPrivateUntilKeptAndThenTheCallers) {
  auto first = TemporaryFile::Create(root(), ".vexal-update-");
  auto second = TemporaryFile::Create(root(), ".vexal-update-");
  ASSERT_TRUE(first && second);
  const std::string name = ToUtf8(first->Name().filename());
  EXPECT_TRUE(name.starts_with(".vexal-update-")) << name;
  EXPECT_GT(name.size(), std::string_view(".vexal-update-").size());
  EXPECT_NE(first->Name(), second->Name());
  EXPECT_EQ(Info(first->Name())->ModeBits & 0777, 0600u);

  ASSERT_TRUE(first->Write(AsBytes(std::string_view("program"))));
  auto kept = first->Keep(Mode{0755});
  ASSERT_TRUE(kept) << kept.error().Text();
  EXPECT_EQ(Read(*kept).value(), "program");
  EXPECT_EQ(Info(*kept)->ModeBits & 0777, 0755u);
  EXPECT_FALSE(first->Keep(Mode{0755}));  // only once
  EXPECT_EQ(entries(root()), 2u);
}

TEST_F(TemporaryFileTest, DroppedUnkeptItLeavesNothing) {
  {
    auto file = TemporaryFile::Create(root(), "download-");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write(AsBytes(std::string_view("half"))));
  }
  EXPECT_EQ(entries(root()), 0u);
  EXPECT_FALSE(TemporaryFile::Create(root() / "missing", "x-"));
}

}  // namespace
}  // namespace tarvik::files
