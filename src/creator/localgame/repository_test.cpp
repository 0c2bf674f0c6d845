// Later versions of a game, and what its repository holds back from deleting it.
#include "creator/localgame/repository.h"

#include <gtest/gtest.h>

#include "creator/localgame/bases.h"
#include "creator/localgame/games_testing.h"
#include "creator/localgame/names.h"
#include "foundation/files/test_folder.h"
#include "support/bases.h"

namespace tarvik::localgame {
namespace {

using testing::Inspect;

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

class RepositoryTest : public files::TestFolder {
 protected:
  void SetUp() override {
    auto made = testsupport::BaseBuilder(root() / "bases" / "demo")
                    .Content()
                    .File("scripts/main.lua", "print(1)\n")
                    .Build();
    ASSERT_TRUE(made) << made.error().Text();
    auto game =
        library().Create({}, Spec{.Name = "Demo", .From = "demo", .Author = "Ana"},
                         {Source{.ID = "demo", .Version = "1.0.0", .Dir = *made, .Ready = true}}, nullptr);
    ASSERT_TRUE(game) << game.error().Text();
    game_ = *game;
    base_ = game_.BaseDir();
  }
  Library library() const { return Library{.Dir = root() / "juegos"}; }
  Result<std::string> commit(std::string_view message = "cambio") {
    return Commit({}, base_, "Ana", "ana@juegos.tarvik.invalid", message);
  }
  // A bare repository over a folder path, set as the game's origin and holding its history.
  void giveOrigin() {
    const std::string bare = files::ToUtf8(root() / "origen.git");
    Inspect(root(), {"init", "-q", "--bare", bare});
    Inspect(base_, {"remote", "add", "origin", "file://" + bare});
    Inspect(base_, {"push", "-q", "origin", "main"});
  }

  testing::HostileUser user_{root()};
  Game game_;
  files::Path base_;
};

TEST_F(RepositoryTest, CommitTakesChangesOnMainOnly) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  EXPECT_EQ(commit().value(), "");  // nothing changed: no commit
  EXPECT_EQ(trimmed(Inspect(base_, {"rev-list", "--count", "HEAD"})), "1");
  ASSERT_TRUE(files::WriteInPlace(base_ / "scripts/nuevo.lua", "return 1\r\n"));
  auto hash = commit("nuevo script");
  ASSERT_TRUE(hash) << hash.error().Text();
  EXPECT_EQ(*hash, trimmed(Inspect(base_, {"rev-parse", "--short", "HEAD"})));
  EXPECT_EQ(trimmed(Inspect(base_, {"log", "-1", "--format=%G?|%s"})), "N|nuevo script");
  EXPECT_EQ(Inspect(base_, {"cat-file", "blob", "HEAD:scripts/nuevo.lua"}), "return 1\r\n");

  Inspect(base_, {"switch", "-q", "-c", "prueba"});
  EXPECT_EQ(commit().error().Text(), "el juego está en la rama prueba: las versiones se guardan en main");
  Inspect(base_, {"switch", "-q", "--detach", "main"});
  EXPECT_EQ(
      commit().error().Text(),
      "el juego no está en ninguna rama: las versiones se guardan en main (git switch main en su carpeta)");
  ASSERT_TRUE(files::RemoveAll(base_ / ".git"));
  auto none = commit();
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().Is(kNotRepo));
}

