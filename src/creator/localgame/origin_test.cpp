// Games over repositories the user brings, against real git with a bare repository as the
// outside origin; and publishing to it.
#include "creator/localgame/origin.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <csignal>
#include <thread>

#include "creator/localgame/games_testing.h"
#include "creator/localgame/git.h"
#include "creator/localgame/publish.h"
#include "creator/localgame/repository.h"
#include "creator/localgame/upload.h"
#include "foundation/files/lock.h"
#include "foundation/files/test_folder.h"
#include "model/base/listing.h"
#include "platform/http/server.h"
#include "support/bases.h"

namespace tarvik::localgame {
namespace {

using testing::AsUser;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Writes the folder's file list as it is on disk, keeping hand-made flags.
void relistOnDisk(const files::Path& folder) {
  auto old = base::ReadFiles(folder / "assets.manifest");
  auto scanned = base::Scan(folder);
  ASSERT_TRUE(old && scanned);
  auto bytes = base::Encode(base::Relist(*old, *scanned));
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(files::WriteReplace(folder / "assets.manifest", *bytes));
}

class OutsideOriginTest : public files::TestFolder {
 protected:
  void SetUp() override {
    // Every case drives git, and so does making the origin: without git they skip, and say why.
    if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
    // The user's configuration signs every commit with a signer that always fails: only runs
    // that turn signing off can commit.
    ASSERT_TRUE(files::WriteInPlace(root() / "home" / ".gitconfig",
                                    "[user]\n\tname = Ana Real\n\temail = ana@example.com\n"
                                    "[commit]\n\tgpgsign = true\n[gpg]\n\tprogram = false\n"));
    testing::Upstream made;
    ASSERT_NO_FATAL_FAILURE(testing::MakeUpstream(root(), made));
    upstream_ = made.Base;
    bare_ = made.Bare;
    address_ = made.Address;
  }

  Library library() const { return Library{.Dir = root() / "juegos"}; }

  // Git as the user, signing off (their signer always fails).
  std::string user(const files::Path& folder, std::vector<std::string> args) {
    return testing::Unsigned(folder, std::move(args));
  }
  // Another person's clone of the origin, where they change a file, relist and push.
  void othersPush(const std::string& path, const std::string& content) {
    const files::Path other = root() / "otra";
    if (!files::Exists(other)) user(root(), {"clone", "-q", address_, files::ToUtf8(other)});
    user(other, {"pull", "-q", "origin", "main"});
    ASSERT_TRUE(files::WriteInPlace(other / files::FromUtf8(path), content));
    relistOnDisk(other);
    user(other, {"add", "-A"});
    user(other, {"commit", "-q", "-m", "de otra persona"});
    user(other, {"push", "-q", "origin", "main"});
  }
  // Another person and the user each add a file next to the other's in the list: the two lists
  // conflict, nothing else does.
  void bothAddAFile(const files::Path& base) {
    othersPush("text/a1.txt", "hola\n");
    ASSERT_TRUE(files::WriteInPlace(base / "text/a2.txt", "chau\n"));
    relistOnDisk(base);
    user(base, {"add", "-A"});
    user(base, {"commit", "-q", "-m", "lo mío"});
  }
  Game cloned() {
    auto game = library().OpenRepo({}, address_, nullptr);
    EXPECT_TRUE(game) << game.error().Text();
    return game ? *game : Game{};
  }
  std::string originMain() { return trimmed(user(bare_, {"rev-parse", "main"})); }

