/*
 * Serves a small base with one mod from memory of the test's own server and fetches only what a
 * player is shown before a full install: the layers' manifests and client scripts. The tests look
 * at the packages gathered, at what reached the library's cache, and at the temporary folders left
 * in the library. They also edit the served manifest to reach the size limit without writing large
 * files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/files/test_folder.h"
#include "online/install/served_test.h"
#include "online/install/session.h"
#include "support/bases.h"

namespace tarvik::install {
namespace {

// Every test gets its own served tree and library below root(), so the cache starts empty and a
// cached file can only come from the call under test.
class EarlyTest : public files::TestFolder {
 protected:
  void SetUp() override {
    auto base = testsupport::BaseBuilder(root() / "served")
                    .Content()
                    .File("client/main.lua", "print('base')")
                    .File("client/lib/util.lua", "return {}")
                    .Top("[client]\npermissions = []\nrequired = true")
                    .Build();
    ASSERT_TRUE(base) << base.error().Text();
    // The mod carries a base.toml and a shared file as bait: neither is its manifest nor a client
    // script, so neither may be fetched.
    auto mod = testsupport::ModBuilder(root() / "served-mods/m", "m")
                   .File("client/main.lua", "print('mod')")
                   .File("base.toml", "not a layer manifest here")
                   .File("shared/extra.json", "{}")
                   .Build();
    ASSERT_TRUE(mod) << mod.error().Text();
    served = Served::Of(*base, {*mod});
  }
  // Each call connects anew, so edits made to served->Manifest beforehand count. A failed
  // connection comes back as the result's error.
  Result<std::vector<scriptpkg::Package>> early(const OnProgress& progress = {}) {
    TRY(auto session, Session::Connect({}, served->Dialler(), lib, {}));
    return session->Early({}, progress);
  }

  Library lib{.Dir = root() / "library"};
  std::unique_ptr<Served> served;
};

TEST_F(EarlyTest, TakesOnlyEachLayersManifestAndClientFilesAndGathersThem) {
  std::vector<Progress> reports;
  const auto packages = early([&](const Progress& p) { reports.push_back(p); });
  ASSERT_TRUE(packages) << packages.error().Text();
  ASSERT_EQ(packages->size(), 2u);
  EXPECT_EQ((*packages)[0].Owner, "base");
  EXPECT_TRUE((*packages)[0].Required);
  // Paths in a package are relative to the layer's client folder: client/lib/util.lua becomes
  // lib/util.lua.
  EXPECT_TRUE((*packages)[0].Files.contains("lib/util.lua"));
  EXPECT_EQ((*packages)[1].Owner, "m");
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front().Stage, "scripts");
  EXPECT_EQ(reports.front().Files, 5);  // base.toml, two base scripts, mod.toml, the mod's script

  const resource::Cache cache = lib.Cache();
  // The cache is asked by hash, not by path, so a file expected to be absent must not share its
  // bytes with one that is taken. For mods/m/base.toml the expected answer is false, for
  // mods/m/mod.toml true.
  for (const auto& file : served->Manifest.Files) {
    const bool expected = file.Path == "base.toml" || file.Path.starts_with("client/") ||
                          file.Path == "mods/m/mod.toml" || file.Path.starts_with("mods/m/client/");
    EXPECT_EQ(cache.Has(file.Hash), expected) << file.Path;
  }
  for (const auto& entry : std::filesystem::directory_iterator(lib.Dir)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".early-")) << entry.path();
  }
}

TEST_F(EarlyTest, RemovesTheEarlyFoldersOfAProcessEndedOnTheWayOnceAnHourOld) {
  const files::Path old = lib.Dir / ".early-left";
  const files::Path recent = lib.Dir / ".early-recent";
  for (const files::Path& folder : {old, recent}) {
    ASSERT_TRUE(files::MakeFolders(folder / "client"));
    ASSERT_TRUE(files::WriteInPlace(folder / "client/main.lua", "print(1)"));
  }
  // The times are set after the contents are written, since making client inside a folder renews
  // that folder's modification time. 61 and 59 minutes lie on either side of the hour.
  ASSERT_TRUE(files::SetModified(old, lib.NowNanos() - 61 * clock::kMinute));
  ASSERT_TRUE(files::SetModified(recent, lib.NowNanos() - 59 * clock::kMinute));
  ASSERT_TRUE(early());
  EXPECT_FALSE(files::Exists(old));
  EXPECT_TRUE(files::Exists(recent / "client/main.lua"));
}

TEST_F(EarlyTest, RefusesScriptsThatWeighMoreThanAPlayerIsShown) {
  // Sums the files an early fetch takes, by the same paths as the first test. The big file below
  // is given the rest, total - others, so that the whole weighs exactly total.
  int64_t others = 0;
  for (const auto& file : served->Manifest.Files) {
    if (file.Path == "base.toml" || file.Path.starts_with("client/") || file.Path == "mods/m/mod.toml" ||
        file.Path.starts_with("mods/m/client/")) {
      others += file.Size;
    }
  }
  const resource::Fetched original = served->Manifest;
  // A total of exactly kMaxEarly is still allowed, so that round carries no refusal text. One byte
  // more is refused, though both figures in its message read 16 MB.
  for (const auto& [total, text] :
       {std::pair{kMaxEarly, std::string()},
        {kMaxEarly + 1, "the server's scripts weigh 16 MB, more than the 16 MB a player is shown"},
        {17 << 20, "the server's scripts weigh 17 MB, more than the 16 MB a player is shown"}}) {
    // Starts again from the untouched manifest, or the big files of earlier rounds would add up.
    served->Manifest = original;
    served->Manifest.Files.push_back(
        {.Path = "client/big.lua", .Hash = resource::Hash{7}, .Size = uint32_t(total - others)});
    const auto packages = early();
    ASSERT_FALSE(packages);  // the big file is never handed out
    if (text.empty()) {
      // Getting as far as kChanged shows that the size check let the scripts through and that the
      // fetch itself failed.
      EXPECT_TRUE(packages.error().Is(resource::kChanged)) << packages.error().Text();
    } else {
      EXPECT_EQ(packages.error().Text(), text);
    }
  }
}

}  // namespace
}  // namespace tarvik::install
