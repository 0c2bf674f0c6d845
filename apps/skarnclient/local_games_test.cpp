// Where start-up finds the server program of own games and their packs, what the adapter says
// and does with no server program, and games from repositories and their uploads against real
// git, with a bare repository over file:// as the outside origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "creator/localgame/games_testing.h"
#include "creator/localgame/origin.h"
#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/stream.h"
#include "foundation/files/test_folder.h"
#include "local_games.h"
#include "model/base/manifest.h"
#include "model/packs/refs.h"
#include "platform/os/folders.h"
#include "support/bases.h"

namespace tarvik::skarnclient {
namespace {

// Sets an environment variable for one scope and puts it back afterwards, so a test's settings do
// not leak into the next one in the same process.
class Setting {
 public:
  Setting(std::string name, const std::string& value) : name_(std::move(name)) {
    // The old value is copied before setenv, since the pointer from getenv may no longer hold once
    // the variable changes. A null pointer leaves the optional empty, which keeps "was not set"
    // apart from "was set to empty text".
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  // A variable that did not exist is removed again rather than left behind as empty.
  ~Setting() { old_ ? (void)::setenv(name_.c_str(), old_->c_str(), 1) : (void)::unsetenv(name_.c_str()); }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class LocalGamesStartUp : public files::TestFolder {};

TEST_F(LocalGamesStartUp, TheServerProgramIsTheOptionThenBesideThenOnThePath) {
  // The program itself is never written; only its parent folder matters to the search.
  const files::Path exe = root() / "bin" / "skarnclient";
  ASSERT_TRUE(files::MakeFolders(root() / "bin"));
  ASSERT_TRUE(files::MakeFolders(root() / "path"));
  // The search path is narrowed to one empty folder, so a server program installed on the machine
  // cannot change the outcome.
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
    // No such game exists either, yet the answer is about the missing server: the earlier steps of
    // Start only log, and the host's error is the one returned.
    auto started = games.Start({}, "nada", localgame::Account{.ID = "a", .Name = "Ana"});
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().Is(localgame::kNoServer)) << started.error().Text();
  }

  // One place is added at a time, from the weakest to the strongest, and each addition must win
  // over the one before it: the search path, then the program's folder, then the option.
  ASSERT_TRUE(files::WriteInPlace(root() / "path" / "skarnserver", "#!/bin/sh\n", files::Mode{0755}));
  EXPECT_EQ(LocalServer("", exe), files::ToUtf8(root() / "path" / "skarnserver"));
  ASSERT_TRUE(files::MakeFolders(root() / "bin" / "skarnserver"));  // a folder is no program
  EXPECT_EQ(LocalServer("", exe), files::ToUtf8(root() / "path" / "skarnserver"));
  ASSERT_TRUE(files::RemoveAll(root() / "bin" / "skarnserver"));
  ASSERT_TRUE(files::WriteInPlace(root() / "bin" / "skarnserver", "#!/bin/sh\n", files::Mode{0755}));
  EXPECT_EQ(LocalServer("", exe), files::ToUtf8(root() / "bin" / "skarnserver"));
  // Nothing exists at this path. The option is returned as written, without a look at the disk.
  EXPECT_EQ(LocalServer("/opt/otro", exe), "/opt/otro");

