/*
 * Composes small packs into a temporary game folder and compares both the returned value and the
 * files on disk. A PackPlan becomes an archive, Open turns that into a Pack, and Compose runs on
 * it, often twice on one folder, because many rules are about what a second run keeps. Sheets are
 * short texts instead of pictures: composing compares and copies their bytes without decoding
 * them.
 */
#include "model/packs/compose.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "model/biblioteca/ids.h"
#include "sample/pack_archive.h"

namespace tarvik::packs {
namespace {

using sample::TarEntry;

// The contents of one archive. Tests copy a plan and alter a field to get a variant with the same
// ID.
struct PackPlan {
  std::string ID;
  std::string Licencia = "CC0";
  std::vector<std::string> Sheets;
  std::string Assets;
  std::string Terrain;  // terreno.json, when not empty
};

class ComposePacks : public files::TestFolder {
 protected:
  // Just the path; the folder comes into being when Compose or a test writes into it.
  files::Path game() { return root() / "juego"; }

  // The file is named after what follows the slash, t/a giving a.skarnpack. Writing a changed plan
  // with the same ID therefore replaces the archive behind a Pack that is already open.
  files::Path write(const PackPlan& plan) {
    Manifest m;
    m.Format = 1;
    m.ID = plan.ID;
    m.Version = "1.0.0";
    m.Licencia = plan.Licencia;
    std::vector<TarEntry> entries{{"assets.json", plan.Assets}};
    if (!plan.Terrain.empty()) entries.push_back({"terreno.json", plan.Terrain});
    // The entries count from 0, while the first number of a cuadro counts sheets from 1: g-a1 on
    // sheet 1 is cut from hojas/0.png.
    for (size_t i = 0; i < plan.Sheets.size(); ++i)
      entries.push_back({"hojas/" + std::to_string(i) + ".png", plan.Sheets[i]});
    const std::string name = plan.ID.substr(plan.ID.find('/') + 1) + ".skarnpack";
    return put(name, sample::PackArchive(m, entries).value());
  }
  Pack open(const PackPlan& plan) { return Open(write(plan)).value(); }

  // A file that cannot be read gives a marker text, so it fails a comparison instead of passing
  // for an empty file.
  std::string read(std::string_view name) { return files::Read(game() / name).value_or("<none>"); }
  // The inode shows whether a file was replaced, even by one with the same bytes; reading the
  // contents could not tell.
  ino_t inode(std::string_view name) {
    struct stat info{};
    return ::stat(files::ToUtf8(game() / name).c_str(), &info) == 0 ? info.st_ino : 0;
  }
};

// Covers the odd inputs in one pack: the animation names g-zz, which no pack has, and the body has
// an empty second direction and just three of four.
const PackPlan kA{"t/a",
                  "CC BY 4.0",
                  {"sheet A1", "sheet A2"},
                  R"({"orden": ["g-a1", "g-a2", "g-a3"],
                      "cuadros": {"g-a1": [1, 0, 0, 32, 32], "g-a2": [2, 32, 0, 16, 16]},
                      "animaciones": {"g-a3": {"cuadros": ["g-a1", "g-a2", "g-zz"], "velocidad": 4}},
                      "partes": {"p-cuerpo": {"tipo": "cuerpo", "direcciones": ["g-a1", "", "g-a2"], "desplazamiento": [3, -4]}},
                      "partesOrden": ["p-cuerpo"]})"};
// Provides g-a1 too, with other coordinates, so X tells whose picture won: 0 for t/a, 9 for t/b.
const PackPlan kB{"t/b",
                  "CC0",
                  {"sheet B1"},
                  R"({"orden": ["g-b1", "g-a1"],
                      "cuadros": {"g-b1": [1, 1, 2, 3, 4], "g-a1": [1, 9, 9, 9, 9]}})"};

