// Creating games against the real git, as a user whose own git setup would spoil them.
#include <gtest/gtest.h>

#include "creator/localgame/bases.h"
#include "creator/localgame/games_testing.h"
#include "creator/localgame/library.h"
#include "creator/localgame/names.h"
#include "creator/localgame/options.h"
#include "creator/localgame/repository.h"
#include "foundation/files/test_folder.h"
#include "support/bases.h"

namespace tarvik::localgame {
namespace {

using testing::Inspect;
using testing::Trimmed;

// Keeps the games and the small base under root(); the sample base is read from where it lies.
class CreateTest : public files::TestFolder {
 protected:
  // Each call gives a new Library over the same folder, so a test sees what an earlier call left
  // on disk, not what an object remembers.
  Library library() const { return Library{.Dir = root() / "juegos"}; }
  std::vector<Source> sample() const { return Find({testing::SampleBase().parent_path()}, ""); }
  // A small whole base with a text file whose lines end in CR LF.
  Source small(std::string_view main = "print(\"hola\")\r\nreturn nil\r\n") {
    // Each file serves a check: main.lua shows where the options line is inserted, notas.txt
    // whether CR LF survives the commit, and pic.png whether media are ignored.
    auto made = testsupport::BaseBuilder(root() / "bases" / "demo")
                    .Content()
                    .File("scripts/main.lua", std::string(main))
                    .File("text/notas.txt", "una\r\ndos\r\n")
                    .File("shared/pic.png", "not really a picture")
                    .Build();
    EXPECT_TRUE(made) << made.error().Text();
    return Source{.ID = "demo", .Name = "Demo", .Version = "1.0.0", .Dir = *made, .Ready = true};
  }
  Result<Game> create(const Spec& spec, const std::vector<Source>& sources, const tasks::StopToken& stop = {},
                      const ProgressFn& progress = nullptr) {
    return library().Create(stop, spec, sources, progress);
  }
  // The one commit of the game, as the user's git shows it.
  void expectOneCleanCommit(const Game& game, std::string_view message) {
    testing::ExpectOneCleanCommit(game.BaseDir(), message);
    EXPECT_TRUE(files::Exists(game.Dir / "juego.json"));
  }

  // Initialised from root(), which the base class has ready by then, so the user's setup is there
  // before a test body runs.
  testing::HostileUser user_{root()};
};

TEST_F(CreateTest, FromTheSampleBaseAndFromNothingEachGetOneUnsignedCommit) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  // The name has spaces around it and a run of them inside: the game must be called "Mi aventura",
  // and its ID, which also names the folder, is "mi-aventura".
  Spec spec{.Name = "  Mi   aventura ", .From = "ferrow", .Author = "Ana"};
  spec.Options.Exp = 2;
  std::vector<Progress> reports;
  auto game = create(spec, sample(), {}, [&](const Progress& p) { reports.push_back(p); });
  ASSERT_TRUE(game) << game.error().Text();
  EXPECT_EQ(game->ID, "mi-aventura");
  EXPECT_EQ(game->Name, "Mi aventura");
  expectOneCleanCommit(*game, "Juego creado desde ferrow");
  const files::Path base = game->BaseDir();
  const std::string tracked = Inspect(base, {"ls-files"});
  EXPECT_EQ(tracked.find(".png"), std::string::npos);
  EXPECT_EQ(tracked.find(".ogg"), std::string::npos);
  EXPECT_NE(tracked.find("packs.lock"), std::string::npos);
  EXPECT_TRUE(Inspect(base, {"show", "HEAD:packs.lock"}).starts_with("pack ferrow "));
  // The line breaks on both sides make this match a whole line, so "experiencia = 20" would not
  // pass for 2.
  EXPECT_NE(Inspect(base, {"show", "HEAD:rules/custom.toml"}).find("\nexperiencia = 2\n"), std::string::npos);
  // Two endings are accepted because the line goes last in the script, or just before a final
  // return if the sample's script has one.
  EXPECT_TRUE(Inspect(base, {"show", "HEAD:scripts/main.lua"}).ends_with("require(\"opciones\")\n") ||
              Inspect(base, {"show", "HEAD:scripts/main.lua"}).find("require(\"opciones\")\nreturn") !=
                  std::string::npos);
  // The checks below count back from the end, so there must be room for the first report, the end
  // of the copy and the two later stages.
  ASSERT_GE(reports.size(), 4u);
  EXPECT_EQ(reports.front().Stage, "Copiando la base...");
  EXPECT_EQ(reports.front().Done, 0);
  // The last report of the copy has Done equal to the Total announced at the start; the two stages
  // after it are the options and then git.
  EXPECT_EQ(reports[reports.size() - 3].Done, reports.front().Total);
  EXPECT_EQ(reports[reports.size() - 2].Stage, "Escribiendo tus opciones...");
  EXPECT_EQ(reports.back().Stage, "Guardando la primera versión (git)...");
  // The editor's history starts with what the creation wrote.
  EXPECT_NE(
      files::Read(game->DataDir() / "studio" / "history.jsonl").value().find("\"who\":\"CREAR SERVIDOR\""),
      std::string::npos);

