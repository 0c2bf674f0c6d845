/*
 * Checks the pack table from both sides: as a file and as a set of lookups. The file tests work in
 * a temporary folder and cover the exact bytes written, links at the table's name, and the
 * messages for input that is refused. The lookup tests fill a table in memory and cover
 * references, missing entries, and the life of the reverse index, including its first use from
 * several threads.
 */
#include "model/packs/table.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::packs {
namespace {

class TableFiles : public files::TestFolder {};

// The exact form Encode gives: one space of indent, a final newline, and <, & and > written as
// escapes. Map keys stand in text order, so x10 comes before x9 and 11 before 2; any other order
// would break the byte comparison.
const std::string kTableText = R"({
 "formato": 1,
 "juego": "tarvik/juego",
 "kit": "ferrow",
 "licencia": "CC BY 4.0",
 "comercial": true,
 "packs": [
  {
   "id": "tarvik/a\u003c\u0026\u003e",
   "version": "1.0.0",
   "contenido": "abc",
   "licencia": "CC0",
   "hoja": 3,
   "hojas": 2
  }
 ],
 "graficos": {
  "x10": 2,
  "x9": 1
 },
 "partes": {
  "cabeza": {},
  "cuerpo": {
   "1": "c1",
   "10": "c10",
   "11": "c11",
   "2": "c2"
  }
 }
}
)";

TEST_F(TableFiles, SavesAndLoadsByteForByte) {
  put("shared/packs.json", kTableText);
  const Result<Table> table = LoadTable(root());
  ASSERT_TRUE(table.has_value()) << table.error().Text();
  // Ref shows that the escapes were decoded, and the comparison after saving shows that they are
  // written again.
  EXPECT_EQ(table->Packs.at(0).Ref(), "tarvik/a<&>@1.0.0");
  EXPECT_EQ(table->Part("cuerpo", "c10"), 10);
  ASSERT_TRUE(table->Save(root()).has_value());
  EXPECT_EQ(files::Read(root() / "shared/packs.json").value(), kTableText);

  Table empty;
  empty.Juego = "j";
  // kit is missing from the expected text because an empty one is omitted, while an empty licencia
  // is still written.
  EXPECT_EQ(empty.Encode().value(),
            "{\n \"formato\": 1,\n \"juego\": \"j\",\n \"licencia\": \"\",\n \"comercial\": false,\n "
            "\"packs\": [],\n"
            " \"graficos\": {},\n \"partes\": {}\n}\n");
}

TEST_F(TableFiles, SavingReplacesALinkRatherThanWritingThroughIt) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  const files::Path outside = put("outside.json", "keep");
  std::filesystem::create_directories(root() / "game/shared");
  std::filesystem::create_symlink(outside, root() / "game/shared/packs.json");
  Table table;
  table.Juego = "j";
  ASSERT_TRUE(table.Save(root() / "game").has_value());
  // The rename replaces the link itself, so the file it pointed to keeps its contents.
  EXPECT_EQ(files::Read(outside).value(), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(root() / "game/shared/packs.json"));
  EXPECT_EQ(LoadTable(root() / "game").value().Juego, "j");
}

// A cloned game's table may be a link: one out of the game is not read as its table.
TEST_F(TableFiles, LoadingRefusesALinkOutOfTheGame) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  const files::Path outside = put("otro/shared/packs.json", kTableText);
  std::filesystem::create_directories(root() / "game/shared");
  std::filesystem::create_symlink(outside, root() / "game/shared/packs.json");
  const Result<Table> table = LoadTable(root() / "game");
  ASSERT_FALSE(table.has_value()) << table->Juego;
  // The file is there but refused, so the error must not be the one that says the game has no
  // packs.
  EXPECT_FALSE(table.error().Is(kNotPacks));
}

