/*
 * Writes small files into a test folder, loads them through LoadTexts and LoadLua, and checks the
 * values or the error text. The text tests mostly go through `load`, which puts its argument in
 * text/en.toml, and `failure`, which reduces the outcome to one string. The script tests lay out
 * their own files and call LoadLua directly.
 */
#include "model/texts/texts.h"

#include <gtest/gtest.h>

#include "foundation/files/test_folder.h"
#include "model/texts/scripts.h"

namespace tarvik::texts {
namespace {

class TextsFolder : public files::TestFolder {
 protected:
  Result<Texts> load(std::string_view text) {
    put("text/en.toml", text);
    return LoadTexts(root(), "en");
  }
  // A success becomes the word "loaded", so a case that should fail but does not shows up as a
  // plain mismatch, and no error is read from a result that has none.
  std::string failure(std::string_view text) {
    const auto loaded = load(text);
    return loaded ? "loaded" : loaded.error().Text();
  }
};

TEST_F(TextsFolder, ReadsNoticesBodyAndStanding) {
  const auto texts = load(R"(
wounds = ["unhurt", "wounded"]

[notices.hit]
tone = "fight"
text = "You hit for {n}."
one = "You hit for one."
once = true

[body.head]
mine = "You hit {a} in the head."
theirs = "{a} hits your head."

[seen]
newbie = "a newbie"
criminal = "a criminal"
citizen = "a citizen"
)");
  ASSERT_TRUE(texts) << texts.error().Text();
  EXPECT_EQ(texts->Notices.at("hit").One, "You hit for one.");
  EXPECT_TRUE(texts->Notices.at("hit").Once);
  EXPECT_EQ(texts->Body.at("head").Theirs, "{a} hits your head.");
  EXPECT_EQ(texts->Standing.Criminal, "a criminal");
  EXPECT_EQ(texts->Wounds.size(), 2u);
  // The text above has no tips key, so the optional must stay without a value.
  EXPECT_FALSE(texts->Tips.has_value());
}

TEST_F(TextsFolder, AbsentTipsAreNotEmptyTips) {
  // The tips key stands before the table header, since in TOML a key after it would belong to
  // notices.a. The notice is there because a file without one is refused before its tips can be
  // looked at.
  const auto empty = load("tips = []\n[notices.a]\ntone = \"info\"\n");
  ASSERT_TRUE(empty) << empty.error().Text();
  ASSERT_TRUE(empty->Tips.has_value());
  EXPECT_TRUE(empty->Tips->empty());
}

TEST_F(TextsFolder, Failures) {
  EXPECT_EQ(failure("wounds = []\n"), "texts: no notices");
  EXPECT_EQ(failure("[notices]\n"), "texts: no notices");
  // Written out by hand instead of built from kTones, so a change to the list or to its order
  // makes these cases fail.
  const std::string tones = "[info talk fight warning poison yell whisper dead guild party server]";
  EXPECT_EQ(failure("[notices.loud]\ntone = \"shout\"\n"),
            "texts: notice loud has the tone \"shout\" (want one of " + tones + ")");
  EXPECT_EQ(failure("[notices.plain]\ntext = \"hi\"\n"),
            "texts: notice plain has the tone \"\" (want one of " + tones + ")");
  // The notice is valid, so only the unknown key colour can cause the failure. It comes from
  // decoding, hence the language in the prefix.
  EXPECT_TRUE(failure("colour = 1\n[notices.a]\ntone = \"info\"\n").starts_with("texts: en: toml: "));
  const auto missing = LoadTexts(root(), "fr");
  ASSERT_FALSE(missing);
  // The added prefix must not hide what kind of error it was.
  EXPECT_TRUE(missing.error().Is(kNotFound));
  EXPECT_TRUE(missing.error().Text().starts_with("texts: "));
  // A language that climbs out of the folder must give an error as well; only the prefix of its
  // text is compared.
  EXPECT_TRUE(LoadTexts(root(), "../../etc/passwd").error().Text().starts_with("texts: "));
}

class ScriptsFolder : public files::TestFolder {};

TEST_F(ScriptsFolder, CollectsLuauSourcesByRelativePath) {
  put("client/a.lua", "return 1");
  put("client/lib/b.luau", "return 2");
  put("client/c.txt", "no");
  put("client/d.LUA", "no");
  const auto scripts = LoadLua(root(), "client");
  ASSERT_TRUE(scripts) << scripts.error().Text();
  ASSERT_TRUE(scripts->has_value());
  // The first star opens the Result, the second the optional. Keys are relative to client, not to
  // the root, and files in subfolders keep their folder in the key.
  EXPECT_EQ(**scripts, (ScriptFiles{{"a.lua", "return 1"}, {"lib/b.luau", "return 2"}}));

  // The server folder was never created: the load succeeds but holds no map, unlike the existing
  // empty folder below.
  const auto none = LoadLua(root(), "server");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  std::filesystem::create_directories(root() / "empty");
  const auto empty = LoadLua(root(), "empty");
  ASSERT_TRUE(empty && empty->has_value());
  EXPECT_TRUE((*empty)->empty());
}

TEST_F(ScriptsFolder, LinksAreNotFollowed) {
  // Where the system refuses to create links the test cannot be set up, so it is skipped with the
  // reason given.
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  put("outside/secret.lua", "secret");
  std::filesystem::create_directories(root() / "client");
  std::filesystem::create_symlink(root() / "outside/secret.lua", root() / "client/s.lua");
  const auto scripts = LoadLua(root(), "client");
  ASSERT_TRUE(scripts) << scripts.error().Text();
  // Both the link and its target end in ".lua", so an empty map shows that the link itself was
  // passed over and not merely filtered out by name.
  EXPECT_TRUE((*scripts)->empty());
}

}  // namespace
}  // namespace tarvik::texts
