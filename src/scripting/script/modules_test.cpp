/*
 * Runs small scripts against modules mounted from in-memory sources and compares what they print,
 * or the error text they end with. The fixture mounts one tree as "g", and most cases are rows of
 * script and expected text run in turn on one runtime. The package test mounts a second tree, the
 * start test steps the runtime to wake a waiting script, and CleanPath is tested directly.
 */
#include <gtest/gtest.h>

#include "foundation/text/dense_testing.h"
#include "scripting/script/fixture_test.h"
#include "scripting/script/modules.h"

namespace tarvik::script {
namespace {

// Inside this namespace the fixture hides the class of the same name; the tests reach that one
// through require and the runtime.
class Modules : public RuntimeTest {
 protected:
  Modules() {
    Mount("g",
          {
              {"a/b.luau", "return { c = require('./c'), up = require('../c'), name = script.Name }"},
              {"a/c.luau", "return 'a/c'"},
              {"c.luau", "return 'c'"},
              {"x.lua", "return 'x.lua'"},
              {"x.luau", "return 'x.luau'"},
              {"init.luau", "return 'root'"},
              {"far.luau", "return require('../../c')"},
              {"count.luau", "runs = (runs or 0) + 1 return { }"},
              {"cyc/a.luau", "return require('./b')"},
              {"cyc/b.luau", "return require('./a')"},
              {"none.luau", "local x = 1"},
              {"no.luau", "return false"},
              {"bad.luau", "return +"},
              {"boom.luau", "error('boom')"},
              {"ui/init.luau", "return { name = script.Name, parent = script.Parent.__module }"},
              {"ui/Button.luau",
               "return { name = tostring(script), parent = script.Parent.__module, other = script.Other, "
               "util = require(script.Parent.Util) }"},
              {"ui/Util/init.lua", "return 'util'"},
              {"waits.luau", "workspace.ChildAdded:Wait() return 1"},
              {"kind.luau", "return typeof(script)"},
              {"main.luau", "print('main', script.Name) task.wait(1) print('main woke')"},
          });
  }
};

TEST_F(Modules, RequireResolvesRelativeAliasedAndExplicitNames) {
  // From a/b.luau, "./c" is a/c.luau and "../c" is the c.luau at the top. "@g/../x" is held at the
  // top and finds x.luau before x.lua. Button's parent is its folder, and script.Other is nil
  // because a file has no children. The last row requires a plain table that has only __module.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"local b = require('@g/a/b') print(b.c, b.up, b.name)", "a/c c b"},
      {"print(require('@g/../x'), require('@g/x.lua'))", "x.luau x.lua"},
      {"print(require('@g'))", "root"},
      {"print(require('@g/ui').name, require('@g/ui').parent)", "ui @g/"},
      {"local b = require('@g/ui/Button') print(b.name, b.parent, b.other, b.util)", "Button @g/ui nil util"},
      {"print(require('@g/no'), require('@g/no'))", "false false"},
      {"print(require('@g/kind'), require(require('@g/ui/Button') and { __module = '@g/c' }))", "table c"},
  };
  // The rows share one module cache, so a module that an earlier row loaded does not run again.
  for (const auto& [source, printed] : cases) {
    EXPECT_EQ(Run(source), "") << source;
    EXPECT_EQ(Printed(), printed) << source;
  }
}

TEST_F(Modules, RequireFailures) {
  // The prefix tells who failed: errors raised inside a module keep that module's position, while
  // those of require itself get the position of the calling line. The chunk is named "main", so
  // its "./c" looks for an alias main. The Wait row fails because a module's body cannot yield.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"require('./c')", "main:1: require(\"./c\"): nothing is mounted at @main"},
      {"require('@g/far')", "@g/far.luau:1: require(\"../../c\") leaves @g"},
      {"require('c')", "main:1: require(\"c\"): a module is \"./x\", \"../x\" or \"@alias/x\""},
      {"require('@h/c')", "main:1: require(\"@h/c\"): nothing is mounted at @h"},
      {"require('@g/zz')", "main:1: require(\"@g/zz\"): no such module"},
      {"require('@g/cyc/a')",
       "@g/cyc/b.luau:1: require: @g/cyc/a.luau requires itself (@g/cyc/a.luau -> @g/cyc/b.luau -> "
       "@g/cyc/a.luau)"},
      {"require('@g/none')", "main:1: require: @g/none.luau returned nothing"},
      {"require('@g/bad')", "@g/bad.luau:1: Expected identifier when parsing expression, got '+'"},
      {"require('@g/boom')", "@g/boom.luau:1: boom"},
      {"require('@g/waits')", "@g/waits.luau:1: Wait may only be called from a thread that can yield"},
      {"require(5)", "main:1: bad argument #1 (string expected)"},
      {"require({})", "main:1: bad argument #1 (string or script reference expected)"},
  };
  for (const auto& [source, error] : cases) EXPECT_EQ(Run(source), error) << source;
}