TEST_F(TableFiles, RefusesWhatItCannotRead) {
  const Result<Table> none = LoadTable(root());
  ASSERT_FALSE(none.has_value());
  EXPECT_TRUE(none.error().Is(kNotPacks));
  EXPECT_EQ(none.error().Text(), "el juego no está hecho de packs");

  // The part numbers fail for different reasons: 999999999 is too long, 65536 is out of range, -1
  // has a character that is not a digit, 07 has a leading zero, and the last is empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"formato": 2})", "shared/packs.json es del formato 2 y este lee el 1"},
      {R"({"formato": 1, "graficos": [}")", "shared/packs.json: json"},
      {R"({"formato": 1, "partes": {"cuerpo": {"999999999": "a"}}})",
       "shared/packs.json: partes: cuerpo: \"999999999\""},
      {R"({"formato": 1, "partes": {"cuerpo": {"65536": "a"}}})",
       "shared/packs.json: partes: cuerpo: \"65536\""},
      {R"({"formato": 1, "partes": {"arma": {"-1": "a"}}})", "shared/packs.json: partes: arma: \"-1\""},
      {R"({"formato": 1, "partes": {"arma": {"07": "a"}}})", "shared/packs.json: partes: arma: \"07\""},
      {R"({"formato": 1, "partes": {"arma": {"": "a"}}})", "shared/packs.json: partes: arma: \"\""},
  };
  for (const auto& [bytes, message] : cases) {
    SCOPED_TRACE(bytes);
    const Result<Table> table = DecodeTable(bytes);
    ASSERT_FALSE(table.has_value());
    // Only the start is compared, so the JSON parser's own wording can change without breaking the
    // test.
    EXPECT_TRUE(table.error().Text().starts_with(message)) << table.error().Text();
  }
  // Both ends of the range are accepted.
  const Result<Table> edge = DecodeTable(R"({"formato": 1, "partes": {"arma": {"0": "a", "65535": "b"}}})");
  ASSERT_TRUE(edge.has_value()) << edge.error().Text();
  EXPECT_EQ(edge->Part("arma", "b"), 65535);
}

TEST(Table, LooksUpOnlyItsOwnGameUnlessAskedForAny) {
  Table table;
  table.Juego = "tarvik/juego";
  table.Graficos = {{"a", 1}, {"b", 7}};
  table.Partes["casco"]["3"] = "h";
  // The first two have an empty id part, which counts as this game; the last shows that the
  // version plays no part in the match.
  for (const std::string_view mine : {"", "@2", "tarvik/juego", "tarvik/juego@9.9.9"}) {
    SCOPED_TRACE(mine);
    EXPECT_EQ(table.Graphic(mine, "b"), 7);
    EXPECT_EQ(table.ID(mine, 1), "a");
  }
  EXPECT_EQ(table.Graphic("otro/juego@1", "b"), std::nullopt);
  EXPECT_EQ(table.ID("otro/juego@1", 1), std::nullopt);
  // AnyBase returns a temporary, which this const reference keeps alive to the end of the test; it
  // borrows table, which must outlive it.
  const biblioteca::Resolver& any = table.AnyBase();
  EXPECT_EQ(any.Graphic("otro/juego@1", "b"), 7);
  EXPECT_EQ(any.IDOf("otro/juego@1", 7), "b");
  EXPECT_EQ(any.IDOf("", 8), std::nullopt);
  EXPECT_EQ(table.ID("", 2), std::nullopt);
  EXPECT_EQ(table.Graphic("", "c"), std::nullopt);
  EXPECT_EQ(table.Part("casco", "h"), 3);
  EXPECT_EQ(table.Part("casco", "a"), std::nullopt);
  EXPECT_EQ(table.Part("arma", "h"), std::nullopt);
  // An empty list has nothing unnumbered, so it can be drawn.
  EXPECT_TRUE(table.Draws({}));
  const std::vector<std::string> both{"a", "b"}, oneMissing{"a", "z"};
  EXPECT_TRUE(table.Draws(both));
  EXPECT_FALSE(table.Draws(oneMissing));

  // The index reflects the numbers at the first reverse lookup; a copy starts its own.
  Table copy = table;
  // Added after table has built its index but before copy builds its own. Had the copy taken over
  // the built index, the lookup of 9 in it would find nothing.
  copy.Graficos["c"] = 9;
  EXPECT_EQ(table.AnyID(9), std::nullopt);
  EXPECT_EQ(copy.AnyID(9), "c");
}

TEST(Table, ReverseLookupsFromManyTasksAgree) {
  Table table;
  for (int i = 1; i <= 1000; ++i) table.Graficos["g" + std::to_string(i)] = i;
  std::vector<std::jthread> tasks;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    tasks.emplace_back([&, t] {
      // Task t takes 1 + t, 9 + t, 17 + t and so on, so the eight tasks together visit each number
      // once. The index is not built beforehand, so their first lookups compete to build it.
      for (int i = 1 + t; i <= 1000; i += 8) {
        if (table.AnyID(i) != "g" + std::to_string(i)) ++wrong;
      }
    });
  }
  // Destroying a jthread joins it, so the tasks have ended before the count is read.
  tasks.clear();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tarvik::packs
