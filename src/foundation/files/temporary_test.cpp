/*
 * Checks the life of a temporary file from creation to its end: dropped, renamed onto a target, or
 * kept under its own name. The cases work on the real folder of the fixture and judge by what is
 * left in it, so a wrong return value and a stray file both show. A second case sets a folder's
 * modification time and reads it back.
 */
#include "foundation/files/temporary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

class TempFileTest : public TestFolder {
 protected:
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(root()))
      out.insert(ToUtf8(entry.path().filename()));
    return out;
  }
};

TEST_F(TempFileTest, NamesAreUniqueAndGoUnlessKeptOrRenamed) {
  {
    auto a = TempFile::Create(root(), "x.*.part");
    auto b = TempFile::Create(root(), "x.*.part");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->Where(), b->Where());
    for (const std::string& name : names()) {
      EXPECT_TRUE(MadeFrom(name, "x.*.part")) << name;
      EXPECT_FALSE(MadeFrom(name, "download-*")) << name;
    }
    EXPECT_EQ(names().size(), 2u);
  }
  // The inner block ended both objects, so their destructors have run before the folder is listed
  // again.
  EXPECT_TRUE(names().empty());  // dropped: removed

  auto renamed = TempFile::Create(root(), "download-*");
  ASSERT_TRUE(renamed);
  ASSERT_TRUE(renamed->Write(AsBytes("abc")));
  ASSERT_TRUE(renamed->Rename(root() / "target"));
  auto kept = TempFile::Create(root(), "download-*");
  ASSERT_TRUE(kept);
  ASSERT_TRUE(kept->Write(AsBytes("de")));
  const auto path = kept->Keep();
  ASSERT_TRUE(path);
  EXPECT_EQ(Read(root() / "target").value_or(""), "abc");
  EXPECT_EQ(Read(*path).value_or(""), "de");
  // Keep closed the file, so the object can no longer write to it.
  EXPECT_FALSE(kept->Write(AsBytes("f")));
  // A pattern without "*" is refused, as it leaves no place for the random part.
  EXPECT_FALSE(TempFile::Create(root(), "no-star"));
}

TEST_F(TempFileTest, SetsAFoldersModificationTime) {
  const Path folder = root() / "bases";
  ASSERT_TRUE(MakeFolders(folder));
  // Five microseconds past a whole second: a time cut to seconds or milliseconds would miss by
  // 5000 ns, outside the tolerance of 1000.
  const int64_t when = int64_t(1'700'000'000) * 1'000'000'000 + 5'000;
  ASSERT_TRUE(SetModified(folder, when));
  const auto info = Info(folder);
  ASSERT_TRUE(info);
  EXPECT_NEAR(double(info->ModifiedUnixNanos), double(when), 1000.0);
  EXPECT_FALSE(SetModified(root() / "missing", when));
}

}  // namespace
}  // namespace tarvik::files
