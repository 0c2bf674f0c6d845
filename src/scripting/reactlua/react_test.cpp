#include <gtest/gtest.h>

#include "foundation/files/embedded.h"
#include "scripting/reactlua/packages.h"
#include "scripting/script/fixture_test.h"
#include "scripting/script/method_sets.h"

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

// The npm tree beside the library also holds the tests' tools (JavaScript by the megabyte):
// only the Luau packages and their descriptions are carried.
TEST_F(ReactLua, TheTreeKeepsThePackageFilesAndNothingElse) {
  auto tree = reactlua::Packages();
  EXPECT_TRUE(tree->Exists("@jsdotlua/react/package.json"));
  EXPECT_TRUE(tree->Exists("symbol-luau/package.json"));
  for (const char* absent : {"@fontsource-variable", "@modelcontextprotocol", "playwright-core", "zod"}) {
    EXPECT_FALSE(tree->Exists(absent)) << absent;
  }
  const auto* embedded = dynamic_cast<const files::EmbeddedTree*>(tree.get());
  ASSERT_NE(embedded, nullptr);
  for (const files::EmbeddedFile& f : embedded->Files()) {
    EXPECT_TRUE(f.path.ends_with(".lua") || f.path.ends_with(".luau") || f.path.ends_with("/package.json"))
        << f.path;
  }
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

// An unmodified component with hooks, mounted into a screen GUI: its draw list after mounting,
// after a click, after new props and after unmounting.
TEST_F(ReactLua, AComponentWithHooksMountsUpdatesTakesAClickAndUnmounts) {
  dm::InstanceRef playerGui = model.LocalPlayer("me")->FindFirstChild("PlayerGui");
  ASSERT_EQ(Run(R"(
    local React = require("@pkg/@jsdotlua/react")
    local ReactRoblox = require("@pkg/@jsdotlua/react-roblox")
    local e = React.createElement
    local function Counter(props)
      local count, setCount = React.useState(0)
      React.useEffect(function()
        print("effect", count)
        return function() print("cleanup", count) end
      end, {count})
      return e("TextButton", {
        Size = UDim2.fromOffset(120, 40),
        Position = UDim2.fromOffset(10, 20),
        Text = props.label .. " " .. count,
        [React.Event.Activated] = function() setCount(count + 1) end,
      })
    end
    local screen = Instance.new("ScreenGui")
    screen.Parent = game:GetService("Players").LocalPlayer.PlayerGui
    local root = ReactRoblox.createRoot(screen)
    root:render(e(Counter, {label = "clicks"}))
    task.wait(1)
    root:render(e(Counter, {label = "taps"}))
    task.wait(1)
    root:unmount()  -- done by the scheduler, like every render of a concurrent root
    task.wait(0.1)
    print("unmounted", #screen:GetChildren())
  )"),
            "");
  auto frame = [&] {
    runtime->Step(1.0 / 60);
    return runtime->Gui().Layout(playerGui, {400, 300});
  };
  auto texts = [](const std::vector<dmgui::Draw>& list) {
    std::string out;
    for (const auto& d : list)
      if (d.Kind == dmgui::DrawKind::Text)
        out += fmt::format("{}@{},{} {}x{};", d.Text, d.Pos.X, d.Pos.Y, d.Size.X, d.Size.Y);
    return out;
  };
  std::vector<dmgui::Draw> list = frame();
  EXPECT_EQ(texts(list), "clicks 0@10,20 120x40;");
  EXPECT_EQ(Printed(), "effect 0");

  runtime->Gui().Feed({.Kind = 1, .Pos = {50, 30}});
  EXPECT_TRUE(runtime->Gui().Feed({.Kind = 2, .Pos = {50, 30}}));
  EXPECT_TRUE(runtime->Gui().Feed({.Kind = 3, .Pos = {50, 30}}));
  list = frame();
  EXPECT_EQ(texts(list), "clicks 1@10,20 120x40;");
  EXPECT_EQ(Printed(), "cleanup 0\neffect 1");

  for (int i = 0; i < 60; ++i) list = frame();
  EXPECT_EQ(texts(list), "taps 1@10,20 120x40;");
  EXPECT_EQ(Printed(), "");

  for (int i = 0; i < 70; ++i) list = frame();
  EXPECT_EQ(texts(list), "");
  EXPECT_EQ(Printed(), "cleanup 1\nunmounted 0");
  EXPECT_EQ(runtime->Overruns, 0);
}

// React-Lua drops a host instance's bindings at unmount without disconnecting them: a later
// update writes to the destroyed instance, and the setter's caller gets that error.
TEST_F(ReactLua, ABindingUpdatedAfterUnmountRaisesAtItsSetter) {
  model.LocalPlayer("me");
  ASSERT_EQ(Run(R"(
    local React = require("@pkg/@jsdotlua/react")
    local ReactRoblox = require("@pkg/@jsdotlua/react-roblox")
    local text, setText = React.createBinding("a")
    local screen = Instance.new("ScreenGui", game:GetService("Players").LocalPlayer.PlayerGui)
    local root = ReactRoblox.createRoot(screen)
    root:render(React.createElement("TextLabel", {Text = text}))
    task.wait(0.1)
    local label = screen:FindFirstChildOfClass("TextLabel")
    setText("b")
    print(label.Text)
    root:unmount()
    task.wait(0.1)
    print(label.Parent, pcall(setText, "c"))
  )"),
            "");
  for (int i = 0; i < 20; ++i) runtime->Step(1.0 / 60);
  const std::string printed = Printed();
  // React-Lua warns, then raises its own text around ours.
  EXPECT_TRUE(printed.starts_with("b\nwarn: Error updating binding")) << printed;
  EXPECT_NE(printed.find("\nnil false Error updating binding or ref assigned to key Text"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find(".lua:83: the instance was destroyed"), std::string::npos) << printed;
}

}  // namespace
}  // namespace tarvik::script