  LocalGamesAdapter games(root() / "config", root() / "cache", LocalServer("", exe), "", exe, nullptr);
  EXPECT_TRUE(games.Problem());
}

TEST_F(LocalGamesStartUp, PacksComeFromTheNamedFolderTheDefaultsAndBesideTheProgram) {
  const files::Path exe = root() / "a" / "b" / "skarnclient";
  std::vector<files::Path> expected = packs::DefaultDirs();
  // Paths are compared piece by piece without being resolved, so the ".." parts have to be spelled
  // just as the search builds them. All three are expected even though none of the folders exists.
  for (const char* up : {"a/b/packs", "a/b/../packs", "a/b/../../packs"}) expected.push_back(root() / up);
  {
    // Empty text counts as no folder named, so no entry is added at the front. It also hides a
    // value set in the environment the tests run in.
    Setting none("VEXAL_PACKS", "");
    EXPECT_EQ(PackDirs(exe), expected);
  }
  Setting named("VEXAL_PACKS", "/srv/packs");
  // The named folder comes ahead of the defaults, and the rest of the list keeps its order.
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
  // Built with no server program, so each Start below fails in the end; what the test tells apart
  // is which lines reach the log on the way.
  LocalGamesAdapter games(root() / "config", root() / "cache", "", "", exe, &log);

  const files::Path folder = root() / "config" / "juegos" / "mio";
  ASSERT_TRUE(files::MakeFolders(folder / "base"));
  // The game is put in place by hand, in the folder the adapter derives from its configuration
  // folder: "juegos" and then the game's id.
  ASSERT_TRUE(localgame::Save(localgame::Game{.ID = "mio", .Name = "Mío", .From = "ferrow", .Dir = folder}));
  base::Manifest manifest{.ID = "local/mio", .Version = "1.0.0", .Engine = ">=1.0", .Name = "Mío"};
  manifest.License = {.Rules = "CC0", .Data = "CC0", .Assets = "CC0"};
  manifest.Assets.Mode = "bundled";
  ASSERT_TRUE(files::WriteInPlace(folder / "base" / "base.toml", base::EncodeManifest(manifest).value()));

  const localgame::Account ana{.ID = "a", .Name = "Ana"};
  auto started = games.Start({}, "mio", ana);
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().Is(localgame::kNoServer));
  // Git is missing here as well, but that is an expected state of a machine, so the log must not
  // mention the game at all.
  EXPECT_EQ(console.Text().find("local game mio"), std::string::npos) << console.Text();

  // Packs named, but no pack table: not a game of packs, nothing to tell.
  manifest.Packs.Usa = {"tarvik/terreno-clasico@1"};
  ASSERT_TRUE(files::WriteInPlace(folder / "base" / "base.toml", base::EncodeManifest(manifest).value()));
  EXPECT_FALSE(games.Start({}, "mio", ana));
  EXPECT_EQ(console.Text().find("local game mio"), std::string::npos) << console.Text();

  // A manifest that cannot be used is a real fault of the game, so this time the packs step has to
  // leave a line.
  ASSERT_TRUE(files::WriteInPlace(folder / "base" / "base.toml", "id = \"roto\"\n"));
  EXPECT_FALSE(games.Start({}, "mio", ana));
  EXPECT_NE(console.Text().find("local game mio: its packs: "), std::string::npos) << console.Text();
  // Checked over the whole log, so it covers all three starts: the missing git was never reported.
  EXPECT_EQ(console.Text().find("no repository"), std::string::npos) << console.Text();
}

// Each test gets a fresh upstream repository with its bare copy and the file address that leads to
// it. The folders of the adapter are inside the test's own folder too.
class LocalGamesRepos : public files::TestFolder {
 protected:
  void SetUp() override {
    localgame::testing::Upstream made;
    // An assertion inside a helper only leaves that helper. The wrapper makes SetUp stop as well,
    // so the fields below are not filled from a half-made upstream.
    ASSERT_NO_FATAL_FAILURE(localgame::testing::MakeUpstream(root(), made));
    upstream_ = made.Base;
    bare_ = made.Bare;
    address_ = made.Address;
    ASSERT_TRUE(files::MakeFolders(exe_.parent_path()));
  }

  std::string user(const files::Path& folder, std::vector<std::string> args) {
    return localgame::testing::Unsigned(folder, std::move(args));
  }
  // Has no server program, so it serves tests that open, list and upload games but cannot start
  // one. Without an address it has no service to turn to either.
  LocalGamesAdapter adapter(std::string idAddress = "") {
    return LocalGamesAdapter(root() / "config", root() / "cache", "", std::move(idAddress), exe_, nullptr);
  }

