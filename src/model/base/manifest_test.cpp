/*
 * Checks the manifest's reading, writing and field rules, mostly by taking one valid text,
 * changing one thing and looking at the result. good() parses that text anew for each case, so no
 * change reaches the next one. Failures are compared by their full message where the wording is
 * fixed, and by prefix or kind where part of it comes from the decoder or the system. The last
 * tests cover the short reference forms used for bases and packs.
 */
#include "model/base/manifest.h"

#include <gtest/gtest.h>

#include "foundation/text/quote.h"
#include "model/base/patterns.h"

namespace tarvik::base {
namespace {

// Must stay valid as a whole, since the cases below expect their own change to be the only fault.
// The raw string keeps both backslashes of the client folder, and TOML then reads them as one.
constexpr std::string_view kGood = R"(id = "tarvik/demo"
version = "1.2.3"
engine = ">=1.0, <2.0"
name = "Demo"
flags = ["noncommercial"]
[license]
rules = "MIT"
[assets]
mode = "bundled-nc"
[assets.source]
zip = "https://example.org/old.zip"
sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
client = "cliente\\juego"
server = "."
[assets.expect]
maps = 3
[client]
permissions = ["ui", "keys"]
[packs]
usa = ["tarvik/nieve@1", "a-b/c@1.0.2"]
)";

// Returns a new copy for each call, which the caller may change freely.
Manifest good() {
  auto manifest = ParseManifest(kGood);
  EXPECT_TRUE(manifest.has_value()) << manifest.error().Text();
  return *manifest;
}

TEST(Manifest, ReadsEveryTable) {
  const Manifest m = good();
  EXPECT_EQ(m.ID, "tarvik/demo");
  EXPECT_EQ(m.License.Rules, "MIT");
  EXPECT_EQ(m.Assets.From.Client, "cliente\\juego");
  EXPECT_EQ(m.Assets.Expect.at("maps"), 3);
  EXPECT_EQ(m.Packs.Usa.size(), 2u);
  EXPECT_EQ(m.Client.Permissions, (std::vector<std::string>{"ui", "keys"}));
}

// Two sides of the same writer: a full manifest must survive being written and read again, and a
// bare one must not show the fields it lacks.
TEST(Manifest, EncodesWhatItReadsAndLeavesEmptyTablesOut) {
  const Manifest full = good();
  auto text = EncodeManifest(full);
  ASSERT_TRUE(text) << text.error().Text();
  auto back = ParseManifest(*text);
  ASSERT_TRUE(back) << back.error().Text() << "\n" << *text;
  EXPECT_EQ(back->Assets.From.Client, full.Assets.From.Client);
  EXPECT_EQ(back->Packs.Usa, full.Packs.Usa);
  EXPECT_EQ(back->Flags, full.Flags);

  // Only the fields that Check insists on are set; the mode follows separately because it lies in
  // a nested struct.
  Manifest bare{.ID = "demo", .Version = "1.0.0", .Engine = ">=1.0", .Name = "Demo"};
  bare.Assets.Mode = "bundled";
  auto small = EncodeManifest(bare);
  ASSERT_TRUE(small) << small.error().Text();
  // These words are searched for in the whole text, so no value in the bare manifest may contain
  // one of them.
  for (const char* absent : {"source", "packs", "flags", "derived_from", "importer", "[client]"})
    EXPECT_EQ(small->find(absent), std::string::npos) << absent << " in\n" << *small;

  // "ui" is a known permission and "sorcery" is not; EncodeManifest must refuse the manifest
  // instead of writing it.
  bare.Client.Permissions = {"ui", "sorcery"};
  auto refused = EncodeManifest(bare);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Text().starts_with("base: base.toml: client.permissions"))
      << refused.error().Text();
}

TEST(Manifest, UnknownKeyFailsToDecodeUnderTheFileName) {
  // The key "mod" is unknown, so decoding fails before Check runs; the missing version and engine
  // are never reported.
  auto m = ParseManifest("id = \"a\"\n[assets]\nmod = \"bundled\"\n");
  ASSERT_FALSE(m);
  EXPECT_TRUE(m.error().Text().starts_with("base: base.toml: toml: ")) << m.error().Text();
}

