// The own-media rule and the names an upload starts from.
#include "creator/localgame/upload.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "creator/localgame/games_testing.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "support/bases.h"

namespace tarvik::localgame {
namespace {

// Builds a pack base with one script and two media files, then creates a game from it. base_ is
// that game's base folder, whose media and packs.lock the tests change before asking OwnMedia
// again.
class OwnMediaTest : public files::TestFolder {
 protected:
  // A skip or a failed ASSERT leaves SetUp early, and googletest then does not run the test body,
  // so the bodies can count on base_ and sources_ being set.
  void SetUp() override {
    // The pack lock is written with the game's first version, which needs git.
    if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
    auto made = testsupport::BaseBuilder(root() / "bases" / "demo")
                    .Content()
                    .File("scripts/main.lua", "print(1)\n")
                    .File("graficos/1.png", "imagen del pack")
                    .File("sonidos/paso.ogg", "sonido del pack")
                    .Build();
    ASSERT_TRUE(made) << made.error().Text();
    // OwnMedia loads a base only when its ID equals the one in the lock's pack line and Ready is
    // true; with either one wrong, it would give up and return an empty list.
    sources_ = {Source{.ID = "demo", .Version = "1.0.0", .Dir = *made, .Ready = true}};
    auto game = Library{.Dir = root() / "juegos"}.Create(
        {}, Spec{.Name = "Demo", .From = "demo", .Author = "Ana"}, sources_, nullptr);
    ASSERT_TRUE(game) << game.error().Text();
    base_ = game->BaseDir();
  }

  testing::HostileUser user_{root()};
  std::vector<Source> sources_;
  files::Path base_;
};

TEST_F(OwnMediaTest, OnlyMediaNoPackProvidesAreListed) {
  ASSERT_TRUE(files::Exists(base_ / "graficos/1.png"));
  // This first look also files the hashes in the process-wide cache, which the later looks at the
  // same paths then meet.
  EXPECT_EQ(OwnMedia(base_, sources_), std::vector<std::string>{});

  // Only the first two files must be reported. Hidden folders are skipped just at the top, so
  // .claude is passed over while graficos/.cache is walked; nota.txt is not media, and the walk
  // does not follow the link enlace.png.
  put(files::ToUtf8(std::filesystem::relative(base_, root()) / "graficos/propio.png"), "mío");
  put(files::ToUtf8(std::filesystem::relative(base_, root()) / "graficos/.cache/GRANDE.PNG"), "mío 2");
  put(files::ToUtf8(std::filesystem::relative(base_, root()) / ".claude/oculto.png"), "mío 3");
  put(files::ToUtf8(std::filesystem::relative(base_, root()) / "graficos/nota.txt"), "no es medio");
  std::filesystem::create_symlink(base_ / "graficos/propio.png", base_ / "graficos/enlace.png");
  // A pack's picture under another name is still the pack's.
  std::filesystem::copy_file(base_ / "graficos/1.png", base_ / "graficos/copia.png");
  const std::vector<std::string> own = {"graficos/.cache/GRANDE.PNG", "graficos/propio.png"};
  EXPECT_EQ(OwnMedia(base_, sources_), own);

  // A changed file is hashed again.
  put(files::ToUtf8(std::filesystem::relative(base_, root()) / "graficos/1.png"),
      "cambiada, ya no es del pack");
  // The new text is 27 bytes against the old 15, so the cache's key of path, size and time misses
  // even if the clock has not moved on. copia.png keeps the pack's content and stays off the list.
  EXPECT_EQ(OwnMedia(base_, sources_), (std::vector<std::string>{"graficos/.cache/GRANDE.PNG",
                                                                 "graficos/1.png", "graficos/propio.png"}));
}

TEST_F(OwnMediaTest, TheLockDecidesWhatIsAllowed) {
  const std::vector<std::string> packMedia = {"graficos/1.png", "sonidos/paso.ogg"};
  struct Case {
    std::string name;
    std::optional<std::string> lock;  // nullopt: no lock at all
    std::vector<Source> sources;
    std::vector<std::string> own;
  };
  // No case passes any sources, so a pack line can never be matched. In the last case the lock
  // names otro/1.png but the game has graficos/1.png: the hash allows it, not the path, and only
  // the sound is left.
  const std::vector<Case> cases = {
      {"no lock: every media file is the user's own", std::nullopt, {}, packMedia},
      {"a lock that does not parse: nothing refused here", "pack\n", {}, {}},
      {"a pack this machine lacks: nothing refused here", std::nullopt, {}, {}},
      {"a single file line allows that content",
       "file otro/1.png " + text::Hex(crypto::Sha256Of(std::string_view("imagen del pack"))) + " 15\n",
       {},
       {"sonidos/paso.ogg"}},
  };
  // Read before the loop, because the cases overwrite or remove the lock and the third one has to
  // put it back.
  const std::string original = files::Read(base_ / "packs.lock").value();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This case also has no lock text, so it is told from the "no lock" case by the start of its
    // name; the two strings must stay in step.
    if (c.name.starts_with("a pack this machine lacks")) {
      ASSERT_TRUE(files::WriteInPlace(base_ / "packs.lock", original));
    } else if (c.lock) {
      ASSERT_TRUE(files::WriteInPlace(base_ / "packs.lock", *c.lock));
    } else {
      ASSERT_TRUE(files::Remove(base_ / "packs.lock"));
    }
    EXPECT_EQ(OwnMedia(base_, c.sources), c.own);
  }
}

TEST(ProjectName, FromTheGamesName) {
  // Slugs of up to two characters get the prefix, so "el" becomes "juego-el". The long name is
  // exactly 40 characters, within ProjectName's own limit, so the shorter result comes from Slug.
  const std::pair<std::string, std::string> cases[] = {
      {"Mi Juego", "mi-juego"},
      {"Él", "juego-el"},
      {"", "juego"},  // the slug of nothing is already a name
      {"ab", "juego-ab"},
      {"Un nombre muy largo que pasa de cuarenta", "un-nombre-muy-largo-que-pasa-de"},
  };
  for (const auto& [name, project] : cases) EXPECT_EQ(ProjectName(Game{.Name = name}), project) << name;
}

TEST(ParseRemote, ReadsBothFormsAndRefusesTheRest) {
  EXPECT_EQ(ParseRemote("tarvik://ana/mi-juego")->Owner, "ana");
  const auto withHost = ParseRemote("tarvik://id.example.org/ana/mi-juego");
  ASSERT_TRUE(withHost);
  EXPECT_EQ(withHost->Owner, "ana");
  EXPECT_EQ(withHost->Name, "mi-juego");
  // Refused are a ".git" ending, an address without owner and name, and a capital letter in the
  // name.
  EXPECT_FALSE(ParseRemote("tarvik://id.example.org/ana/mi-juego.git"));
  EXPECT_FALSE(ParseRemote("tarvik://"));
  EXPECT_FALSE(ParseRemote("tarvik://ana/Juego"));
}

}  // namespace
}  // namespace tarvik::localgame