  // A member, so it is in place before SetUp runs git for the first time and goes away before the
  // base class and its folder do.
  localgame::testing::HostileUser hostile_{root()};
  const files::Path exe_ = root() / "bin" / "skarnclient";
  files::Path upstream_, bare_;
  std::string address_;
};

TEST_F(LocalGamesRepos, OpensAGameByAddressAndByFolder) {
  LocalGamesAdapter games = adapter();
  std::vector<std::string> stages;
  auto cloned = games.OpenRepo({}, address_, [&](std::string_view s) { stages.emplace_back(s); });
  ASSERT_TRUE(cloned) << cloned.error().Text();
  // Exactly one stage is told for a clone, since the vector is compared as a whole.
  EXPECT_EQ(stages, std::vector<std::string>{"Clonando el repositorio (la primera vez tarda)..."});
  // A clone lives in the library and so has no Repo of its own, whereas the folder opened below
  // stays where it is and is named there.
  EXPECT_EQ(cloned->Repo, "");
  EXPECT_EQ(cloned->World, "demo");
  EXPECT_EQ(localgame::OriginOf({}, cloned->BaseDir()).value(), address_);
  EXPECT_TRUE(files::Exists(cloned->BaseDir() / "scripts/juego.lua"));

  auto kept = games.OpenRepo({}, files::ToUtf8(upstream_), nullptr);
  ASSERT_TRUE(kept) << kept.error().Text();
  EXPECT_EQ(kept->Repo, files::ToUtf8(upstream_));
  EXPECT_EQ(kept->BaseDir(), upstream_);

  auto listed = games.List();
  ASSERT_TRUE(listed) << listed.error().Text();
  std::vector<std::string> ids;
  for (const localgame::Game& game : *listed) ids.push_back(game.ID);
  std::ranges::sort(ids);
  std::vector<std::string> expected{cloned->ID, kept->ID};
  // Both lists are sorted because the order in which games are listed is not part of what is
  // tested.
  std::ranges::sort(expected);
  EXPECT_EQ(ids, expected);

  auto missing = games.OpenRepo({}, "file://" + files::ToUtf8(root() / "no-hay.git"), nullptr);
  EXPECT_FALSE(missing);
  // Still the two games from before: a clone that failed must not leave a third one in the list.
  EXPECT_EQ(games.List()->size(), 2U);
}

TEST_F(LocalGamesRepos, UploadsToTheOutsideOriginWithoutTheService) {
  LocalGamesAdapter games = adapter();
  auto game = games.OpenRepo({}, address_, nullptr);
  ASSERT_TRUE(game) << game.error().Text();
  ASSERT_TRUE(files::WriteInPlace(game->BaseDir() / "scripts/juego.lua", "local x = 2\n"));

  std::vector<std::string> stages;
  // No session is given, and the adapter was made without an address. The upload can only succeed
  // if neither is needed for an outside origin.
  const localgame::Upload upload{.Author = localgame::AuthorOf("Ana")};
  auto uploaded = games.Upload({}, game->ID, upload, [&](std::string_view s) { stages.emplace_back(s); });
  ASSERT_TRUE(uploaded) << uploaded.error().Text();
  EXPECT_EQ(uploaded->Origin, address_);
  EXPECT_FALSE(uploaded->Pulled);
  EXPECT_EQ(uploaded->Said(), "Subido a " + address_ +
                                  " (main). Si es una base de Tarvik, su servidor la toma en unos minutos.");
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.front(), "Revisando el juego...");
  // Read from the bare repository rather than from the clone, which shows that the change was
  // really pushed to main.
  EXPECT_EQ(user(bare_, {"show", "main:scripts/juego.lua"}), "local x = 2\n");

  auto gone = games.Upload({}, "no-hay", upload, nullptr);
  ASSERT_FALSE(gone);
  // Looking up the game is the first step of an upload, so an unknown id fails before the host or
  // git is asked for anything.
  EXPECT_TRUE(gone.error().Is(localgame::kGone)) << gone.error().Text();
}

// Without an outside origin the upload goes to the projects service through git, which must
// find the remote helper beside the program and hand it the service's address.
TEST_F(LocalGamesRepos, UploadsToTheServiceThroughTheHelperBesideTheProgram) {
  const files::Path own = root() / "propio";
  ASSERT_TRUE(std::filesystem::create_directories(own));
  auto made = testsupport::BaseBuilder(own).Content().Build();
  ASSERT_TRUE(made) << made.error().Text();
  user(own, {"init", "-q", "-b", "main"});
  user(own, {"add", "-A"});
  user(own, {"commit", "-q", "-m", "primera"});
  // For an address with a scheme it does not know, git runs a program named git-remote- and that
  // scheme, here git-remote-tarvik. The helper written below carries that name.
  user(own, {"remote", "add", "tarvik", "tarvik://ana/mundo"});
  const files::Path said = root() / "ayudante.txt";
  // Writes the two variables it was given to a file and then fails. The push cannot succeed, but
  // the file remains as proof of what git handed over.
  ASSERT_TRUE(files::WriteInPlace(exe_.parent_path() / "git-remote-tarvik",
                                  "#!/bin/sh\nprintf '%s %s' \"$TARVIK_ID\" \"$TARVIK_SESSION\" > '" +
                                      files::ToUtf8(said) + "'\nexit 1\n",
                                  files::Mode{0755}));

  LocalGamesAdapter games = adapter("http://127.0.0.1:9");
  auto game = games.OpenRepo({}, files::ToUtf8(own), nullptr);
  ASSERT_TRUE(game) << game.error().Text();
  const localgame::Author ana = localgame::AuthorOf("Ana");

  auto signedOut = games.Upload({}, game->ID, localgame::Upload{.Author = ana}, nullptr);
  ASSERT_FALSE(signedOut);
  EXPECT_EQ(signedOut.error().Text(), "entrá con tu cuenta de Tarvik para subir el juego");
  // The file is missing, so the refusal came before git started the helper. This has to be checked
  // before the next upload creates it.
  EXPECT_FALSE(files::Exists(said));

  auto pushed = games.Upload({}, game->ID, localgame::Upload{.Session = "s3cr3t", .Author = ana}, nullptr);
  EXPECT_FALSE(pushed);  // the stand-in helper refuses everything
  auto told = files::Read(said);
  ASSERT_TRUE(told) << "git did not find the helper beside the program";
  // The helper's format puts one space between the two values: first the address the adapter was
  // made with, then the session of this upload.
  EXPECT_EQ(*told, "http://127.0.0.1:9 s3cr3t");
}

