/*
 * Builds small bases and mods on disk and checks what Open refuses, how a stack's identity and
 * hash are put together, what LoadMod accepts and lists, and which layer Overlay reads. The
 * fixture wraps the builders, so that a test states only what differs from a mod that fits the
 * default base. Expected hashes are recomputed from literal text, which pins the exact bytes that
 * are hashed. Changing that format breaks these tests even where the code stays consistent with
 * itself.
 */
#include "model/stack/stack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/crypto/sha256.h"
#include "foundation/files/confined.h"
#include "foundation/files/stream.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "support/bases.h"

namespace tarvik::stack {
namespace {

using testsupport::BaseBuilder;
using testsupport::ModBuilder;

class Stacks : public files::TestFolder {
 protected:
  // Each call builds in a new folder, base0, base1 and so on, so one test can hold several bases.
  base::Base demo(std::string_view top = "", std::string version = "1.0.0") {
    BaseBuilder builder(root() / ("base" + std::to_string(bases_++)), "demo", std::move(version));
    if (!top.empty()) builder.Top(top);
    auto dir = builder.Content().File("graphics/1.png", "png").File("server/data.json", "{}").Build();
    EXPECT_TRUE(dir) << dir.error().Text();
    return base::Load(*dir).value();
  }
  files::Path mod(const ModBuilder& builder) {
    auto dir = builder.Build();
    EXPECT_TRUE(dir) << dir.error().Text();
    return *dir;
  }
  // The defaults fit demo(): the range >=1.0 admits its version 1.0.0.
  ModBuilder builder(const std::string& name, std::string id, std::string version = "1.0.0",
                     std::string base = "demo", std::string range = ">=1.0") {
    return ModBuilder(root() / name, std::move(id), std::move(version), std::move(base), std::move(range));
  }
  // Success is turned into "opened", so that accepted and refused stacks are compared in the same
  // way.
  std::string failure(base::Base base, const std::vector<files::Path>& mods) {
    auto opened = Open(std::move(base), mods);
    return opened ? "opened" : opened.error().Text();
  }

