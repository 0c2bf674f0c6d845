/*
 * Holds the embedded catalogue against the records the loaders really use, against a written
 * sample base and against small tables made here. The `loaders()` map gives each file's keys and
 * types as its C++ record declares them, and the rows must equal it exactly. A field added to a
 * loader therefore needs its row, its Spanish help and a new total here. The remaining tests cover
 * the matching of "*", the choice of language and the reading of one option from a folder.
 */
#include "creator/catalog/catalog.h"

#include <gtest/gtest.h>

#include <set>

#include "creator/catalog/loader_fields.h"
#include "creator/studio/tomldoc.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "model/base/manifest.h"
#include "model/grid/shape.h"
#include "model/rules/rules.h"
#include "model/schema/schema.h"
#include "model/texts/texts.h"
#include "model/uilayout/keys.h"
#include "model/uilayout/layout.h"
#include "support/sample_world.h"

namespace tarvik::catalog {
namespace {

// The loader of each catalogued file, as the keys and types of its record.
std::map<std::string, KeyTypes> loaders() {
  // Written by hand: a file that has rows but no entry here, or the reverse, fails the comparison
  // of sizes in the first test.
  return {
      {"base.toml", KeyTypesOf<base::Manifest>()},
      {"rules/ai.toml", KeyTypesOf<rules::AI>()},
      {"rules/bots.toml", KeyTypesOf<rules::Bots>()},
      {"rules/combat.toml", KeyTypesOf<rules::Combat>()},
      {"rules/faction.toml", KeyTypesOf<rules::Faction>()},
      {"rules/intervals.toml", KeyTypesOf<rules::Intervals>()},
      {"rules/magic.toml", KeyTypesOf<rules::Magic>()},
      {"rules/progress.toml", KeyTypesOf<rules::Progress>()},
      {"rules/reputation.toml", KeyTypesOf<rules::Reputation>()},
      {"rules/survival.toml", KeyTypesOf<rules::Survival>()},
      {"rules/trade.toml", KeyTypesOf<rules::Trade>()},
      {"rules/work.toml", KeyTypesOf<rules::Work>()},
      {"rules/world.toml", KeyTypesOf<rules::World>()},
      {"schema/character.toml", KeyTypesOf<schema::Schema>()},
      {"shared/world.toml", KeyTypesOf<grid::Shape>()},
      {"text/es.toml", KeyTypesOf<texts::Texts>()},
      {"ui/keys.toml", KeyTypesOf<uilayout::Keys>()},
      {"ui/layout.toml", KeyTypesOf<uilayout::Layout>()},
  };
}

TEST(CatalogTest, TheRowsAreTheLoadersKeysWithTheirTypes) {
  std::map<std::string, KeyTypes> fromRows;
  for (const auto& [key, row] : Rows()) {
    // The row name "rules/bots.toml|classes.*.style" splits at the bar into the file and its
    // dotted key.
    const size_t bar = key.find('|');
    fromRows[key.substr(0, bar)][key.substr(bar + 1)] = row.Type;
  }
  const auto fromLoaders = loaders();
  // The loop below visits only the loaders' files, so this check is what notices a file that
  // appears in the rows alone.
  ASSERT_EQ(fromRows.size(), fromLoaders.size());
  for (const auto& [file, keys] : fromLoaders) EXPECT_EQ(fromRows[file], keys) << file;
  // Rows and loaders could lose the same key together and still agree; the fixed total notices
  // that.
  EXPECT_EQ(Rows().size(), 1579u);
}

class SampleCatalogTest : public files::TestFolder {};

TEST_F(SampleCatalogTest, EveryValueOfTheSampleBaseIsCataloguedWithItsType) {
  auto world = testsupport::WriteSampleWorld(root());
  ASSERT_TRUE(world) << world.error().Text();
  // What a literal of each row type may begin with.
  const auto fits = [](std::string_view type, std::string_view value) {
    const char c = value.front();
    // Only the beginning of a literal is judged: 47 fits both int and float, while the same digits
    // in quotes fit string but neither number type.
    if (type == "int") return c == '-' || c == '+' || (c >= '0' && c <= '9');
    // Unsigned inf and nan are compared whole, as they begin with a letter; signed ones already
    // pass by their sign.
    if (type == "float")
      return c == '-' || c == '+' || (c >= '0' && c <= '9') || value == "inf" || value == "nan";
    if (type == "bool") return value == "true" || value == "false";
    if (type == "string") return c == '"' || c == '\'';
    // The prefix also covers nested lists: "[][]int" wants the same opening bracket.
    if (type.starts_with("[]")) return c == '[';
    if (type == "table" || type.starts_with("map[")) return c == '{';
    return type == "any";
  };
  int checked = 0;
  for (const auto& [file, keys] : loaders()) {
    const auto bytes = files::Read(world->Base / file);
    // The sample need not hold every catalogued file, so one that can't be read is passed over.
    // The count at the end keeps the test from passing with little or nothing checked.
    if (!bytes) continue;
    const auto doc = studio::ParseDoc(*bytes);
    ASSERT_TRUE(doc) << file;
    for (const studio::Entry& entry : doc->Entries) {
      // The parser gives table and key apart; the catalogue wants them joined by a dot, and a key
      // outside any table has no prefix.
      const std::string key = entry.Table.empty() ? entry.Key : entry.Table + "." + entry.Key;
      // A free table ("any") holds whatever its game puts there.
      if (key.starts_with("connect.") && Lookup(file, "connect").Type == "any") continue;
      const Found found = Lookup(file, key);
      EXPECT_TRUE(found.Found) << file << " " << key << " = " << entry.Value;
      if (found.Found) {
        EXPECT_TRUE(fits(found.Type, entry.Value))
            << file << " " << key << " " << found.Type << " = " << entry.Value;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 500);
}

TEST(CatalogTest, DepthFirstAndExactNamesBeforeAny) {
  const std::set<std::string, std::less<>> rows = {"f|a.*.c", "f|a.b.c", "f|x.*.y", "f|x.b", "f|m.*", "f|n"};
  const auto known = [&](std::string_view row) { return rows.contains(row); };
  // For x.b.y the row x.b is no answer, as it has nothing beneath it, so the search goes back and
  // takes x.*.y. A "*" stands for exactly one segment, hence "m" doesn't match m.*, and the row n
  // doesn't cover n.o. A "*" written in the key matches the row's own.
  const struct {
    std::string key;
    std::optional<std::string> match;
  } cases[] = {
      {"a.b.c", "a.b.c"},    {"a.z.c", "a.*.c"},  {"x.b.y", "x.*.y"},    {"x.b", "x.b"},
      {"m.whatever", "m.*"}, {"m", std::nullopt}, {"n.o", std::nullopt}, {"a.*.c", "a.*.c"},
  };
  for (const auto& c : cases) EXPECT_EQ(Match(known, "f", c.key), c.match) << c.key;
}

TEST(CatalogTest, LookupAndExplain) {
  const Found style = Lookup("rules/bots.toml", "classes.guerrero.style");
  EXPECT_TRUE(style.Found);
  EXPECT_EQ(style.Key, "rules/bots.toml|classes.*.style");
  EXPECT_EQ(style.Type, "string");
  EXPECT_EQ(style.English, "BotFighter, BotHybrid or BotCaster");
  const Explained luck = Explain("rules/combat.toml", "luck");
  EXPECT_EQ(luck.Type, "[]int");
  EXPECT_FALSE(luck.Help.empty());
  // Explain has no field for the language, so a help text unlike the English one is the sign that
  // the Spanish was chosen.
  EXPECT_NE(luck.Help, Lookup("rules/combat.toml", "luck").English) << "Spanish first";

  const Found english = Lookup("text/en.toml", "notices.hola.text");
  EXPECT_EQ(english.Key, "text/es.toml|notices.*.text") << "every texts file shares the rows";
  // Only names ending in ".toml" are sent to the shared rows, so this one is looked up under its
  // own name and finds nothing.
  EXPECT_FALSE(Lookup("text/en/more.json", "tips").Found);

  // An unknown key is no error: both texts come back empty.
  const Explained none = Explain("rules/combat.toml", "no_such_key");
  EXPECT_EQ(none.Type, "");
  EXPECT_EQ(none.Help, "");
  // The row exists, as the test of OptionOf gets its type "int"; its English column is simply
  // empty, which the row format allows.
  EXPECT_EQ(Lookup("schema/character.toml", "limits.max_level").English, "");
}

TEST(CatalogTest, TheSpanishTextsNameOnlyRowsAndTitleEveryFile) {
  const Spanish& spanish = SpanishTexts();
  // Together with the check that each title names a loader's file, 18 distinct titles for 18
  // loaders leave no file without one.
  EXPECT_EQ(spanish.Titles.size(), 18u);
  for (const auto& [file, title] : spanish.Titles) {
    EXPECT_TRUE(loaders().contains(file)) << file;
    EXPECT_FALSE(title.empty()) << file;
  }
  size_t texts = 0;
  for (const auto& [file, docs] : spanish.Docs) {
    for (const auto& [key, text] : docs) {
      EXPECT_TRUE(Rows().contains(fmt::format("{}|{}", file, key))) << file << " " << key;
      EXPECT_FALSE(text.empty()) << file << " " << key;
      ++texts;
    }
  }
  // Each text was found to name an existing row and no key can repeat within a map, so equal
  // counts mean that no row lacks its text.
  EXPECT_EQ(texts, Rows().size()) << "every row has its Spanish help";
}

class OptionOfTest : public files::TestFolder {};

TEST_F(OptionOfTest, ReadsOneOptionOfABase) {
  // The option has a comment on the line above and another after the value; the two are expected
  // joined by a line feed, in that order.
  put("schema/character.toml", "[limits]\n# el tope\nmax_level = 47 # nivel\n");
  put("rules/combat.toml", "luck = [1, 2]\nmine = 3\n");
  const auto level = OptionOf(root(), "schema/character.toml", "limits.max_level");
  ASSERT_TRUE(level) << level.error().Text();
  EXPECT_TRUE(level->Found);
  EXPECT_EQ(level->Value, "47");
  EXPECT_EQ(level->Comment, "el tope\nnivel");
  EXPECT_EQ(level->Type, "int");
  const auto mine = OptionOf(root(), "rules/combat.toml", "mine");
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->Type, "") << "uncatalogued";
  EXPECT_EQ(mine->Value, "3");
  // This key is catalogued but not in the file written above, so its type is known while Found
  // stays false.
  const auto absent = OptionOf(root(), "rules/combat.toml", "gold_to_killer");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->Found);
  EXPECT_EQ(absent->Type, "bool");
  // The first two names are refused by how they begin, the other two because cleaning would change
  // them. "rules//combat.toml" is refused although the file it points to exists.
  for (const std::string_view file :
       {"../x.toml", "/etc/x.toml", "rules/../../x.toml", "rules//combat.toml"}) {
    const auto refused = OptionOf(root(), file, "a");
    ASSERT_FALSE(refused) << file;
    EXPECT_EQ(refused.error().Text(), std::string(file) + ": no es un archivo de la base");
  }
  // A missing file keeps its own kind of error, so a caller can tell it from a refused name or
  // from a file that doesn't parse.
  EXPECT_TRUE(OptionOf(root(), "rules/none.toml", "a").error().Is(kNotFound));
  put("rules/bad.toml", "a = \n");
  // The parser knows only the bytes, so OptionOf puts the file's name before its message.
  EXPECT_TRUE(OptionOf(root(), "rules/bad.toml", "a").error().Text().starts_with("rules/bad.toml: línea 1"));
}

}  // namespace
}  // namespace tarvik::catalog