TEST_F(ComposePacks, NumbersPlacesAndCopiesAndAgainChangesNothing) {
  const std::vector<Pack> packs{open(kA), open(kB)};
  const Result<Composed> composed = Compose(game(), "t/juego", packs, std::nullopt);
  ASSERT_TRUE(composed.has_value()) << composed.error().Text();
  const Table& table = composed->Table;
  EXPECT_EQ(table.Juego, "t/juego");
  // Numbers follow each orden, pack by pack: 1 to 3 for t/a, then 4 for g-b1. The g-a1 of t/b
  // already has number 1 and takes no new one.
  EXPECT_EQ(table.Graficos,
            (std::map<std::string, int64_t>{{"g-a1", 1}, {"g-a2", 2}, {"g-a3", 3}, {"g-b1", 4}}));
  ASSERT_EQ(table.Packs.size(), 2U);
  EXPECT_EQ(table.Packs[0].Hoja, 1);
  // The two sheets of t/a fill 1 and 2, so t/b starts at 3.
  EXPECT_EQ(table.Packs[1].Hoja, 3);
  // The stricter of the two licences, which still allows commercial use.
  EXPECT_EQ(table.Licencia, "CC BY 4.0");
  EXPECT_TRUE(table.Comercial);
  EXPECT_EQ(composed->SheetCount, 3);
  EXPECT_EQ(composed->GraphicCount, 4);
  EXPECT_EQ(composed->Missing, 0);
  EXPECT_EQ(read("graphics/1.png"), "sheet A1");
  EXPECT_EQ(read("graphics/2.png"), "sheet A2");
  EXPECT_EQ(read("graphics/3.png"), "sheet B1");

  const content::Anim anim = json::Decode<content::Anim>(read("shared/anim.json")).value();
  EXPECT_EQ(anim.Graphics.at(1).Sheet, 1);  // the first pack's picture wins
  EXPECT_EQ(anim.Graphics.at(1).X, 0);
  EXPECT_EQ(anim.Graphics.at(2).Sheet, 2);
  // The unknown g-zz stays as frame 0, so the animation keeps its length.
  EXPECT_EQ(anim.Graphics.at(3).Frames, (std::vector<int64_t>{1, 2, 0}));
  EXPECT_EQ(anim.Graphics.at(3).Speed, 4);
  // Sheet 1 of t/b is sheet 3 of the game.
  EXPECT_EQ(anim.Graphics.at(4).Sheet, 3);
  EXPECT_EQ(anim.Graphics.at(4).Y, 2);
  // The index is the part number and slot 0 is blank: one body gives two entries, and no heads
  // still give one.
  ASSERT_EQ(anim.Bodies.size(), 2U);
  // Graphic numbers in place of ids, with 0 for the empty direction and for the fourth, which the
  // pack leaves out.
  EXPECT_EQ(anim.Bodies[1].Walk, (content::Directional{1, 0, 2, 0}));
  EXPECT_EQ(anim.Bodies[1].HeadX, 3);
  EXPECT_EQ(anim.Bodies[1].HeadY, -4);
  EXPECT_EQ(anim.Heads.size(), 1U);
  EXPECT_EQ(anim.FXs.size(), 1U);
  EXPECT_EQ(LoadTable(game()).value().Encode().value(), table.Encode().value());

  const std::vector<std::string> files{"shared/anim.json", "shared/packs.json", "graphics/1.png",
                                       "graphics/3.png"};
  std::vector<std::string> before;
  std::vector<ino_t> inodes;
  for (const std::string& f : files) {
    before.push_back(read(f));
    inodes.push_back(inode(f));
  }
  ASSERT_TRUE(Compose(game(), "t/juego", packs, std::nullopt).has_value());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(read(files[i]), before[i]);
    // The inode is compared for sheets alone: the JSON records are written at each run, so for
    // them the same bytes are enough.
    if (files[i].starts_with("graphics/")) {
      EXPECT_EQ(inode(files[i]), inodes[i]);  // not written again
    }
  }
}