// A clone of an outside origin, open on this machine, publishes by itself: the adapter refuses a
// hand upload before anything is committed or pushed, and takes it again once the game is closed.
TEST_F(LocalGamesRepos, AnOpenCloneIsNotUploadedByHand) {
  // A clone takes the user's own settings; line ends converted there would change the sizes the
  // world's listing holds, and the server would refuse it.
  ASSERT_TRUE(files::WriteInPlace(root() / "home" / ".gitconfig",
                                  "[user]\n\tname = Ana Real\n\temail = ana@example.com\n"
                                  "[commit]\n\tgpgsign = true\n[gpg]\n\tprogram = false\n"));
  const files::Path world = root() / "mundo";
  // The sample is copied so that the git commands below work on the copy and leave the sources of
  // the tests alone.
  std::filesystem::copy(localgame::testing::SampleBase(), world, std::filesystem::copy_options::recursive);
  user(world, {"init", "-q", "-b", "main"});
  user(world, {"add", "-A"});
  user(world, {"commit", "-q", "-m", "primera"});
  const files::Path bare = root() / "mundo.git";
  user(root(), {"init", "-q", "--bare", "-b", "main", files::ToUtf8(bare)});
  const std::string address = "file://" + files::ToUtf8(bare);
  user(world, {"push", "-q", address, "main"});

  const files::Path standin = files::FromUtf8(os::ExecutablePath().value()).parent_path() / "standin";
  // Built directly because this test needs a game that really starts. The server is the program
  // "standin" from the folder of the test's own executable, not one beside exe_.
  LocalGamesAdapter games(root() / "config", root() / "cache", files::ToUtf8(standin), "", exe_, nullptr);
  auto game = games.OpenRepo({}, address, nullptr);
  ASSERT_TRUE(game) << game.error().Text();
  const localgame::Account ana = localgame::AccountOf("ana@example.com");
  auto running = games.Start({}, game->ID, ana);
  ASSERT_TRUE(running) << running.error().Text();

  // Gives the upload something to send, so an unchanged origin afterwards is due to the refusal
  // and not to a lack of changes.
  ASSERT_TRUE(files::WriteInPlace(game->BaseDir() / "scripts/mio.lua", "local y = 1\n"));
  const std::string before = user(bare, {"rev-parse", "main"});
  const localgame::Upload upload{.Author = localgame::AuthorOf("Ana")};
  auto refused = games.Upload({}, game->ID, upload, nullptr);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(),
            "el juego está abierto y cada Publicar del Studio ya sube solo: cerralo para subir a mano");
  // The same commit as before the attempt: nothing reached the origin.
  EXPECT_EQ(user(bare, {"rev-parse", "main"}), before);

  // Nothing else changes between the two attempts, so it is closing the game that lets the same
  // upload through.
  games.Stop(game->ID);
  auto uploaded = games.Upload({}, game->ID, upload, nullptr);
  ASSERT_TRUE(uploaded) << uploaded.error().Text();
  // The file written while the game was open is what arrives, so the refused attempt did not lose
  // the change.
  EXPECT_EQ(user(bare, {"show", "main:scripts/mio.lua"}), "local y = 1\n");
  games.Close();
}

}  // namespace
}  // namespace tarvik::skarnclient