  // An empty game still needs a world: From says "vacio" and World names the base that lends it.
  Spec empty{.Name = "Desde cero", .From = "vacio", .World = "ferrow", .Author = "Ana"};
  // The line break and the spaces after it must come back as one space, and the quotes must
  // survive being written to a file and read again.
  empty.Options.Welcome = "Hola\n  a \"todos\"";
  empty.Options.Exp = 0;  // not looked at for an empty game
  auto blank = create(empty, sample());
  ASSERT_TRUE(blank) << blank.error().Text();
  expectOneCleanCommit(*blank, "Juego creado desde ferrow (juego vacío)");
  EXPECT_EQ(files::Read(blank->BaseDir() / "client/main.lua").value(), Script("main.lua"));
  EXPECT_EQ(files::Read(blank->BaseDir() / "scripts/juego.lua").value(), Script("juego.lua"));
  EXPECT_NE(files::Read(blank->BaseDir() / "base.toml").value().find("permissions = [\"ui\", \"channel\"]"),
            std::string::npos);
  EXPECT_EQ(Welcome(blank->BaseDir()), "Hola a \"todos\"");
  EXPECT_FALSE(files::Exists(blank->BaseDir() / "scripts/opciones.lua"));
  // Equal to the sample's own rules, so the Exp of 0 above left no trace; a file absent on both
  // sides also counts as equal.
  EXPECT_EQ(files::Read(blank->BaseDir() / "rules/custom.toml").value_or(""),
            files::Read(testing::SampleBase() / "rules/custom.toml").value_or(""));
}

TEST_F(CreateTest, LineEndsStayAsTheyAreAndMediaAreIgnored) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  // The user's own git could not commit here at all: it would sign.
  std::filesystem::create_directories(root() / "plain");
  Inspect(root() / "plain", {"init", "-q"});
  auto signing = testing::AsUser(root() / "plain", {"commit", "-q", "--allow-empty", "-m", "x"});
  // First that git could be run at all, then that its commit failed. Without this proof, a
  // successful creation below would not show that it gets past the user's signing setup.
  ASSERT_TRUE(signing);
  EXPECT_FALSE(signing->exit.Success());

  auto game = create(Spec{.Name = "Fines", .From = "demo", .Author = "Ana"}, {small()});
  ASSERT_TRUE(game) << game.error().Text();
  expectOneCleanCommit(*game, "Juego creado desde demo");
  // cat-file gives the stored bytes with no line end conversion, so this sees the commit itself
  // and not the working copy.
  EXPECT_EQ(Inspect(game->BaseDir(), {"cat-file", "blob", "HEAD:text/notas.txt"}), "una\r\ndos\r\n");
  // check-ignore prints the paths that are ignored and leaves out tracked ones. The second path
  // does not exist; its mixed case shows that the rule for media does not depend on the case of
  // the extension.
  EXPECT_EQ(Trimmed(Inspect(game->BaseDir(), {"check-ignore", "shared/pic.png", "shared/OTRA.PnG"})),
            "shared/pic.png\nshared/OTRA.PnG");
  // A final return stays last, the requirement just before it.
  EXPECT_EQ(files::Read(game->BaseDir() / "scripts/main.lua").value(),
            "print(\"hola\")\r\nrequire(\"opciones\")\nreturn nil\r\n");
}

