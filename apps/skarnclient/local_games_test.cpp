// Where start-up finds the server program of own games and their packs, and what the adapter
// says and does with no server program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/stream.h"
#include "foundation/files/test_folder.h"
#include "local_games.h"
#include "model/base/manifest.h"
#include "model/packs/refs.h"

namespace tarvik::skarnclient {
namespace {

class Setting {
 public:
  Setting(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~Setting() { old_ ? (void)::setenv(name_.c_str(), old_->c_str(), 1) : (void)::unsetenv(name_.c_str()); }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class LocalGamesStartUp : public files::TestFolder {};

TEST_F(LocalGamesStartUp, TheServerProgramIsTheOptionThenBesideThenOnThePath) {
  const files::Path exe = root() / "bin" / "skarnclient";
  ASSERT_TRUE(files::MakeFolders(root() / "bin"));
  ASSERT_TRUE(files::MakeFolders(root() / "path"));
  Setting path("PATH", files::ToUtf8(root() / "path"));

  EXPECT_EQ(LocalServer("", exe), "");
  {
    LocalGamesAdapter games(root() / "config", root() / "cache", LocalServer("", exe), "", exe, nullptr);
    auto problem = games.Problem();
    ASSERT_FALSE(problem);
    EXPECT_TRUE(problem.error().Is(localgame::kNoServer));
    EXPECT_EQ(problem.error().Text(),
              "falta el programa del servidor (skarnserver) junto al launcher: sin él no se pueden jugar los "
              "juegos propios");
    auto started = games.Start({}, "nada", localgame::Account{.ID = "a", .Name = "Ana"});
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().Is(localgame::kNoServer)) << started.error().Text();
  }

  ASSERT_TRUE(files::WriteInPlace(root() / "path" / "skarnserver", "#!/bin/sh\n", files::Mode{0755}));
  EXPECT_EQ(LocalServer("", exe), files::ToUtf8(root() / "path" / "skarnserver"));
  ASSERT_TRUE(files::MakeFolders(root() / "bin" / "skarnserver"));  // a folder is no program
  EXPECT_EQ(LocalServer("", exe), files::ToUtf8(root() / "path" / "skarnserver"));
  ASSERT_TRUE(files::RemoveAll(root() / "bin" / "skarnserver"));
  ASSERT_TRUE(files::WriteInPlace(root() / "bin" / "skarnserver", "#!/bin/sh\n", files::Mode{0755}));
  EXPECT_EQ(LocalServer("", exe), files::ToUtf8(root() / "bin" / "skarnserver"));
  EXPECT_EQ(LocalServer("/opt/otro", exe), "/opt/otro");

  LocalGamesAdapter games(root() / "config", root() / "cache", LocalServer("", exe), "", exe, nullptr);
  EXPECT_TRUE(games.Problem());
}

TEST_F(LocalGamesStartUp, PacksComeFromTheNamedFolderTheDefaultsAndBesideTheProgram) {
  const files::Path exe = root() / "a" / "b" / "skarnclient";
  std::vector<files::Path> expected = packs::DefaultDirs();
  for (const char* up : {"a/b/packs", "a/b/../packs", "a/b/../../packs"}) expected.push_back(root() / up);
  {
    Setting none("VEXAL_PACKS", "");
    EXPECT_EQ(PackDirs(exe), expected);
  }
  Setting named("VEXAL_PACKS", "/srv/packs");
  expected.insert(expected.begin(), files::Path("/srv/packs"));
  EXPECT_EQ(PackDirs(exe), expected);
}

TEST_F(LocalGamesStartUp, StartingTellsOnlyTheProblemsWorthTelling) {
  const files::Path exe = root() / "bin" / "skarnclient";
  ASSERT_TRUE(files::MakeFolders(root() / "path"));
  Setting path("PATH", files::ToUtf8(root() / "path"));  // no git, no server program
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log(wall, &console);
  LocalGamesAdapter games(root() / "config", root() / "cache", "", "", exe, &log);

  const files::Path folder = root() / "config" / "juegos" / "mio";
  ASSERT_TRUE(files::MakeFolders(folder / "base"));
  ASSERT_TRUE(localgame::Save(localgame::Game{.ID = "mio", .Name = "Mío", .From = "ferrow", .Dir = folder}));
  base::Manifest manifest{.ID = "local/mio", .Version = "1.0.0", .Engine = ">=1.0", .Name = "Mío"};
  manifest.License = {.Rules = "CC0", .Data = "CC0", .Assets = "CC0"};
  manifest.Assets.Mode = "bundled";
  ASSERT_TRUE(files::WriteInPlace(folder / "base" / "base.toml", base::EncodeManifest(manifest).value()));

  const localgame::Account ana{.ID = "a", .Name = "Ana"};
  auto started = games.Start({}, "mio", ana);
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().Is(localgame::kNoServer));
  EXPECT_EQ(console.Text().find("local game mio"), std::string::npos) << console.Text();

  // Packs named, but no pack table: not a game of packs, nothing to tell.
  manifest.Packs.Usa = {"tarvik/terreno-clasico@1"};
  ASSERT_TRUE(files::WriteInPlace(folder / "base" / "base.toml", base::EncodeManifest(manifest).value()));
  EXPECT_FALSE(games.Start({}, "mio", ana));
  EXPECT_EQ(console.Text().find("local game mio"), std::string::npos) << console.Text();

  ASSERT_TRUE(files::WriteInPlace(folder / "base" / "base.toml", "id = \"roto\"\n"));
  EXPECT_FALSE(games.Start({}, "mio", ana));
  EXPECT_NE(console.Text().find("local game mio: its packs: "), std::string::npos) << console.Text();
  EXPECT_EQ(console.Text().find("no repository"), std::string::npos) << console.Text();
}

}  // namespace
}  // namespace tarvik::skarnclient
