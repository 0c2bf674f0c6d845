/*
 * Builds small archives in a temporary folder and checks what Open, ReadManifest, ReadThumb and
 * Sheets give back for them, good and bad. They are all written under one name, p.skarnpack, so a
 * path stands for whatever was written last and must be read before the next write. pack() makes
 * an archive whose manifest agrees with its entries, while mismatched() lets the two disagree.
 * Failures are mostly judged by their text, so rewording a message or changing which check comes
 * first breaks these tests.
 */
#include "model/packs/pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archive/deflate.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "foundation/text/dense_testing.h"
#include "foundation/text/encoding.h"
#include "sample/pack_archive.h"
#include "sample/ustar.h"

namespace tarvik::packs {
namespace {

using sample::TarEntry;

std::string sha(std::string_view bytes) { return text::Hex(crypto::Sha256Of(bytes)); }

// Hojas and Contenido are left unset because the archive builder fills them from the entries:
// OpensEveryEntryWhereItBelongs expects Hojas to be 2 though nothing here sets it.
Manifest sampleManifest() {
  Manifest m;
  m.Format = 1;
  m.ID = "tarvik/prueba";
  m.Version = "1.2.0";
  m.Nombre = "Prueba";
  m.Usa = {"tarvik/base@1"};
  m.Licencia = "CC0";
  m.Conteos.Cuadros = 2;
  m.Suelos = {{"pasto", "pasto", "Pasto"}};
  return m;
}

// The order carries meaning. The thumbnail stands before the sheets, where ReadThumb finds it, and
// zz.png precedes aa.png so that numbering by position differs from numbering by name: graphic a
// is on sheet 2, which is aa.png. One test also swaps entries 1 and 3 by index.
std::vector<TarEntry> sampleEntries() {
  return {
      {"miniatura.png", "thumb"},
      {"assets.json",
       R"({"orden": ["a", "b", "c"], "cuadros": {"a": [2, 0, 0, 32, 32], "b": [1, 32, 0, 32, 32]},
           "animaciones": {"c": {"cuadros": ["a", "b"], "velocidad": 3}}})"},
      {"hojas/zz.png", "sheet one"},
      {"numeros/ferrow.json", R"({"1": "a", "10": "b"})"},
      {"terreno.json", R"({"ids": ["a"], "reglas": [{"base": "pasto"}]})"},
      {"fichas.json", R"([{"id": "a"}, 7])"},
      {"prefabs/casa.json", "{}"},
      {"hojas/aa.png", "sheet two!"},
  };
}

class PackFiles : public files::TestFolder {
 protected:
  files::Path write(std::string_view name, const std::string& bytes) { return put(name, bytes); }
  files::Path pack(const Manifest& manifest, const std::vector<TarEntry>& entries) {
    return write("p.skarnpack", sample::PackArchive(manifest, entries).value());
  }
  // A manifest claiming the sums of `claimed` over an archive that holds `held`.
  files::Path mismatched(Manifest manifest, const std::vector<TarEntry>& claimed,
                         std::vector<TarEntry> held) {
    manifest.Contenido = sample::PackContentHash(claimed);
    manifest.Hojas = 0;
    for (const TarEntry& e : claimed) manifest.Hojas += e.Name.starts_with("hojas/") ? 1 : 0;
    // The manifest goes first because Open refuses an archive that starts with anything else, and
    // that error would hide the mismatch under test.
    held.insert(held.begin(), TarEntry{"pack.json", json::Encode(manifest, json::kContent).value()});
    return write("p.skarnpack", sample::Ustar(held).value());
  }
  std::string where() { return files::SlashText(root() / "p.skarnpack"); }
};

TEST_F(PackFiles, OpensEveryEntryWhereItBelongs) {
  const files::Path path = pack(sampleManifest(), sampleEntries());
  const Result<Pack> opened = Open(path);
  ASSERT_TRUE(opened.has_value()) << opened.error().Text();
  const Pack& p = *opened;
  EXPECT_EQ(p.Manifest.ID, "tarvik/prueba");
  EXPECT_EQ(p.Manifest.Usa, std::vector<std::string>{"tarvik/base@1"});
  EXPECT_EQ(p.Manifest.Hojas, 2);
  EXPECT_EQ(p.Assets.Orden, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(p.Assets.Cuadros.at("a"), (std::array<int64_t, 5>{2, 0, 0, 32, 32}));
  EXPECT_EQ(p.Assets.Animaciones.at("c").Cuadros, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p.Assets.Animaciones.at("c").Velocidad, 3);
  ASSERT_EQ(p.Numbers.count("ferrow"), 1U);
  EXPECT_EQ(p.Numbers.at("ferrow").at("10"), "b");
  EXPECT_EQ(p.Terrain.IDs, std::vector<std::string>{"a"});
  ASSERT_EQ(p.Terrain.Reglas.size(), 1U);
  EXPECT_EQ(p.Terrain.Reglas[0].Base, "pasto");
  // Records stay raw JSON, so one that is no object, the number 7, is kept as its text instead of
  // being refused.
  ASSERT_EQ(p.Fichas.size(), 2U);
  EXPECT_EQ(p.Fichas[1].Text, "7");
  EXPECT_EQ(p.Thumb, "thumb");
  // Keys are whole entry names, folder and extension included, unlike Numbers, whose key ferrow is
  // cut from numeros/ferrow.json.
  ASSERT_TRUE(p.Prefabs.has_value());
  EXPECT_EQ(p.Prefabs->at("prefabs/casa.json"), "{}");
  // Sheets are numbered by where they stand, not by name.
  EXPECT_EQ(p.SheetSums, (std::vector<std::string>{sha("sheet one"), sha("sheet two!")}));

  std::vector<std::pair<int64_t, std::string>> seen;
  ASSERT_TRUE(p.Sheets([&](int64_t n, files::Reader& r) -> Result<void> {
                 TRY(std::string bytes, files::ReadAll(r));
                 seen.emplace_back(n, std::move(bytes));
                 return {};
               }).has_value());
  EXPECT_EQ(seen, (std::vector<std::pair<int64_t, std::string>>{{1, "sheet one"}, {2, "sheet two!"}}));
  // An error from the visitor comes back as it is, with no archive path put before it.
  const Result<void> stopped =
      p.Sheets([](int64_t, files::Reader&) -> Result<void> { return Fail("parado"); });
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().Text(), "parado");

  EXPECT_EQ(ReadManifest(path).value(), p.Manifest);
  EXPECT_EQ(ReadThumb(path).value(), "thumb");
}

TEST_F(PackFiles, TheContentHashIsOfLinesInArchiveOrder) {
  const std::vector<TarEntry> entries = {{"assets.json", "{}"}, {"hojas/1.png", "xy"}};
  // Each line is the name, a zero byte, the size in decimal, a zero byte, the hash and a newline;
  // both sizes here are 2. The zero bytes are built as one-character strings, because a plain
  // literal would end at its first one.
  const std::string lines = "assets.json" + std::string(1, '\0') + "2" + std::string(1, '\0') + sha("{}") +
                            "\n" + "hojas/1.png" + std::string(1, '\0') + "2" + std::string(1, '\0') +
                            sha("xy") + "\n";
  EXPECT_EQ(sample::PackContentHash(entries), sha(lines));
}

// One row of the refusal table. Message is only a beginning, since the JSON errors go on with
// details that the test does not pin down.
struct Refusal {
  std::string Case;
  std::vector<TarEntry> Entries;  // after a valid manifest over the same entries
  std::string Message;            // after the archive's path and ": "
};

TEST_F(PackFiles, RefusesWhatAPackDoesNotHold) {
  const std::string clean = ": un pack solo tiene archivos con rutas limpias";
  const std::string dense = text::testing::DenseList(R"({"orden": [)", 1'000'001, "]}");
  const std::vector<Refusal> cases = {
      {"folder entry", {{"hojas/", "", sample::kTarFolder}, {"hojas/a.png", "x"}}, "\"hojas/\"" + clean},
      {"link entry", {{"hojas/a.png", "", sample::kTarLink, "x"}}, "\"hojas/a.png\"" + clean},
      {"dot element", {{"./assets.json", "{}"}}, "\"./assets.json\"" + clean},
      {"doubled slash", {{"prefabs//a", "{}"}}, "\"prefabs//a\"" + clean},
      {"dot-dot element", {{"prefabs/../assets.json", "{}"}}, "\"prefabs/../assets.json\"" + clean},
      {"rooted", {{"/assets.json", "{}"}}, "\"/assets.json\"" + clean},
      {"two dots first", {{"..assets.json", "{}"}}, "\"..assets.json\"" + clean},
      {"unknown name", {{"otra.txt", "x"}}, "otra.txt: un archivo que un pack no tiene"},
      {"numbers not json",
       {{"numeros/ferrow.txt", "{}"}},
       "numeros/ferrow.txt: un archivo que un pack no tiene"},
      {"a second manifest", {{"pack.json", "{}"}}, "pack.json: un archivo que un pack no tiene"},
      {"bad json", {{"assets.json", "{"}}, "assets.json: json"},
      // Two megabytes that would parse to 70: refused before a value is made.
      {"dense json",
       {{"assets.json", dense}},
       "assets.json: json: 1000001 values or more: the parsed values pass"},
      // Records are filed beside the sheets' hashing, yet the first fault in the archive is told.
      {"bad json before a sheet and a bad name",
       {{"assets.json", "{"}, {"hojas/a.png", "x"}, {"otra.txt", "x"}},
       "assets.json: json"},
      {"bad name before bad json after a sheet",
       {{"hojas/a.png", "x"}, {"otra.txt", "x"}, {"terreno.json", "["}},
       "otra.txt: un archivo que un pack no tiene"},
      {"bad json after a sheet before an unclean name",
       {{"hojas/a.png", "x"}, {"fichas.json", "{"}, {"/x", "x"}},
       "fichas.json: json"},
      {"unclean name before bad json", {{"/x", "x"}, {"assets.json", "{"}}, "\"/x\"" + clean},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.Case);
    const Result<Pack> opened = Open(pack(sampleManifest(), c.Entries));
    ASSERT_FALSE(opened.has_value());
    EXPECT_TRUE(opened.error().Text().starts_with(where() + ": " + c.Message)) << opened.error().Text();
  }
}