TEST_F(ComposePacks, DroppingAPackKeepsTheOthersPlaceAndRemovesOnlyItsSheets) {
  ASSERT_TRUE(Compose(game(), "t/juego", std::vector<Pack>{open(kA), open(kB)}, std::nullopt).has_value());
  // One foreign file without the .png ending, which must stay, and one with it that belongs to no
  // pack, which must go.
  put("juego/graphics/notas.txt", "mine");
  put("juego/graphics/viejo.png", "stray");
  const Result<Composed> dropped = Compose(game(), "t/juego", std::vector<Pack>{open(kB)}, std::nullopt);
  ASSERT_TRUE(dropped.has_value()) << dropped.error().Text();
  ASSERT_EQ(dropped->Table.Packs.size(), 1U);
  // Sheets 1 and 2 are free now, yet t/b does not move down; its file 3.png can stay as it is.
  EXPECT_EQ(dropped->Table.Packs[0].Hoja, 3);
  EXPECT_EQ(dropped->Table.Graficos.size(), 4U);  // numbers are never taken back
  EXPECT_EQ(dropped->Missing, 2);                 // g-a2 and g-a3; g-a1 now comes from t/b
  EXPECT_FALSE(files::Exists(game() / "graphics/1.png"));
  EXPECT_FALSE(files::Exists(game() / "graphics/2.png"));
  EXPECT_FALSE(files::Exists(game() / "graphics/viejo.png"));
  EXPECT_EQ(read("graphics/3.png"), "sheet B1");
  EXPECT_EQ(read("graphics/notas.txt"), "mine");
  const content::Anim anim = json::Decode<content::Anim>(read("shared/anim.json")).value();
  // With t/a gone, graphic 1 keeps its number and takes the picture of t/b.
  EXPECT_EQ(anim.Graphics.at(1).X, 9);
  EXPECT_EQ(anim.Bodies.size(), 2U);
  EXPECT_EQ(anim.Bodies[1].Walk, (content::Directional{}));  // its part is still numbered, now empty

  // Added back, it goes above every kept range, its numbers unchanged.
  const Result<Composed> again =
      Compose(game(), "t/juego", std::vector<Pack>{open(kB), open(kA)}, std::nullopt);
  ASSERT_TRUE(again.has_value()) << again.error().Text();
  // The range kept by t/b is sheet 3 alone, so t/a starts at 4 and its second sheet lands in
  // 5.png.
  EXPECT_EQ(again->Table.Packs[1].Hoja, 4);
  EXPECT_EQ(again->Table.Graficos.at("g-a2"), 2);
  EXPECT_EQ(read("graphics/5.png"), "sheet A2");
  EXPECT_EQ(again->Missing, 0);
}

TEST_F(ComposePacks, APackChangedSinceOpeningFailsBeforeTheTable) {
  // The Pack holds the digests taken at opening; the archive under it is then replaced twice.
  const Pack a = open(kA);
  PackPlan forged = kA;
  forged.Sheets[1] = "sheet A2 but forged";
  write(forged);
  const Result<Composed> changed = Compose(game(), "t/juego", std::vector<Pack>{a}, std::nullopt);
  ASSERT_FALSE(changed.has_value());
  EXPECT_EQ(changed.error().Text(), "t/a: 2.png: su contenido no es el que dice el pack");
  // The mismatch shows while copying, so neither the sheet nor a temporary file may stay behind,
  // and the table is never written.
  EXPECT_FALSE(files::Exists(game() / "graphics/2.png"));
  EXPECT_FALSE(files::Exists(game() / "shared/packs.json"));
  for (const auto& entry : std::filesystem::directory_iterator(game() / "graphics")) {
    EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
  }

  // A shorter archive this time. As 2.png is not in place, the shortcut for finished sheets does
  // not apply, the archive is read, and its one sheet is counted against the manifest's two.
  PackPlan cut = kA;
  cut.Sheets.pop_back();
  write(cut);
  const Result<Composed> shorter = Compose(game(), "t/juego", std::vector<Pack>{a}, std::nullopt);
  ASSERT_FALSE(shorter.has_value());
  EXPECT_EQ(shorter.error().Text(), "t/a: tiene 1 hojas y su manifiesto dice 2");
  EXPECT_FALSE(files::Exists(game() / "shared/packs.json"));
}

