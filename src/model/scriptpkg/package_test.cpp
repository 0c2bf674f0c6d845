/*
 * Runs Collect over real folders with manifests made in memory, and compares Hash with digests of
 * text written out by hand. The Sources fixture builds the stack, passes its small built-in kit
 * and turns a result into one string for the error cases. Files put in place stay for the rest of
 * a test, so several tests move step by step from one state to the next. The Hash tests need no
 * folder.
 */
#include "model/scriptpkg/package.h"

#include <gtest/gtest.h>

#include "foundation/crypto/sha256.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"

namespace tarvik::scriptpkg {
namespace {

fields::Bytes bytes(std::string_view text) {
  fields::Bytes out;
  for (const char c : text) out.push_back(std::byte(c));
  return out;
}

// A stack made in memory over folders of the test: the base at "base", mods at their ids.
class Sources : public files::TestFolder {
 protected:
  // Only sets paths and manifests; a test creates the folders it wants through put(). The base and
  // the mods get different permissions, so a package filled from the wrong manifest is noticed.
  stack::Stack stackOf(const std::vector<std::string>& mods = {}) {
    stack::Stack s;
    s.Base.Dir = root() / "base";
    s.Base.Manifest.Name = "Tierra";
    s.Base.Manifest.Client = {.Permissions = {"ui", "sound"}, .Required = true};
    for (const std::string& id : mods) {
      stack::Mod mod;
      mod.Dir = root() / id;
      mod.Manifest.ID = id;
      mod.Manifest.Name = "Mod " + id;
      mod.Manifest.Client.Permissions = {"channel"};
      s.Mods.push_back(std::move(mod));
    }
    return s;
  }
  Result<std::vector<Package>> collect(const std::vector<std::string>& mods = {}) {
    return Collect(stackOf(mods), kit_);
  }
  // Gives success its own text, so a collection that should have failed shows as "collected" in
  // the comparison.
  std::string failure(const std::vector<std::string>& mods = {}) {
    const auto got = collect(mods);
    return got ? "collected" : got.error().Text();
  }
  Files kit_ = {{"main.luau", bytes("return 1")}, {"Hud.luau", bytes("return 2")}};
};

TEST_F(Sources, GathersTheBaseAndModsInOrderWithTheirManifests) {
  EXPECT_TRUE(collect()->empty());  // no client folder anywhere
  put("base/client/main.lua", "print(1)");
  put("base/client/lib/util.lua", "return {}");
  // Is not Lua, so it must be absent from the files compared below.
  put("base/client/readme.txt", "no");
  put("m1/client/main.luau", "print(2)");
  put("m1/client/kit/x.luau", "return 3");
  // A mod folder without a client folder adds no package and no error, hence two packages for the
  // base and two mods.
  std::filesystem::create_directories(root() / "m2");
  const auto got = collect({"m1", "m2"});
  ASSERT_TRUE(got) << got.error().Text();
  ASSERT_EQ(got->size(), 2u);
  const Package& base = (*got)[0];
  EXPECT_EQ(base.Owner, "base");
  EXPECT_EQ(base.Name, "Tierra");
  EXPECT_EQ(base.Permissions, (std::vector<std::string>{"ui", "sound"}));
  EXPECT_TRUE(base.Required);
  EXPECT_FALSE(base.Kit);
  EXPECT_EQ(base.Files, (Files{{"lib/util.lua", bytes("return {}")}, {"main.lua", bytes("print(1)")}}));
  const Package& mod = (*got)[1];
  EXPECT_EQ(mod.Owner, "m1");
  EXPECT_EQ(mod.Name, "Mod m1");
  EXPECT_TRUE(mod.Has("channel"));
  EXPECT_FALSE(mod.Has("chan"));
  // Only the base splits off a kit.
  EXPECT_EQ(mod.Files.count("kit/x.luau"), 1u);
}

TEST_F(Sources, RefusesCompiledChunksAndMissingMains) {
  // The escape ends before the L, which is no hex digit, so the text starts with the byte 0x1b and
  // "Lua".
  put("base/client/main.luau", "\x1bLua rest");
  EXPECT_EQ(failure(), "base: main.luau is compiled: client scripts go as source");
  // Replaces the compiled text, so that the base passes and the failure below can come from the
  // mod alone.
  put("base/client/main.luau", "ok");
  put("m1/client/helper.lua", "x");
  EXPECT_EQ(failure({"m1"}), "m1: client/main.lua is missing");
  put("m1/client/kit/main.luau", "x");  // a mod's kit/ is no main
  EXPECT_EQ(failure({"m1"}), "m1: client/main.lua is missing");
  // The main script from earlier would satisfy the check, so the whole folder goes before lib.lua
  // is added.
  std::filesystem::remove_all(root() / "base/client");
  put("base/client/lib.lua", "x");
  EXPECT_EQ(failure(), "base: client/main.lua is missing");
}

TEST_F(Sources, ABaseKitCopyIsAPackageOnlyWhenItDiffersFromTheBuiltInOne) {
  // Same names and bytes as kit_, so nothing is collected. The base has no main script here, and
  // that is accepted because it has no files outside kit/.
  put("base/client/kit/main.luau", "return 1");
  put("base/client/kit/Hud.luau", "return 2");
  EXPECT_TRUE(collect()->empty());
  put("base/client/kit/Hud.luau", "return 3");
  auto got = collect();
  ASSERT_TRUE(got) << got.error().Text();
  ASSERT_EQ(got->size(), 1u);
  EXPECT_EQ((*got)[0].Owner, "core");
  EXPECT_EQ((*got)[0].Name, "Tierra · interfaz");
  EXPECT_TRUE((*got)[0].Kit);
  EXPECT_TRUE((*got)[0].Required);
  EXPECT_EQ((*got)[0].Files.at("Hud.luau"), bytes("return 3"));
  // One file more than the built-in kit is a difference too.
  put("base/client/kit/Hud.luau", "return 2");
  put("base/client/kit/Extra.luau", "return 4");
  EXPECT_EQ(collect()->size(), 1u);
  // The kit now differs and holds only main.lua as a main script. For a package that name is
  // enough, but the kit needs main.luau.
  std::filesystem::remove(root() / "base/client/kit/main.luau");
  put("base/client/kit/main.lua", "x");
  EXPECT_EQ(failure(), "base: client/kit/main.luau is missing");
}

TEST(Hash, DigestsTheHeaderLineAndFilesExactly) {
  const Package one{.Owner = "base", .Name = "X", .Files = {{"main.lua", bytes("abc")}}};
  // The exact bytes that are hashed: no permissions print as [], and the size 3 stands before
  // "abc". A change to this layout changes the hash of unchanged scripts.
  const auto want = crypto::Sha256Of(std::string_view("package \"base\" \"X\" [] false\nmain.lua:3:abc"));
  EXPECT_EQ(Hash({one}), text::Hex(std::span<const std::byte>(want)));
  EXPECT_EQ(Hash({one}).size(), 64u);

  // Covers the remaining parts of the layout: the escaped quote in the name, permissions parted by
  // a space, the kit line, and an empty file written as "a.lua:0:" with the next path right after
  // it.
  const auto kitted = crypto::Sha256Of(
      std::string_view("package \"core\" \"a\\\"b\" [ui sound] true\nkit\na.lua:0:b.lua:1:z"));
  const Package kit{.Owner = "core",
                    .Name = "a\"b",
                    .Files = {{"b.lua", bytes("z")}, {"a.lua", {}}},
                    .Permissions = {"ui", "sound"},
                    .Required = true,
                    .Kit = true};
  EXPECT_EQ(Hash({kit}), text::Hex(std::span<const std::byte>(kitted)));
}

TEST(Hash, ChangesWithEveryPartOfAPackage) {
  const Package base{.Owner = "base", .Name = "X", .Files = {{"main.lua", bytes("abc")}}};
  const std::string before = Hash({base});
  EXPECT_EQ(Hash({base}), before);
  // Five copies, each changed in one respect: a permission, the required mark, a path with the
  // same bytes, one byte at the same length, and the kit mark.
  std::vector<Package> changed(5, base);
  changed[0].Permissions.push_back("ui");
  changed[1].Required = true;
  changed[2].Files = {{"main.luau", bytes("abc")}};
  changed[3].Files = {{"main.lua", bytes("abd")}};
  changed[4].Kit = true;
  for (const Package& p : changed) EXPECT_NE(Hash({p}), before);
  // The same package twice must differ from once, so the digest covers the whole list.
  EXPECT_NE(Hash({base, base}), before);
}

}  // namespace
}  // namespace tarvik::scriptpkg