TEST_F(RepositoryTest, AnOutsideCloneTakesOnlyNewFilesInsideVisibleFolders) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  giveOrigin();
  ASSERT_TRUE(files::WriteInPlace(base_ / "suelto.txt", "x"));
  std::filesystem::create_directories(base_ / ".oculto");
  ASSERT_TRUE(files::WriteInPlace(base_ / ".oculto/a.txt", "x"));
  std::filesystem::create_directories(base_ / "text/.notas");
  ASSERT_TRUE(files::WriteInPlace(base_ / "text/.notas/b.txt", "x"));
  std::filesystem::create_directories(base_ / "text/muchos");
  for (int i = 0; i < 501; ++i)
    ASSERT_TRUE(files::WriteInPlace(base_ / fmt::format("text/muchos/{}.txt", i), "x"));
  ASSERT_TRUE(files::WriteInPlace(base_ / "scripts/main.lua", "print(2)\n"));
  auto hash = commit();
  ASSERT_TRUE(hash) << hash.error().Text();
  const std::string changed = Inspect(base_, {"show", "--name-only", "--format=", "HEAD"});
  EXPECT_NE(changed.find("scripts/main.lua\n"), std::string::npos);
  EXPECT_NE(changed.find("text/muchos/500.txt\n"), std::string::npos);
  EXPECT_EQ(std::count(changed.begin(), changed.end(), '\n'), 502);
  EXPECT_EQ(changed.find("suelto.txt"), std::string::npos);
  EXPECT_EQ(changed.find(".oculto"), std::string::npos);
  EXPECT_EQ(changed.find(".notas"), std::string::npos);
  // The owner's own identity signs commits of their clone.
  Inspect(base_, {"config", "user.name", "Dueña Real"});
  Inspect(base_, {"config", "user.email", "real@example.com"});
  Inspect(base_, {"config", "commit.gpgsign", "false"});
  ASSERT_TRUE(files::WriteInPlace(base_ / "scripts/main.lua", "print(3)\n"));
  ASSERT_TRUE(commit());
  EXPECT_EQ(trimmed(Inspect(base_, {"log", "-1", "--format=%an|%ae"})), "Dueña Real|real@example.com");
}

#ifndef _WIN32  // names with "*" and ":" that Windows does not allow
// A new file's name is handed to git as that name only, never as a pattern that takes in the
// hidden files the rule above leaves out.
TEST_F(RepositoryTest, AnOutsideCloneTakesNewFilesByTheirNamesNotAsPatterns) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  giveOrigin();
  std::filesystem::create_directories(base_ / "text/.notas");
  ASSERT_TRUE(files::WriteInPlace(base_ / "text/.notas/b.txt", "x"));
  std::filesystem::create_directories(base_ / ".oculto");
  ASSERT_TRUE(files::WriteInPlace(base_ / ".oculto/c.txt", "x"));
  ASSERT_TRUE(files::WriteInPlace(base_ / "text/*", "x"));
  std::filesystem::create_directories(base_ / ":(glob)*");
  ASSERT_TRUE(files::WriteInPlace(base_ / ":(glob)*/c.txt", "x"));
  ASSERT_TRUE(commit());
  const std::string changed = Inspect(base_, {"show", "--name-only", "--format=", "HEAD"});
  EXPECT_EQ(changed, ":(glob)*/c.txt\ntext/*\n");
}
#endif

TEST_F(RepositoryTest, DeleteRefusesWhileTheCloneHoldsWorkItsOriginLacks) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  giveOrigin();
  Inspect(base_, {"remote", "set-url", "origin", "https://ana:secreto@example.com/demo.git"});
  Inspect(base_, {"update-ref", "refs/remotes/origin/main", "HEAD"});
  EXPECT_EQ(Unsent({}, base_), "");
  ASSERT_TRUE(files::WriteInPlace(base_ / "scripts/main.lua", "print(9)\n"));
  EXPECT_EQ(Unsent({}, base_), "cambios sin guardar");
  ASSERT_TRUE(commit());
  EXPECT_EQ(library().Delete(game_.ID).error().Text(),
            "tiene 1 versiones sin subir a https://example.com/demo.git: subilo antes de borrarlo (o borrá "
            "la carpeta "
            "a mano)");
  {
    testing::Variable path("PATH", files::ToUtf8(root() / "empty"));
    auto unknown = library().Delete(game_.ID);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().Text(),
              "no se pudo revisar si tiene trabajo sin subir: instalá git para guardar versiones y subir tu "
              "juego (o "
              "borrá la carpeta a mano)");
    EXPECT_TRUE(unknown.error().Is(kNoGit));
  }
  EXPECT_TRUE(files::Exists(game_.Dir / "juego.json"));
  Inspect(base_, {"update-ref", "refs/remotes/origin/main", "HEAD"});
  ASSERT_TRUE(library().Delete(game_.ID));
  EXPECT_FALSE(files::Exists(game_.Dir));
  EXPECT_TRUE(library().Delete(game_.ID).error().Is(kGone));
}

TEST_F(RepositoryTest, WithoutAnOriginDeleteRemovesTheGame) {
  ASSERT_TRUE(files::WriteInPlace(base_ / "scripts/main.lua", "print(9)\n"));
  ASSERT_TRUE(library().Delete(game_.ID));
  EXPECT_FALSE(files::Exists(game_.Dir));
}