TEST_F(ComposePacks, LinksNeverLeadWritesOutOfTheGame) {
  // Skipped where the test folder cannot have links.
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  const std::vector<Pack> packs{open(kB)};
  std::filesystem::create_directories(root() / "fuera");
  std::filesystem::create_directories(game());
  for (const char* folder : {"graphics", "shared"}) {
    SCOPED_TRACE(folder);
    std::filesystem::create_symlink(root() / "fuera", game() / folder);
    const Result<Composed> composed = Compose(game(), "t/juego", packs, std::nullopt);
    ASSERT_FALSE(composed.has_value());
    EXPECT_TRUE(composed.error().Text().ends_with("es un enlace y un juego de packs no lo sigue"));
    EXPECT_TRUE(std::filesystem::is_empty(root() / "fuera"));
    // Removed at the end of each round, so that the second one tests the link at shared alone.
    std::filesystem::remove(game() / folder);
  }
  // Neither round got as far as creating a folder.
  EXPECT_FALSE(files::Exists(game() / "graphics"));

  // From here the folders are real and the links are single files inside them, which a run
  // replaces instead of refusing, except for the table.
  const files::Path outside = put("fuera.json", "keep");
  const files::Path sheet = put("fuera.png", "keep");
  std::filesystem::create_directories(game() / "shared");
  std::filesystem::create_directories(game() / "graphics");
  std::filesystem::create_symlink(outside, game() / "shared/anim.json");
  std::filesystem::create_symlink(outside, game() / "shared/packs.json");
  std::filesystem::create_symlink(sheet, game() / "graphics/1.png");
  ASSERT_TRUE(Compose(game(), "t/juego", packs, std::nullopt).has_value() == false);  // a link is no table
  // Compose reads the table before it writes anything, so this link has to go for the run to reach
  // the other two.
  std::filesystem::remove(game() / "shared/packs.json");
  const Result<Composed> composed = Compose(game(), "t/juego", packs, std::nullopt);
  ASSERT_TRUE(composed.has_value()) << composed.error().Text();
  EXPECT_EQ(files::Read(outside).value(), "keep");
  EXPECT_EQ(files::Read(sheet).value(), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(game() / "shared/anim.json"));
  // A linked sheet gets an empty digest, so it counts as not in place and is copied anew; its
  // target outside keeps its text.
  EXPECT_FALSE(std::filesystem::is_symlink(game() / "graphics/1.png"));
  EXPECT_EQ(read("graphics/1.png"), "sheet B1");
}

