/*
 * Checks the library's disk accounting, trimming, pruning and server records against real folders.
 * The fixture builds installs and cache files and sets their modification times back, so the age
 * rules show without waiting. Tests then call Trim, Remember or MarkUsed and look at what is left
 * on disk. Remember also prunes old installs that no server uses, so the order in which a test
 * builds folders and records servers matters.
 */
#include "online/install/library.h"

#include <gtest/gtest.h>

#include <chrono>

#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/files/test_folder.h"
#include "model/base/listing.h"

namespace tarvik::install {
namespace {

constexpr int64_t kMinute = 60 * clock::kSecond;

// Installs built here share their cache files whenever their contents are equal, since a cache
// file is found by the hash of its bytes.
class LibraryTest : public files::TestFolder {
 protected:
  int64_t now() const { return lib.NowNanos(); }

  // A cached content and its path.
  files::Path cached(const std::string& bytes, int64_t age = 2 * 60 * kMinute) {
    const auto hash = resource::HashOf(bytes);
    EXPECT_TRUE(lib.Cache().Put(hash, files::AsBytes(bytes)));
    // Equal bytes lead to one path, so a second call for the same content replaces the age set by
    // the first.
    EXPECT_TRUE(files::SetModified(lib.Cache().Path(hash), now() - age));
    return lib.Cache().Path(hash);
  }
  // An install folder below "bases" whose listing names the contents, last used `age` ago.
  Installed install(const std::string& rel, const std::vector<std::string>& contents,
                    int64_t age = 2 * 60 * kMinute) {
    // `rel` may hold a slash: "owner/old@1" makes an install one level down, inside an owner
    // folder.
    const files::Path root = lib.Bases() / files::FromUtf8(rel);
    base::Files listing;
    for (size_t i = 0; i < contents.size(); ++i) {
      // The contents get the default age of two hours whatever `age` says, so even a young
      // install's cache files are past the one-hour limit.
      cached(contents[i]);
      listing[fmt::format("f{}", i)] = {.SHA256 = resource::HexOf(resource::HashOf(contents[i])),
                                        .Size = int64_t(contents[i].size())};
    }
    EXPECT_TRUE(files::MakeFolders(root / "base"));
    EXPECT_TRUE(files::WriteInPlace(root / "base/base.toml", "id = \"x\"\n"));
    EXPECT_TRUE(base::Write(listing, root / "base"));
    // Stamped last, because making "base" inside the folder sets its modification time to the
    // present.
    EXPECT_TRUE(files::SetModified(root, now() - age));
    // Every record carries the same ID and hash; only BaseDir tells two installs apart.
    return {.ID = "x@1", .Hash = "h", .BaseDir = files::ToUtf8(root / "base")};
  }
  bool there(const std::string& rel) const { return files::Exists(lib.Bases() / files::FromUtf8(rel)); }