TEST_F(PackFiles, ASecondManifestCannotReplaceTheFirst) {
  Manifest other = sampleManifest();
  other.ID = "otro/pack";
  other.Usa = {"otro/malo@1"};
  std::vector<TarEntry> entries = sampleEntries();
  const files::Path path = pack(sampleManifest(), entries);
  // The same pack with a forged manifest appended after its entries, the hash untouched.
  std::string bytes = files::Read(path).value();
  // A tar archive ends in two zero blocks of 512 bytes. They are dropped here because an entry
  // written after them would lie past the end mark; the forged entry then brings its own header,
  // padding and end.
  bytes.resize(bytes.size() - 1024);
  const std::string forged = json::Encode(other, json::kContent).value();
  bytes += sample::UstarHeader("pack.json", std::ssize(forged)).value() + forged +
           sample::UstarPadding(std::ssize(forged)) + sample::UstarEnd();
  write("p.skarnpack", bytes);
  const Result<Pack> opened = Open(path);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().Text(), where() + ": pack.json: un archivo que un pack no tiene");
}

TEST_F(PackFiles, ChecksFirstEntryFormatSheetCountAndContent) {
  const std::vector<TarEntry> entries = sampleEntries();

  write("p.skarnpack", sample::Ustar(entries).value());
  EXPECT_EQ(Open(root() / "p.skarnpack").error().Text(),
            where() + ": no empieza con pack.json: no es un pack");
  EXPECT_EQ(ReadManifest(root() / "p.skarnpack").error().Text(),
            where() + ": no empieza con pack.json: no es un pack");

  std::vector<TarEntry> swapped = entries;
  // Trades assets.json for numeros/ferrow.json. The entries and the count of two sheets stay the
  // same, so the order alone makes the hash differ.
  std::swap(swapped[1], swapped[3]);
  EXPECT_EQ(Open(mismatched(sampleManifest(), entries, swapped)).error().Text(),
            where() + ": su contenido no es el que dice su manifiesto: está roto");

  std::vector<TarEntry> threeSheets = entries;
  // The manifest claims three sheets and the archive holds two. The hash disagrees as well, so the
  // expected text also shows that the count is checked before it.
  threeSheets.push_back({"hojas/c.png", "3"});
  EXPECT_EQ(Open(mismatched(sampleManifest(), threeSheets, entries)).error().Text(),
            where() + ": tiene 2 hojas y su manifiesto dice 3");

  Manifest format2 = sampleManifest();
  format2.Format = 2;
  const files::Path path = pack(format2, entries);
  EXPECT_EQ(Open(path).error().Text(), where() + ": no es un pack de este formato");
  EXPECT_EQ(ReadManifest(path).error().Text(), where() + ": es un pack del formato 2 y este lee el 1");
}