TEST_F(ComposePacks, TheKitKeepsItsNumbersWhereThePacksCarryItsParts) {
  const std::vector<biblioteca::ID> walk{"g-w1", "", "g-w3", ""};
  const std::vector<int64_t> offsets{2, -7};
  // A part's ID is computed from its kind, directions and offsets. The kit and the pack name the
  // same part when these agree, which is how the kit's number finds the pack's part.
  const std::string body = biblioteca::PartID("cuerpo", walk, offsets);
  const std::vector<biblioteca::ID> headDirs{"g-h", "g-h", "g-h", "g-h"};
  const std::string head = biblioteca::PartID("cabeza", headDirs, {});
  const std::vector<biblioteca::ID> fxDirs{"g-w1"};
  const std::vector<int64_t> fxOff{0, 5};
  const std::string fx = biblioteca::PartID("efecto", fxDirs, fxOff);
  // The body and the effect are left out of partesOrden, so their numbers 3 and 1 come from the
  // kit. The graphic g-x asks for sheet 2 of a pack with one sheet.
  const PackPlan parts{
      "t/pj",
      "CC0",
      {"pj"},
      R"({"orden": ["g-w1", "g-w3", "g-h", "g-x"],
                           "cuadros": {"g-w1": [1, 0, 0, 1, 1], "g-w3": [1, 1, 0, 1, 1], "g-h": [1, 2, 0, 1, 1],
                                       "g-x": [2, 0, 0, 1, 1]},
                           "partes": {")" +
          body + R"(": {"tipo": "cuerpo", "direcciones": ["g-w1", "", "g-w3", ""], "desplazamiento": [2, -7]},
                                      ")" +
          head + R"(": {"tipo": "cabeza", "direcciones": ["g-h", "g-h", "g-h", "g-h"]},
                                      ")" +
          fx + R"(": {"tipo": "efecto", "direcciones": ["g-w1"], "desplazamiento": [0, 5]},
                                      "p-otra": {"tipo": "cabeza", "direcciones": ["g-w3"]}},
                           "partesOrden": [")" +
          head + R"(", "p-otra"]})"};
  KitParts kit;
  kit.Base = "ferrow";
  // Maps the kit's own graphic numbers to ids. Bodies[3] below, {100, 999, 101, 0}, becomes g-w1,
  // empty, g-w3, empty, and with offsets 2 and -7 that is the ID in body.
  kit.Numbers = {{"100", "g-w1"}, {"101", "g-w3"}, {"200", "g-h"}};
  kit.Anim.Bodies.resize(4);
  kit.Anim.Bodies[3] = {{100, 999, 101, 0}, 2, -7};                 // 999 has no id: an empty direction
  kit.Anim.Bodies[1] = {{555, 0, 0, 0}, 0, 0};                      // no id at all: no part
  kit.Anim.Heads = {{}, {}, {200, 200, 200, 200}, {101, 0, 0, 0}};  // the last one no pack carries
  kit.Anim.FXs.resize(2);
  kit.Anim.FXs[1] = {100, 0, 5};
  const Result<Composed> composed = Compose(game(), "t/juego", std::vector<Pack>{open(parts)}, kit);
  ASSERT_TRUE(composed.has_value()) << composed.error().Text();
  const Table& table = composed->Table;
  EXPECT_EQ(table.Kit, "ferrow");
  EXPECT_EQ(table.Partes.at("cuerpo"), (std::map<std::string, std::string>{{"3", body}}));
  // The kit's head keeps 2. Its head 3 reserved nothing, as no pack carries it, so p-otra gets
  // that number as the next one.
  EXPECT_EQ(table.Partes.at("cabeza"), (std::map<std::string, std::string>{{"2", head}, {"3", "p-otra"}}));
  EXPECT_EQ(table.Partes.at("efecto"), (std::map<std::string, std::string>{{"1", fx}}));
  EXPECT_EQ(composed->Missing, 1);  // g-x names a sheet the pack does not have
  const content::Anim anim = json::Decode<content::Anim>(read("shared/anim.json")).value();
  // The highest body number is 3, so the list has four entries and those below it are blank.
  ASSERT_EQ(anim.Bodies.size(), 4U);
  // The kit's 100 and 101 are gone: the game numbers by orden, so g-w1 is 1, g-w3 is 2 and g-h is
  // 3.
  EXPECT_EQ(anim.Bodies[3].Walk, (content::Directional{1, 0, 2, 0}));
  EXPECT_EQ(anim.Bodies[3].HeadY, -7);
  ASSERT_EQ(anim.Heads.size(), 4U);
  EXPECT_EQ(anim.Heads[2], (content::Directional{3, 3, 3, 3}));
  EXPECT_EQ(anim.Heads[3], (content::Directional{2, 0, 0, 0}));
  ASSERT_EQ(anim.FXs.size(), 2U);
  EXPECT_EQ(anim.FXs[1].Graphic, 1);
  EXPECT_EQ(anim.FXs[1].OffY, 5);

  // A table that names a kit already ignores another.
  KitParts other = kit;
  other.Base = "otro";
  other.Anim.Heads = {{200, 200, 200, 200}};
  const Result<Composed> again = Compose(game(), "t/juego", std::vector<Pack>{open(parts)}, other);
  ASSERT_TRUE(again.has_value());
  // The first run stored the name, so Compose skips the kit altogether and the parts stay as they
  // were.
  EXPECT_EQ(again->Table.Kit, "ferrow");
  EXPECT_EQ(again->Table.Partes, table.Partes);
}

