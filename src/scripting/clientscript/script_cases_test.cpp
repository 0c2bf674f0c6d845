/*
 * Builds the core table of script cases, the helpers they are written with, and the loop that runs
 * them against a given starter. Each case is plain data made by its own function; ScriptCases
 * joins these with the refusal cases and the ones from ServiceCases. RunScriptCases starts a fresh
 * engine per case, so cases share no state and their order doesn't matter. A case's Check runs
 * after its last frame and sees all outputs together, indexed like its Frames, which lets it
 * compare one frame with the next.
 */
#include "scripting/clientscript/script_cases_test.h"

#include <gtest/gtest.h>

#include "scripting/clientscript/frame.h"

namespace tarvik::clientscript::testing {

// Takes ints so that character literals and hex values can stand in one list; each value should
// fit a byte, since the cast keeps just the low eight bits.
fields::Bytes ByteList(std::initializer_list<int> values) {
  fields::Bytes out;
  for (const int v : values) out.push_back(std::byte(v));
  return out;
}

exchange::Event Command(std::string name, std::string args) {
  return {.Kind = exchange::EventKind::Command, .Name = std::move(name), .Args = std::move(args)};
}

// Only lines from print get this prefix. The line that counts cut output starts with "warn: ", so
// cases that expect it compare it on its own.
std::vector<std::string> Printed(std::initializer_list<std::string_view> lines) {
  std::vector<std::string> out;
  for (std::string_view line : lines) out.push_back("print: " + std::string(line));
  return out;
}

bool Reported(const exchange::Output& out, std::string_view text) {
  return std::ranges::any_of(out.Reports,
                             [&](const std::string& r) { return r.find(text) != std::string::npos; });
}

// The pattern drops a leading chunk name and line, so "main:12: boom" prints as "boom", while
// "Press: mod/x may not" stays whole because no digits follow its colon. The `or` also cuts gsub's
// two results to one, so the replacement count is not printed. A call that succeeds prints "ok".
std::string Script(std::string_view body) {
  // pcall strips no position from an error raised in the function it calls; try does.
  constexpr std::string_view kHead = R"(
local skarn = game:GetService("Orvane")
local function try(f)
  local ok, err = pcall(f)
  print(ok and "ok" or string.gsub(tostring(err), "^[^:]*:%d+: ", ""))
end
)";
  return std::string(kHead) + std::string(body);
}