// A package's description is read within one file's budget: one past it (a few bytes a value,
// tens of bytes each once parsed) is passed over as one that does not read, and the folder's init
// runs.
TEST_F(Modules, APackageDescriptionPastItsBudgetIsPassedOver) {
  // The main entry comes before the long list, so it has been read by the time the budget ends,
  // and the package must still fall back to init. The light package has the same shape, which
  // leaves size as the only difference.
  const std::string dense = text::testing::DenseList(R"({"main": "other.luau", "d": [)", 3'000'001, "]}");
  Mount("pkg", {{"dense/package.json", dense},
                {"dense/other.luau", "return 'other'"},
                {"dense/init.luau", "return 'init'"},
                {"light/package.json", R"({"main": "other.luau", "d": [0, 0]})"},
                {"light/other.luau", "return 'other'"},
                {"light/init.luau", "return 'init'"}});
  EXPECT_EQ(Run("print(require('@pkg/dense'), require('@pkg/light'))"), "");
  EXPECT_EQ(Printed(), "init other");
}

TEST_F(Modules, OneCanonicalNameRunsOnce) {
  // Tables compare by identity, so true means that both names led to one run; a second run would
  // have made another table.
  EXPECT_EQ(Run("print(require('@g/count') == require('@g/a/../count'))"), "");
  EXPECT_EQ(Printed(), "true");
  auto same = runtime->Require("@g/count.luau");
  ASSERT_TRUE(same.has_value());
  // The host's Require has no calling module, so a relative name has nothing to start from.
  EXPECT_EQ(runtime->Require("./c").error().Text(), "require(\"./c\") outside of a module");
}

TEST_F(Modules, StartRunsAMainScriptThatMayWait) {
  auto started = runtime->Start("@g/main.luau");
  EXPECT_TRUE(started.has_value()) << started.error().Text();
  // The first part runs inside Start, up to task.wait. Printed gives only what came since its last
  // call, so the later check sees just the second line.
  EXPECT_EQ(Printed(), "main main");
  runtime->Step(1);
  EXPECT_EQ(Printed(), "main woke");
  EXPECT_EQ(runtime->Start("@h/main.luau").error().Text(), "@h/main.luau: nothing is mounted at @h");
  EXPECT_FALSE(runtime->Start("@g/missing.luau").has_value());
}

TEST(CleanPath, FoldsDotsAndSlashes) {
  EXPECT_EQ(CleanPath("a/./b//c/../d"), "a/b/d");
  EXPECT_EQ(CleanPath("../a"), "../a");
  // The first ".." cancels a; the second has nothing left to cancel and stays.
  EXPECT_EQ(CleanPath("a/../../b"), "../b");
  EXPECT_EQ(CleanPath("/a/"), "a");
}

}  // namespace
}  // namespace tarvik::script
