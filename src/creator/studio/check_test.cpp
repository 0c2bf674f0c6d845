#include "creator/studio/check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "support/bases.h"
#include "support/sample_world.h"

namespace tarvik::studio {
namespace {

std::vector<Problem> none() { return {}; }

TEST(CheckTest, JsonFilesReadAsOneValue) {
  const struct {
    std::string bytes;
    int64_t line;      // -1: no problem
    std::string text;  // the whole message when given
  } cases[] = {
      {"{\"a\": 1}", -1, ""},
      {"[1, 2]\n  \n\t\r\n", -1, ""},
      {"", 1, ""},
      {"{\"a\": 1}\n{\"b\": 2}", 0, "hay algo después del valor"},
      {"[1]]", 0, "hay algo después del valor"},
      {"{}}", 0, "hay algo después del valor"},
      {"{\n\"a\": 1,\n\"b\": ?\n}", 3, ""},
  };
  for (const auto& c : cases) {
    const auto problems = Check("shared/x.json", c.bytes);
    if (c.line < 0) {
      EXPECT_EQ(problems, none()) << c.bytes;
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.bytes;
    EXPECT_EQ(problems[0].Line, c.line) << c.bytes << ": " << problems[0].Message;
    if (!c.text.empty()) {
      EXPECT_EQ(problems[0].Message, c.text);
    }
  }
}

TEST(CheckTest, LuauThatDoesNotCompileGivesItsLineAndMessage) {
  EXPECT_EQ(Check("client/ok.luau", "local x = 1\nreturn x\n"), none());
  std::string source(11, '\n');
  source += "local = 3\n";
  const auto problems = Check("scripts/bad.lua", source);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Line, 12);
  EXPECT_FALSE(problems[0].Message.empty());
  // The line travels in its own field, so the message must neither repeat the path nor begin with
  // a space.
  EXPECT_EQ(problems[0].Message.find("scripts/bad.lua"), std::string::npos) << problems[0].Message;
  EXPECT_NE(problems[0].Message.front(), ' ');
}

TEST(CheckTest, ProblemOfFindsTheFirstLineNumber) {
  // The word "line" with no number after it is passed over, so the third text yields 9. A number
  // too big for 64 bits gives 0.
  const struct {
    std::string text;
    int64_t line;
  } cases[] = {
      {"línea 4, columna 2: toml: x", 4},
      {"schema: toml: line 7, column 1: classes: want a table", 7},
      {"a line without a number, then line 9", 9},
      {"no number here", 0},
      {"línea 99999999999999999999: too long to fit", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ProblemOf(Error(c.text)).Line, c.line) << c.text;
}

class TrialLoadTest : public files::TestFolder {};

TEST_F(TrialLoadTest, TheEnginesLoadersJudgeTheirFilesAndLeaveNoFolder) {
  auto world = testsupport::WriteSampleWorld(root() / "world");
  ASSERT_TRUE(world) << world.error().Text();
  // Counts the trial folders in the system's temporary directory. Comparing with an earlier count
  // keeps leftovers of other runs from failing the test.
  const auto trials = [] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
      n += e.path().filename().string().starts_with("studio-check-");
    }
    return n;
  };
  const int before = trials();
  for (const std::string name : {"base.toml", "ui/layout.toml", "ui/keys.toml", "schema/character.toml",
                                 "text/es.toml", "rules/combat.toml"}) {
    const std::string bytes = files::Read(world->Base / name).value();
    EXPECT_EQ(Check(name, bytes), none()) << name << " of the sample base passes";
  }
  // The same kind of mistake is judged by path: an unknown key is refused in the character schema
  // but passes in the combat rules.
  const struct {
    std::string path, bytes;
    bool refused;
  } cases[] = {
      {"schema/character.toml",
       files::Read(world->Base / "schema/character.toml").value() + "\nunknown_key = 1\n", true},
      {"rules/combat.toml", "not_a_rule = 1\n", false},  // only its TOML form is looked at
      {"ui/keys.toml", "walk = 5\n", true},
      {"base.toml", "id = \"x\"\n", true},
      {"text/en.toml", "[notices]\n", true},
      {"text/en/more.toml", "[notices]\n", false},  // in a sub-folder: only parsed
      {"rules/x.toml", "a = \n", true},
      {"text/notas.md", "{ not json", false},
      {"text/notas.txt", "local = ", false},
  };
  for (const auto& c : cases) {
    const auto problems = Check(c.path, c.bytes);
    EXPECT_EQ(!problems.empty(), c.refused)
        << c.path << ": " << (problems.empty() ? "" : problems[0].Message);
  }
  // Once C++ has read the escapes, the header's key holds a quote and a closing bracket, neither
  // of which may end the header early.
  EXPECT_EQ(Check("rules/x.toml", "[\"t\\\"]\"]\n\"a\\\"b\" = 1\n"), none())
      << "escaped quotes in keys and headers";
  const std::string texts = files::Read(world->Base / "text/es.toml").value();
  EXPECT_EQ(Check("text/en.toml", texts), none()) << "loaded as the language its name says";
  const auto bad = Check("rules/x.toml", "a = 1\nb = \n");
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].Line, 2) << bad[0].Message;
  // Counted after refused files as well as accepted ones, so a failing load must clean up too.
  EXPECT_EQ(trials(), before) << "every trial folder is removed";
}

TEST(CheckTest, MapGridsDecode) {
  EXPECT_EQ(Check("shared/maps/1.map", testsupport::MapFile(3, 2)), none());
  const auto problems = Check("shared/maps/1.map", "SKRM?");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Line, 0);
}

}  // namespace
}  // namespace tarvik::studio