 private:
  int bases_ = 0;
};

TEST_F(Stacks, RefusesWithTheRuleThatFails) {
  // Missing numbers are 0, so 1.6 equals 1.6.0 and "<1.6" just fails to admit this engine.
  EXPECT_EQ(failure(demo("engine = \"<1.6\""), {}), "demo needs the engine <1.6; this is 1.6.0");
  base::Base anyEngine = demo();
  anyEngine.Manifest.Engine = "";  // a base made in memory, not read from a checked manifest
  EXPECT_EQ(failure(anyEngine, {}), "opened");
  // The range ^9 would fail too; the message shows that the base's id is compared before its
  // version.
  EXPECT_EQ(failure(demo(), {mod(builder("other", "m", "1", "other", "^9"))}),
            "m is a mod of other, not of demo");
  EXPECT_EQ(failure(demo("", "1.4.0"), {mod(builder("caret", "m", "1", "demo", "^2"))}),
            "m needs demo ^2; the base is 1.4.0");
  // The versions differ on purpose: an id may occur once, whatever its version.
  const files::Path a1 = mod(builder("a1", "a", "1.0")), a2 = mod(builder("a2", "a", "2.0"));
  EXPECT_EQ(failure(demo(), {a1, a2}), "a is twice in the stack");
  EXPECT_EQ(failure(demo(), {mod(builder("eng", "e").Top("engine = \">=2\""))}),
            "e needs the engine >=2; this is 1.6.0");
  const files::Path needsA = mod(builder("needs", "n").Top("needs = [\"a@^1\"]"));
  // The same two mods open when a1 comes first, as checked below; only the order is wrong here.
  EXPECT_EQ(failure(demo(), {needsA, a1}), "n needs a@^1 before it");
  EXPECT_EQ(failure(demo(), {a2, needsA}), "n needs a@^1; the stack has a@2.0");
  EXPECT_EQ(failure(demo(), {a1, needsA}), "opened");
  // LoadMod accepts this need, as it has an id and some text after the "@". Open then takes "=" as
  // the operator, cannot read ">1" as a version and reports the need as not met.
  const files::Path badRange = mod(builder("bad", "b").Top("needs = [\"a@=>1\"]"));
  EXPECT_EQ(failure(demo(), {a1, badRange}), "b needs a@=>1; the stack has a@1.0");
}

TEST_F(Stacks, IdentityAndHashWithMods) {
  const base::Base b = demo();
  // Open takes the base by value, so b is copied and can serve for each stack below.
  Stack alone = Open(b, {}).value();
  EXPECT_EQ(alone.ID(), "demo@1.0.0");
  EXPECT_EQ(alone.Hash(), base::Hash(b.Files, base::Shared));

  const files::Path picture = mod(builder("pic", "pic", "1").File("graphics/9.png", "p"));
  const files::Path data = mod(builder("data", "data", "2.1").File("data/graphics.delta.toml", "add = []\n"));
  Stack one = Open(b, {picture}).value();
  EXPECT_EQ(one.ID(), "demo@1.0.0+pic@1");
  // A picture is not a shared path, so the mod's filtered listing is empty and its hash is that of
  // no bytes. The mod still adds its line, so the stack's hash differs from the base's.
  const std::string empty = text::Hex(crypto::Sha256Of(""));
  EXPECT_EQ(one.Hash(), text::Hex(crypto::Sha256Of(alone.Hash() + "\npic@1 " + empty + "\n")));

  const std::string deltaSha = text::Hex(crypto::Sha256Of("add = []\n"));
  // A listing line is the path, the SHA-256 of the content and its size; "add = []\n" has 9 bytes.
  const std::string dataHash = text::Hex(crypto::Sha256Of("data/graphics.delta.toml " + deltaSha + " 9\n"));
  Stack two = Open(b, {picture, data}).value();
  EXPECT_EQ(two.Hash(),
            text::Hex(crypto::Sha256Of(alone.Hash() + "\npic@1 " + empty + "\ndata@2.1 " + dataHash + "\n")));
  Stack swapped = Open(b, {data, picture}).value();
  EXPECT_EQ(swapped.ID(), "demo@1.0.0+data@2.1+pic@1");
  EXPECT_NE(swapped.Hash(), two.Hash());
}

TEST_F(Stacks, ModManifestChecks) {
  // Several rows break more than one rule and so pin the order of the checks: the third has the
  // unreadable version "x" and no licence, and the licence is reported. In the range ">=1," the
  // comma leaves an empty constraint behind it, hence the message about version "".
  const std::pair<std::string, std::string> rows[] = {
      {"id = \"M\"\nlicense = \"x\"\n[base]\nid = \"d\"\nversion = \"1\"\n",
       "id \"M\": want lower case words, author/name"},
      {"id = \"m\"\nlicense = \"x\"\n[base]\nid = \"d\"\n",
       "base: want the id and a version constraint of the base"},
      {"id = \"m\"\nversion = \"x\"\n[base]\nid = \"d\"\nversion = \"1\"\n",
       "license: say under which licence the mod's files are"},
      {"id = \"m\"\nversion = \"1.x\"\nlicense = \"x\"\n[base]\nid = \"d\"\nversion = \"1\"\n",
       "version \"1.x\""},
      {"id = \"m\"\nversion = \"1\"\nlicense = \"x\"\n[client]\npermissions = [\"ui\", \"ui\"]\n[base]\nid = "
       "\"d\"\nversion = \"1\"\n",
       "client.permissions: \"ui\" twice"},
      {"id = \"m\"\nversion = \"1\"\nengine = \">=1,\"\nlicense = \"x\"\n[base]\nid = \"d\"\nversion = "
       "\"1\"\n",
       "constraint \">=1,\": version \"\""},
      {"id = \"m\"\nversion = \"1\"\nlicense = \"x\"\n[base]\nid = \"d\"\nversion = \"~\"\n",
       "constraint \"~\": version \"\""},
      {"id = \"m\"\nversion = \"1\"\nlicense = \"x\"\nneeds = [\"a\"]\n[base]\nid = \"d\"\nversion = \"1\"\n",
       "needs \"a\": want id@constraint"},
      {"id = \"m\"\nversion = \"1\"\nlicense = \"x\"\nneeds = [\"a@\"]\n[base]\nid = \"d\"\nversion = "
       "\"1\"\n",
       "needs \"a@\": want id@constraint"},
      {"id = \"m\"\nversion = \"1\"\nlicense = \"x\"\nneeds = [\"A@1\"]\n[base]\nid = \"d\"\nversion = "
       "\"1\"\n",
       "needs \"A@1\": want id@constraint"},
  };
  for (const auto& [manifest, message] : rows) {
    put("m/mod.toml", manifest);
    auto loaded = LoadMod(root() / "m");
    ASSERT_FALSE(loaded) << message;
    EXPECT_EQ(loaded.error().Text(), fmt::format("mod {}: {}", files::ToUtf8(root() / "m"), message));
  }
  // This manifest also lacks a licence and a base, but decoding fails first. The prefix tells the
  // stages apart: "mod: folder: toml: " from the decoder, "mod folder: " from Check.
  put("m/mod.toml", "id = \"m\"\nmode = 1\n");
  EXPECT_TRUE(LoadMod(root() / "m")
                  .error()
                  .Text()
                  .starts_with(fmt::format("mod: {}: toml: ", files::ToUtf8(root() / "m"))));
  auto missing = LoadMod(root() / "none");
  ASSERT_FALSE(missing);
  // The kind must survive the added "mod" prefix, so that callers can still tell an absent mod
  // from a broken one.
  EXPECT_TRUE(missing.error().Is(kNotFound));
  EXPECT_TRUE(missing.error().Text().starts_with("mod: "));
}

TEST_F(Stacks, ModListingLeavesOutItsManifest) {
  const files::Path dir =
      mod(builder("m", "m").File("base.toml", "x").File("data/graphics.delta.toml", "add = []\n"));
  const Mod loaded = LoadMod(dir).value();
  // Three files are on disk and one is listed: LoadMod takes out mod.toml, and base.toml is
  // already absent from what the scan returns.
  ASSERT_EQ(loaded.Files.size(), 1u);
  EXPECT_TRUE(loaded.Files.contains("data/graphics.delta.toml"));
}

TEST_F(Stacks, AModWithALinkIsRefused) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  const files::Path dir =
      mod(builder("m", "m").File("base.toml", "x").File("data/graphics.delta.toml", "add = []\n"));
  std::filesystem::create_symlink("/etc", dir / "out");
  // The text starts with "base:" because LoadMod passes the scan's error on without a prefix of
  // its own.
  EXPECT_EQ(LoadMod(dir).error().Text(), "base: out is a symbolic link");
}

TEST_F(Stacks, OverlayReadsTheTopmostLayer) {
  put("low/a.txt", "low");
  put("low/b.txt", "only low");
  put("high/a.txt", "high");
  // The folder in the middle does not exist. Reading b.txt goes past it from high to low, so an
  // absent layer counts as one without the file.
  const Overlay view({root() / "low", root() / "missing", root() / "high"});
  auto read = [&](std::string_view name) -> std::string {
    auto file = view.Open(name);
    if (!file) return file.error().Text();
    return files::ReadAll(*file).value();
  };
  EXPECT_EQ(read("a.txt"), "high");
  EXPECT_EQ(read("b.txt"), "only low");
  EXPECT_EQ(read("c.txt"), "open c.txt: file does not exist");
  EXPECT_TRUE(view.Open("c.txt").error().Is(kNotFound));
  // "../low/a.txt" would lead to a file that exists, so kBadName shows that the name itself is
  // refused.
  for (std::string_view bad : {"../low/a.txt", "/a.txt", "a\\b", "c:a", "", "a/"}) {
    auto file = view.Open(bad);
    ASSERT_FALSE(file) << bad;
    EXPECT_TRUE(file.error().Is(files::kBadName)) << bad;
  }
}

TEST_F(Stacks, OverlayDoesNotFollowALinkOutOfItsLayers) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  put("low/a.txt", "low");
  put("high/a.txt", "high");
  std::filesystem::create_symlink("/etc/hostname", root() / "high/link.txt");
  const Overlay view({root() / "low", root() / "high"});
  auto escaped = view.Open("link.txt");
  ASSERT_FALSE(escaped);
  // The link is in the top layer, and its failure ends the search instead of turning into
  // kNotFound.
  EXPECT_TRUE(escaped.error().Is(files::kOutside)) << escaped.error().Text();
}

}  // namespace
}  // namespace tarvik::stack
