/*
 * Exercises the lock text in both directions, the served hash, the check on a listed pack and the
 * choice of a base's media. Expected texts are spelled out byte by byte, since the served hash
 * depends on that exact form.
 */
#include "online/repos/lock.h"

#include <gtest/gtest.h>

#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"
#include "model/base/base.h"

namespace tarvik::repos {
namespace {

const std::string kA(64, 'a');
const std::string kB(64, 'b');

TEST(Lock, ReadsInOrderAndWritesSortedBackToTheSameEntries) {
  // Mixes what reading tolerates: a comment, an empty line, a CRLF ending, blanks around an entry
  // and a plus sign before a size. None of it survives writing, where "+3" becomes "3".
  const std::string text = "# packs\n\nfile z/b.png " + kB + " 7\r\npack zeta " + kA + "\n  pack alfa_1.x " +
                           kB + "  \nfile a/c.ogg " + kA + " +3\n";
  const auto lock = ParseLock(text);
  ASSERT_TRUE(lock) << lock.error().Text();
  ASSERT_EQ(lock->Packs.size(), 2u);
  EXPECT_EQ(lock->Packs[0].Base, "zeta");
  EXPECT_EQ(lock->Files[0].Path, "z/b.png");
  EXPECT_EQ(lock->Files[1].Size, 3);
  EXPECT_TRUE(lock->Files[1].Pack);
  const std::string written = lock->Bytes();
  EXPECT_EQ(written, "pack alfa_1.x " + kB + "\npack zeta " + kA + "\nfile a/c.ogg " + kA +
                         " 3\nfile z/b.png " + kB + " 7\n");
  const auto again = ParseLock(written);
  ASSERT_TRUE(again);
  // Sorted text must be a fixed point: reading it and writing it again gives the same bytes.
  EXPECT_EQ(again->Bytes(), written);
  EXPECT_EQ(again->Packs[0].Base, "alfa_1.x");
  EXPECT_EQ(again->Files[0].Path, "a/c.ogg");
  EXPECT_EQ(Lock{}.Bytes(), "");
}

TEST(Lock, EachBadLineNamesItsNumberAndReason) {
  struct Row {
    std::string line;
    std::string reason;
  };
  // Each row breaks one rule. "x" is one character short of a base id, the hash followed by "A"
  // has 65 characters, and "1.5" is not an integer.
  const Row rows[] = {
      {"file a/b.png " + kA, "línea no válida"},
      {"pack x " + kA, "base no válida"},
      {"pack ferrow " + kA + "A", "sha256 no válido"},
      {"file a/../b.png " + kA + " 1", "ruta no válida"},
      {"file notas.txt " + kA + " 1", "notas.txt no es un gráfico, sonido ni música"},
      {"file a.png " + std::string(64, 'A') + " 1", "sha256 no válido"},
      {"file a.png " + kA + " -1", "tamaño no válido"},
      {"file a.png " + kA + " 1.5", "tamaño no válido"},
      {"files a.png " + kA + " 1", "línea no válida"},
  };
  for (const Row& row : rows) {
    const auto lock = ParseLock("# a comment\n\n" + row.line + "\npack ok " + kA + "\n");
    ASSERT_FALSE(lock) << row.line;
    EXPECT_EQ(lock.error().Text(), "packs.lock línea 3: " + row.reason);
  }
  // "#" plus 65536 characters makes 65537, one over the limit. Being a comment does not excuse it,
  // because length is tested before comments are skipped.
  const auto longLine = ParseLock("#" + std::string(64 << 10, 'x') + "\n");
  ASSERT_FALSE(longLine);
  EXPECT_TRUE(longLine.error().Text().starts_with("packs.lock línea 1: ")) << longLine.error().Text();
}

TEST(Lock, ServedHashIgnoresOrderAndPackFlags) {
  EXPECT_EQ(Served({}), text::Hex(crypto::Sha256Of(std::string_view())));
  // The two lists differ in order and have each Pack flag inverted, while paths, hashes and sizes
  // agree.
  const std::vector<File> files = {{"b.png", kA, 2, true}, {"a.wav", kB, 1, false}};
  const std::vector<File> other = {{"a.wav", kB, 1, true}, {"b.png", kA, 2, false}};
  EXPECT_EQ(Served(files), Served(other));
  EXPECT_EQ(Served(files), text::Hex(crypto::Sha256Of("file a.wav " + kB + " 1\nfile b.png " + kA + " 2\n")));
}

TEST(Lock, PackCheck) {
  struct Row {
    Pack pack;
    std::string want;  // empty: passes
  };
  // An empty file list passes. The rows that leave Pack out show that Check does not look at the
  // flag.
  const Row rows[] = {
      {{"ferrow", kA, {{"g/1.png", kA, 1, true}}}, ""},
      {{"a_b.c", kA, {}}, ""},
      {{"f", kA, {}}, R"(pack "f": base no válida)"},
      {{"ferrow", "abc", {}}, R"(pack ferrow: hash "abc" no válido)"},
      {{"ferrow", kA, {{"g//1.png", kA, 1}}}, R"(pack ferrow: ruta "g//1.png" no válida)"},
      {{"ferrow", kA, {{"g/1.txt", kA, 1}}}, "pack ferrow: g/1.txt no es un medio válido"},
      {{"ferrow", kA, {{"g/1.png", "x", 1}}}, "pack ferrow: g/1.png no es un medio válido"},
      {{"ferrow", kA, {{"g/1.png", kA, -1}}}, "pack ferrow: g/1.png no es un medio válido"},
  };
  for (const Row& row : rows) {
    const auto checked = row.pack.Check();
    if (row.want.empty()) {
      EXPECT_TRUE(checked) << checked.error().Text();
    } else {
      ASSERT_FALSE(checked) << row.want;
      EXPECT_EQ(checked.error().Text(), row.want);
    }
  }
}

TEST(Lock, PackFilesAreTheDistributableMediaOfABase) {
  base::Base b;
  b.Manifest.ID = "ferrow";
  // Only the graficos entries qualify: the map is not media, and server/cara.png and tests/t.wav
  // stay out in spite of their media extensions. The images are given in reverse to show that the
  // result is ordered.
  b.Files = {{"graficos/2.png", {kA, 5}},
             {"graficos/1.png", {kB, 4}},
             {"mapas/1.map", {kA, 3}},
             {"server/cara.png", {kA, 2}},
             {"tests/t.wav", {kA, 1}}};
  const std::vector<File> want = {{"graficos/1.png", kB, 4, true}, {"graficos/2.png", kA, 5, true}};
  EXPECT_EQ(PackFiles(b), want);
  const PackID id = PackOf(b);
  EXPECT_EQ(id.Base, "ferrow");
  EXPECT_EQ(id.Served, Served(want));
}

}  // namespace
}  // namespace tarvik::repos
