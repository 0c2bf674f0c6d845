#include "creator/localgame/git.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "creator/localgame/games_testing.h"
#include "foundation/files/test_folder.h"

namespace tarvik::localgame {
namespace {

using testing::Variable;

std::vector<std::string> gitEntries(const std::vector<std::string>& env) {
  std::vector<std::string> out;
  for (const std::string& e : env) {
    if (e.starts_with("GIT_")) out.push_back(e);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(GitEnvironment, PrivateRunsReplaceEveryGitVariableOwnRunsOnlyTheRepositoryOnes) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  Variable dir("GIT_DIR", "/elsewhere"), index("GIT_INDEX_FILE", "/elsewhere/index"),
      ssh("GIT_SSH_COMMAND", "ssh -i k");
  const Git own{.Dir = "/juego", .Own = true};
  const std::vector<std::string> owned = gitEntries(own.Environment());
  auto has = [&](std::string_view prefix) {
    return std::any_of(owned.begin(), owned.end(),
                       [&](const std::string& e) { return e.starts_with(prefix); });
  };
  EXPECT_FALSE(has("GIT_DIR=") || has("GIT_INDEX_FILE=") || has("GIT_AUTHOR_NAME=")) << owned.front();
  EXPECT_TRUE(has("GIT_SSH_COMMAND=ssh -i k") && has("GIT_TERMINAL_PROMPT=0"));

  const Git mine{.Dir = "/juego", .Env = {"GIT_TERMINAL_PROMPT=1", "TARVIK_SESSION=abc"}};
  const std::vector<std::string> env = mine.Environment();
  EXPECT_EQ(gitEntries(env),
            (std::vector<std::string>{
                "GIT_AUTHOR_EMAIL=dueno@juegos.tarvik.invalid", "GIT_AUTHOR_NAME=dueño",
                "GIT_COMMITTER_EMAIL=dueno@juegos.tarvik.invalid", "GIT_COMMITTER_NAME=dueño",
                "GIT_CONFIG_GLOBAL=" + std::string(os::NullDevice()), "GIT_CONFIG_NOSYSTEM=1",
                "GIT_TERMINAL_PROMPT=1",  // the caller's entry wins
            }));
  EXPECT_EQ(std::count(env.begin(), env.end(), "TARVIK_SESSION=abc"), 1);

  auto command = Git{.Dir = "/juego", .Name = "Ana", .Email = "a@b"}.Command({"status"});
  ASSERT_TRUE(command) << command.error().Text();
  EXPECT_TRUE(command->group);
  EXPECT_EQ(command->args,
            (std::vector<std::string>{"-c", "user.name=Ana", "-c", "user.email=a@b", "-c",
                                      "commit.gpgsign=false", "-c", "core.autocrlf=false", "-c",
                                      "core.quotepath=false", "-c", "init.defaultBranch=main", "status"}));
}

TEST(GitRun, FailuresSayWhatGitSaidAndKeepTheExitCode) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  const Git git{.Dir = std::filesystem::temp_directory_path()};
  auto failed = git.Run({}, {"rev-parse", "--no-such-option-here"});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Is(kGitFailed));
  const GitError* said = failed.error().Find<GitError>();
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(said->Args, (std::vector<std::string>{"rev-parse", "--no-such-option-here"}));
  EXPECT_TRUE(failed.error().Text().starts_with("git rev-parse --no-such-option-here: "))
      << failed.error().Text();
  Variable path("PATH", "/tarvik/no/such/folder");
  auto missing = git.Run({}, {"status"});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(kNoGit));
  EXPECT_EQ(missing.error().Text(), "instalá git para guardar versiones y subir tu juego");
}

class OriginTest : public files::TestFolder {};

TEST_F(OriginTest, NoOriginIsToldFromCouldNotAsk) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  const tasks::StopToken never;
  const files::Path repo = root() / "repo";
  std::filesystem::create_directories(repo);
  EXPECT_EQ(OriginOf(never, repo).value(), "");  // no repository
  ASSERT_TRUE(Git{.Dir = repo}.Run(never, {"init", "-q"}));
  EXPECT_EQ(OriginOf(never, repo).value(), "");  // no remote "origin"
  ASSERT_TRUE(Git{.Dir = repo}.Run(never, {"remote", "add", "origin", "tarvik://ana/juego"}));
  EXPECT_EQ(OriginOf(never, repo).value(), "");  // our own service is no outside origin
  ASSERT_TRUE(
      Git{.Dir = repo}.Run(never, {"remote", "set-url", "origin", "https://ana:secreto@example.com/j.git"}));
  EXPECT_EQ(OriginOf(never, repo).value(), "https://ana:secreto@example.com/j.git");
  {
    Variable path("PATH", "/tarvik/no/such/folder");
    auto unknown = OriginOf(never, repo);
    ASSERT_FALSE(unknown);
    EXPECT_TRUE(unknown.error().Is(kNoGit));
  }
  put("repo/.git/config", "[remote \"origin\"\n");  // a configuration git cannot read
  auto unreadable = OriginOf(never, repo);
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(unreadable.error().Is(kGitFailed));
}

TEST(ShowAddress, DropsOnlyTheUserInformation) {
  const struct {
    std::string_view address, shown;
  } cases[] = {
      {"https://ana:secreto@example.com/j.git", "https://example.com/j.git"},
      {"https://ana@example.com:8443/j.git", "https://example.com:8443/j.git"},
      {"https://example.com/a@b.git", "https://example.com/a@b.git"},
      {"git@example.com:ana/j.git", "git@example.com:ana/j.git"},
      {"/home/ana/juego", "/home/ana/juego"},
      {"file:///srv/j.git", "file:///srv/j.git"},
      {"https://ana@/j.git", "https://ana@/j.git"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShowAddress(c.address), c.shown) << c.address;
}

TEST(PushSaid, GitsLinesBecomeTheUsersSentence) {
  const std::string movedOn =
      "Tarvik tiene una versión más nueva de este juego (subida desde otro lado): traela con git pull tarvik "
      "main en su carpeta y volvé a subir.";
  const struct {
    std::string_view said, sentence;
  } cases[] = {
      {"To tarvik://ana/j\n ! [rejected]        main -> main (fetch first)\nerror: failed to push some refs "
       "to "
       "'tarvik://ana/j'\nhint: Updates were rejected\n ! [rejected] dev -> dev (non-fast-forward)\n",
       movedOn},
      {" ! [remote rejected] main -> main (el archivo shared/x.bin no se puede subir (binario))\n",
       "el archivo shared/x.bin no se puede subir (binario)"},
      {" ! [remote rejected] main -> main sin motivo\n", "! [remote rejected] main -> main sin motivo"},
      {"fatal: remote: no hay sesión\nfatal: remote: no hay sesión\n", "no hay sesión"},
      {"error: remote: fatal: raro", "fatal: raro"},
      {"To x\nhint: a\n\n", "To x\nhint: a"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PushSaid(c.said), c.sentence) << c.said;
}

}  // namespace
}  // namespace tarvik::localgame
