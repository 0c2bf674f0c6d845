#include "creator/localgame/options.h"

#include <gtest/gtest.h>

#include "creator/localgame/games_testing.h"
#include "creator/studio/check.h"
#include "foundation/files/test_folder.h"
#include "support/bases.h"

namespace tarvik::localgame {
namespace {

class OptionsTest : public files::TestFolder {
 protected:
  // A base with the sample's character schema (highest level 40) and world rules.
  files::Path base(const std::string& custom = "") {
    testsupport::BaseBuilder builder(root() / "base");
    builder.Content()
        .File("scripts/main.lua", "print(1)")
        .File("schema/character.toml", schema())
        .File("rules/world.toml", world());
    if (!custom.empty()) builder.File("rules/custom.toml", custom);
    return builder.Build().value();
  }
  static std::string schema() { return files::Read(testing::SampleBase() / "schema/character.toml").value(); }
  static std::string world() { return files::Read(testing::SampleBase() / "rules/world.toml").value(); }
  static std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
  studio::Workspace space(const files::Path& dir) const {
    studio::Workspace w;
    w.Dir = dir;
    w.State = root() / "state";
    w.Direct = true;
    w.Check = studio::Check;
    return w;
  }
};

TEST_F(OptionsTest, TheBasesOwnValues) {
  const files::Path dir = base();
  EXPECT_EQ(MaxLevel(dir), 40);
  EXPECT_EQ(Welcome(dir), "Bienvenido a Ferrow.");
  EXPECT_EQ(Defaults(dir), (Options{.MaxLevel = 40}));
  EXPECT_EQ(MaxLevel(root()), 0);
  EXPECT_EQ(Welcome(root()), "");
  ASSERT_TRUE(files::WriteInPlace(dir / "rules/world.toml", "motd = \"texto suelto\"\n"));
  EXPECT_EQ(Welcome(dir), "");
  EXPECT_EQ(Describe(true, dir).size(), 1u);
  const std::vector<About> rows = Describe(false, dir);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2].Key, "maxLevel");
  EXPECT_FALSE(rows[2].Title.ends_with('.'));
  EXPECT_TRUE(rows[4].Help.ends_with("Vacío, el de la base.")) << rows[4].Help;
}

TEST_F(OptionsTest, LimitsOfEachOption) {
  const files::Path dir = base();
  const struct {
    Options options;
    bool empty;
    std::string error;
  } cases[] = {
      {{.Welcome = std::string(300, 'x')}, false, ""},
      {{.Welcome = std::string(150, 'x') + std::string(150, '\xc3')}, false, ""},
      {{.Welcome = std::string(301, 'x')}, true, "el mensaje de bienvenida pasa de 300 letras"},
      {{.Exp = 0}, false, "la experiencia y el oro van de ×1 a ×100"},
      {{.Exp = 0.5}, false, ""},
      {{.Gold = 100}, false, ""},
      {{.Gold = 100.5}, false, "la experiencia y el oro van de ×1 a ×100"},
      {{.Exp = std::nan("")}, false, "la experiencia y el oro van de ×1 a ×100"},
      {{.Exp = 0, .MaxLevel = 99, .Bots = 500}, true, ""},
      {{.MaxLevel = 40}, false, ""},
      {{.MaxLevel = 41}, false, "el nivel máximo va de 1 a 40"},
      {{.MaxLevel = -1}, false, "el nivel máximo va de 1 a 40"},
      {{.Bots = 100}, false, ""},
      {{.Bots = 101}, false, "los bots van de 0 a 100"},
  };
  for (const auto& c : cases) {
    auto checked = Check(c.options, dir, c.empty);
    EXPECT_EQ(checked ? "" : checked.error().Text(), c.error) << c.options.Exp << " " << c.options.MaxLevel;
  }
  EXPECT_TRUE(Check({.MaxLevel = 5000}, root(), false));  // the base's maximum unknown
}

TEST_F(OptionsTest, WrittenAsRulesAndAScript) {
  const files::Path dir = base("# propias\n[tasas]\nx = 1");
  const Options options{
      .Exp = 1.5, .Gold = 0.0000001, .MaxLevel = 30, .PvP = false, .Welcome = "Hola\n\n  \"mundo\"\t\\ fin"};
  auto written = Write(options, space(dir), dir, false);
  ASSERT_TRUE(written) << written.error().Text();
  EXPECT_EQ(
      files::Read(dir / "rules/world.toml").value(),
      replaced(world(), "motd = [\"Bienvenido a Ferrow.\", \"El bosque queda al este; la costa, al sur.\"]",
               "motd = [\"Hola \\\"mundo\\\" \\\\ fin\"]"));
  EXPECT_EQ(files::Read(dir / "schema/character.toml").value(),
            replaced(schema(), "max_level = 40", "max_level = 30"));
  EXPECT_EQ(files::Read(dir / "rules/custom.toml").value(),
            "# propias\n[tasas]\nx = 1\n"
            "\n"
            "# Las opciones con las que se creó este juego, en CREAR SERVIDOR del launcher\n"
            "# (scripts/opciones.lua las aplica).\n"
            "[opciones]\n"
            "# Por cuánto se multiplica la experiencia que dan las criaturas.\n"
            "experiencia = 1.5\n"
            "# Por cuánto se multiplica el oro que dejan las criaturas al morir.\n"
            "oro = 0.0000001\n"
            "# Si los jugadores pueden pelear entre ellos donde la base lo permite; con\n"
            "# false, en ningún lado salvo las arenas.\n"
            "pvp = false\n");
  EXPECT_EQ(files::Read(dir / "scripts/opciones.lua").value(), Script("opciones.lua"));
  EXPECT_EQ(files::Read(dir / "scripts/main.lua").value(), "print(1)\nrequire(\"opciones\")\n");
}

TEST_F(OptionsTest, WhatKeepsTheBasesValueIsNotWritten) {
  const files::Path dir = base();
  const std::string world = files::Read(dir / "rules/world.toml").value();
  const std::string schema = files::Read(dir / "schema/character.toml").value();
  ASSERT_TRUE(Write({.MaxLevel = 40}, space(dir), dir, false));
  ASSERT_TRUE(Write({.Welcome = "   "}, space(dir), dir, true));
  EXPECT_EQ(files::Read(dir / "rules/world.toml").value(), world);
  EXPECT_EQ(files::Read(dir / "schema/character.toml").value(), schema);
}

TEST_F(OptionsTest, ASecondOptionsTableIsRefusedWithItsPath) {
  const files::Path dir = base("[opciones]\nexperiencia = 3\n");
  auto written = Write({}, space(dir), dir, false);
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().Text().starts_with("rules/custom.toml: ")) << written.error().Text();
}

TEST(Number, ShortestPlainDecimals) {
  const struct {
    double value;
    std::string_view text;
  } cases[] = {{1, "1"},     {1.5, "1.5"},
               {0.1, "0.1"}, {1e-7, "0.0000001"},
               {100, "100"}, {1e21, "1000000000000000000000"}};
  for (const auto& c : cases) EXPECT_EQ(Number(c.value), c.text);
}

TEST(TomlQuote, EscapesWhatTomlNeeds) {
  EXPECT_EQ(TomlQuote("a\"b\\c\n\x7f"), "\"a\\\"b\\\\c\\u000A\\u007F\"");
  EXPECT_EQ(TomlQuote("ñ\xff"), "\"ñ\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace tarvik::localgame