TEST_F(RepositoryTest, FactsTellTheUploadRemote) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  auto facts = library().Facts({}, game_.ID, {});
  ASSERT_TRUE(facts) << facts.error().Text();
  EXPECT_TRUE(facts->Repo.Git && facts->Repo.Repo);
  EXPECT_EQ(facts->Remote, "");
  Inspect(base_, {"remote", "add", "tarvik", "tarvik://ana/demo"});
  EXPECT_EQ(library().Facts({}, game_.ID, {})->Remote, "tarvik://ana/demo");
  EXPECT_EQ(library().Facts({}, game_.ID, {})->Origin, "");
}

TEST_F(RepositoryTest, FactsTellOwnMediaOnlyWithoutAnOutsideOrigin) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  ASSERT_TRUE(files::Remove(base_ / "packs.lock"));  // no lock: every media file is the game's own
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(files::MakeFolders(base_ / fmt::format("graficos/{:02}", i)));
    ASSERT_TRUE(files::WriteInPlace(base_ / fmt::format("graficos/{:02}/propio.png", i), "mío"));
  }
  auto facts = library().Facts({}, game_.ID, {});
  ASSERT_TRUE(facts) << facts.error().Text();
  ASSERT_EQ(facts->Own.size(), 40u);
  EXPECT_EQ(facts->Own.front(), "graficos/00/propio.png");
  EXPECT_EQ(facts->Own.back(), "graficos/39/propio.png");

  // A stop the caller asked for already ends the walk before its first folder.
  tasks::StopSource stopped;
  stopped.Stop();
  facts = library().Facts(stopped.Token(), game_.ID, {});
  ASSERT_TRUE(facts) << facts.error().Text();
  EXPECT_EQ(facts->Own, std::vector<std::string>{});

  Inspect(base_, {"remote", "add", "origin", "https://example.com/demo.git"});
  facts = library().Facts({}, game_.ID, {});
  ASSERT_TRUE(facts) << facts.error().Text();
  EXPECT_EQ(facts->Origin, "https://example.com/demo.git");
  EXPECT_EQ(facts->Own, std::vector<std::string>{});
  EXPECT_EQ(facts->Remote, "");
}

TEST(Gitignore, MatchesMediaInAnyCase) {
  const std::string ignore = Gitignore();
  EXPECT_TRUE(ignore.starts_with(
      "# Gráficos, sonidos y música: los trae el pack de packs.lock, no git.\n*.[pP][nN][gG]\n"));
  EXPECT_NE(ignore.find("\n*.[mM][pP]3\n*.[mM][iI][dD]\n*.[mM][iI][dD][iI]\n"), std::string::npos);
  EXPECT_TRUE(ignore.ends_with("# Lo que dejan los escenarios de prueba.\n*.actual\n"));
}

}  // namespace
}  // namespace tarvik::localgame

namespace tarvik::localgame {
namespace {

class InitRepoTest : public files::TestFolder {
 protected:
  testing::HostileUser user_{root()};
};

TEST_F(InitRepoTest, KeepsTheFoldersOwnFilesAndLeavesNoHalfRepository) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  put("juego/.gitignore", "*.tmp\n");
  put("juego/datos.txt", "uno\n");
  put("juego/borrador.tmp", "x");
  const repos::LockPack pack{"ferrow", std::string(64, 'a')};
  // An empty message makes git refuse the commit: no repository is left behind.
  auto failed = InitRepo({}, root() / "juego", "Ana", "ana@juegos.tarvik.invalid", {pack}, {}, "");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Is(kGitFailed));
  EXPECT_FALSE(HasRepo(root() / "juego"));
  EXPECT_EQ(files::Read(root() / "juego/packs.lock").value(), "pack ferrow " + std::string(64, 'a') + "\n");

  ASSERT_TRUE(InitRepo({}, root() / "juego", "Ana", "ana@juegos.tarvik.invalid", {pack}, {}, "primera"));
  EXPECT_EQ(files::Read(root() / "juego/.gitignore").value(), "*.tmp\n");
  EXPECT_EQ(Inspect(root() / "juego", {"ls-files"}), ".gitignore\ndatos.txt\npacks.lock\n");
  // A folder that has a repository is left as it is.
  ASSERT_TRUE(InitRepo({}, root() / "juego", "Ana", "ana@juegos.tarvik.invalid", {}, {}, "otra"));
  EXPECT_EQ(trimmed(Inspect(root() / "juego", {"log", "--format=%s"})), "primera");
}

}  // namespace
}  // namespace tarvik::localgame
