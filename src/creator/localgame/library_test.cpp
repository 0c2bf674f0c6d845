/*
 * Checks names, folders and records of the game library against a real temporary folder. The first
 * two tests cover how names turn into slugs and author addresses; the fixture's tests then make
 * folders, write records both through Save and by hand, and read them back through Get and List.
 * Hand-written files stand for what Save would not produce: foreign ids, unknown keys, wrong
 * types, links. Expected error texts are the Spanish ones shown to the user.
 */
#include "creator/localgame/library.h"

#include <gtest/gtest.h>

#include "creator/localgame/names.h"
#include "foundation/files/confined.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"

namespace tarvik::localgame {
namespace {

// Accents fold to plain letters, other characters become single dashes, and a name with nothing
// usable falls back to "juego". In the last case 26 letters and six digits fill the 32 bytes a
// slug may have.
TEST(Slug, NamesBecomeFolderNames) {
  const struct {
    std::string_view name, slug;
  } cases[] = {
      {"Ñandú Ágil!!", "nandu-agil"},
      {"  --  ", "juego"},
      {"¿?", "juego"},
      {"Año 2000 (beta)", "ano-2000-beta"},
      {"ÀÉÎÕÜ Ç", "aeiou-c"},  // upper case folds once lowered
      {"straße ø", "stra-e"},  // letters outside the 24 are separators
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbb", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},  // cut at 32, dash dropped
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345"},
  };
  for (const auto& c : cases) EXPECT_EQ(Slug(c.name), c.slug) << c.name;
}

// Runs of spaces shrink to one in the shown name, while the address is built from its slug. An
// empty name becomes "dueño", whose ñ folds to n in the address. The .invalid domain is reserved,
// so such an address can never belong to anyone.
TEST(AuthorOf, WordsAndAReservedAddress) {
  EXPECT_EQ(AuthorOf("  Ana   María "), (Author{"Ana María", "ana-maria@juegos.tarvik.invalid"}));
  EXPECT_EQ(AuthorOf(""), (Author{"dueño", "dueno@juegos.tarvik.invalid"}));
}

class LibraryTest : public files::TestFolder {
 protected:
  // A fresh value on each call: tests share only what lies on disk. The folder is not made here,
  // which lets a test see a library that does not exist yet.
  Library library() const { return Library{.Dir = root() / "juegos"}; }
  // Goes the way creation does, folder first and record last. The creation time is given by the
  // caller, so tests of the order do not hang on the clock.
  Game saved(std::string_view name, int64_t createdSeconds) {
    auto id = library().NewFolder(name);
    EXPECT_TRUE(id) << id.error().Text();
    Game game{.ID = *id, .Name = std::string(name), .From = "ferrow", .World = "ferrow", .Version = "1.0.0"};
    game.Created = text::Time::FromUnix(createdSeconds, 0);
    game.Dir = library().Dir / *id;
    EXPECT_TRUE(Save(game));
    return game;
  }
};

TEST_F(LibraryTest, FoldersForTheSameNameTakeNumbers) {
  for (std::string_view want : {"mi-juego", "mi-juego-2", "mi-juego-3"}) {
    auto id = library().NewFolder("Mi juego");
    ASSERT_TRUE(id) << id.error().Text();
    EXPECT_EQ(*id, want);
  }
  // A file in the way takes the name as well.
  put("juegos/otro", "a file, not a game");
  EXPECT_EQ(library().NewFolder("Otro").value(), "otro-2");
  // A stem as long as a slug gets: the number still fits, and every folder is its own slug.
  const std::string longName(40, 'x');
  std::vector<std::string> ids;
  // Twelve rounds reach a two-digit number. "-2" leaves 30 of the 32 bytes for the stem, "-12"
  // leaves 29.
  for (int i = 0; i < 12; ++i) ids.push_back(library().NewFolder(longName).value());
  EXPECT_EQ(ids[0], std::string(32, 'x'));
  EXPECT_EQ(ids[1], std::string(30, 'x') + "-2");
  EXPECT_EQ(ids[11], std::string(29, 'x') + "-12");
  for (const std::string& id : ids) EXPECT_TRUE(library().Folder(id)) << id;
  // A cut that ends at a dash loses the dash.
  const std::string dashed = std::string(30, 'a') + " b";
  (void)library().NewFolder(dashed);
  EXPECT_EQ(library().NewFolder(dashed).value(), std::string(30, 'a') + "-2");
}

TEST_F(LibraryTest, GetReadsTheRecordUnderItsFolderName) {
  Game game = saved("Mi juego", 100);
  // Folder refuses the id over its capitals, although "mi-juego" exists; it is not folded to
  // match.
  EXPECT_EQ(library().Get("Mi-Juego").error().Text(), "\"Mi-Juego\" no es un juego");
  std::filesystem::create_directories(library().Dir / "vacia");
  // The folder is there but holds no record, as when a creation stopped halfway, and that reads as
  // gone.
  auto gone = library().Get("vacia");
  ASSERT_FALSE(gone);
  EXPECT_TRUE(gone.error().Is(kGone));
  EXPECT_EQ(gone.error().Text(), "ese juego ya no está");

  // Another id inside, an unknown key: the folder's name wins, the key is ignored.
  put("juegos/otro/juego.json",
      R"({"id": "mi-juego", "name": "Otro", "extra": [1, 2], "created": "2026-01-02T03:04:05.5+02:00"})");
  auto other = library().Get("otro");
  ASSERT_TRUE(other) << other.error().Text();
  EXPECT_EQ(other->ID, "otro");
  EXPECT_EQ(other->Dir, library().Dir / "otro");
  put("juegos/roto/juego.json", "{\"name\": 3}");
  // A number where the name's text belongs fails the decoding, and the prefix tells the user which
  // file is at fault.
  auto broken = library().Get("roto");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().Text().starts_with("juego.json: ")) << broken.error().Text();
  EXPECT_EQ(library().Get("mi-juego")->Name, game.Name);
}

// A cloned game's record may be a link: one that leads out of the game's folder is not read.
TEST_F(LibraryTest, ARecordThatLeadsOutOfItsFolderIsNotRead) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  put("fuera.json", R"({"name": "Ajeno"})");
  std::filesystem::create_directories(library().Dir / "clonado");
  std::filesystem::create_symlink(root() / "fuera.json", library().Dir / "clonado" / "juego.json");
  auto got = library().Get("clonado");
  ASSERT_FALSE(got);
  // The error kind must come through Get as it is: the link exists, so kGone would be the wrong
  // answer.
  EXPECT_TRUE(got.error().Is(files::kOutside)) << got.error().Text();
}