namespace {

using exchange::Input;
using exchange::Output;
using V = std::vector<std::string>;

// Claimed has one entry for each typed command, in order: tienda matches the primary alias, otro
// matches nothing, shop the secondary one. Commands lists the aliases without their slash. The
// handler gets the line with the slash put back, and with no trailing space when there are no
// arguments, as "/shop" shows.
ScriptCase commandsAndClaims() {
  const std::string body = Script(R"(
    local cmd = Instance.new("TextChatCommand")
    cmd.PrimaryAlias = "/tienda"
    cmd.SecondaryAlias = "/shop"
    cmd.Triggered:Connect(function(_, line) print("got " .. line) end)
    cmd.Parent = game:GetService("TextChatService")
  )");
  Input first = At(1);
  first.Events = {Command("tienda", "x y"), Command("otro"), Command("shop")};
  return {
      .Name = "typed commands are claimed by script commands only",
      .Packages = {Pkg("base", {{"main.luau", body}}, {"keys"}), Pkg("quiet", {{"main.lua", "local x = 1"}})},
      .Frames = {first},
      .Check =
          [](const std::vector<Output>& outs) {
            EXPECT_EQ(outs[0].Claimed, (std::vector<bool>{true, false, true}));
            EXPECT_EQ(outs[0].Commands, (V{"tienda", "shop"}));
            EXPECT_EQ(outs[0].Log, Printed({"got /tienda x y", "got /shop"}));
          },
  };
}

// Claimed must match the number of commands even when no script registered one; an empty list
// would not do.
ScriptCase unclaimedCommands() {
  Input in = At(1);
  in.Events = {Command("a"), Command("b"), Command("c")};
  return {.Name = "three commands and no script command give three false claims",
          .Packages = {Pkg("base", {{"main.lua", "local x = 1"}})},
          .Frames = {in},
          .Check = [](const std::vector<Output>& outs) {
            EXPECT_EQ(outs[0].Claimed, (std::vector<bool>{false, false, false}));
            EXPECT_TRUE(outs[0].Commands.empty());
          }};
}

// These cases carry no Frames and no Check. RunScriptCases must move on after comparing
// StartError, since calling an empty std::function throws. In the first case "a/b" is accepted and
// "a.b" is the one refused, so the order of the two packages decides the text. The last case
// raises with level 0, so its message has no position and only the owner is put before it.
std::vector<ScriptCase> refusedNames() {
  const auto main = std::vector<std::pair<std::string, std::string>>{{"main.lua", "local x = 1"}};
  return {
      {.Name = "owners whose aliases clash are refused",
       .Packages = {Pkg("a/b", main), Pkg("a.b", main)},
       .StartError = "a package can't be named \"a.b\""},
      {.Name = "the owner pkg is refused",
       .Packages = {Pkg("pkg", main)},
       .StartError = "a package can't be named \"pkg\""},
      {.Name = "an empty owner is refused",
       .Packages = {Pkg("", main)},
       .StartError = "a package can't be named \"\""},
      {.Name = "core is refused outside the kit",
       .Packages = {Pkg("core", main)},
       .StartError = "a package can't be named \"core\""},
      {.Name = "a main script that fails stops the start",
       .Packages = {Pkg("base", {{"main.lua", "error('boom', 0)"}})},
       .StartError = "base: boom"},
  };
}

// The log is compared whole, so main.lua must not run at all when main.luau is there.
ScriptCase mainLuauFirst() {
  return {.Name = "main.luau starts before main.lua",
          .Packages = {Pkg("base", {{"main.lua", "print('lua')"}, {"main.luau", "print('luau')"}})},
          .Frames = {At(1)},
          .Check = [](const std::vector<Output>& outs) { EXPECT_EQ(outs[0].Log, Printed({"luau"})); }};
}

// Sixty ticks make a second: from 120 to 180 the step is 1.0000. The first frame has no earlier
// tick, and going from 180 back to 150 would give a negative step; both get one tick's worth, 1/60
// or 0.0167.
ScriptCase timeSteps() {
  const std::string body = R"(
    game:GetService("RunService").Heartbeat:Connect(function(dt) print(string.format("%.4f", dt)) end)
  )";
  return {.Name = "the time step follows the ticks",
          .Packages = {Pkg("base", {{"main.luau", body}})},
          .Frames = {At(120), At(180), At(150)},
          .Check = [](const std::vector<Output>& outs) {
            EXPECT_EQ(outs[0].Log, Printed({"0.0167"}));
            EXPECT_EQ(outs[1].Log, Printed({"1.0000"}));
            EXPECT_EQ(outs[2].Log, Printed({"0.0167"}));
          }};
}

// The first frame overruns twice, once in the command's handler and once in Heartbeat. The second
// frame's Heartbeat is the third overrun, which switches the scripts off. Each Heartbeat does its
// work before it loops, so the checks can show that actions, store writes and log lines made
// before the cut are still handed out.
ScriptCase overruns() {
  // Step overruns only: through the host process two wall-clock overruns would pass its wait.
  const std::string body = Script(R"(
    local cmd = Instance.new("TextChatCommand")
    cmd.PrimaryAlias = "/spin"
    cmd.Triggered:Connect(function() while true do end end)
    cmd.Parent = game:GetService("TextChatService")
    local store = game:GetService("DataStoreService"):GetDataStore("s")
    local n = 0
    game:GetService("RunService").Heartbeat:Connect(function()
      n += 1
      skarn:Attack()
      if n == 2 then
        store:SetAsync("k", n)
        for i = 1, 250 do print(i) end
      end
      while true do end
    end)
  )");
  Input first = At(1);
  first.Events = {Command("spin")};
  Input second = At(2);
  second.GUI = {{.Kind = static_cast<uint8_t>(dmgui::InputKind::Moved), .Pos = {5, 5}}};
  return {
      .Name = "two overruns in a frame and one later switch the scripts off",
      .Packages = {Pkg("base", {{"main.luau", body}}, {"keys", "actions", "storage"})},
      .Frames = {first, second, At(3)},
      .Check =
          [](const std::vector<Output>& outs) {
            EXPECT_EQ(outs[0].Actions.size(), 1u);
            EXPECT_EQ(outs[1].Actions.size(), 1u);
            ASSERT_FALSE(outs[1].Reports.empty());
            EXPECT_EQ(outs[1].Reports.back(),
                      "los scripts se cortaron 3 veces por no terminar: quedan apagados");
            // The one interface event still gets its answer in the frame that switches the scripts
            // off.
            EXPECT_EQ(outs[1].Taken, std::vector<bool>{false});
            EXPECT_EQ(outs[1].Store, (exchange::Store{{"base/s/k", "2"}}));
            // A full log cuts the overrun's own error, never the switch-off report.
            ASSERT_EQ(outs[1].Log.size(), 201u);
            // 250 printed lines and the overrun's error make 251; 200 are kept and 51 counted.
            EXPECT_EQ(outs[1].Log.back(), "warn: 51 more lines cut");
            EXPECT_EQ(outs[1].Reports.size(), 1u);
            // Once off, a frame gives a default Output. The whole comparison works because
            // RunScriptCases clears Spent first.
            EXPECT_EQ(outs[2], Output{});
          },
  };
}

