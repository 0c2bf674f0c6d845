/*
 * Runs the table's importers and the shared source checks against a temporary folder, then
 * compares the default search places with what the platform layer reports. The checks' results,
 * errors and log text are compared exactly or by prefix, so a changed message fails here too.
 */
#include "online/importing/importing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "platform/os/folders.h"

namespace tarvik::importing {
namespace {

class ImportingTest : public files::TestFolder {};

TEST_F(ImportingTest, HoldsTheFiveGamesAndNoneSucceedsWithoutWriting) {
  const install::Importers table = Registry();
  // Equal sizes plus the lookup of each key below prove that the table holds these keys and no
  // others.
  ASSERT_EQ(table.size(), kGames.size());
  for (const std::string_view game : kGames) {
    ASSERT_TRUE(table.contains(game)) << game;
    files::StringWriter log;
    // Registry() was given no places, so no folder is searched and the SoundFont warning comes out
    // the same on every machine.
    const auto converted = table.at(std::string(game))(install::Sources{.NoAudio = true}, root(), log);
    ASSERT_FALSE(converted) << game;
    EXPECT_TRUE(converted.error().Is(kCannotConvert));
    EXPECT_TRUE(converted.error().Text().starts_with(std::string(game) +
                                                     ": importing: cannot convert this game yet"));
    EXPECT_EQ(log.Text(), "warning: no SoundFont found, music is skipped (see README)\n");
    EXPECT_TRUE(std::filesystem::is_empty(root()));
  }
}

TEST_F(ImportingTest, ChecksTheConverterAndTheSoundFont) {
  files::StringWriter log;
  const auto missing = CheckSources({.FFmpeg = files::ToUtf8(root() / "no-such-ffmpeg")}, {}, log);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Text().starts_with("ffmpeg is needed for audio (or pass --no-audio): "))
      << missing.error().Text();
  EXPECT_TRUE(missing.error().Is(kNotFound));

  ASSERT_TRUE(files::MakeFolders(root() / "fonts"));
  ASSERT_TRUE(files::MakeFolders(root() / "empty"));
  ASSERT_TRUE(files::MakeFolders(root() / "later"));
  // The name b is written before a, so creation order cannot yield the answer, and 0 in a later
  // folder sorts before both, so folder order must win over name.
  ASSERT_TRUE(files::WriteInPlace(root() / "fonts/b.sf2", "sf"));
  ASSERT_TRUE(files::WriteInPlace(root() / "fonts/a.sf2", "sf"));
  ASSERT_TRUE(files::WriteInPlace(root() / "later/0.sf2", "sf"));
  // The first folder that holds one, by name; a missing folder is passed over.
  auto found = CheckSources(
      {.NoAudio = true},
      {.SoundFonts = {root() / "missing", root() / "empty", root() / "fonts", root() / "later"}}, log);
  EXPECT_EQ(files::FromUtf8(std::move(found).value_or("")), root() / "fonts/a.sf2");
  // The failed call above shares this log: a missing converter ends the checks before any
  // SoundFont warning.
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(CheckSources({.SoundFont = files::ToUtf8(root() / "fonts/b.sf2"), .NoAudio = true}, {}, log)
                .value_or(""),
            files::ToUtf8(root() / "fonts/b.sf2"));
  // A SoundFont that is named but missing is an error, unlike a search that finds none.
  EXPECT_FALSE(CheckSources({.SoundFont = files::ToUtf8(root() / "none.sf2"), .NoAudio = true}, {}, log));
}

TEST(ImportingPlaces, TheSystemFolderThenTheProgramsOwn) {
  std::vector<files::Path> expected;
  // A system without such a folder adds no entry, so the list holds one or two paths.
  if (!os::SoundFontFolder().empty()) expected.push_back(files::FromUtf8(os::SoundFontFolder()));
  expected.push_back(files::FromUtf8(os::ExecutablePath().value()).parent_path());
  EXPECT_EQ(DefaultPlaces().SoundFonts, expected);
}

}  // namespace
}  // namespace tarvik::importing
