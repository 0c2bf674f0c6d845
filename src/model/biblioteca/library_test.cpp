/*
 * Tests the library against small folders written to disk, along with the id, licence,
 * folder-table and location helpers. The fixture writes a root record and a single folder index;
 * each test adds the id table, graphic indexes or broken files it needs. Several tests replace a
 * file between two calls on one open library, so they also pin down which results are kept and
 * which are read again. The order of those steps matters, and a fresh library is opened where a
 * kept result would hide the next case.
 */
#include "model/biblioteca/library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/crypto/sha256.h"
#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "model/biblioteca/folders.h"
#include "model/biblioteca/licences.h"
#include "model/biblioteca/mod_index.h"
#include "support/variable.h"

namespace tarvik::biblioteca {
namespace {

// The id table's bytes for (id, folder byte) pairs, sorted as the library expects.
std::string idTable(std::vector<std::pair<std::string, uint8_t>> entries) {
  // The library searches by packed key, so the records must be in key order, not in the order
  // given. KeyOf is dereferenced unchecked here, so a caller must pass valid ids.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return *KeyOf(a.first) < *KeyOf(b.first); });
  std::string out = "BIBIDS1\n";
  const uint32_t n = uint32_t(entries.size());
  // Writes the count low byte first, as the reader expects: 204 entries give CC 00 00 00.
  for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xff);
  for (const auto& [id, byte] : entries) {
    const auto key = *KeyOf(id);
    out.append(reinterpret_cast<const char*>(key.data()), key.size());
    out += char(byte);
  }
  return out;
}

void setLibrary(const char* value) { testsupport::SetVariable("VEXAL_BIBLIOTECA", value); }

class LibraryTest : public files::TestFolder {
 protected:
  // The position of each folder here is what the id table's folder byte refers to: 0 is
  // terreno/pasto, 3 is construcciones/puentes and 4 is prefabs. Keep the order when adding
  // folders, or the expected places change.
  void SetUp() override {
    Root root{.Version = 1, .Mods = {"ferrow"}};
    for (const char* ruta : {"terreno/pasto", "terreno/agua", "naturaleza/arboles", "construcciones/puentes"})
      root.Carpetas.push_back({.Ruta = ruta, .Fichas = 1});
    // terreno/agua is listed but empty, so Under must leave it out, and it has no index file to
    // load.
    root.Carpetas[1].Fichas = 0;
    // prefabs also has a count of 0, yet Under must list it.
    root.Carpetas.push_back({.Ruta = "prefabs"});
    put("biblioteca.json", json::Encode(root).value());
    Index pasto{.Carpeta = "terreno/pasto"};
    pasto.Fichas.push_back({.Id = "a-00000000000a", .Nombre = "Pasto", .Carpeta = "terreno/pasto"});
    put("terreno/pasto/indice.json", json::Encode(pasto).value());
  }
  // Failure is reported here and gives null, so a test that goes on to use the pointer relies on
  // the root record being readable.
  std::unique_ptr<Library> open() {
    auto library = Library::Open(root());
    EXPECT_TRUE(library) << library.error().Text();
    return library ? std::move(*library) : nullptr;
  }
};

TEST(IDs, ValidKindAndPartID) {
  // The bad rows each break one rule: a digit short, an unknown kind, a wrong separator, a
  // character that is not hexadecimal, and no text at all.
  const std::pair<std::string_view, bool> ids[] = {{"a-0123456789ab", true},  {"g-0123456789AB", true},
                                                   {"p-ffffffffffff", true},  {"a-0123456789a", false},
                                                   {"b-0123456789ab", false}, {"a_0123456789ab", false},
                                                   {"a-0123456789ag", false}, {"", false}};
  for (const auto& [id, valid] : ids) {
    EXPECT_EQ(Valid(id), valid) << id;
    EXPECT_EQ(Kind(id), valid ? std::string(id.substr(0, 1)) : "") << id;
  }
  // The hashed text is spelled out by hand so that a change to the joining shows up; such a change
  // would give existing parts new ids.
  const std::string hashed = text::Hex(crypto::Sha256Of("efecto,a-0123456789ab")).substr(0, 12);
  const ID one[] = {"a-0123456789ab"};
  EXPECT_EQ(PartID("efecto", one, {}), "p-" + hashed);
  // The empty second id must still leave its field, seen as two commas in a row, so that the same
  // ids in other slots do not hash alike.
  const ID four[] = {"a-000000000001", "", "a-000000000003", "a-000000000004"};
  const int64_t numbers[] = {7, -2};
  EXPECT_EQ(PartID("cuerpo", four, numbers),
            "p-" + text::Hex(crypto::Sha256Of("cuerpo,a-000000000001,,a-000000000003,a-000000000004,7,-2"))
                       .substr(0, 12));
}

TEST(Licences, StrictestCountsTwoRights) {
  // The answer need not be one of the names given: "CC0" with "MIT" gives "CC BY-NC-ND 4.0". Names
  // match by exact case, so "cc0" gets that same answer, while an empty list gives empty text.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"CC BY 4.0", "CC BY-SA 4.0"}, "CC BY 4.0"},
      {{"GPL-3.0-or-later", "CC BY-NC 4.0"}, "CC BY-NC 4.0"},
      {{"CC BY-NC 4.0", "CC BY-NC-SA 4.0"}, "CC BY-NC 4.0"},
      {{"CC0", "MIT"}, "CC BY-NC-ND 4.0"},
      {{"CC BY-NC-ND 4.0"}, "CC BY-NC-ND 4.0"},
      {{"cc0"}, "CC BY-NC-ND 4.0"},
      {{}, ""},
  };
  for (const auto& [names, want] : cases) EXPECT_EQ(Strictest(names), want) << names.size();
  EXPECT_EQ(FindLicence("cc0"), nullptr);
}

