/*
 * Runs real installs against a served base and its mods and checks what ends up on disk, in the
 * library's record and in the server's counters. The fixture builds the content under a temporary
 * folder, hands it to a Served object and connects sessions that all share one library. A test
 * must call serve before connect, since the dialler comes from the served object. Many tests
 * change the served manifest or the cached files between those steps, so that an install meets
 * content that does not fit.
 */
#include <gtest/gtest.h>

#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "online/install/served_test.h"
#include "online/install/session.h"
#include "online/resource/mirror.h"
#include "support/bases.h"

namespace tarvik::install {
namespace {

class InstallTest : public files::TestFolder {
 protected:
  // Takes the builder by value, so a test can add files of its own before handing it over. A
  // failed build is reported by the expectation and gives an empty path, so the test runs on and
  // fails where the path is used.
  files::Path buildBase(testsupport::BaseBuilder builder) {
    auto built = builder.Content().File("client/main.lua", "print(1)").Build();
    EXPECT_TRUE(built) << built.error().Text();
    return std::move(built).value_or(files::Path());
  }
  // Each mod gets a folder named after its id, so several mods can be built for one server without
  // meeting.
  files::Path buildMod(const std::string& id, const std::map<std::string, std::string>& extra = {}) {
    testsupport::ModBuilder builder(root() / "served-mods" / id, id);
    builder.File("shared/extra.json", "{}").File("client/main.lua", "print(2)");
    for (const auto& [path, bytes] : extra) builder.File(path, bytes);
    auto built = builder.Build();
    EXPECT_TRUE(built) << built.error().Text();
    return std::move(built).value_or(files::Path());
  }
  // Builds the mods in the order given and hands them over in that order. It replaces any earlier
  // served object, so the counters of dials and chunks belong to the newest one.
  void serve(const std::vector<std::string>& mods = {"m"}) {
    std::vector<files::Path> folders;
    for (const auto& id : mods) folders.push_back(buildMod(id));
    served = Served::Of(buildBase(testsupport::BaseBuilder(root() / "served")), folders);
  }
  // Each call opens a new session on the same library, so a later session finds what an earlier
  // one installed or cached.
  Result<std::unique_ptr<Session>> connect(const tasks::StopToken& stop = {}) {
    return Session::Connect(stop, served->Dialler(), lib, setup);
  }

