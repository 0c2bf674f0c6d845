/*
 * Tests which screen the kit's main script starts, the package and sources built into the kit, the
 * errors for layouts that cannot be encoded or parsed, and how picture sizes are looked up. A last
 * test runs two server packages on one shared React. The scripts are small Luau texts written
 * here, joined by the real main.luau for the kit. Results are read from what Frame returns: the
 * log of prints, the draws and the reports.
 */
#include <gtest/gtest.h>

#include "scripting/clientscript/game.h"
#include "scripting/clientscript/script_cases_test.h"

namespace tarvik::clientscript {
namespace {

using testing::At;

// The kit's own start over a small kit of fixture screens: each screen draws a label that names
// it, and the minimap's mark keeping says what layout it was given.
exchange::Package fixtureKit() {
  // Returns the source of a screen module. The name is spliced into a Luau string unescaped, so it
  // has to be free of quotes and backslashes.
  const auto screen = [](std::string_view name) {
    return std::string(R"(
      local React = require("@pkg/@jsdotlua/react")
      return function()
        return React.createElement("ScreenGui", {}, {
          L = React.createElement("TextLabel", {Size = UDim2.fromOffset(50, 20), Text = ")") +
           std::string(name) + R"("}),
        })
      end
    )";
  };
  // Starts from the real package to keep its owner, name and permissions, then replaces Files: of
  // the built-in sources only main.luau stays, and the fixtures are added beside it.
  exchange::Package kit = KitPackage();
  kit.Files = {{"main.luau", ClientFiles().at("main.luau")}};
  // Files hold bytes, so the text is copied through a byte pointer. emplace leaves an existing
  // entry alone: a name added twice would keep its first text.
  const auto add = [&](std::string name, std::string text) {
    const auto* p = reinterpret_cast<const std::byte*>(text.data());
    kit.Files.emplace(std::move(name), fields::Bytes(p, p + text.size()));
  };
  add("Hud.luau", screen("hud"));
  add("Watch.luau", screen("watch"));
  add("Creation.luau", screen("create"));
  add("Studio.luau", screen("studio"));
  add("Minimap.luau", "return { track = function(layout) print('track', layout and layout.Minimap) end }");
  return kit;
}

// Keeps the drawing order and leaves out draws without text, so a bare shape does not upset the
// comparison with the one expected label.
std::vector<std::string> texts(const exchange::Output& out) {
  std::vector<std::string> got;
  for (const dmgui::Draw& d : out.GUI) {
    if (!d.Text.empty()) got.push_back(d.Text);
  }
  return got;
}

TEST(Kit, MainRendersTheScreenOfItsName) {
  const std::string layout = R"({"Minimap":"yes"})";
  struct Case {
    std::string screen, drawn;
    std::vector<std::string> log;
  };
  // An empty name and an unknown one both fall back to the hud. Only there is track expected to
  // print, and its yes, taken from the layout's Minimap, shows that the parsed layout reached the
  // script.
  const Case cases[] = {{"", "hud", {"print: track yes"}},
                        {"other", "hud", {"print: track yes"}},
                        {"watch", "watch", {}},
                        {"create", "create", {}},
                        {"studio", "studio", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    auto game = NewKit(fields::Bytes(reinterpret_cast<const std::byte*>(layout.data()),
                                     reinterpret_cast<const std::byte*>(layout.data()) + layout.size()),
                       nullptr, c.screen, fixtureKit());
    ASSERT_TRUE(game) << game.error().Text();
    const exchange::Output first = (*game)->Frame(At(1));
    EXPECT_EQ(first.Log, c.log);
    // The screen may come up in the first frame or the second, so the text is taken from the first
    // if that set a GUI with draws in it, and from the second otherwise.
    const exchange::Output second = (*game)->Frame(At(2));
    ASSERT_TRUE(first.GUISet || second.GUISet);
    EXPECT_EQ(texts(first.GUISet && !first.GUI.empty() ? first : second), std::vector<std::string>{c.drawn});
  }
}

TEST(Kit, TheBuiltInFilesAreTheTopLevelSourcesOfTheKitFolder) {
  const scriptpkg::Files files = ClientFiles();
  ASSERT_TRUE(files.contains("main.luau"));
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_TRUE(name.ends_with(".luau")) << name;
    EXPECT_FALSE(bytes.empty()) << name;
  }
  EXPECT_EQ(ClientFiles(), files);  // a fresh copy each time
  const exchange::Package kit = KitPackage();
  EXPECT_EQ(kit.Owner, "core");
  EXPECT_EQ(kit.Name, "Orvane");
  EXPECT_TRUE(kit.Kit);
  // Vectors compare in order, so a permission moved within the list fails here just like one added
  // or dropped.
  EXPECT_EQ(kit.Permissions,
            (std::vector<std::string>{"ui", "scene", "keys", "channel", "actions", "storage", "sound"}));
}

// A layout whose one number can be NaN, for which JSON has no notation. Fields offers the member
// to a visitor by name and pointer.
struct BadLayout {
  double Width = 0;
  static constexpr auto Fields(auto& f) { return f("Width", &BadLayout::Width); }
};

TEST(Kit, ALayoutThatCannotBeWrittenOrReadMakesNoEngine) {
  // The first layout fails on the way out, as a value that cannot be encoded; the second fails on
  // the way in, as a lone brace that does not parse.
  auto unwritable = NewCore(BadLayout{.Width = std::nan("")}, nullptr, "");
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error().Text(), "core: layout: json: unsupported value: NaN");
  const std::string broken = "{";
  auto unreadable = NewKit(fields::Bytes(reinterpret_cast<const std::byte*>(broken.data()),
                                         reinterpret_cast<const std::byte*>(broken.data()) + 1),
                           nullptr, "", fixtureKit());
  ASSERT_FALSE(unreadable);
  // Only the prefix is compared, so the wording of the parser's own message is left open.
  EXPECT_TRUE(unreadable.error().Text().starts_with("layout: ")) << unreadable.error().Text();
}