  Library lib{.Dir = root() / "lib"};
};

TEST_F(LibraryTest, AMissingLibraryUsesNothing) {
  // The fallback of -1 keeps a failure from passing as zero usage.
  EXPECT_EQ(lib.Usage().value_or(-1), 0);
  EXPECT_EQ(lib.Trim(0, {}).value_or(-1), 0);
  EXPECT_EQ(lib.Pins(), lib.Dir / "pins");
  EXPECT_EQ(lib.Cache().Dir, lib.Dir / "files");
  // Files, when set, is the cache folder itself and is not joined to Dir.
  EXPECT_EQ((Library{.Dir = "a", .Files = "b"}.Cache().Dir), files::Path("b"));
}

TEST_F(LibraryTest, TrimmingCountsReferencesToSharedCacheFiles) {
  const std::string shared(1000, 's');
  // An hour older than new@1, so it is the first to go.
  install("old@1", {shared, std::string(5000, 'o')}, 3 * 60 * kMinute);
  install("new@1", {shared, std::string(5000, 'n')}, 2 * 60 * kMinute);
  const int64_t usage = lib.Usage().value_or(0);
  EXPECT_GT(usage, 11000);  // the three contents and the listings
  // One byte over the limit, so removing old@1 with its own 5000 bytes is enough. The shared
  // content stays because new@1's listing still names it.
  const auto once = lib.Trim(usage - 1, {});
  ASSERT_TRUE(once);
  EXPECT_FALSE(there("old@1"));
  EXPECT_TRUE(there("new@1"));
  EXPECT_TRUE(lib.Cache().Has(resource::HashOf(shared)));
  EXPECT_FALSE(lib.Cache().Has(resource::HashOf(std::string(5000, 'o'))));
  // With new@1 gone no listing names the shared content, so its cache file goes too.
  ASSERT_TRUE(lib.Trim(0, {}));
  EXPECT_FALSE(there("new@1"));
  EXPECT_FALSE(lib.Cache().Has(resource::HashOf(shared)));
  // A limit above the usage removes nothing.
  install("kept@1", {"k"});
  // Trim returns the usage that remains. The two fallbacks differ, so two failures cannot compare
  // equal.
  EXPECT_EQ(lib.Trim(1 << 30, {}).value_or(0), lib.Usage().value_or(-1));
  EXPECT_TRUE(there("kept@1"));
}

TEST_F(LibraryTest, TrimmingSparesKeptServersAndEnginesAndOrdersTies) {
  const int64_t old = now() - 3 * 60 * kMinute;
  const Installed kept = install("kept@1", {std::string(100, 'k')});
  ASSERT_TRUE(lib.Remember("srv", kept));
  // Made after Remember: that call prunes unused installs older than an hour and would take this
  // one, aged two hours.
  install("loose@1", {std::string(100, 'l')});
  ASSERT_TRUE(files::MakeFolders(lib.Engines() / "e1"));
  ASSERT_TRUE(files::WriteInPlace(lib.Engines() / "e1/client", std::string(100, 'e')));
  ASSERT_TRUE(files::MakeFolders(lib.Engines() / "e2"));
  ASSERT_TRUE(files::WriteInPlace(lib.Engines() / "e2/client", std::string(100, 'f')));
  const files::Path file = cached(std::string(100, 'c'));
  // Set to one time only after everything is built, since writing into a folder changes its time.
  // With equal ages, the kind of entry alone decides the order.
  for (const auto& path :
       {lib.Bases() / "kept@1", lib.Bases() / "loose@1", lib.Engines() / "e1", lib.Engines() / "e2", file}) {
    ASSERT_TRUE(files::SetModified(path, old));
  }
  // Just over the limit: the install folder goes first among equals.
  const int64_t usage = lib.Usage().value_or(0);
  // Each candidate holds at least 100 bytes, so a single removal covers the one byte of excess and
  // shows which kind goes first.
  ASSERT_TRUE(lib.Trim(usage - 1, Keep{.Servers = {"srv"}, .Engines = {"e2"}}));
  EXPECT_FALSE(there("loose@1"));
  EXPECT_TRUE(files::Exists(lib.Engines() / "e1"));
  EXPECT_TRUE(files::Exists(file));
  // Then the engine, then the loose file; never what is kept.
  ASSERT_TRUE(lib.Trim(0, Keep{.Servers = {"srv"}, .Engines = {"e2"}}));
  EXPECT_FALSE(files::Exists(lib.Engines() / "e1"));
  EXPECT_FALSE(files::Exists(file));
  EXPECT_TRUE(there("kept@1"));
  EXPECT_TRUE(files::Exists(lib.Engines() / "e2"));
  EXPECT_TRUE(lib.Cache().Has(resource::HashOf(std::string(100, 'k'))));
  EXPECT_TRUE(files::Exists(lib.Dir / "servers.json"));
}

TEST_F(LibraryTest, LooseCacheFilesGoOnlyAfterAnHour) {
  // One minute either side of the hour. A limit of 0 still spares the younger file, so Trim can
  // succeed with usage above its limit.
  const files::Path young = cached("young", 59 * kMinute);
  const files::Path old = cached("old", 61 * kMinute);
  ASSERT_TRUE(lib.Trim(0, {}));
  EXPECT_TRUE(files::Exists(young));
  EXPECT_FALSE(files::Exists(old));
}

TEST_F(LibraryTest, ALiveStagingFolderStopsCacheCleaningAndAnAbandonedOneIsRemoved) {
  install("gone@1", {std::string(100, 'g')});
  const files::Path loose = cached("loose");
  const files::Path staging = lib.Bases() / "next@1.installing";
  {
    // The lock lives until the end of this block. The test never makes the staging folder itself,
    // so its presence below comes from LockStaging.
    auto lock = LockStaging(staging);
    ASSERT_TRUE(lock);
    // The install is built before Remember runs, as its argument. Being recorded saves it from the
    // pruning in that same call, though it is two hours old like gone@1.
    ASSERT_TRUE(lib.Remember("srv", install("used@1", {"u"})));
    EXPECT_FALSE(there("gone@1"));                                          // whole folders still go
    EXPECT_TRUE(lib.Cache().Has(resource::HashOf(std::string(100, 'g'))));  // but no cache file
    ASSERT_TRUE(lib.Trim(0, {}));
    EXPECT_TRUE(files::Exists(loose));
    EXPECT_TRUE(files::IsFolder(staging));
  }
  // Its builder is gone: the next pruning removes it and cleans the cache.
  ASSERT_TRUE(lib.Remember("srv", install("used@1", {"u"})));
  EXPECT_FALSE(files::Exists(staging));
  EXPECT_FALSE(lib.Cache().Has(resource::HashOf(std::string(100, 'g'))));
  EXPECT_FALSE(files::Exists(loose));
  EXPECT_TRUE(lib.Cache().Has(resource::HashOf("u")));
}

TEST_F(LibraryTest, PruningRemovesUnusedInstallsAnHourOldAndLooksIntoOwnerFolders) {
  install("young@1", {"y"}, 30 * kMinute);
  install("old@1", {"o"});
  install("owner/old@1", {"oo"});
  const Installed nested = install("team/game@1", {"t"});
  // Pruning happens here: young@1 is spared by its 30 minutes and team/game@1 by its record, while
  // both old installs go.
  ASSERT_TRUE(lib.Remember("srv", nested));
  EXPECT_TRUE(there("young@1"));
  EXPECT_FALSE(there("old@1"));
  EXPECT_FALSE(there("owner"));  // emptied, then removed
  EXPECT_TRUE(there("team/game@1"));
  EXPECT_TRUE(lib.Cache().Has(resource::HashOf("t")));
  EXPECT_FALSE(lib.Cache().Has(resource::HashOf("oo")));

  // Use marks the nested install's own folder.
  ASSERT_TRUE(files::SetModified(lib.Bases() / "team/game@1", now() - 5 * 60 * kMinute));
  lib.MarkUsed("srv");
  EXPECT_GT(files::Info(lib.Bases() / "team/game@1")->ModifiedUnixNanos, now() - kMinute);
  // Trimming takes the nested install as one candidate, and its owner folder with it.
  ASSERT_TRUE(lib.Trim(0, {}));
  EXPECT_FALSE(there("team"));
}

TEST_F(LibraryTest, ServersFileIsExactAndABrokenOneReadsAsEmpty) {
  ASSERT_TRUE(files::MakeFolders(lib.Dir));
  ASSERT_TRUE(files::WriteInPlace(lib.Dir / "servers.json", "{broken"));
  // The second value says whether the install is whole; unreadable JSON gives false instead of an
  // error, and the next Remember writes the file anew.
  EXPECT_FALSE(lib.Server("a").second);
  const Installed record{.ID = "x@1", .Hash = "h", .BaseDir = "/b/base", .ModDirs = {"/b/mods/m"}};
  // Remembered in the order b, a, while the expected text has a first: the file is sorted by
  // server name, not by time of recording.
  ASSERT_TRUE(lib.Remember("b", record));
  ASSERT_TRUE(lib.Remember("a", record));
  // Compared byte for byte, so key order, the one-space indent and the final newline are all part
  // of the format.
  EXPECT_EQ(files::Read(lib.Dir / "servers.json").value_or(""),
            "{\n \"a\": {\n  \"ID\": \"x@1\",\n  \"Hash\": \"h\",\n  \"BaseDir\": \"/b/base\",\n  "
            "\"ModDirs\": [\n   "
            "\"/b/mods/m\"\n  ]\n },\n \"b\": {\n  \"ID\": \"x@1\",\n  \"Hash\": \"h\",\n  \"BaseDir\": "
            "\"/b/base\",\n  "
            "\"ModDirs\": [\n   \"/b/mods/m\"\n  ]\n }\n}\n");
  // Known but not whole: reported with false, and use marks nothing.
  const auto [known, whole] = lib.Server("a");
  EXPECT_EQ(known, record);
  EXPECT_FALSE(whole);
  lib.MarkUsed("a");
  EXPECT_FALSE(files::Exists(files::Path("/b")));
}

}  // namespace
}  // namespace tarvik::install
