#include <gtest/gtest.h>

#include "scripting/reactlua/packages.h"
#include "scripting/script/fixture_test.h"

namespace tarvik::script {
namespace {

class ReactLua : public RuntimeTest {
 protected:
  // React-Lua asks for services at load time; the instance methods proper come from their own
  // method set, so this test registers the one it needs.
  ReactLua() {
    RuntimeOptions options;
    options.Setup.push_back([](Runtime& r) {
      r.Def("DataModel", {{"GetService", [&r](luau::State& s, const dm::InstanceRef&) {
                             auto service = r.DM().Service(s.CheckString(2));
                             if (!service) s.RaiseError("{}", service.error().Text());
                             return s.Return(r.Handle(*service));
                           }}});
    });
    make(std::move(options));
    reactlua::Mount(*runtime);
  }
};

TEST_F(ReactLua, TheTreeKeepsThePackageFiles) {
  auto tree = reactlua::Packages();
  EXPECT_TRUE(tree->Exists("@jsdotlua/react/package.json"));
  EXPECT_TRUE(tree->Exists("symbol-luau/package.json"));
  EXPECT_FALSE(tree->Exists("@fontsource-variable"));
}

TEST_F(ReactLua, ReactLoadsUnmodified) {
  EXPECT_EQ(Run(R"(
    local React = require("@pkg/@jsdotlua/react")
    print(type(React.createElement), type(React.useState), type(React.Component))
  )"),
            "");
  EXPECT_EQ(Printed(), "function function table");
}

TEST_F(ReactLua, ReactRobloxLoadsUnmodified) {
  EXPECT_EQ(Run(R"(
    local ReactRoblox = require("@pkg/@jsdotlua/react-roblox")
    print(type(ReactRoblox.createRoot))
  )"),
            "");
  EXPECT_EQ(Printed(), "function");
}

}  // namespace
}  // namespace tarvik::script