TEST_F(LibraryTest, ModIndexesAnswerBothWaysAndSaveInKeyTextOrder) {
  // Two graphics share one id, with 7 listed before 3, so the expected 3 shows that the lowest
  // number answers and not the first listed.
  ModIndex index(
      "ferrow",
      {{7, "a-000000000001"}, {3, "a-000000000001"}, {12332, "a-000000000002"}, {2547, "a-000000000003"}});
  // Tables are copied; the copy builds its own reverse map.
  const ModIndex copy = index;  // NOLINT(performance-unnecessary-copy-initialization): the copy is under test
  EXPECT_EQ(copy.Graphic("a-000000000001"), 3);
  EXPECT_EQ(index.Graphic("a-000000000001"), 3);
  EXPECT_EQ(index.IDOf(99), std::nullopt);
  ASSERT_TRUE(index.Save(root() / "mods" / "ferrow.json"));
  // Keys are ordered as text, not as numbers, which is why 12332 comes before 2547 and 3 before 7.
  EXPECT_EQ(
      files::Read(root() / "mods" / "ferrow.json").value(),
      R"({"base":"ferrow","graphics":{"12332":"a-000000000002","2547":"a-000000000003","3":"a-000000000001","7":"a-000000000001"}})");
  auto library = open();
  const Resolver& resolver = library->Resolver();
  EXPECT_EQ(resolver.IDOf("ferrow", 2547), "a-000000000003");
  EXPECT_EQ(resolver.Graphic("ferrow", "a-000000000001"), 3);
  EXPECT_EQ(resolver.IDOf("ferrow", 4), std::nullopt);
  // This first miss makes the library remember that mirrak has no index, which the check after the
  // later save depends on.
  EXPECT_EQ(resolver.IDOf("mirrak", 3), std::nullopt);
  EXPECT_EQ(resolver.IDOf("../mods/ferrow", 3), std::nullopt);  // a name that climbs has no index
  ASSERT_TRUE(index.Save(root() / "mods" / "mirrak.json"));
  EXPECT_EQ(resolver.IDOf("mirrak", 3), std::nullopt);  // absent for the library's life
  // LoadModIndex is called directly here, so its error shows; through the resolver a broken index
  // would just give no answer.
  put("mods/bad.json", "{");
  EXPECT_TRUE(LoadModIndex(root() / "mods" / "bad.json")
                  .error()
                  .Text()
                  .starts_with("biblioteca: " + files::SlashText(root() / "mods" / "bad.json") + ": "));
  // A file that cannot be read gives the system's error as it is.
  const auto unread = LoadModIndex(root() / "mods" / "none.json");
  EXPECT_TRUE(unread.error().Is(kNotFound));
  EXPECT_EQ(unread.error().Text(),
            files::ReadBeneath(root() / "mods", "none.json", files::kDataCap).error().Text());
}