  // The library lies beside the served folders under the test's root: a test can delete the served
  // content and keep the library, or the reverse.
  Library lib{.Dir = root() / "library"};
  install::Setup setup{.Mirror = resource::NewMirrorClient(true)};
  std::unique_ptr<Served> served;
  std::vector<Progress> reports;
  // Appends to reports by way of this fixture. Tests that look at progress pass it to Install, the
  // others pass an empty callback.
  OnProgress record = [this](const Progress& p) { reports.push_back(p); };
};

TEST_F(InstallTest, InstallsOverTheGameConnectionAndRemembersTheServer) {
  serve();
  auto session = connect();
  ASSERT_TRUE(session) << session.error().Text();
  EXPECT_TRUE((*session)->Connected());  // no mirror: the connection stays
  EXPECT_EQ((*session)->Manifest().Licenses, "CC-BY");
  EXPECT_FALSE((*session)->Installed().second);
  // Nothing is cached yet, so the bytes still missing must be the sum of all the sizes listed.
  int64_t total = 0;
  for (const auto& file : served->Manifest.Files) total += file.Size;
  EXPECT_EQ((*session)->Missing(), total);

  const auto installed = (*session)->Install({}, record, Options{.Server = "srv"});
  ASSERT_TRUE(installed) << installed.error().Text();
  EXPECT_EQ(installed->ID, served->Manifest.Base);
  // The base lies one level below the install's own folder. The library relies on this when it
  // takes the parent of BaseDir as the folder to prune or mark as used.
  EXPECT_EQ(installed->BaseDir, files::ToUtf8(lib.Bases() / (*session)->Name() / "base"));
  ASSERT_EQ(installed->ModDirs.size(), 1u);
  EXPECT_TRUE(Whole(*installed));
  EXPECT_TRUE((*session)->Installed().second);
  EXPECT_EQ((*session)->Missing(), 0);
  EXPECT_FALSE(files::Exists(lib.Bases() / ((*session)->Name() + ".installing")));
  // The connection made by connect also carried the files; a second dial would show here.
  EXPECT_EQ(served->Dials, 1);
  std::vector<std::string> stages;
  // Folds neighbouring reports of one stage into one: files, files, place, place becomes files,
  // place. A stage that came back later would be listed again and fail the comparison.
  for (const auto& p : reports) {
    if (stages.empty() || stages.back() != p.Stage) stages.push_back(p.Stage);
  }
  EXPECT_EQ(stages, (std::vector<std::string>{"files", "place"}));
  EXPECT_EQ(reports.back().FilesDone, int64_t(served->Manifest.Files.size()));

  // Server reads servers.json anew, so equality with the returned record also proves that every
  // field survives the trip through JSON.
  const auto [remembered, whole] = lib.Server("srv");
  EXPECT_TRUE(whole);
  EXPECT_EQ(remembered, *installed);
  const std::string json = files::Read(lib.Dir / "servers.json").value_or("");
  // These two checks fix the layout on disk: one space of indent per level, ID as the first field,
  // the ModDirs array as the last, and a final newline.
  EXPECT_TRUE(json.starts_with("{\n \"srv\": {\n  \"ID\": ")) << json;
  EXPECT_TRUE(json.ends_with("]\n }\n}\n")) << json;

  // Again: nothing fetched or built, no progress, still remembered for another server.
  reports.clear();
  // Taken before the second install, because the counter runs on over the life of the served
  // object.
  const int chunks = served->Chunks;
  const auto again = (*session)->Install({}, record, Options{.Server = "other"});
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *installed);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(served->Chunks, chunks);
  EXPECT_TRUE(lib.Server("other").second);
}

// The installed check keeps what it read of a base while its files keep their size and time: a
// listing rewritten in place (one hash changed), or a mod's file changed, is seen at once.
TEST_F(InstallTest, TheInstalledCheckSeesAListingOrAModChangedAfterIt) {
  serve();
  auto session = connect();
  ASSERT_TRUE(session) << session.error().Text();
  const auto installed = (*session)->Install({}, {}, {});
  ASSERT_TRUE(installed) << installed.error().Text();
  ASSERT_TRUE((*session)->Installed().second);
  ASSERT_TRUE((*session)->Installed().second);  // the second from what the first read

  const files::Path listing = files::FromUtf8(installed->BaseDir) / "assets.manifest";
  const std::string was = files::Read(listing).value_or("");
  // The search for the digest starts at this entry, so it finds the hash of client/main.lua and
  // not that of a file listed earlier.
  const size_t entry = was.find("\"client/main.lua\"");
  ASSERT_NE(entry, std::string::npos) << was;
  const size_t digest = was.find("\"sha256\": \"", entry);
  ASSERT_NE(digest, std::string::npos) << was;
  std::string changed = was;
  char& digit = changed[digest + std::string_view("\"sha256\": \"").size()];
  // Swaps a single hex digit for another, so the listing keeps its length and stays well formed;
  // size alone cannot give the change away.
  digit = digit == '0' ? '1' : '0';
  const auto rewrite = [&](const std::string& bytes) {
    const int64_t before = files::Info(listing)->ModifiedUnixNanos;
    ASSERT_TRUE(files::WriteReplace(listing, bytes));
    // A clock tick may be coarser than two writes: the time moves on as any later write's would.
    ASSERT_TRUE(files::SetModified(listing, before + 1'000'000'000));
  };
  rewrite(changed);
  EXPECT_FALSE((*session)->Installed().second);
  // The old bytes come back with a newer time, and the install counts as present again: a changed
  // time leads to another reading, not to a refusal.
  rewrite(was);
  EXPECT_TRUE((*session)->Installed().second);

  // The mod's file held {} before, also two bytes, so its size does not change here either.
  ASSERT_TRUE(files::WriteReplace(files::FromUtf8(installed->ModDirs[0]) / "shared" / "extra.json", "[]"));
  EXPECT_FALSE((*session)->Installed().second);
}

TEST_F(InstallTest, TakesFilesFromTheMirrorAndDialsAgainOnlyForWhatItLacks) {
  serve();
  const auto mirror = served->Mirror();
  auto session = connect();
  ASSERT_TRUE(session) << session.error().Text();
  EXPECT_FALSE((*session)->Connected());  // a usable mirror: closed right after the question
  ASSERT_TRUE((*session)->Install({}, {}, Options{}));
  // The one dial is the question asked by connect. With no chunks sent, every file came from the
  // mirror.
  EXPECT_EQ(served->Dials, 1);
  EXPECT_EQ(served->Chunks, 0);

  // A second content whose mirror lacks one file: one more dial, only that file in chunks.
  std::filesystem::remove_all(root() / "served");
  // The served folders are cleared so that the builders start from nothing. The library stays,
  // with the first install and its cache.
  std::filesystem::remove_all(root() / "served-mods");
  served = Served::Of(buildBase(testsupport::BaseBuilder(root() / "served").File("shared/more.json", "[1]")),
                      {buildMod("m")});
  // The path given here is the one file that this mirror does not have.
  const auto lacking = served->Mirror({"shared/more.json"});
  auto second = connect();
  ASSERT_TRUE(second);
  ASSERT_TRUE((*second)->Install({}, {}, Options{}));
  // This served object is new, so its count covers the second session alone: one dial for the
  // question and one for the file that the mirror lacks.
  EXPECT_EQ(served->Dials, 2);
  EXPECT_EQ(served->Chunks, 1);
  EXPECT_TRUE((*second)->Connected());  // kept until Close
  (*second)->Close();
  (*second)->Close();
  // Close is called twice above to show that a repeated call does no harm.
  EXPECT_FALSE((*second)->Connected());
}

// Enough files that they are placed several at once.
TEST_F(InstallTest, PlacesManyFilesWithTheirModesAndFailsOnTheFirstBadOneInOrder) {
  // Spreads 800 small files over seven folders with differing contents; number 120, for example,
  // becomes docs/d1/f120.txt because 120 % 7 is 1.
  testsupport::BaseBuilder builder(root() / "served");
  for (int i = 0; i < 800; ++i)
    builder.File(fmt::format("docs/d{}/f{:03}.txt", i % 7, i), fmt::format("file {}", i));
  served = Served::Of(buildBase(std::move(builder)), {buildMod("m")});
#ifndef _WIN32
  // A mask that leaves group write, so that what the base strips shows.
  const mode_t mask = 002, before = ::umask(mask);
  // A failed ASSERT returns from the test early. The destructor restores the mask on that path
  // too, so later tests do not run under it.
  struct Restore {
    mode_t mask;
    ~Restore() { ::umask(mask); }
  } restore{before};
#endif
  {
    auto session = connect();
    ASSERT_TRUE(session) << session.error().Text();
    // The tree's name: the base's id and 12 hex digits of the SHA-256 of the hash and of one line
    // per file (more than the hasher is given at once).
    std::string named = served->Manifest.Hash + "\n";
    // Rebuilds the hashed text by hand: the manifest's hash on a line, then path, space and hex
    // hash for each file in manifest order. Another order or separator would give another folder
    // name.
    for (const auto& file : served->Manifest.Files)
      named += file.Path + " " + resource::HexOf(file.Hash) + "\n";
    ASSERT_GT(named.size(), size_t(64 * 1024));
    const std::string id = served->Manifest.Base.substr(0, served->Manifest.Base.find('@'));
    EXPECT_EQ((*session)->Name(), id + "@" + text::Hex(crypto::Sha256Of(named)).substr(0, 12));
    const auto installed = (*session)->Install({}, record, Options{});
    ASSERT_TRUE(installed) << installed.error().Text();
    EXPECT_EQ(reports.back().FilesDone, int64_t(served->Manifest.Files.size()));
    size_t count = 0;
    std::vector<std::string> otherMode;
    // Pairs each tree with the mode expected before the mask is taken off. With mask 002 a base
    // file stays 0644, while a mod file goes from 0666 to 0664.
    for (const auto& [folder, mode] :
         {std::pair{installed->BaseDir, 0644u}, {installed->ModDirs[0], 0666u}}) {
      ASSERT_TRUE(
          files::Walk(files::FromUtf8(folder), [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
            if (entry.Type != files::FileType::kFile) return files::WalkStep::kContinue;
            ++count;
#ifndef _WIN32
            const auto info = files::LinkInfo(entry.Full);
            // Collects the paths instead of failing at once, so the comparison after the walk
            // prints every file with a wrong mode.
            if (!info || info->ModeBits != (mode & ~mask)) otherMode.push_back(entry.Relative);
#endif
            return files::WalkStep::kContinue;
          }));
    }
    // The count covers both trees together, so a file too many shows as well as one that was not
    // placed.
    EXPECT_EQ(count, served->Manifest.Files.size());
    EXPECT_EQ(otherMode, std::vector<std::string>{});
  }

  // Two cached contents of the wrong size, far apart: the first in the manifest's order is named.
  std::filesystem::remove_all(lib.Dir);
  const resource::Cache cache = lib.Cache();
  const auto& listed = served->Manifest.Files;
  // The later file is spoilt first, so the order of writing cannot be what makes the install name
  // number 120.
  for (const size_t i : {size_t(600), size_t(120)}) {
    ASSERT_TRUE(files::MakeFolders(cache.Path(listed[i].Hash).parent_path()));
    ASSERT_TRUE(files::WriteInPlace(cache.Path(listed[i].Hash), "wrong size"));
  }
  auto session = connect();
  ASSERT_TRUE(session);
  const auto failed = (*session)->Install({}, {}, Options{});
  ASSERT_FALSE(failed);
  // The error keeps its kind although the path was put in front of its text, so callers can still
  // test for a mismatch.
  EXPECT_TRUE(failed.error().Is(resource::kMismatch));
  EXPECT_EQ(failed.error().Text(), listed[120].Path + ": resource: a file does not match its hash");
  EXPECT_FALSE(files::Exists(lib.Bases() / ((*session)->Name() + ".installing")));
}

TEST_F(InstallTest, AReDialThatFindsAnotherBaseFailsAsAChangedBase) {
  serve();
  // The mirror lacks base.toml, which forces the install to dial a second time.
  const auto mirror = served->Mirror({"base.toml"});
  auto session = connect();
  ASSERT_TRUE(session);
  // Changed after connect, so only the second dial sees it. The new value is still 64 hex digits,
  // so it is refused for being different and not for its form.
  served->Manifest.Hash = std::string(64, 'f');
  const auto installed = (*session)->Install({}, {}, Options{});
  ASSERT_FALSE(installed);
  EXPECT_TRUE(installed.error().Is(resource::kChanged));
  EXPECT_TRUE(installed.error().Text().starts_with("install: dialing the server again: "))
      << installed.error().Text();
}

TEST_F(InstallTest, RefusesWhatDoesNotMatchTheServersList) {
  // One way to bend the served content before connecting, and the start of the error that Install
  // must give for it.
  struct Row {
    std::string name;
    std::function<void(Served&)> bend;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"listed, not handed out", [](Served& s) { s.Manifest.Mods.push_back("ghost@1.0.0"); },
       "install: the server lists the mod ghost@1.0.0 and hands out none"},
      {"handed out, not listed",
       [](Served& s) {
         const std::string bytes = "stray";
         // The stray file's bytes are served under their hash as well, so the file can be fetched
         // and the refusal comes from the list of mods.
         s.Bytes[resource::HashOf(bytes)] = bytes;
         s.Manifest.Files.push_back({.Path = "mods/x/a.txt", .Hash = resource::HashOf(bytes), .Size = 5});
       },
       "install: the server hands out mods it does not list: mods/x/a.txt"},
      {"another version", [](Served& s) { s.Manifest.Mods[0] = "m@2.0.0"; },
       "install: the server lists m@2.0.0 and hands out m@1.0.0"},
      {"another hash", [](Served& s) { s.Manifest.Hash = std::string(64, 'a'); },
       "install: what was built (hash "},
  };
  serve();
  // A copy taken before any row has run. Each row starts from it, so the changes to the manifest
  // do not add up.
  const resource::Fetched original = served->Manifest;
  for (const Row& row : rows) {
    served->Manifest = original;
    row.bend(*served);
    auto session = connect();
    // Connecting succeeds in every row: the disagreement comes out only during Install.
    ASSERT_TRUE(session) << row.name;
    const auto installed = (*session)->Install({}, {}, Options{});
    ASSERT_FALSE(installed) << row.name;
    EXPECT_TRUE(installed.error().Text().starts_with(row.text))
        << row.name << ": " << installed.error().Text();
    // A refused install must leave neither a finished tree nor a staging folder under the
    // session's name.
    EXPECT_FALSE(files::Exists(lib.Bases() / (*session)->Name())) << row.name;
    EXPECT_FALSE(files::Exists(lib.Bases() / ((*session)->Name() + ".installing"))) << row.name;
  }
}

TEST_F(InstallTest, OpenRefusesABadHashOrBase) {
  serve();
  // Three malformed answers: a hash of 64 capital letters, one of 63 digits, and a base name
  // without @ and version. The first tuple spells out its types and the braced ones after it take
  // them.
  for (const auto& [hash, base, text] :
       {std::tuple{std::string(64, 'A'), std::string("demo@1.0.0"),
                   std::string("install: the server does not say")},
        {std::string(63, 'a'), "demo@1.0.0", "install: the server does not say"},
        {std::string(64, 'a'), "demo", "install: the server names its base \"demo\""}}) {
    served->Manifest.Hash = hash;
    served->Manifest.Base = base;
    const auto session = connect();
    // Here connect itself fails, so no session exists that could write to the library.
    ASSERT_FALSE(session);
    EXPECT_TRUE(session.error().Text().starts_with(text)) << session.error().Text();
  }
}

TEST_F(InstallTest, CancellingStopsBeforeTheNextFileAndLeavesNoStaging) {
  serve();
  auto session = connect();
  ASSERT_TRUE(session);
  tasks::StopSource stop;
  const auto installed = (*session)->Install(
      stop.Token(),
      [&](const Progress& p) {
        // Stops from inside the progress callback once two files are placed. By then the files
        // stage is over, which is why nothing is missing from the cache afterwards.
        if (p.Stage == "place" && p.FilesDone == 2) stop.Stop();
      },
      Options{});
  ASSERT_FALSE(installed);
  EXPECT_TRUE(installed.error().Is(kCancelled));
  EXPECT_FALSE(files::Exists(lib.Bases() / ((*session)->Name() + ".installing")));
  // A cancelled install must not show up under its final name, where it would be taken for a
  // complete one.
  EXPECT_FALSE(files::Exists(lib.Bases() / (*session)->Name()));
  // The cache keeps what was taken: the next attempt fetches nothing.
  EXPECT_EQ((*session)->Missing(), 0);
}

TEST_F(InstallTest, AnInstallWhoseStagingFolderIsLockedFailsAndLeavesItAlone) {
  serve();
  auto session = connect();
  ASSERT_TRUE(session);
  // The same path that Install uses for staging: the session's name with the suffix, inside bases.
  const files::Path staging = lib.Bases() / ((*session)->Name() + ".installing");
  // The lock lives in this variable until the test ends and plays the part of another builder at
  // work.
  auto held = LockStaging(staging);
  ASSERT_TRUE(held);
  const auto installed = (*session)->Install({}, {}, Options{});
  ASSERT_FALSE(installed);
  EXPECT_TRUE(installed.error().Is(kStagingBusy));
  EXPECT_TRUE(files::IsFolder(staging));
}

TEST_F(InstallTest, SwapKeepsTheOldTreeWhenTheNewOneCannotTakeItsPlace) {
  ASSERT_TRUE(files::MakeFolders(root() / "old"));
  ASSERT_TRUE(files::WriteInPlace(root() / "old/keep.txt", "old"));
  // The new tree does not exist, so the swap fails, and the old tree must still be in its place
  // with its contents.
  EXPECT_FALSE(Swap(root() / "missing", root() / "old"));
  EXPECT_EQ(files::Read(root() / "old/keep.txt").value_or(""), "old");
  ASSERT_TRUE(files::MakeFolders(root() / "new"));
  ASSERT_TRUE(files::WriteInPlace(root() / "new/fresh.txt", "new"));
  ASSERT_TRUE(Swap(root() / "new", root() / "old"));
  EXPECT_EQ(files::Read(root() / "old/fresh.txt").value_or(""), "new");
  // The old tree is replaced as a whole and not merged with the new one, so its file is gone, and
  // so is the folder it was set aside in.
  EXPECT_FALSE(files::Exists(root() / "old/keep.txt"));
  EXPECT_FALSE(files::Exists(root() / "old.replaced"));
}

TEST_F(InstallTest, InstallsIntoAGivenFolderOnlyOverABaseOrNothing) {
  serve();
  auto session = connect();
  ASSERT_TRUE(session);
  ASSERT_TRUE(files::WriteInPlace(root() / "notes.txt", "x"));
  // The test's root holds files but no base, so installing there would destroy something that is
  // not an install.
  const auto refused = (*session)->Install({}, {}, Options{.BaseDir = files::ToUtf8(root())});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(),
            files::ToUtf8(root()) + " is not empty and holds no base; refusing to replace it");

  const files::Path into = root() / "play" / "base";
  const std::string mods = files::ToUtf8(root() / "play" / "mods");
  // The target folder does not exist yet, which is the allowed case of nothing to replace.
  const auto first = (*session)->Install({}, {}, Options{.BaseDir = files::ToUtf8(into), .ModsDir = mods});
  ASSERT_TRUE(first) << first.error().Text();
  EXPECT_EQ(first->BaseDir, files::ToUtf8(into));
  ASSERT_EQ(first->ModDirs.size(), 1u);
  // The mod's folder carries the bare id, without the version.
  EXPECT_EQ(files::FromUtf8(first->ModDirs[0]), root() / "play" / "mods" / "m");
  EXPECT_TRUE(Whole(*first));
  // An existing base there is replaced.
  ASSERT_TRUE(files::WriteInPlace(into / "old.txt", "old"));
  // Without its mods the earlier install is no longer whole, so the next call has something to
  // build.
  ASSERT_TRUE(files::RemoveAll(root() / "play" / "mods"));
  ASSERT_TRUE((*session)->Install({}, {}, Options{.BaseDir = files::ToUtf8(into), .ModsDir = mods}));
  EXPECT_FALSE(files::Exists(into / "old.txt"));
}

}  // namespace
}  // namespace tarvik::install