TEST_F(ComposePacks, WritesTheMergedTerrainRulesInGameNumbers) {
  PackPlan a = kA;
  // Graphics here are positions in ids, counted from 1: [1, 3] covers g-a2, g-a1 and g-nada, and
  // [2, 2] is g-a1. The id g-nada has no number in the game.
  a.Terrain = R"({"ids": ["g-a2", "g-a1", "g-nada"], "reglas": [{"base": "a", "terrains": [
      {"id": "agua", "water": true, "graphics": [[1, 3]], "seen": 1}, {"id": "pasto", "graphics": [[2, 2]], "seen": 5}]}]})";
  PackPlan b = kB;
  b.Terrain =
      R"({"ids": ["g-b1"], "reglas": [{"base": "b", "terrains": [{"id": "mar", "water": true, "graphics": [[1, 1]], "seen": 1},
      {"id": "agua", "graphics": [[1, 1]], "seen": 9}]}]})";
  const Result<Composed> composed =
      Compose(game(), "t/juego", std::vector<Pack>{open(a), open(b)}, std::nullopt);
  ASSERT_TRUE(composed.has_value()) << composed.error().Text();
  const terreno::Rules& rules = composed->Rules;
  EXPECT_EQ(rules.Base, "t/juego");
  std::vector<std::string> ids;
  for (const terreno::Terrain& t : *rules.Terrains) ids.push_back(t.ID);
  // The highest seen comes first, and the tie at 1 keeps pack order. Had the agua of t/b won with
  // its 9, it would lead the list.
  EXPECT_EQ(ids, (std::vector<std::string>{"pasto", "agua", "mar"}));  // by seen; a's agua wins over b's
  // Positions 1 to 3 become graphics 2 and 1, joined into the span 1 to 2, with g-nada dropped;
  // g-b1 is graphic 4.
  EXPECT_EQ(composed->Water, (std::vector<terreno::Span>{{1, 2}, {4, 4}}));
  EXPECT_EQ(read("shared/terreno.json"), terreno::Encode(rules).value());
}

TEST_F(ComposePacks, RefusesNoPacksABadTableAndPartNumbersPastTheLimit) {
  KitParts kit;
  // Refused before the table is read or a folder is made.
  EXPECT_EQ(Compose(game(), "t/juego", {}, kit).error().Text(), "un juego de packs usa al menos uno");
  // An unknown format is not the same as no table: Compose stops instead of starting a new one
  // over it.
  put("juego/shared/packs.json", R"({"formato": 2})");
  EXPECT_EQ(Compose(game(), "t/juego", std::vector<Pack>{open(kB)}, std::nullopt).error().Text(),
            "shared/packs.json es del formato 2 y este lee el 1");
  EXPECT_FALSE(files::Exists(game() / "graphics"));

  // Number 65535 is taken, so the body of t/a has no number above it. Numbering comes before the
  // sheets, which is why graphics does not exist afterwards.
  put("juego/shared/packs.json", R"({"formato": 1, "partes": {"cuerpo": {"65535": "p-lleno"}}})");
  const Result<Composed> full = Compose(game(), "t/juego", std::vector<Pack>{open(kA)}, std::nullopt);
  ASSERT_FALSE(full.has_value());
  EXPECT_TRUE(full.error().Text().starts_with("t/a: cuerpo: ")) << full.error().Text();
  EXPECT_FALSE(files::Exists(game() / "graphics"));

  std::filesystem::remove(game() / "shared/packs.json");
  PackPlan unknown = kB;
  // A licence name that is not known is treated as the strictest one, so the game as a whole
  // becomes non-commercial although t/a allows it.
  unknown.Licencia = "mía";
  const Result<Composed> strict =
      Compose(game(), "t/juego", std::vector<Pack>{open(kA), open(unknown)}, std::nullopt);
  ASSERT_TRUE(strict.has_value());
  EXPECT_EQ(strict->Table.Licencia, "CC BY-NC-ND 4.0");
  EXPECT_FALSE(strict->Table.Comercial);
}

}  // namespace
}  // namespace tarvik::packs