// Three entries must drop out: "a-medias" has no record, "archivo.txt" is no folder, and "Mayus"
// is not its own slug even though it holds a record.
TEST_F(LibraryTest, ListIsNewestFirstAndSkipsWhatIsNoGame) {
  EXPECT_TRUE(library().List()->empty());  // no library folder yet
  saved("Viejo", 100);
  saved("Nuevo", 300);
  saved("Medio", 200);
  std::filesystem::create_directories(library().Dir / "a-medias");
  put("juegos/archivo.txt", "x");
  put("juegos/Mayus/juego.json", "{}");
  // Fractions sort as instants, whatever their offset.
  put("juegos/fraccion/juego.json", R"({"created": "1970-01-01T01:05:00.25+01:00"})");
  // 01:05:00.25 at +01:00 is 00:05:00.25 UTC, or 300.25 seconds, a quarter second newer than
  // "Nuevo" at 300, so "fraccion" leads.
  auto games = library().List();
  ASSERT_TRUE(games) << games.error().Text();
  std::vector<std::string> ids;
  for (const Game& g : *games) ids.push_back(g.ID);
  EXPECT_EQ(ids, (std::vector<std::string>{"fraccion", "nuevo", "medio", "viejo"}));
}

TEST_F(LibraryTest, TheRecordLeavesOutWhatIsEmptyAndPlayedRewritesIt) {
  Game game = saved("Mi juego", 0);
  // The seconds are midnight UTC on 1 January 2026 and the half billion nanoseconds come out as
  // ".5". Below, welcome, character, packs and repo are left out when empty, but maxLevel and bots
  // are written even at 0, since their fields carry no omit flag.
  game.Created = text::Time::FromUnix(1767225600, 500000000);
  ASSERT_TRUE(Save(game));
  EXPECT_EQ(files::Read(game.Dir / "juego.json").value(),
            "{\n"
            "  \"id\": \"mi-juego\",\n"
            "  \"name\": \"Mi juego\",\n"
            "  \"from\": \"ferrow\",\n"
            "  \"world\": \"ferrow\",\n"
            "  \"version\": \"1.0.0\",\n"
            "  \"options\": {\n"
            "    \"exp\": 1,\n"
            "    \"gold\": 1,\n"
            "    \"maxLevel\": 0,\n"
            "    \"pvp\": true,\n"
            "    \"bots\": 0\n"
            "  },\n"
            "  \"created\": \"2026-01-01T00:00:00.5Z\"\n"
            "}\n");
  // The rename moved the temporary file onto the record, so none is left behind.
  EXPECT_FALSE(files::Exists(game.Dir / "juego.json.tmp"));
  ASSERT_TRUE(library().Played("mi-juego", ""));
  EXPECT_EQ(library().Get("mi-juego")->Character, "");
  // Replaces the record with one holding a key Game does not know. Played decodes and saves it
  // again, so the character appears and "futuro" is gone.
  put("juegos/mi-juego/juego.json", R"({"name": "Mi juego", "futuro": true})");
  ASSERT_TRUE(library().Played("mi-juego", "Arwen"));
  const std::string text = files::Read(game.Dir / "juego.json").value();
  EXPECT_NE(text.find("\"character\": \"Arwen\""), std::string::npos);
  EXPECT_EQ(text.find("futuro"), std::string::npos);
  // "nadie" is a valid slug without a folder, so the failure comes from reading the record, not
  // from the id check.
  EXPECT_TRUE(library().Played("nadie", "Arwen").error().Is(kGone));
}

}  // namespace
}  // namespace tarvik::localgame