TEST_F(LibraryTest, OpenFailsWithoutRootOrOfAnotherVersion) {
  auto missing = Library::Open(root() / "nada");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Text().starts_with("no hay una biblioteca en " +
                                                 files::SlashText(root() / "nada") + " (make biblioteca): "));
  // The wrapped error must still be recognisable as not found, not only carry the text.
  EXPECT_TRUE(missing.error().Is(kNotFound));
  put("biblioteca.json", R"({"version": 2})");
  EXPECT_EQ(Library::Open(root()).error().Text(),
            "biblioteca: la de " + files::SlashText(root()) + " es de la versión 2 y esta lee la 1");
  // A version of the wrong type fails in decoding, before the version comparison, and so gets the
  // decoder's wrapped message.
  put("biblioteca.json", R"({"version": "uno"})");
  EXPECT_TRUE(Library::Open(root()).error().Text().starts_with("biblioteca: biblioteca.json: "));
}

TEST_F(LibraryTest, IdTableIsCheckedThenSearchedInPlace) {
  auto library = open();
  EXPECT_TRUE(library->Where("a-00000000000a").error().Is(kNotFound));  // read again next time
  // Too short to hold the 12-byte head, though it begins with the right 8 bytes.
  put("ids.bin", "BIBIDS1\n\x00\x00");
  EXPECT_EQ(library->Where("a-00000000000a").error().Text(), "biblioteca: ids.bin no es de esta versión");
  // A count of 0 is a valid table, so the load succeeds and is kept; the id is then simply
  // missing.
  put("ids.bin", idTable({}));
  EXPECT_EQ(library->Where("a-00000000000a").error().Text(),
            "no hay un asset a-00000000000a en la biblioteca");

  // The empty table is now held in memory, so only a new library will read the files that follow.
  library = open();
  // One byte too many, 13 where a count of 0 calls for exactly 12, is refused just like a short
  // file.
  put("ids.bin", idTable({}) + "x");
  EXPECT_EQ(library->Where("a-00000000000a").error().Text(), "biblioteca: ids.bin cortado");
  // One record makes 20 bytes; keeping 19 cuts off its folder byte.
  put("ids.bin", idTable({{"a-000000000001", 0}}).substr(0, 19));
  EXPECT_EQ(library->Where("a-00000000000a").error().Text(), "biblioteca: ids.bin cortado");
  // N near 2^32: 12 + 8 × N must not wrap in 32 bits.
  put("ids.bin", std::string("BIBIDS1\n\x00\x00\x00\x20", 12));
  // The count reads as 0x20000000, and 8 times that is 2^32. In 32 bits it would become 0, and
  // this 12-byte file would pass as whole.
  EXPECT_EQ(library->Where("a-00000000000a").error().Text(), "biblioteca: ids.bin cortado");

  // Folder byte 131 is 128 + 3, a frame in folder 3; byte 9 is past the root's five folders.
  std::vector<std::pair<std::string, uint8_t>> entries{
      {"a-00000000000a", 0}, {"a-0000000000ff", 131}, {"g-000000000001", 0}, {"p-000000000001", 9}};
  // Steps of 7 leave gaps between the ids, and the folder cycles from 0 to 3, so a search that
  // lands on a neighbouring record gives the wrong folder.
  for (int i = 0; i < 200; ++i) entries.push_back({fmt::format("a-{:012x}", 0x100 + i * 7), uint8_t(i % 4)});
  put("ids.bin", idTable(entries));
  // The upper-case digit packs to the same key as the lower-case one.
  const auto own = library->Where("a-00000000000A");
  ASSERT_TRUE(own) << own.error().Text();
  EXPECT_EQ(own->Folder, "terreno/pasto");
  EXPECT_TRUE(own->Own);
  const auto frame = library->Where("a-0000000000ff");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Folder, "construcciones/puentes");
  EXPECT_FALSE(frame->Own);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(library->Where(fmt::format("a-{:012x}", 0x100 + i * 7)).value().Folder,
              library->Root().Carpetas[i % 4].Ruta);
  // 0x101 falls between the stored 0x100 and 0x107, so the search stops on a record that must then
  // be compared for equality.
  EXPECT_FALSE(library->Where(fmt::format("a-{:012x}", 0x101)));
  // The id is in the table, but a folder number out of range is reported as a missing asset.
  EXPECT_EQ(library->Where("p-000000000001").error().Text(),
            "no hay un asset p-000000000001 en la biblioteca");
  EXPECT_EQ(library->Where("a-00000000000").error().Text(), "no hay un asset a-00000000000 en la biblioteca");

  EXPECT_EQ(library->Asset("a-0000000000ff").error().Text(),
            "a-0000000000ff es un cuadro de otros assets de construcciones/puentes, sin ficha propia");
  EXPECT_EQ(library->Asset("a-00000000000a").value().Nombre, "Pasto");
  // Where accepts this spelling, but the folder's own lookup compares the id as text and does not.
  EXPECT_EQ(library->Asset("a-00000000000A").error().Text(),
            "biblioteca: a-00000000000A no está en terreno/pasto");
}

