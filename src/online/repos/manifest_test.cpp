/*
 * Pins down the canonical bytes of a version, the checks with their exact messages, the path rules
 * and the strict decoding. Most tests start from example(), a version that passes Check, and alter
 * one thing, so a failure can be traced to that change.
 */
#include "online/repos/manifest.h"

#include <gtest/gtest.h>

#include "foundation/json/reader.h"
#include "foundation/text/dense_testing.h"
#include "foundation/text/quote.h"

namespace tarvik::repos {
namespace {

const std::string kA(64, 'a');
const std::string kDigits = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The files must stay in path order with valid hashes, because other tests count on this record
// passing Check. The author's name carries "<", "&" and ">" to show that they are written
// unescaped.
Manifest example() {
  Manifest m;
  m.Project = "equipo/mundo-1";
  m.Message = "Primera versión\nCon mapas";
  m.Author = {"equipo", "Equipo <a&b>"};
  m.Time = "2025-05-01T12:00:00Z";
  m.Files = {{"graficos/1.png", kA, 1234, true}, {"mapas/1.map", kDigits, 10, false}};
  return m;
}

TEST(Manifest, CanonicalBytesAreExactlyThePublishedLine) {
  // The empty Commit is absent and the second file has no "pack" key, since both fields are
  // omitted when zero, while the empty parents list is still written as []. The \n inside the raw
  // string is the two-character JSON escape.
  const std::string want =
      R"({"project":"equipo/mundo-1","parents":[],"message":"Primera versión\nCon mapas","author":{"account":"equipo","name":"Equipo <a&b>"},"time":"2025-05-01T12:00:00Z","files":[{"path":"graficos/1.png","sha256":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","size":1234,"pack":true},{"path":"mapas/1.map","sha256":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef","size":10}]})";
  EXPECT_EQ(example().Canonical(), want);
  EXPECT_TRUE(example().Check());
}

TEST(Manifest, CanonicalFormOfEmptyListsCommitAndEscapes) {
  Manifest m = example();
  m.Files.clear();
  m.Message = "a\tb\x01<>&\xe2\x80\xa8 \"\\\xff";
  EXPECT_EQ(
      m.Canonical(),
      R"({"project":"equipo/mundo-1","parents":[],"message":"a\tb\u0001<>&\u2028 \"\\\ufffd","author":{"account":"equipo","name":"Equipo <a&b>"},"time":"2025-05-01T12:00:00Z","files":[]})");
  m.Commit = "tree 1";
  m.Parents = {kA};
  EXPECT_NE(m.Canonical().find(R"("parents":["aaaa)"), std::string::npos);
  // Once set, commit appears just before files, following the order in Fields.
  EXPECT_NE(m.Canonical().find(R"(,"commit":"tree 1","files":[])"), std::string::npos);
  EXPECT_EQ(m.ID().size(), 64u);
}

TEST(Manifest, OrderOfFilesChangesTheIdentifierAndOnlyTheOrderedOnePasses) {
  Manifest swapped = example();
  std::swap(swapped.Files[0], swapped.Files[1]);
  EXPECT_NE(swapped.ID(), example().ID());
  const auto problem = swapped.Check();
  ASSERT_FALSE(problem);
  // The message names the later entry of the pair: "graficos/1.png" is at fault for coming after
  // "mapas/1.map".
  EXPECT_EQ(problem.error().Text(), "graficos/1.png: los archivos tienen que ir ordenados y sin repetir");
  EXPECT_EQ(SortFiles(swapped.Files), example().Files);
  EXPECT_EQ(swapped.Files[0].Path, "mapas/1.map");  // the input stays as it was
}

TEST(Manifest, CheckRefusesEachFieldWithItsMessage) {
  struct Row {
    void (*change)(Manifest&);
    std::string want;
  };
  // File rows alter the second file, so the first one passes and the message must name the second.
  // Copying the first file's path to it gives a duplicate, which the ordering check refuses. "eq"
  // fails as an owner for having two characters, and "mun_do" for its underscore.
  const Row rows[] = {
      {[](Manifest& m) { m.Project = "eq/mundo-1"; }, R"(proyecto "eq/mundo-1": tiene que ser dueño/nombre)"},
      {[](Manifest& m) { m.Project = "equipo/mun_do"; },
       R"(proyecto "equipo/mun_do": tiene que ser dueño/nombre)"},
      {[](Manifest& m) { m.Project = "equipo/a/b"; }, R"(proyecto "equipo/a/b": tiene que ser dueño/nombre)"},
      {[](Manifest& m) { m.Project = "equipo"; }, R"(proyecto "equipo": tiene que ser dueño/nombre)"},
      {[](Manifest& m) { m.Parents = {"ABC"}; }, R"(versión padre "ABC" no es un sha256)"},
      {[](Manifest& m) { m.Files[1].SHA256 = "xyz"; }, R"(mapas/1.map: sha256 "xyz" no válido)"},
      {[](Manifest& m) { m.Files[1].Size = -1; }, "mapas/1.map: tamaño negativo"},
      {[](Manifest& m) { m.Files[1].Pack = true; },
       "mapas/1.map: solo los gráficos, sonidos y música pueden venir de un pack"},
      {[](Manifest& m) { m.Files[1].Path = "graficos/1.png"; },
       "graficos/1.png: los archivos tienen que ir ordenados y sin repetir"},
      {[](Manifest& m) { m.Files[1].Path = "mapas//1.map"; }, R"(ruta "mapas//1.map" no válida)"},
  };
  for (const Row& row : rows) {
    Manifest m = example();
    row.change(m);
    const auto problem = m.Check();
    ASSERT_FALSE(problem) << row.want;
    EXPECT_EQ(problem.error().Text(), row.want);
  }
  // The first time lacks the "T" and the second lacks a zone; RFC 3339 as read here needs both.
  for (const char* time : {"2025-05-01 12:00:00Z", "2025-05-01T12:00:00"}) {
    Manifest m = example();
    m.Time = time;
    const auto problem = m.Check();
    ASSERT_FALSE(problem);
    EXPECT_TRUE(problem.error().Text().starts_with(fmt::format("fecha \"{}\": ", time)))
        << problem.error().Text();
    // The parser's error is kept as a cause, not only quoted in the text.
    EXPECT_FALSE(problem.error().Causes().empty());
  }
  // A fraction of a second and a numeric offset are both allowed.
  Manifest zoned = example();
  zoned.Time = "2025-05-01T12:00:00.25+02:00";
  EXPECT_TRUE(zoned.Check());
}

TEST(Manifest, PathsThatMayNotBeInAProject) {
  const char* invalid[] = {"", "/a", "a\\b", "a//b", "a/", "./a", "a/./b", "a/../b", ".."};
  for (const char* path : invalid) {
    const auto ok = PathOK(path);
    ASSERT_FALSE(ok) << path;
    EXPECT_EQ(ok.error().Text(), fmt::format("ruta {} no válida", text::Q(path)));
  }
  // The length is given explicitly, because a plain C string would end at the zero byte and arrive
  // as the valid path "a".
  EXPECT_EQ(PathOK(std::string("a\0b", 3)).error().Text(), R"(ruta "a\x00b" no válida)");
  // The hidden-file rule applies to any segment, not just the first or the last.
  for (const char* path : {".git/config", "mapas/.env", ".hidden"}) {
    const auto ok = PathOK(path);
    ASSERT_FALSE(ok) << path;
    EXPECT_EQ(ok.error().Text(), fmt::format("ruta {}: no se suben archivos ocultos", text::Q(path)));
  }
  for (const char* path : {".gitignore", "mapas/.gitignore", ".tarvik/x/y.toml", "a/b.c"}) {
    EXPECT_TRUE(PathOK(path)) << path;
  }
}

TEST(Manifest, ParseIsStrictAndStillReturnsWhatItRead) {
  Manifest read;
  ASSERT_TRUE(Parse(example().Canonical(), read));
  EXPECT_EQ(read, example());

  std::string extra = example().Canonical();
  // Position 1 is just after the opening brace, so the unknown key becomes the first one of a
  // valid object.
  extra.insert(1, R"("extra":1,)");
  // Filled beforehand, so that the comparison with an empty Manifest below proves that a decoding
  // failure clears it.
  read = example();
  const auto refused = Parse(extra, read);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Text().starts_with("manifiesto: ")) << refused.error().Text();
  EXPECT_NE(refused.error().Text().find("extra"), std::string::npos);
  EXPECT_EQ(read, Manifest{});

  // Keys in another letter case still match; a failed check keeps the decoded record.
  const auto checked = Parse(R"({"PROJECT":"x","time":"2025-05-01T12:00:00Z"})", read);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().Text(), R"(proyecto "x": tiene que ser dueño/nombre)");
  // Here decoding succeeded and only Check failed, so the record remains available to the caller.
  EXPECT_EQ(read.Project, "x");
}

// A project's versions come from the service, up to 16 MiB each: a list of zeros that would take
// far more once parsed is refused before its values are made.
TEST(Manifest, ADenseVersionIsRefusedBeforeItsValuesAreMade) {
  Manifest read = example();
  const auto refused = Parse(text::testing::DenseList(R"({"files": [)", 2'000'000, "]}"), read);
  ASSERT_FALSE(refused);
  // The budget error must still be recognizable by its kind after Parse wraps it with the
  // "manifiesto" prefix.
  EXPECT_TRUE(refused.error().Is(json::kTooLarge)) << refused.error().Text();
  EXPECT_TRUE(refused.error().Text().starts_with("manifiesto: ")) << refused.error().Text();
  EXPECT_EQ(read, Manifest{});
}

}  // namespace
}  // namespace tarvik::repos