// The 200 lines are one budget for the engine, not one per package: 250 short lines, one long line
// from base and one from the second package make 252, so 52 are cut. Lines printed while the
// scripts start come out with the first frame, and the cut ones are dropped, not carried into the
// second. The byte limit itself is checked by longLine.
ScriptCase flood() {
  const std::string body = R"(
    for i = 1, 250 do print(i) end
    print("a" .. string.rep("é", 1500))
  )";
  return {.Name = "a flood of lines is cut at 200 and long lines at 2048 bytes",
          .Packages = {Pkg("base", {{"main.luau", body}}),
                       Pkg("long", {{"main.lua", "print('a' .. string.rep('é', 1500))"}})},
          .Frames = {At(1), At(2)},
          .Check = [](const std::vector<Output>& outs) {
            const V& log = outs[0].Log;
            ASSERT_EQ(log.size(), 201u);
            EXPECT_EQ(log[199], "print: 200");
            EXPECT_EQ(log[200], "warn: 52 more lines cut");  // the other package's line too
            EXPECT_TRUE(outs[1].Log.empty());
          }};
}

// The text is one byte for "a" and two for each "é". 1 + 2 * 1023 = 2047 bytes fit; byte 2048
// would be the first half of the next "é", so it is dropped too. The "print: " prefix and the
// closing "…" are not counted in the 2048.
ScriptCase longLine() {
  std::string want = "print: a";
  for (int i = 0; i < 1023; ++i) want += "é";
  return {.Name = "a long line keeps its first 2048 bytes less a split character",
          .Packages = {Pkg("base", {{"main.lua", "print('a' .. string.rep('é', 1500))"}})},
          .Frames = {At(1)},
          .Check = [want](const std::vector<Output>& outs) { EXPECT_EQ(outs[0].Log, V{want + "…"}); }};
}

// GUISet tells a new list from an unchanged one: the first frame sets the list, though empty, and
// the second has nothing new to hand out.
ScriptCase noInterface() {
  // Its own ScreenGui is not drawn: an interface at all needs "ui".
  const std::string body = R"(
    local gui = Instance.new("ScreenGui")
    Instance.new("TextLabel", gui).Text = "hidden"
    gui.Parent = game:GetService("Players").LocalPlayer.PlayerGui
  )";
  return {.Name = "without ui the first sized frame sets an empty list, then nothing",
          .Packages = {Pkg("base", {{"main.lua", body}})},
          .Frames = {At(1), At(2)},
          .Check = [](const std::vector<Output>& outs) {
            EXPECT_TRUE(outs[0].GUISet);
            EXPECT_TRUE(outs[0].GUI.empty());
            EXPECT_FALSE(outs[1].GUISet);
          }};
}

// The same function is called before and after the folder is replaced. If the path were looked up
// once and kept, the second call could not return g.
ScriptCase liveGlobals() {
  const std::string body = R"(
    local f = Instance.new("Folder")
    f.Name = "c"
    f.Parent = workspace
    local function read() return workspace.c end
    local first = read()
    f:Destroy()
    local g = Instance.new("Folder")
    g.Name = "c"
    g.Parent = workspace
    print(read() == g, read() ~= first)
  )";
  return {.Name = "a path from workspace is read when it runs",
          .Packages = {Pkg("base", {{"main.luau", body}})},
          .Frames = {At(1)},
          .Check = [](const std::vector<Output>& outs) { EXPECT_EQ(outs[0].Log, Printed({"true true"})); }};
}