TEST_F(LibraryTest, FoldersByPath) {
  auto library = open();
  // Only terreno/pasto is named because terreno/agua holds nothing.
  EXPECT_EQ(library->Folder("terreno").error().Text(), "terreno tiene subcarpetas: terreno/pasto");
  EXPECT_EQ(library->Folder("/terreno/pasto/").value()->Carpeta, "terreno/pasto");
  EXPECT_EQ(library->Folder("terreno/pastos").error().Text(), "no hay una carpeta \"terreno/pastos\"");
  // A known folder passes the table check, so the error comes from reading its absent index.
  EXPECT_TRUE(library->Folder("terreno/agua").error().Is(kNotFound));
  put("naturaleza/arboles/indice.json", "[");
  EXPECT_TRUE(
      library->Folder("naturaleza/arboles").error().Text().starts_with("biblioteca: naturaleza/arboles: "));
  put("naturaleza/arboles/indice.json", "{}");
  EXPECT_TRUE(library->Folder("naturaleza/arboles"));  // a failed load keeps nothing

  EXPECT_TRUE(InFolder("terreno/pasto", ""));
  EXPECT_TRUE(InFolder("terreno/pasto", "/terreno/"));
  // A shared beginning is not enough: the match must end at a slash or at the end of the path.
  EXPECT_FALSE(InFolder("terreno/pastos", "terreno/pasto"));
  EXPECT_FALSE(IsFolder(""));
  EXPECT_TRUE(IsFolder("terreno"));
  EXPECT_FALSE(IsFolder("terr"));
  EXPECT_EQ(library->Under(""), (std::vector<std::string>{"terreno/pasto", "naturaleza/arboles",
                                                          "construcciones/puentes", "prefabs"}));
  EXPECT_EQ(library->Under("/naturaleza"), std::vector<std::string>{"naturaleza/arboles"});
}

TEST(KnownFolders, TableRowsAreWhole) {
  const auto folders = KnownFolders();
  // The row count is fixed here, so adding or removing a folder means changing this number as
  // well.
  ASSERT_EQ(folders.size(), 71u);
  for (const auto& row : folders) {
    EXPECT_FALSE(row.Descripcion.empty()) << row.Ruta;
    EXPECT_TRUE(row.Palabras.size() >= 1 && row.Palabras.size() <= 6) << row.Ruta;
    for (const auto word : row.Palabras)
      EXPECT_TRUE(std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
          << row.Ruta << " " << word;
  }
  EXPECT_EQ(FindKnownFolder("terreno/pasto")->Descripcion, "suelo de pasto o hierba");
  EXPECT_EQ(FindKnownFolder("por-revisar")->Palabras.size(), 1u);
}

TEST(Locate, SettingWinsThenFirstFolderWithRoot) {
  setLibrary("/nowhere/at/all");
  // The path comes back with no folders to choose from, which shows that the setting alone
  // decides.
  EXPECT_EQ(Locate({}), files::FromUtf8("/nowhere/at/all"));
  // An empty setting counts as none, so the search moves on to the folders given.
  setLibrary("");
  EXPECT_EQ(Locate({files::FromUtf8("/nowhere")}), files::Path());
  EXPECT_EQ(DefaultDirs(std::nullopt).size(), 1u);
  EXPECT_EQ(DefaultDirs(files::FromUtf8("/c")).back(), files::FromUtf8("/c") / "vexal" / "biblioteca");
}

}  // namespace
}  // namespace tarvik::biblioteca