TEST(Kit, ASizeLookupIsAskedInsteadOfTheSizes) {
  exchange::Package kit = testing::Pkg(
      "core",
      {{"main.luau",
        "local s = game:GetService('Orvane') print(s:GetImageSize('a.png'), s:GetImageSize('b.png'))"}},
      {"ui"});
  // Sizes knows b.png and SizeOf does not, so the nil printed for it shows that a lookup, once
  // given, is asked alone, with no fall back to the table. For a.png it is the other way round,
  // and the lookup's 3, 4 is printed.
  exchange::UI ui{.Sizes = {{"b.png", {1, 2}}},
                  .SizeOf = [](std::string_view path) -> std::optional<exchange::PictureSize> {
                    if (path == "a.png") return exchange::PictureSize{3, 4};
                    return std::nullopt;
                  },
                  .Kit = true};
  auto game = Game::NewWith({kit}, {}, ui);
  ASSERT_TRUE(game) << game.error().Text();
  EXPECT_EQ((*game)->Frame(At(1)).Log, std::vector<std::string>{"print: 3, 4 nil"});
}

}  // namespace
}  // namespace tarvik::clientscript

namespace tarvik::clientscript {
namespace {

// Server packages share one React-Lua. Its scheduler serves both packages' roots from the
// threads the first package's render started, so the second package's host instances are made
// on the first one's credit.
TEST(SharedReact, TheSecondPackagesRenderRunsOnTheFirstPackagesCredit) {
  // The class names both the folder and the element rendered into it, so each package gets a root
  // of its own that can be found in the workspace by name.
  const auto root = [](std::string_view cls) {
    return std::string(R"(
      local React = require("@pkg/@jsdotlua/react")
      local ReactRoblox = require("@pkg/@jsdotlua/react-roblox")
      local folder = Instance.new("Folder")
      folder.Name = ")") +
           std::string(cls) + R"("
      folder.Parent = workspace
      ReactRoblox.createRoot(folder):render(React.createElement(")" +
           std::string(cls) + R"(", {}))
    )";
  };
  // Runs in package a but counts the children of b's folder: 1 means that b's element was really
  // made there.
  const std::string watch = R"(
    game:GetService("RunService").Heartbeat:Connect(function()
      local f = workspace:FindFirstChild("TextChatCommand")
      print(#f:GetChildren())
    end)
  )";
  // The order matters: a comes first, so its render starts the threads that b's root is then
  // served from.
  auto game = Game::NewWith({testing::Pkg("a", {{"main.luau", root("Frame") + watch}}, {"keys"}),
                             testing::Pkg("b", {{"main.luau", root("TextChatCommand")}})},
                            {}, std::nullopt);
  ASSERT_TRUE(game) << game.error().Text();
  exchange::Output out;
  std::vector<std::string> reports;
  for (int tick = 1; tick <= 3; ++tick) {
    // out is overwritten at each tick, so the log compared below is that of the third alone, while
    // the reports are gathered from all three.
    out = (*game)->Frame(testing::At(tick));
    for (std::string& r : out.Reports) reports.push_back(std::move(r));
  }
  EXPECT_EQ(out.Log, std::vector<std::string>{"print: 1"});
  EXPECT_TRUE(reports.empty()) << reports.front();
}

}  // namespace
}  // namespace tarvik::clientscript