  testing::HostileUser hostile_{root()};
  testing::Variable home_{"HOME", files::ToUtf8(root() / "home")};
  files::Path upstream_, bare_;
  std::string address_;
};

TEST(Addresses, TellAddressesFromFoldersAndNameTheirClones) {
  struct Case {
    std::string_view text;
    bool address;
    std::string_view name;
  };
  const Case cases[] = {
      {"https://example.com/ana/mundo.git", true, "mundo"},
      {"file:///srv/git/mundo/", true, "mundo"},
      {"github.com/ana/mundo", true, "mundo"},
      {"git@example.com:ana/mundo.git", true, "mundo"},
      {"ana@host:mundo", true, "mundo"},
      {"/home/ana/mundo", false, "mundo"},
      {"C:\\juegos\\mundo", false, "C:\\juegos\\mundo"},
      {"carpeta/ana@host:mundo", false, "mundo"},
      {"@host:mundo", false, "mundo"},
      {"github.com", false, "github.com"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAddress(c.text), c.address) << c.text;
    if (c.address || c.text.front() == '/') {
      EXPECT_EQ(RepoName(c.text), c.name) << c.text;
    }
  }
}

TEST_F(OutsideOriginTest, OpensAClonedAddressAndAFolderOnce) {
  std::vector<std::string> stages;
  auto game =
      library().OpenRepo({}, "  " + address_ + " ", [&](std::string_view s) { stages.emplace_back(s); });
  ASSERT_TRUE(game) << game.error().Text();
  EXPECT_EQ(stages, std::vector<std::string>{"Clonando el repositorio (la primera vez tarda)..."});
  EXPECT_EQ(game->ID, "origen");
  EXPECT_EQ(game->Repo, "");
  EXPECT_EQ(game->World, "demo");
  EXPECT_TRUE(files::Exists(game->Dir / "juego.json"));
  EXPECT_EQ(OriginOf({}, game->BaseDir()).value(), address_);
  EXPECT_EQ(library().Get(game->ID)->BaseDir(), game->Dir / "base");

  auto opened = library().OpenRepo({}, files::ToUtf8(upstream_), nullptr);
  ASSERT_TRUE(opened) << opened.error().Text();
  EXPECT_EQ(opened->Repo, files::ToUtf8(upstream_));
  auto again = library().OpenRepo({}, files::ToUtf8(upstream_), nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ID, opened->ID);
  EXPECT_EQ(library().List()->size(), 2u);

  // Work the origin lacks holds back deleting the cloned game.
  ASSERT_TRUE(files::WriteInPlace(game->BaseDir() / "scripts/juego.lua", "local x = 2\n"));
  EXPECT_EQ(
      library().Delete(game->ID).error().Text(),
      "tiene cambios sin guardar a " + address_ + ": subilo antes de borrarlo (o borrá la carpeta a mano)");
}

// A user who converts line ends still gets the base's files byte for byte, so its list holds.
TEST_F(OutsideOriginTest, AClonesFilesKeepTheirBytesWhateverTheUsersLineEnds) {
  ASSERT_TRUE(files::WriteInPlace(root() / "home" / ".gitconfig",
                                  "[user]\n\tname = Ana Real\n\temail = ana@example.com\n"
                                  "[commit]\n\tgpgsign = true\n[gpg]\n\tprogram = false\n"
                                  "[core]\n\tautocrlf = true\n"));
  const Game game = cloned();
  auto listed = base::ReadFiles(game.BaseDir() / "assets.manifest");
  ASSERT_TRUE(listed);
  EXPECT_EQ(base::Verify(*listed, game.BaseDir()), std::vector<std::string>{});
  EXPECT_EQ(trimmed(user(game.BaseDir(), {"status", "--porcelain"})), "");
}

TEST_F(OutsideOriginTest, RefusesWhatIsNoCloneOfABase) {
  put("suelto/base.txt", "nada");
  user(root() / "suelto", {"init", "-q"});
  const files::Path plain = root() / "sin-git";
  ASSERT_TRUE(testsupport::BaseBuilder(plain).Content().Build());
  const files::Path notBase = root() / "no-base.git";
  user(root(), {"init", "-q", "--bare", files::ToUtf8(notBase)});
  user(root() / "suelto", {"add", "-A"});
  user(root() / "suelto", {"commit", "-q", "-m", "x"});
  user(root() / "suelto", {"push", "-q", "file://" + files::ToUtf8(notBase), "HEAD:refs/heads/main"});
  user(notBase, {"symbolic-ref", "HEAD", "refs/heads/main"});

  struct Case {
    std::string given;
    std::string starts;
  };
  const Case cases[] = {
      {"  ", "escribí la carpeta de un clon o la dirección del repositorio"},
      {files::ToUtf8(root() / "suelto"), files::ToUtf8(root() / "suelto") + " no tiene una base de Tarvik: "},
      {files::ToUtf8(plain),
       files::ToUtf8(plain) + " no es la carpeta de un clon de git (la que tiene .git)"},
      {"tarvik://ana/mundo", "los proyectos de Tarvik se clonan con vexal clone"},
      {"https://ana:secreto@127.0.0.1:1/mundo.git", "no se pudo clonar https://127.0.0.1:1/mundo.git: "},
      {"file://" + files::ToUtf8(notBase),
       "file://" + files::ToUtf8(notBase) + " no es el repositorio de una base de Tarvik: "},
  };
  for (const Case& c : cases) {
    auto refused = library().OpenRepo({}, c.given, nullptr);
    ASSERT_FALSE(refused) << c.given;
    EXPECT_TRUE(refused.error().Text().starts_with(c.starts)) << refused.error().Text();
    EXPECT_EQ(refused.error().Text().find("secreto"), std::string::npos);
  }
  // A git that repeats the address as given: the password is not shown either.
  put("bin/git", "#!/bin/sh\necho \"fatal: no se llega a ${10}\" >&2\nexit 128\n");
  std::filesystem::permissions(root() / "bin/git", std::filesystem::perms::owner_all);
  {
    testing::Variable path("PATH", files::ToUtf8(root() / "bin"));
    auto refused = library().OpenRepo({}, "https://ana:secreto@example.com/mundo.git", nullptr);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Text(),
              "no se pudo clonar https://example.com/mundo.git: fatal: no se llega a "
              "https://example.com/mundo.git");
  }
  // Failed clones leave no folder behind.
  EXPECT_TRUE(std::filesystem::is_empty(root() / "juegos"));
}

TEST_F(OutsideOriginTest, RefreshFastForwardsOnlyACleanMain) {
  const Game game = cloned();
  const files::Path base = game.BaseDir();
  othersPush("scripts/juego.lua", "local x = 5\n");
  const std::string theirs = originMain();

  ASSERT_TRUE(files::WriteInPlace(base / "scripts/juego.lua", "local x = 9\n"));
  auto unsaved = Refresh({}, base);
  ASSERT_FALSE(unsaved);
  EXPECT_TRUE(unsaved.error().Is(kUnsaved));
  EXPECT_NE(trimmed(user(base, {"rev-parse", "refs/remotes/origin/main"})), theirs);  // not fetched
  user(base, {"checkout", "-q", "--", "scripts/juego.lua"});

  user(base, {"switch", "-q", "-c", "prueba"});
  ASSERT_TRUE(Refresh({}, base));
  EXPECT_NE(trimmed(user(base, {"rev-parse", "HEAD"})), theirs);
  user(base, {"switch", "-q", "main"});

  auto brought = Refresh({}, base);
  ASSERT_TRUE(brought) << brought.error().Text();
  EXPECT_EQ(trimmed(user(base, {"rev-parse", "HEAD"})), theirs);
  EXPECT_EQ(files::Read(base / "scripts/juego.lua").value(), "local x = 5\n");

  // A version of the user's that the origin lacks is never merged over.
  othersPush("scripts/juego.lua", "local x = 6\n");
  ASSERT_TRUE(files::WriteInPlace(base / "text/mio.txt", "mío\n"));
  user(base, {"add", "-A"});
  user(base, {"commit", "-q", "-m", "mía"});
  const std::string mine = trimmed(user(base, {"rev-parse", "HEAD"}));
  EXPECT_FALSE(Refresh({}, base));
  EXPECT_EQ(trimmed(user(base, {"rev-parse", "HEAD"})), mine);
}

TEST_F(OutsideOriginTest, PublishingOverOthersFileListPushesTheCommittedList) {
  const Game game = cloned();
  const files::Path base = game.BaseDir();
  ASSERT_NO_FATAL_FAILURE(bothAddAFile(base));
  // Uncommitted work too: the publication saves it as a version first.
  ASSERT_TRUE(files::WriteInPlace(base / "text/es.toml", "[saludo]\nhola = \"¡Hola!\"\n"));
  // A damaged cache of what was hashed before counts for nothing.
  const files::Path gitDir = files::FromUtf8(trimmed(user(base, {"rev-parse", "--absolute-git-dir"})));
  ASSERT_TRUE(
      files::WriteInPlace(gitDir / "tarvik-blob-hashes", "basura\n" + std::string(40, 'a') + " x -1\n"));

  std::vector<std::string> stages;
  auto published = UploadOrigin(
      {}, base, "Ana", "ana@juegos.tarvik.invalid", [&](std::string_view s) { stages.emplace_back(s); }, "");
  ASSERT_TRUE(published) << published.error().Text();
  EXPECT_EQ(published->Origin, address_);
  EXPECT_FALSE(published->Pulled);
  EXPECT_EQ(stages, (std::vector<std::string>{"Trayendo lo que otros subieron...",
                                              "Listando los archivos de la base (assets.manifest)...",
                                              "Subiendo con git..."}));
  EXPECT_EQ(originMain(), trimmed(user(base, {"rev-parse", "HEAD"})));

  // What was pushed: both sides' files, and a list that matches them exactly.
  const files::Path check = root() / "revisar";
  user(root(), {"clone", "-q", address_, files::ToUtf8(check)});
  EXPECT_TRUE(files::Exists(check / "text/a1.txt"));
  EXPECT_TRUE(files::Exists(check / "text/a2.txt"));
  auto pushed = base::ReadFiles(check / "assets.manifest");
  ASSERT_TRUE(pushed);
  EXPECT_EQ(base::Verify(*pushed, check), std::vector<std::string>{});
  EXPECT_EQ(trimmed(user(check, {"log", "-1", "--format=%s|%an"})), "chore: relist the assets|Ana Real");
  EXPECT_EQ(trimmed(user(base, {"status", "--porcelain"})), "");

  // The next publication, over what it hashed this time, lists the one changed file anew.
  ASSERT_TRUE(files::WriteInPlace(base / "text/a2.txt", "otra vez\n"));
  ASSERT_TRUE(UploadOrigin({}, base, "Ana", "ana@juegos.tarvik.invalid", nullptr, ""));
  user(check, {"pull", "-q", "origin", "main"});
  pushed = base::ReadFiles(check / "assets.manifest");
  ASSERT_TRUE(pushed);
  EXPECT_EQ(base::Verify(*pushed, check), std::vector<std::string>{});
}

TEST_F(OutsideOriginTest, AConflictInAScriptLeavesTheUsersCommits) {
  const Game game = cloned();
  const files::Path base = game.BaseDir();
  othersPush("scripts/juego.lua", "local x = 5\n");
  const std::string theirs = originMain();
  ASSERT_TRUE(files::WriteInPlace(base / "scripts/juego.lua", "local x = 7\n"));
  relistOnDisk(base);
  user(base, {"add", "-A"});
  user(base, {"commit", "-q", "-m", "lo mío"});
  const std::string mine = trimmed(user(base, {"rev-parse", "HEAD"}));

  auto refused = UploadOrigin({}, base, "Ana", "ana@juegos.tarvik.invalid", nullptr, "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(
      refused.error().Text(),
      "lo tuyo choca con lo que otros subieron en assets.manifest, scripts/juego.lua: no se subió nada; "
      "resolvelo con git en la carpeta del juego");
  EXPECT_EQ(trimmed(user(base, {"rev-parse", "HEAD"})), mine);
  EXPECT_EQ(trimmed(user(base, {"symbolic-ref", "--short", "HEAD"})), "main");
  EXPECT_EQ(trimmed(user(base, {"status", "--porcelain"})), "");
  EXPECT_EQ(originMain(), theirs);
  const std::string gitDir = trimmed(user(base, {"rev-parse", "--absolute-git-dir"}));
  EXPECT_FALSE(files::Exists(files::FromUtf8(gitDir) / "tarvik-rebase"));
  EXPECT_FALSE(files::Exists(files::FromUtf8(gitDir) / "tarvik-upload.lock"));
}

TEST_F(OutsideOriginTest, AUsersOwnRebaseIsLeftAlone) {
  const Game game = cloned();
  const files::Path base = game.BaseDir();
  othersPush("scripts/juego.lua", "local x = 5\n");
  ASSERT_TRUE(files::WriteInPlace(base / "scripts/juego.lua", "local x = 7\n"));
  user(base, {"commit", "-q", "-am", "lo mío"});
  user(base, {"fetch", "-q", "origin"});
  auto rebase = AsUser(base, {"-c", "commit.gpgsign=false", "rebase", "-q", "origin/main"});
  ASSERT_TRUE(rebase);
  ASSERT_FALSE(rebase->exit.Success());                                            // stopped at the conflict
  ASSERT_TRUE(files::WriteInPlace(base / "scripts/juego.lua", "local x = 12\n"));  // being resolved

  ASSERT_TRUE(Recover({}, base));
  auto refused = UploadOrigin({}, base, "Ana", "ana@juegos.tarvik.invalid", nullptr, "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(),
            "tenés un rebase a mitad de camino en la carpeta del juego: terminalo o cancelalo con git");
  EXPECT_EQ(files::Read(base / "scripts/juego.lua").value(), "local x = 12\n");
  const std::string gitDir = trimmed(user(base, {"rev-parse", "--absolute-git-dir"}));
  EXPECT_TRUE(files::Exists(files::FromUtf8(gitDir) / "rebase-merge"));
}

#ifndef _WIN32  // the launcher killed from a child process of its own
TEST_F(OutsideOriginTest, APublicationKilledMidRebaseIsUndoneAtTheNextStart) {
  const Game game = cloned();
  const files::Path base = game.BaseDir();
  ASSERT_NO_FATAL_FAILURE(bothAddAFile(base));
  const std::string mine = trimmed(user(base, {"rev-parse", "HEAD"}));

  // A git that takes its launcher down when asked to settle the file list's conflict.
  const std::string real = os::LookPath("git").value();
  put("bin/git",
      "#!/bin/sh\nfor a in \"$@\"; do [ \"$a\" = --theirs ] && kill -9 $PPID && sleep 5; done\nexec " + real +
          " \"$@\"\n");
  std::filesystem::permissions(root() / "bin/git", std::filesystem::perms::owner_all);
  const std::string path = files::ToUtf8(root() / "bin") + ":" + os::Getenv("PATH").value_or("");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("PATH", path.c_str(), 1);
    (void)UploadOrigin({}, base, "Ana", "ana@juegos.tarvik.invalid", nullptr, "");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const files::Path gitDir = files::FromUtf8(trimmed(user(base, {"rev-parse", "--absolute-git-dir"})));
  ASSERT_TRUE(files::Exists(gitDir / "rebase-merge"));
  ASSERT_TRUE(files::Exists(gitDir / "tarvik-upload.lock"));

  auto recovered = Recover({}, base);
  ASSERT_TRUE(recovered) << recovered.error().Text();
  EXPECT_FALSE(files::Exists(gitDir / "rebase-merge"));
  EXPECT_FALSE(files::Exists(gitDir / "tarvik-rebase"));
  EXPECT_EQ(trimmed(user(base, {"rev-parse", "HEAD"})), mine);
  EXPECT_EQ(trimmed(user(base, {"symbolic-ref", "--short", "HEAD"})), "main");
  // And the next publication goes through.
  auto published = UploadOrigin({}, base, "Ana", "ana@juegos.tarvik.invalid", nullptr, "");
  ASSERT_TRUE(published) << published.error().Text();
}
#endif

TEST_F(OutsideOriginTest, OnePublicationOfARepositoryAtATime) {
  const Game game = cloned();
  ASSERT_FALSE(game.ID.empty());
  const files::Path gitDir =
      files::FromUtf8(trimmed(user(game.BaseDir(), {"rev-parse", "--absolute-git-dir"})));
  const clock::SystemWall wall;
  auto held = files::PidLock::Take(gitDir / "tarvik-upload.lock", wall);
  ASSERT_TRUE(held);
  auto refused = UploadOrigin({}, game.BaseDir(), "Ana", "ana@juegos.tarvik.invalid", nullptr, "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), "ya se está subiendo este juego: esperá a que termine");
  ASSERT_TRUE(held->Release());
  EXPECT_TRUE(UploadOrigin({}, game.BaseDir(), "Ana", "ana@juegos.tarvik.invalid", nullptr, ""));
}

TEST_F(OutsideOriginTest, TheListIsMadeFromCommittedFilesOnly) {
  const Game game = cloned();
  const files::Path base = game.BaseDir();
  // A submodule is no file of the base: left out of the list, and the publication goes on.
  const files::Path inner = base / "text" / "sub";
  put("text-sub-src/x.txt", "x\n");
  user(root() / "text-sub-src", {"init", "-q", "-b", "main"});
  user(root() / "text-sub-src", {"add", "-A"});
  user(root() / "text-sub-src", {"commit", "-q", "-m", "x"});
  user(root(), {"clone", "-q", files::ToUtf8(root() / "text-sub-src"), files::ToUtf8(inner)});
  user(base, {"add", "text/sub"});
  user(base, {"commit", "-q", "-m", "con submódulo"});
  auto published = UploadOrigin({}, base, "Ana", "ana@juegos.tarvik.invalid", nullptr, "");
  ASSERT_TRUE(published) << published.error().Text();
  auto listed = base::ReadFiles(base / "assets.manifest");
  ASSERT_TRUE(listed);
  EXPECT_FALSE(listed->contains("text/sub"));
  EXPECT_TRUE(listed->contains("scripts/juego.lua"));

  // A committed link is refused, and nothing is pushed.
  const std::string before = originMain();
  std::filesystem::create_symlink("es.toml", base / "text" / "enlace.toml");
  user(base, {"add", "text/enlace.toml"});
  user(base, {"commit", "-q", "-m", "enlace"});
  auto refused = UploadOrigin({}, base, "Ana", "ana@juegos.tarvik.invalid", nullptr, "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), "text/enlace.toml es un enlace simbólico: una base son archivos comunes");
  EXPECT_EQ(originMain(), before);
}

TEST_F(OutsideOriginTest, ACancelMidRebaseStillUndoesIt) {
  const Game game = cloned();
  const files::Path base = game.BaseDir();
  ASSERT_NO_FATAL_FAILURE(bothAddAFile(base));
  const std::string mine = trimmed(user(base, {"rev-parse", "HEAD"}));
  const files::Path gitDir = files::FromUtf8(trimmed(user(base, {"rev-parse", "--absolute-git-dir"})));
  // A git slow to settle the file list's conflict, so that the cancel comes mid-rebase.
  const std::string real = os::LookPath("git").value();
  put("bin/git",
      "#!/bin/sh\nfor a in \"$@\"; do [ \"$a\" = --theirs ] && sleep 30; done\nexec " + real + " \"$@\"\n");
  std::filesystem::permissions(root() / "bin/git", std::filesystem::perms::owner_all);
  testing::Variable path("PATH", files::ToUtf8(root() / "bin") + ":" + os::Getenv("PATH").value_or(""));

  tasks::StopSource cancel;
  std::optional<Result<Published>> result;
  std::thread publishing(
      [&] { result = UploadOrigin(cancel.Token(), base, "Ana", "ana@juegos.tarvik.invalid", nullptr, ""); });
  for (int i = 0; i < 1000 && !files::Exists(gitDir / "rebase-merge"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  cancel.Stop();
  publishing.join();
  ASSERT_TRUE(result && !*result);
  EXPECT_TRUE(result->error().Is(kCancelled)) << result->error().Text();
  EXPECT_FALSE(files::Exists(gitDir / "rebase-merge"));
  EXPECT_FALSE(files::Exists(gitDir / "tarvik-rebase"));
  EXPECT_EQ(trimmed(user(base, {"rev-parse", "HEAD"})), mine);
  EXPECT_EQ(trimmed(user(base, {"symbolic-ref", "--short", "HEAD"})), "main");
}

TEST_F(OutsideOriginTest, ThePullRequestGoesToTheServiceOnly) {
  const Game game = cloned();
  std::atomic<int> asked = 0;
  std::atomic<int> status = 200;
  auto service = http::Server::Start({}, [&](const http::ServerRequest& request) {
    if (request.method == "POST" && request.path == "/v1/bases/pull") ++asked;
    return http::ServerResponse{.status = status, .body = std::string(10000, 'x')};
  });
  ASSERT_TRUE(service);
  const std::string address = "http://" + (*service)->Address() + "//";
  auto pulled = UploadOrigin({}, game.BaseDir(), "Ana", "ana@juegos.tarvik.invalid", nullptr, address);
  ASSERT_TRUE(pulled) << pulled.error().Text();
  EXPECT_TRUE(pulled->Pulled);
  EXPECT_EQ(asked, 1);
  status = 503;
  auto refused = UploadOrigin({}, game.BaseDir(), "Ana", "ana@juegos.tarvik.invalid", nullptr, address);
  ASSERT_TRUE(refused) << refused.error().Text();
  EXPECT_FALSE(refused->Pulled);
  EXPECT_EQ(AskPull({}, address).error().Text(), "tarvik-id answered 503 Service Unavailable");
  EXPECT_EQ(asked, 3);
}

// SUBIR on a game with an outside origin publishes there, with no account and no project.
TEST_F(OutsideOriginTest, AnUploadOfAClonedGameGoesToItsOrigin) {
  const Game game = cloned();
  ASSERT_TRUE(files::WriteInPlace(game.BaseDir() / "text/a2.txt", "mío\n"));
  const Uploader uploader;
  auto uploaded = uploader.Run({}, game, {.Author = {.Name = "Ana", .Email = "ana@juegos.tarvik.invalid"}});
  ASSERT_TRUE(uploaded) << uploaded.error().Text();
  EXPECT_EQ(uploaded->Origin, address_);
  EXPECT_TRUE(uploaded->Owner.empty());
  EXPECT_TRUE(uploaded->Said().starts_with("Subido a " + address_ + " (main).")) << uploaded->Said();
  EXPECT_EQ(originMain(), trimmed(user(game.BaseDir(), {"rev-parse", "HEAD"})));
}

}  // namespace
}  // namespace tarvik::localgame