TEST_F(PackFiles, ReadsTheManifestAloneWhateverItsSize) {
  Manifest big = sampleManifest();
  // Ten thousand characters stretch the manifest over at least 20 tar blocks of 512 bytes, so a
  // reader that took only the first block or two would lose its end.
  big.Resumen = std::string(10000, 'r');
  const files::Path path = pack(big, sampleEntries());
  EXPECT_EQ(ReadManifest(path).value(), Open(path).value().Manifest);

  // A first header that does not add up is no manifest, whatever its name says.
  std::string bytes = files::Read(path).value();
  // Bytes 148 to 155 of a tar header hold its checksum in octal. Byte 150 is changed to another
  // octal digit, so the field still parses as a number but no longer matches the header, whose
  // name is still pack.json.
  bytes[150] = bytes[150] == '7' ? '6' : '7';
  write("p.skarnpack", bytes);
  EXPECT_FALSE(ReadManifest(path).has_value());

  // Cut inside the manifest.
  write("p.skarnpack", files::Read(path).value().substr(0, 600));
  EXPECT_FALSE(ReadManifest(path).has_value());
}

TEST_F(PackFiles, APackIsPlainTar) {
  const std::string plain = sample::PackArchive(sampleManifest(), sampleEntries()).value();
  // Compressed bytes begin with the gzip mark instead of a tar header, so the error is the same as
  // for an archive without a manifest.
  const files::Path path = write("p.skarnpack", archive::Deflate(plain, archive::Wrapping::kGzip).value());
  EXPECT_EQ(Open(path).error().Text(), where() + ": no empieza con pack.json: no es un pack");
  EXPECT_FALSE(ReadManifest(path).has_value());
}

TEST_F(PackFiles, TheThumbnailStandsBeforeTheSheetsAndIsBounded) {
  // Open takes the thumbnail even after a sheet, but ReadThumb finds nothing when a sheet comes
  // before it.
  std::vector<TarEntry> late = {{"hojas/a.png", "x"}, {"miniatura.png", "thumb"}};
  const files::Path path = pack(sampleManifest(), late);
  EXPECT_EQ(Open(path).value().Thumb, "thumb");
  EXPECT_EQ(ReadThumb(path).value(), "");

  // 5 << 20 is 5 MiB, above the 4 MiB of kMaxThumbBytes. Too large a thumbnail gives empty text,
  // not an error, just as a late or absent one does, so a caller of ReadThumb cannot tell the
  // three apart.
  const std::vector<TarEntry> big = {{"miniatura.png", std::string(5 << 20, 'p')}};
  EXPECT_EQ(ReadThumb(pack(sampleManifest(), big)).value(), "");

  const std::vector<TarEntry> none = {{"assets.json", "{}"}};
  EXPECT_EQ(ReadThumb(pack(sampleManifest(), none)).value(), "");
}

}  // namespace
}  // namespace tarvik::packs
