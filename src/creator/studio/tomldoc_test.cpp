/*
 * Exercises the TOML editor from outside: texts go through ParseDoc, and the tests check the
 * entries, spans and comments it reports, then the texts that Set and Put return. The parse and
 * entry helpers serve the whole file; small inline documents pin down single rules, and tables of
 * cases hold the refusals with their exact Spanish messages. The last test repeats the edits over
 * the files of a written sample world and compares the bytes around each change. Set and Put are
 * const, so one parsed Doc serves many independent edits.
 */
#include "creator/studio/tomldoc.h"

#include <gtest/gtest.h>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "support/sample_world.h"

namespace tarvik::studio {
namespace {

// A failed parse is recorded as a test failure but does not stop the test: the caller gets an
// empty Doc, so lookups on it give null.
Doc parse(std::string_view text) {
  auto doc = ParseDoc(text);
  EXPECT_TRUE(doc) << doc.error().Text();
  return doc ? std::move(*doc) : Doc{};
}

// The pointer reaches into doc.Entries, so the Doc must outlive it. Item matters only under
// [[name]] headers; elsewhere it stays 0.
const Entry* entry(const Doc& doc, std::string_view table, std::string_view key, int64_t item = 0) {
  for (const Entry& e : doc.Entries) {
    if (e.Table == table && e.Key == key && e.Item == item) return &e;
  }
  return nullptr;
}

TEST(ParseDocTest, HeadCommentsAndSpans) {
  const Doc doc = parse(
      "# the file's head\n# two lines\n\n# about a\n[a] # not kept\n# above x\nx = 1   # behind x\n"
      "s = \"q # not a comment\"  \ndotted.key = true\n[[list]]\nn = 1\n[[list]]\nn = 2\n"
      "arr = [\n  1, # one\n  2,\n]\nafter = 'x'\n");
  EXPECT_EQ(doc.Head, "the file's head\ntwo lines");
  ASSERT_EQ(doc.Tables.size(), 3u);
  EXPECT_EQ(doc.Tables[0].Name, "a");
  // Only the comment above a header is kept; the one behind it on the same line is dropped, unlike
  // a key's, where both are joined by a line break.
  EXPECT_EQ(doc.Tables[0].Comment, "about a");
  EXPECT_EQ(doc.Tables[0].Line, 5);
  EXPECT_TRUE(doc.Tables[1].Array);
  const Entry* x = entry(doc, "a", "x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Value, "1");
  EXPECT_EQ(x->Comment, "above x\nbehind x");
  EXPECT_EQ(x->Line, 7);
  // A # inside quotes belongs to the string, and the two blanks after the closing quote are not
  // part of the value.
  EXPECT_EQ(entry(doc, "a", "s")->Value, "\"q # not a comment\"");
  EXPECT_EQ(entry(doc, "a", "s")->Comment, "");
  // The key dotted.key under [a] splits at its last dot: table "a.dotted", key "key".
  EXPECT_EQ(entry(doc, "a.dotted", "key")->Value, "true");
  // Both [[list]] blocks share one table name, so only the item, counted from 0, tells the two n
  // entries apart.
  EXPECT_EQ(entry(doc, "list", "n", 0)->Value, "1");
  EXPECT_EQ(entry(doc, "list", "n", 1)->Value, "2");
  EXPECT_EQ(entry(doc, "list", "arr", 1)->Value, "[\n  1, # one\n  2,\n]");
  EXPECT_EQ(entry(doc, "list", "after", 1)->Line, 18);

  // With no blank line after it, the opening comment belongs to the header it touches and Head
  // stays empty.
  const Doc glued = parse("# about a\n[a]\nx = 1\n");
  EXPECT_EQ(glued.Head, "");
  EXPECT_EQ(glued.Tables[0].Comment, "about a");
}

TEST(ParseDocTest, QuotedKeysWithEscapesAndOddStrings) {
  const Doc doc = parse(
      "[\"we]ird\".'b.c']\n\"a\\\"b\" = 1\n\"x = y\" = 2\nlong = \"\"\"one\n\"two\" \\\"\"\" ok\"\"\"\"\"\n"
      "lit = '''it's'''\n");
  ASSERT_EQ(doc.Tables.size(), 1u);
  // The ] inside the quoted segment must not end the header, and the dot in 'b.c' reads like any
  // separator once the quotes are gone.
  EXPECT_EQ(doc.Tables[0].Name, "we]ird.b.c");
  // Only the outer quotes of a key are removed; the backslash of its escape stays, so a lookup has
  // to spell it as the source does.
  EXPECT_EQ(entry(doc, "we]ird.b.c", "a\\\"b")->Value, "1");
  EXPECT_EQ(entry(doc, "we]ird.b.c", "x = y")->Value, "2");
  // The escaped quote keeps the three quotes in the middle from closing the string. Of the five at
  // the end, two are content and the last three close it.
  EXPECT_EQ(entry(doc, "we]ird.b.c", "long")->Value, "\"\"\"one\n\"two\" \\\"\"\" ok\"\"\"\"\"");
  EXPECT_EQ(entry(doc, "we]ird.b.c", "lit")->Value, "'''it's'''");
}

TEST(ParseDocTest, ErrorsOfTheStrictReaderCarryLineAndColumn) {
  const auto bad = ParseDoc("a = 1\nb = \n");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().Text().starts_with("línea 2, columna ")) << bad.error().Text();
  EXPECT_NE(bad.error().Text().find(": toml: "), std::string::npos) << bad.error().Text();
}

TEST(SetTest, OnlyTheSpanChangesAndCrlfAndUtf8Survive) {
  const std::string src = "# cabeza\r\n\r\n[a]\r\nname = \"ñandú\" # nombre\r\nn = 5\r\n";
  const Doc doc = parse(src);
  EXPECT_EQ(doc.Head, "cabeza");
  EXPECT_EQ(entry(doc, "a", "n")->Value, "5");
  // The blanks around the literal are trimmed before it is put in. The expected text keeps each
  // \r\n and the comment behind name.
  auto out = doc.Set("a", "n", 0, "  42 ");
  ASSERT_TRUE(out) << out.error().Text();
  EXPECT_EQ(*out, "# cabeza\r\n\r\n[a]\r\nname = \"ñandú\" # nombre\r\nn = 42\r\n");
  auto name = doc.Set("a", "name", 0, TomlString("árbol \"viejo\"\t"));
  ASSERT_TRUE(name);
  // n is still 5 here: this edit starts from the parsed source, not from the text the first Set
  // returned.
  EXPECT_EQ(*name, "# cabeza\r\n\r\n[a]\r\nname = \"árbol \\\"viejo\\\"\\u0009\" # nombre\r\nn = 5\r\n");
}

// The literals that carry a second line would still read as TOML once put into the file, so
// parsing the result is not enough: the literal itself must be one value. A key without a table is
// named bare in the message, without a leading dot.
TEST(SetTest, Refusals) {
  const Doc doc = parse("[a]\nn = 5\n");
  const struct {
    std::string table, key, literal, error;
  } cases[] = {
      {"a", "m", "1", "el archivo no tiene la clave \"a.m\""},
      {"", "n", "1", "el archivo no tiene la clave \"n\""},
      {"a", "n", "  ", "falta el valor"},
      {"a", "n", "1\n[b]\nc = 2", "el valor no es TOML válido: trae más que un valor"},
      {"a", "n", "1\nother = 2", "el valor no es TOML válido: trae más que un valor"},
  };
  for (const auto& c : cases) {
    const auto out = doc.Set(c.table, c.key, 0, c.literal);
    ASSERT_FALSE(out) << c.literal;
    EXPECT_EQ(out.error().Text(), c.error);
  }
  const auto word = doc.Set("a", "n", 0, "palabra");
  ASSERT_FALSE(word);
  EXPECT_TRUE(word.error().Text().starts_with("el valor no es TOML válido: toml: line 1"))
      << word.error().Text();
  EXPECT_TRUE(doc.Set("a", "n", 0, "[1,\n 2]")) << "a value of many lines is one value";
}

// Each case compares the whole text, so a stray blank line fails as well. A new key goes right
// behind the table's last entry, even a multi-line one, and before the blank line. A missing table
// is appended after a blank line, with the absent final newline supplied. The added line ends in
// \n, also in the CRLF case.
TEST(PutTest, InsertionPoints) {
  const struct {
    std::string name, src, table, key, literal, want;
  } cases[] = {
      {"after the last plain entry", "[a]\nx = 1\narr = [\n 1,\n]\n\n# next\n[b]\ny = 2\n", "a", "z", "3",
       "[a]\nx = 1\narr = [\n 1,\n]\nz = 3\n\n# next\n[b]\ny = 2\n"},
      {"under a header alone", "[a]\n\n[b]\n", "a", "z", "3", "[a]\nz = 3\n\n[b]\n"},
      {"a missing table", "[a]\nx = 1", "c.d", "z", "\"v\"", "[a]\nx = 1\n\n[c.d]\nz = \"v\"\n"},
      {"top level after its entries", "top = 1\n\n[a]\nx = 1\n", "", "z", "2",
       "top = 1\nz = 2\n\n[a]\nx = 1\n"},
      {"top level above the first header", "# about a\n[a]\nx = 1\n", "", "z", "2",
       "z = 2\n\n# about a\n[a]\nx = 1\n"},
      {"top level of an empty file", "", "", "z", "2", "z = 2\n"},
      {"a key that needs quotes", "[a]\n", "a", "b.c d", "1", "[a]\n\"b.c d\" = 1\n"},
      {"an existing key is set", "[a]\nx = 1\n", "a", "x", "9", "[a]\nx = 9\n"},
      {"CRLF file", "[a]\r\nx = 1\r\n", "a", "y", "2", "[a]\r\nx = 1\r\ny = 2\n"},
  };
  for (const auto& c : cases) {
    const auto out = parse(c.src).Put(c.table, c.key, c.literal);
    ASSERT_TRUE(out) << c.name << ": " << out.error().Text();
    EXPECT_EQ(*out, c.want) << c.name;
  }
}

// The first three tables exist without a plain [name] line: a.b only through a dotted key, list
// only as an array, deep only through [deep.x]. Put refuses them instead of appending a header, as
// it does for a table the file lacks altogether.
TEST(PutTest, Refusals) {
  const Doc doc = parse("[a]\nb.c = 1\n[[list]]\nn = 1\n[[list]]\nn = 2\n[deep.x]\nk = 1\n");
  const struct {
    std::string table, key, literal, error;
  } cases[] = {
      {"a.b", "z", "1", "la tabla \"a.b\" no tiene encabezado propio: no sé dónde agregar \"z\""},
      {"list", "z", "1", "la tabla \"list\" no tiene encabezado propio: no sé dónde agregar \"z\""},
      {"deep", "z", "1", "la tabla \"deep\" no tiene encabezado propio: no sé dónde agregar \"z\""},
      {"a", "", "1", "falta el nombre de la clave"},
      {"a", "z", "", "falta el valor"},
      {"a", "z", "1\n[b]", "el valor no es TOML válido: trae más que un valor"},
  };
  for (const auto& c : cases) {
    const auto out = doc.Put(c.table, c.key, c.literal);
    ASSERT_FALSE(out) << c.table << " " << c.key;
    EXPECT_EQ(out.error().Text(), c.error);
  }
  const auto word = doc.Put("a", "z", "palabra");
  ASSERT_FALSE(word);
  EXPECT_TRUE(word.error().Text().starts_with("el valor no es TOML válido: línea 1, columna "))
      << word.error().Text();
}

// Put looks up item 0 only. Here m stands in item 1, so it counts as missing, and list has no
// plain header to add it under.
TEST(PutTest, NeverReplacesALaterItem) {
  const Doc doc = parse("[[list]]\nn = 1\n[[list]]\nm = 2\n");
  const auto out = doc.Put("list", "m", "3");
  ASSERT_FALSE(out) << "item 1 is no table of its own";
}

// Every value of every catalogued file of the sample base: Set changes only its span, Put adds
// only its line, and the result reads back with every other entry as it was.
class SampleFilesTest : public files::TestFolder {};

// Table, key, item and value are compared, but not lines or offsets, which move when a value
// changes length. The edited entry is left out through skip.
std::vector<std::tuple<std::string, std::string, int64_t, std::string>> valuesOf(const Doc& doc,
                                                                                 size_t skip) {
  std::vector<std::tuple<std::string, std::string, int64_t, std::string>> out;
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    if (i != skip)
      out.emplace_back(doc.Entries[i].Table, doc.Entries[i].Key, doc.Entries[i].Item, doc.Entries[i].Value);
  }
  return out;
}

TEST_F(SampleFilesTest, SetAndPutTouchOnlyTheirBytes) {
  auto world = testsupport::WriteSampleWorld(root());
  ASSERT_TRUE(world) << world.error().Text();
  const std::vector<std::string> catalogued = {
      "base.toml",           "rules/ai.toml",         "rules/bots.toml",
      "rules/combat.toml",   "rules/faction.toml",    "rules/intervals.toml",
      "rules/magic.toml",    "rules/progress.toml",   "rules/reputation.toml",
      "rules/survival.toml", "rules/trade.toml",      "rules/work.toml",
      "rules/world.toml",    "schema/character.toml", "shared/world.toml",
      "text/es.toml",        "ui/keys.toml",          "ui/layout.toml"};
  int files = 0, sets = 0, puts = 0;
  for (const std::string& name : catalogued) {
    const auto bytes = files::Read(world->Base / name);
    // A file that cannot be read is passed over; the count checked at the end limits this to three
    // of the eighteen names.
    if (!bytes) continue;
    ++files;
    const Doc doc = parse(*bytes);
    ASSERT_FALSE(doc.Entries.empty()) << name;
    // Keeps large files quick: 400 entries give a stride of 10 and so 40 edits, while a file of
    // fewer than 80 entries has each one edited.
    const size_t stride = std::max<size_t>(1, doc.Entries.size() / 40);
    for (size_t i = 0; i < doc.Entries.size(); i += stride) {
      const Entry& e = doc.Entries[i];
      const std::string literal = TomlString("cambiado ñ");
      const auto out = doc.Set(e.Table, e.Key, e.Item, literal);
      ASSERT_TRUE(out) << name << " " << e.Table << "." << e.Key << ": " << out.error().Text();
      ++sets;
      // The new literal is 13 bytes long, two quotes and a two-byte ñ included, so replacing a
      // one-byte value must lengthen the file by exactly 12.
      ASSERT_EQ(out->size(), bytes->size() - (e.End - e.Start) + literal.size());
      EXPECT_EQ(out->substr(0, e.Start), bytes->substr(0, e.Start)) << name;
      EXPECT_EQ(out->substr(e.Start, literal.size()), literal) << name;
      EXPECT_EQ(out->substr(e.Start + literal.size()), bytes->substr(e.End)) << name;
      const Doc back = parse(*out);
      ASSERT_EQ(back.Entries.size(), doc.Entries.size()) << name;
      EXPECT_EQ(back.Entries[i].Value, literal);
      EXPECT_EQ(valuesOf(back, i), valuesOf(doc, i)) << name << " " << e.Key;
    }
    // The empty name stands for the top level and counts towards the limit of 12, which leaves
    // room for 11 named tables.
    std::vector<std::string> tables = {""};
    for (const Table& t : doc.Tables) {
      if (!t.Array && tables.size() < 12) tables.push_back(t.Name);
    }
    for (const std::string& table : tables) {
      const auto out = doc.Put(table, "clave_nueva", "1");
      // This refusal is legitimate for a table without a header line of its own; a different error
      // fails the test.
      if (!out && out.error().Text().find("no tiene encabezado propio") != std::string::npos) continue;
      ASSERT_TRUE(out) << name << " [" << table << "]: " << out.error().Text();
      ++puts;
      // The first differing byte marks the insertion. Cutting the added length out there must give
      // back the old text, which rules out a second change elsewhere.
      size_t at = 0;
      while (at < bytes->size() && (*bytes)[at] == (*out)[at]) ++at;
      const size_t added = out->size() - bytes->size();
      EXPECT_EQ(out->substr(at + added), bytes->substr(at)) << name << " [" << table << "]: one insertion";
      const std::string inserted = out->substr(at, added);
      EXPECT_NE(inserted.find("clave_nueva = 1\n"), std::string::npos)
          << name << " [" << table << "]: " << inserted;
      // Two line breaks at most: the key's own line and one blank line to set it apart.
      EXPECT_LE(std::count(inserted.begin(), inserted.end(), '\n'), 2) << inserted;
      const Doc back = parse(*out);
      EXPECT_NE(entry(back, table, "clave_nueva"), nullptr) << name << " [" << table << "]";
      EXPECT_EQ(back.Entries.size(), doc.Entries.size() + 1);
    }
  }
  // These floors keep the skips above from letting the test pass with hardly anything checked.
  EXPECT_GE(files, 15) << "the sample base carries the catalogued files";
  EXPECT_GT(sets, 300);
  EXPECT_GT(puts, 40);
}

}  // namespace
}  // namespace tarvik::studio
