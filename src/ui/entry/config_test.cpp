/*
 * Runs ConfigFile against a scratch folder and compares the path it returns, the folders left on
 * disk and the text logged. The cases go from no folder at all, through a takeover and both
 * folders present, to moves that fail. BesideProgram is checked on path text alone and touches no
 * disk.
 */
#include "ui/entry/config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/scratch.h"
#include "foundation/files/stream.h"

namespace tarvik::entry {
namespace {

// Members are built in the order they are declared: base needs scratch, and logger needs wall and
// the address of console, so logger stays last.
class ConfigTest : public ::testing::Test {
 protected:
  files::ScratchFolder scratch{"config"};
  files::Path base = scratch.Root();
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger logger{wall, &console};
};

TEST_F(ConfigTest, NamesAFileInTheFolderWithoutMakingIt) {
  EXPECT_EQ(ConfigFile(base, "options.json", logger), base / "tarvik" / "options.json");
  EXPECT_FALSE(files::Exists(base / "tarvik"));
}

TEST_F(ConfigTest, TakesOverTheOldFolderOnce) {
  ASSERT_TRUE(files::MakeFolders(base / "skarn-classic").has_value());
  ASSERT_TRUE(files::WriteInPlace(base / "skarn-classic" / "options.json", "{}").has_value());
  EXPECT_EQ(ConfigFile(base, "options.json", logger), base / "tarvik" / "options.json");
  EXPECT_TRUE(files::Exists(base / "tarvik" / "options.json"));
  EXPECT_FALSE(files::Exists(base / "skarn-classic"));

  // With both folders present the new one wins and the old one stays as it is.
  ASSERT_TRUE(files::MakeFolders(base / "skarn-classic").has_value());
  EXPECT_EQ(ConfigFile(base, "client.log", logger), base / "tarvik" / "client.log");
  EXPECT_TRUE(files::Exists(base / "skarn-classic"));
  // Neither the takeover nor the call with both folders present logs a line; only a failed move
  // does.
  EXPECT_EQ(console.Text(), "");
}

TEST_F(ConfigTest, AFailedMoveKeepsTheOldFolderAndSaysSo) {
  ASSERT_TRUE(files::MakeFolders(base / "skarn-classic").has_value());
  // On POSIX systems renaming an entry needs write permission on the folder that holds it, so this
  // makes the default rename fail.
  std::filesystem::permissions(base, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // A user such as root is not held back by permission bits and the rename would succeed, so a
  // trial write decides whether the test means anything.
  if (files::WriteInPlace(base / "probe", "").has_value())
    GTEST_SKIP() << "this user writes in read-only folders";
  EXPECT_EQ(ConfigFile(base, "options.json", logger), base / "skarn-classic" / "options.json");
  EXPECT_NE(console.Text().find("the configuration stays in " + (base / "skarn-classic").string() + ": "),
            std::string::npos)
      << console.Text();
}

TEST_F(ConfigTest, AMoveThatFailsForAnyReasonKeepsTheOldFolder) {
  ASSERT_TRUE(files::MakeFolders(base / "skarn-classic").has_value());
  // This move fails without touching the disk, so the failure path is covered even where the
  // permission test is skipped.
  const auto refuse = [](const files::Path&, const files::Path&) -> Result<void> {
    return Fail("disk says no");
  };
  EXPECT_EQ(ConfigFile(base, "client.log", logger, refuse), base / "skarn-classic" / "client.log");
  EXPECT_NE(console.Text().find("the configuration stays in " + (base / "skarn-classic").string() +
                                ": disk says no"),
            std::string::npos)
      << console.Text();
  EXPECT_TRUE(files::Exists(base / "skarn-classic"));
  EXPECT_FALSE(files::Exists(base / "tarvik"));
}

TEST(BesideProgram, LooksInTheProgramsFolderAndTwoAbove) {
  const auto found = BesideProgram("/opt/tarvik/bin/skarnclient", "packs");
  EXPECT_EQ(found[0], files::Path("/opt/tarvik/bin/packs"));
  EXPECT_EQ(found[1], files::Path("/opt/tarvik/bin/../packs"));
  EXPECT_EQ(found[2], files::Path("/opt/tarvik/bin/../../packs"));
}

}  // namespace
}  // namespace tarvik::entry