TEST_F(CreateTest, WithoutGitTheGameIsMadeAndItsFirstVersionComesLater) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  const Source demo = small();
  // Declared outside the block, with a failure as a placeholder, because the game made without git
  // is used again once git is back.
  Result<Game> game = Fail("not yet");
  {
    // PATH leads to a folder with no git in it until the block ends; the calls after the block
    // need the old value back.
    testing::Variable path("PATH", files::ToUtf8(root() / "empty"));
    game = create(Spec{.Name = "Sin git", .From = "demo", .Author = "Ana"}, {demo});
    ASSERT_TRUE(game) << game.error().Text();
    EXPECT_FALSE(HasRepo(game->BaseDir()));
    EXPECT_EQ(RepoStateOf(*game).Problem(), "instalá git para guardar versiones y subir tu juego");
    // With git still out of reach the game stays as it is and the caller gets kNoGit, an error it
    // can tell from others.
    auto still = library().EnsureRepo({}, game->ID, {demo}, AuthorOf("Ana"));
    ASSERT_FALSE(still);
    EXPECT_TRUE(still.error().Is(kNoGit));
  }
  // Git can be found again, so the reported problem changes from the missing program to the
  // missing first version.
  EXPECT_EQ(RepoStateOf(*game).Problem(),
            "Este juego todavía no guarda versiones: se arma la primera al abrirlo.");
  ASSERT_TRUE(library().EnsureRepo({}, game->ID, {demo}, AuthorOf("Ana")));
  expectOneCleanCommit(*game, "Juego creado desde demo");
  EXPECT_EQ(RepoStateOf(*game).Problem(), "");
  ASSERT_TRUE(library().EnsureRepo({}, game->ID, {demo}, AuthorOf("Ana")));  // nothing more to do
  // A count of 1 shows that the second EnsureRepo added no commit of its own.
  EXPECT_EQ(Trimmed(Inspect(game->BaseDir(), {"rev-list", "--count", "HEAD"})), "1");
}

// There is no check for git here, since a game can be created without it, as the test above shows.
TEST_F(CreateTest, RefusalsAndFailuresLeaveNoFolder) {
  const Source demo = small("");
  // mirrak is listed but not Ready, so asking for it is answered with its ID and its Why, unlike
  // "nada", which is in no list.
  const std::vector<Source> sources{demo, Source{.ID = "mirrak", .Why = "No está en esta máquina."}};
  // The numbers sit just past the limits: 41 letters where 40 are allowed, 101 bots where 100 are.
  // The last case asks for the world of demo, whose main.lua was built empty above.
  const struct {
    Spec spec;
    std::string error;
  } cases[] = {
      {{.Name = "   ", .From = "demo"}, "ponele un nombre al juego"},
      {{.Name = std::string(41, 'a'), .From = "demo"}, "el nombre pasa de 40 letras"},
      {{.Name = "x", .From = "nada"}, "no hay ninguna base \"nada\""},
      {{.Name = "x", .From = "mirrak"}, "mirrak: No está en esta máquina."},
      {{.Name = "x", .From = "demo", .Options = {.Bots = 101}}, "los bots van de 0 a 100"},
      {{.Name = "x", .From = "vacio", .World = "demo"}, "la base no tiene scripts/main.lua"},
  };
  for (const auto& c : cases) {
    auto game = create(c.spec, sources);
    ASSERT_FALSE(game) << c.error;
    EXPECT_EQ(game.error().Text(), c.error);
  }
  // All the cases share one library, so one look at the end covers them; the folder may be empty
  // or never made.
  EXPECT_TRUE(!files::Exists(library().Dir) || std::filesystem::is_empty(library().Dir));
  // Forty letters with accents are more than forty bytes, and fine.
  EXPECT_TRUE(create({.Name = std::string(20, 'a') + "ññññññññññññññññññññ", .From = "ferrow"}, sample()));
}

TEST_F(CreateTest, AChangedBaseFileOrACancelRemovesTheHalfMadeGame) {
  Source demo = small();
  // Changed after the base was built, so the file no longer matches the base's list, and the error
  // must name it.
  ASSERT_TRUE(files::WriteInPlace(demo.Dir / "text/notas.txt", "cambiado\n"));
  auto changed = create(Spec{.Name = "Roto", .From = "demo"}, {demo});
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().Text(), "la base demo no está como dice su lista (text/notas.txt): actualizala");
  EXPECT_FALSE(files::Exists(library().Dir / "roto"));

  tasks::StopSource stop;
  auto cancelled =
      create(Spec{.Name = "Cancelado", .From = "ferrow"}, sample(), stop.Token(), [&](const Progress& p) {
        // Stops only once something has been copied, so the cancel arrives with a half-made game
        // on disk and the check below has something to prove.
        if (p.Done > 0) stop.Stop();
      });
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(cancelled.error().Is(kCancelled));
  EXPECT_FALSE(files::Exists(library().Dir / "cancelado"));
}

}  // namespace
}  // namespace tarvik::localgame
