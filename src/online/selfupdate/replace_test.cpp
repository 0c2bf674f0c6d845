#include "online/selfupdate/replace.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "online/selfupdate/running.h"
#include "online/selfupdate/update.h"

namespace tarvik::selfupdate {
namespace {

using namespace std::chrono_literals;
using files::Path;

class ReplaceTest : public files::TestFolder {
 protected:
  Path program() const { return root() / "skarnclient"; }
  Path fresh() const { return root() / ".vexal-update-abc"; }
  void SetUp() override {
    put("skarnclient", "old");
    ASSERT_TRUE(files::SetMode(program(), files::Mode{0750}));
    put(".vexal-update-abc", "new");
  }
  std::string read(const Path& path) const { return files::Read(path).value_or("<missing>"); }
  // Renames as the system does, but refuses to move the ready file.
  static Result<void> readyStuck(const Path& from, const Path& to) {
    if (files::ToUtf8(from).ends_with("-ready"))
      return Fail(kPermission, "rename {}: denied", files::ToUtf8(to));
    return files::Rename(from, to);
  }
};

TEST_F(ReplaceTest, WithoutAsideTheNewFileTakesThePlaceWithTheModeAndExecuteBits) {
  ASSERT_TRUE(Replace(program(), fresh(), false));
  EXPECT_EQ(read(program()), "new");
#ifndef _WIN32  // modes are POSIX's
  EXPECT_EQ(files::Info(program())->ModeBits & 0777, 0751u);
#endif
  EXPECT_FALSE(files::Exists(fresh()));
  EXPECT_FALSE(files::Exists(root() / "skarnclient.old"));
}

TEST_F(ReplaceTest, AsideKeepsTheOldProgramBesideBothWays) {
  for (const bool replaceable : {true, false}) {
    SCOPED_TRACE(replaceable);
    SetUp();
    put("skarnclient.old", "older");
    ASSERT_TRUE(detail::Replace(program(), fresh(), true, files::Rename, replaceable));
    EXPECT_EQ(read(program()), "new");
    EXPECT_EQ(read(root() / "skarnclient.old"), "old");
    EXPECT_FALSE(files::Exists(fresh()));
    EXPECT_FALSE(files::Exists(root() / ".vexal-update-abc-ready"));
  }
}

TEST_F(ReplaceTest, AFailedFinalRenameLeavesTheOldProgramAndNoReadyFile) {
  for (const bool replaceable : {true, false}) {
    SCOPED_TRACE(replaceable);
    SetUp();
    auto replaced = detail::Replace(program(), fresh(), true, readyStuck, replaceable);
    ASSERT_FALSE(replaced);
    EXPECT_TRUE(replaced.error().Is(kPermission));
    EXPECT_EQ(read(program()), "old");
    EXPECT_FALSE(files::Exists(root() / "skarnclient.old"));
    EXPECT_FALSE(files::Exists(root() / ".vexal-update-abc-ready"));
  }
}

TEST_F(ReplaceTest, APutBackThatFailsTooSaysSo) {
  int renames = 0;
  auto rename = [&](const Path& from, const Path& to) -> Result<void> {
    if (++renames >= 3) return Fail(kPermission, "rename {}: denied", files::ToUtf8(to));
    return files::Rename(from, to);
  };
  auto replaced = detail::Replace(program(), fresh(), true, rename, false);
  ASSERT_FALSE(replaced);
  EXPECT_NE(replaced.error().Text().find("; and the client could not be put back: "), std::string::npos)
      << replaced.error().Text();
  EXPECT_FALSE(files::Exists(root() / ".vexal-update-abc-ready"));
}

TEST_F(ReplaceTest, AnOldProgramThatCannotGoStopsTheReplacement) {
  std::filesystem::create_directories(root() / "skarnclient.old" / "inside");
  auto replaced = Replace(program(), fresh(), true);
  ASSERT_FALSE(replaced);
  EXPECT_TRUE(replaced.error().Text().starts_with("the client before the last update is still there: "));
  EXPECT_EQ(read(program()), "old");
  EXPECT_FALSE(files::Exists(root() / ".vexal-update-abc-ready"));
}

TEST_F(ReplaceTest, RetryingRenameGivesUpLateButAtOnceOnAMissingFile) {
  std::filesystem::create_directories(root() / "full" / "inside");
  std::filesystem::create_directories(root() / "other");
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(RetryingRename(root() / "other", root() / "full", 400ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);

  start = std::chrono::steady_clock::now();
  auto missing = RetryingRename(root() / "nothing", root() / "x");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(kNotFound));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

TEST_F(ReplaceTest, CleanupRemovesOldTemporariesAndTheSetAsideProgram) {
  put(".vexal-update-young", "x");
  put(".vexal-update-aged-ready", "x");
  put("other-file", "x");
  const auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(root() / ".vexal-update-young", now - 59min);
  std::filesystem::last_write_time(root() / ".vexal-update-aged-ready", now - 61min);
  std::filesystem::last_write_time(root() / "other-file", now - 120min);
  EXPECT_TRUE(Cleanup(program()));  // no .old: no failure
  put("skarnclient.old", "old");
  ASSERT_TRUE(Cleanup(program()));
  EXPECT_TRUE(files::Exists(root() / ".vexal-update-young"));
  EXPECT_FALSE(files::Exists(root() / ".vexal-update-aged-ready"));
  EXPECT_TRUE(files::Exists(root() / "other-file"));
  EXPECT_FALSE(files::Exists(root() / "skarnclient.old"));
}

TEST(BuildRecord, OnlyACleanRevisionHasABuildTime) {
  EXPECT_EQ(text::Rfc3339(Built({"abc", false, "2026-03-01T10:00:00+02:00"})), "2026-03-01T08:00:00Z");
  EXPECT_TRUE(Built({"abc", true, "2026-03-01T10:00:00Z"}).IsZero());
  EXPECT_TRUE(Built({"", false, "2026-03-01T10:00:00Z"}).IsZero());
  EXPECT_TRUE(Built({"abc", false, "yesterday"}).IsZero());
  EXPECT_EQ(When({}), "before manifests said when");
}

TEST(Updater, ADevelopmentBuildReturnsAtOnceWithoutProgress) {
  int reports = 0;
  auto result =
      Updater{.ManifestURL = "http://127.0.0.1:1/never"}.Run({}, [&](const Progress&) { ++reports; });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Reason, "a development build does not update itself");
  EXPECT_FALSE(result->Updated);
  EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace tarvik::selfupdate