// The button covers x 10 to 110 and y 10 to 50, so (20, 20) hits it and (500, 500) misses while
// still inside the window. The first frame has to lay it out before the second can test events
// against it. A down and an up on the button make one Activated, hence one "sold"; the last press
// is left for the game.
ScriptCase guiInput() {
  const std::string body = R"(
    local gui = Instance.new("ScreenGui")
    local button = Instance.new("TextButton")
    button.Size = UDim2.fromOffset(100, 40)
    button.Position = UDim2.fromOffset(10, 10)
    button.Text = "Vender"
    button.Activated:Connect(function() print("sold") end)
    button.Parent = gui
    gui.Parent = game:GetService("Players").LocalPlayer.PlayerGui
  )";
  const auto event = [](dmgui::InputKind kind, double x, double y) {
    return dmgui::InputEvent{.Kind = static_cast<uint8_t>(kind), .Pos = {x, y}};
  };
  Input press = At(2);
  press.GUI = {event(dmgui::InputKind::Moved, 20, 20), event(dmgui::InputKind::ButtonDown, 20, 20),
               event(dmgui::InputKind::ButtonUp, 20, 20), event(dmgui::InputKind::ButtonDown, 500, 500)};
  return {.Name = "the scripts' interface is laid out and takes the events over it",
          .Packages = {Pkg("base", {{"main.luau", body}}, {"ui"})},
          .Frames = {At(1), press, At(3)},
          .Check = [](const std::vector<Output>& outs) {
            ASSERT_TRUE(outs[0].GUISet);
            const auto drawn = std::ranges::find(outs[0].GUI, std::string("Vender"), &dmgui::Draw::Text);
            ASSERT_NE(drawn, outs[0].GUI.end());
            EXPECT_EQ(drawn->Pos, (dm::Vector2{10, 10}));
            EXPECT_EQ(outs[1].Taken,
                      (std::vector<bool>{true, true, true, false}));  // over the button, or not
            EXPECT_EQ(outs[1].Log, Printed({"sold"}));
            EXPECT_TRUE(outs[1].GUISet);  // hover and press show
            EXPECT_FALSE(outs[2].GUISet);
          }};
}

}  // namespace

// The files are taken by value so their paths can be moved out; the text is copied as raw bytes,
// with no terminator. The display name is the same for all packages, so cases tell them apart by
// owner.
exchange::Package Pkg(std::string owner, std::vector<std::pair<std::string, std::string>> files,
                      std::vector<std::string> permissions) {
  exchange::Package p{.Owner = std::move(owner), .Name = "Prueba", .Permissions = std::move(permissions)};
  for (auto& [path, text] : files) {
    fields::Bytes b(text.size());
    std::memcpy(b.data(), text.data(), text.size());
    p.Files.emplace(std::move(path), std::move(b));
  }
  return p;
}

// Tile (1, 1) lies at the area's corner, pixel (10, 20), so tile (x, y) is at (x + 9, y + 19).
exchange::MinimapFrame UnitMinimap() {
  return {.Area = {10, 20, 100, 100},
          .TileX = 1,
          .TileY = 1,
          .ScaleX = 1,
          .ScaleY = 1,
          .Width = 100,
          .Height = 100};
}

// The window needs a size for the interface cases, whose first output depends on a sized frame.
// Everything else is left at its default for the case to fill in.
Input At(int64_t tick) {
  Input in;
  in.View.Tick = tick;
  in.View.Screen = {0, 0, 800, 600};
  return in;
}

// The table is built anew on each call, so a caller may change or move its copy. A case function
// that is not listed here, or in refusedNames or ServiceCases, is not run.
std::vector<ScriptCase> ScriptCases() {
  std::vector<ScriptCase> cases = {
      commandsAndClaims(), unclaimedCommands(), mainLuauFirst(), timeSteps(), overruns(), flood(),
      longLine(),          noInterface(),       liveGlobals(),   guiInput()};
  for (ScriptCase& c : refusedNames()) cases.push_back(std::move(c));
  for (ScriptCase& c : ServiceCases()) cases.push_back(std::move(c));
  return cases;
}

// Each case gets its own engine, which must report Off once closed. A failed start where none was
// expected ends the whole run, since ASSERT returns from this function.
void RunScriptCases(const exchange::Starter& start) {
  for (const ScriptCase& c : ScriptCases()) {
    SCOPED_TRACE(c.Name);
    auto engine = start(c.Packages, c.Store, c.UI);
    if (!c.StartError.empty()) {
      // If the engine starts after all, the comparison fails showing "started" in place of an
      // error text.
      EXPECT_EQ(engine ? "started" : engine.error().Text(), c.StartError);
      continue;
    }
    ASSERT_TRUE(engine) << engine.error().Text();
    std::vector<Output> outs;
    for (const Input& in : c.Frames) {
      Output out = (*engine)->Frame(in);
      EXPECT_TRUE(exchange::Answers(out, in));
      // The time spent differs from run to run; clearing it lets a Check compare whole outputs
      // with ==.
      out.Spent = {};
      outs.push_back(std::move(out));
    }
    c.Check(outs);
    (*engine)->Close();
    EXPECT_TRUE((*engine)->Off());
  }
}

}  // namespace tarvik::clientscript::testing