TEST(Manifest, ChecksInOrderWithTheirMessages) {
  // One change to a valid manifest and the exact text that Check must then give, without the
  // file's name, which only the callers add.
  struct Case {
    std::function<void(Manifest&)> change;
    std::string message;
  };
  // Several cases lean on what the valid text already holds. Clearing the flags fails because its
  // mode is bundled-nc; "noderivatives" is added beside "noncommercial" so that the mode's rule
  // still holds and the derivation rule is reached; and the upper-case hash matters because a zip
  // is given. In versions a leading zero, as in 1.02.0, is refused, and in ranges a space between
  // operator and number.
  const Case cases[] = {
      {[](Manifest& m) { m.ID = "Demo"; }, R"(id "Demo": want lower case words, optionally author/name)"},
      {[](Manifest& m) { m.ID = "a/b/c"; }, R"(id "a/b/c": want lower case words, optionally author/name)"},
      {[](Manifest& m) { m.Version = "1.02.0"; }, R"(version "1.02.0": want major.minor.patch)"},
      {[](Manifest& m) { m.Version = "1.2"; }, R"(version "1.2": want major.minor.patch)"},
      {[](Manifest& m) { m.Engine = ">= 1.0"; },
       R"(engine ">= 1.0": want a version range such as ">=1.0, <2.0")"},
      {[](Manifest& m) { m.Engine = "~1.0"; },
       R"(engine "~1.0": want a version range such as ">=1.0, <2.0")"},
      {[](Manifest& m) { m.Engine = ">=1, ^2"; },
       R"(engine ">=1, ^2": want a version range such as ">=1.0, <2.0")"},
      {[](Manifest& m) { m.Engine = " 1.0"; },
       R"(engine " 1.0": want a version range such as ">=1.0, <2.0")"},
      {[](Manifest& m) { m.Engine = ""; }, R"(engine "": want a version range such as ">=1.0, <2.0")"},
      {[](Manifest& m) { m.Name = ""; }, "name is missing"},
      {[](Manifest& m) { m.Assets.Mode = "Bundled"; },
       R"(assets.mode "Bundled": want bundled, import or bundled-nc)"},
      {[](Manifest& m) { m.Flags = {}; }, "assets.mode bundled-nc needs the noncommercial flag"},
      {[](Manifest& m) { m.DerivedFrom = "old", m.Flags.push_back("noderivatives"); },
       "a noderivatives base cannot be derived from another"},
      {[](Manifest& m) { m.Assets.From.Zip = "http://x"; },
       "assets.source.zip: want an https address and the sha256 of the archive"},
      {[](Manifest& m) { m.Assets.From.SHA256 = std::string(64, 'A'); },
       "assets.source.zip: want an https address and the sha256 of the archive"},
      {[](Manifest& m) { m.Client.Permissions = {"ui", "keys", "ui"}; }, R"(client.permissions: "ui" twice)"},
      {[](Manifest& m) { m.Client.Permissions = {"net"}; },
       R"(client.permissions: "net" does not exist (want some of [ui scene keys channel actions storage sound]))"},
      {[](Manifest& m) { m.Packs.Usa = {"a/b@1.2"}; },
       R"(packs.usa: "a/b@1.2": want author/name@version (tarvik/nieve@1))"},
      {[](Manifest& m) { m.Packs.Usa = {"a/b"}; },
       R"(packs.usa: "a/b": want author/name@version (tarvik/nieve@1))"},
      {[](Manifest& m) { m.Packs.Usa = {"a/b_c@1"}; },
       R"(packs.usa: "a/b_c@1": want author/name@version (tarvik/nieve@1))"},
      {[](Manifest& m) { m.Flags.push_back("free"); }, R"(unknown flag "free")"},
      {[](Manifest& m) { m.Assets.Expect["npcs"] = -1; }, "assets.expect.npcs is negative"},
      {[](Manifest& m) { m.Assets.Expect["creatures"] = 1; },
       R"(assets.expect: unknown count "creatures" (want one of [maps grh items npcs spells quests]))"},
  };
  for (const Case& c : cases) {
    Manifest m = good();
    c.change(m);
    // Check is called directly rather than through ParseManifest, so states can be tested without
    // writing them as TOML.
    auto checked = Check(m);
    ASSERT_FALSE(checked) << c.message;
    EXPECT_EQ(checked.error().Text(), c.message);
  }
}

TEST(Manifest, PassesTheFormsItShouldAdmit) {
  // Forms close to refused ones. An id may hold a dot and an underscore, though a pack name with
  // an underscore is refused; a flag may be repeated, though a permission may not; a derived base
  // is fine without the noderivatives flag; and with no zip the hash may be any text.
  const std::function<void(Manifest&)> changes[] = {
      [](Manifest& m) { m.ID = "my.base_1"; },
      [](Manifest& m) { m.Engine = "1.6"; },
      [](Manifest& m) { m.Engine = ">=1.0,<2"; },
      [](Manifest& m) { m.Engine = "^1.2.3 ,\t<=2"; },
      [](Manifest& m) { m.DerivedFrom = "old"; },
      [](Manifest& m) { m.Flags = {"noncommercial", "noncommercial"}; },
      [](Manifest& m) { m.Assets.From.Zip = "", m.Assets.From.SHA256 = "not checked"; },
      [](Manifest& m) { m.Assets.From.Client = "a/b"; },
      [](Manifest& m) { m.Client.Permissions = {}; },
  };
  for (const auto& change : changes) {
    Manifest m = good();
    change(m);
    auto checked = Check(m);
    EXPECT_TRUE(checked) << checked.error().Text();
  }
}

// A source folder is joined to the installer's own on systems where "\" also separates and "C:"
// names a drive: none of these may lead out.
TEST(Manifest, SourceFoldersStayInsideTheSource) {
  // Not all of these lead out: "a/b/", "a//b" and "./a" are refused for not being in clean form,
  // and "a/../b" for its ".." even though it ends up inside.
  const std::string_view outside[] = {"a/b/",  "a/../b", "/a",    "../a", "..",  "..\\..\\x", "\\a",
                                      "a\\..", "C:x",    "c:\\x", "a//b", "./a", "a\\..\\b"};
  for (std::string_view folder : outside) {
    // Client and server folders obey the same rule, and the message must name the right one.
    for (const bool server : {false, true}) {
      Manifest m = good();
      (server ? m.Assets.From.Server : m.Assets.From.Client) = std::string(folder);
      auto checked = Check(m);
      ASSERT_FALSE(checked) << folder;
      EXPECT_EQ(checked.error().Text(), fmt::format("assets.source.{} {}: want a path inside the source",
                                                    server ? "server" : "client", text::Quote(folder)));
    }
  }
  // The near misses that stay allowed: a backslash between plain names, the source folder itself
  // as ".", dots within a name, and a colon that is not in second place.
  for (std::string_view folder : {"a\\b", "a/b", ".", "a..b", "ab:c"}) {
    Manifest m = good();
    m.Assets.From.Server = std::string(folder);
    EXPECT_TRUE(Check(m)) << folder;
  }
}

TEST(Manifest, ReadingAMissingFileNamesTheBase) {
  auto m = ReadManifest("/nonexistent/base.toml");
  ASSERT_FALSE(m);
  EXPECT_TRUE(m.error().Text().starts_with("base: ")) << m.error().Text();
  // The kind of the system's error must outlast the added "base: ", so callers can tell a missing
  // file from a bad one.
  EXPECT_TRUE(m.error().Is(kNotFound));
}

// The version needs all three numbers, and neither the id nor the "@" may be missing.
TEST(Manifest, ValidRef) {
  EXPECT_TRUE(ValidRef("tarvik/demo@1.2.3"));
  EXPECT_FALSE(ValidRef("tarvik/demo@1.2"));
  EXPECT_FALSE(ValidRef("tarvik/demo"));
  EXPECT_FALSE(ValidRef("@1.2.3"));
}

// A pack's version is either one number or all three: "1" and "1.0.12" pass, "1.0" does not, and
// "01" fails for its leading zero. A base reference, by contrast, takes the three-number form.
TEST(Patterns, PackReferenceVersions) {
  EXPECT_TRUE(IsPackRef("tarvik/nieve@1"));
  EXPECT_TRUE(IsPackRef("tarvik/nieve@1.0.12"));
  EXPECT_FALSE(IsPackRef("tarvik/nieve@01"));
  EXPECT_FALSE(IsPackRef("tarvik/nieve@1.0"));
}

}  // namespace
}  // namespace tarvik::base
