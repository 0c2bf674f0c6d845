/*
 * Checks the runtime from the host's side: scripts are run, then the tests look at what the host
 * sees through the Guard hook, Caller, Played, MethodNames, Core, Plain, Gui and Focused. Some
 * tests go the other way, feeding input or replacing methods and watching what scripts notice. The
 * last two set a step budget and count overruns, so their numbers depend on the work the scripts
 * do.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "scripting/script/fixture_test.h"
#include "scripting/script/method_sets.h"

namespace tarvik::script {
namespace {

// The embedding side's view of a runtime: permissions, callers, played sounds, method names,
// core GUI switches, plain data and input state.
class Embedding : public RuntimeTest {
 protected:
  // Remakes the fixture's runtime with a global function caller() that returns what
  // Runtime::Caller sees. Scripts can then print which package a call is attributed to.
  Embedding() {
    RuntimeOptions options;
    options.Setup.push_back([](Runtime& r) {
      r.AddGlobal("caller",
                  r.Vm().NewNamedFunction("caller", [&r](luau::State& s) { return s.Return(r.Caller(s)); }));
    });
    make(std::move(options));
  }
};

// Each attempt goes through pcall, so a refusal is printed and the script carries on to the next
// one.
TEST_F(Embedding, GuardedOperationsAskFirstAndARefusalChangesNothing) {
  std::vector<std::string> asked;
  // The request is logged before it is decided, so refused requests show up in asked as well. The
  // ':' test matches method calls such as "TextBox:CaptureFocus" and refuses all of them.
  runtime->Guard = [&](luau::State&, std::string_view kind, std::string_view what) -> Result<void> {
    asked.push_back(fmt::format("{} {}", kind, what));
    if (what == "Frame" || what == "HttpService" || what.find(':') != std::string_view::npos)
      return Fail("no {}", what);
    return {};
  };
  // The plain string "Chat" fails the argument check after "use" was asked but before "call",
  // which is why asked holds two "use StarterGui" in a row and just one "call". The final print is
  // true because the refused switch was never made.
  EXPECT_EQ(Run(R"(
    local function try(f, ...) local ok, e = pcall(f, ...) print(ok, e) end
    try(Instance.new, "Frame")
    try(game.GetService, game, "HttpService")
    try(game.FindService, game, "HttpService")
    print(game:FindService("Players") ~= nil)
    local box = Instance.new("TextBox")
    try(box.CaptureFocus, box)
    print(game:GetService("UserInputService"):GetFocusedTextBox())
    local sg = game:GetService("StarterGui")
    try(sg.SetCoreGuiEnabled, sg, "Chat", false)
    try(sg.SetCoreGuiEnabled, sg, Enum.CoreGuiType.Chat, false)
    print(sg:GetCoreGuiEnabled(Enum.CoreGuiType.Chat))
  )"),
            "");
  // Called straight from pcall, the errors carry no script position.
  EXPECT_EQ(Printed(),
            "false no Frame\n"
            "false no HttpService\n"
            "false no HttpService\n"
            "true\n"
            "false no TextBox:CaptureFocus\n"
            "nil\n"
            "false bad argument #2 (Enum.CoreGuiType expected)\n"
            "false no StarterGui:SetCoreGuiEnabled\n"
            "true");
  // A method of a service instance asks "use" first, the refused ones too.
  EXPECT_THAT(asked, ::testing::ElementsAre("new Frame", "service HttpService", "service HttpService",
                                            "service Players", "new TextBox", "call TextBox:CaptureFocus",
                                            "service UserInputService", "use UserInputService",
                                            "service StarterGui", "use StarterGui", "use StarterGui",
                                            "call StarterGui:SetCoreGuiEnabled", "use StarterGui"));
  // The refused lookups must not have created the service as a side effect.
  EXPECT_EQ(model.FindService("HttpService"), nullptr);
}

// This Guard allows everything and just records, so the list shows the order in which permissions
// are asked.
TEST_F(Embedding, ServiceSignalsAndCopiesAskAsTheirLookupsAndMakersDo) {
  std::vector<std::string> asked;
  runtime->Guard = [&](luau::State&, std::string_view kind, std::string_view what) -> Result<void> {
    asked.push_back(fmt::format("{} {}", kind, what));
    return {};
  };
  // Connect and Once each ask "use" on the signal's service. The workspace global needs no
  // "service" request, but connecting to its signal asks "use" all the same. Clone asks for
  // Configuration and Folder again, although both classes were allowed a moment before.
  ASSERT_EQ(Run(R"(
    local uis = game:GetService("UserInputService")
    local signal = uis.InputBegan
    signal:Connect(function() end)
    signal:Once(function() end)
    local f = Instance.new("Folder")
    Instance.new("Configuration").Parent = f
    f:Clone()
    workspace.ChildAdded:Connect(function() end)
  )"),
            "");
  // A copy asks once for each class it makes; a signal of any service asks, Workspace's too.
  EXPECT_THAT(asked, ::testing::ElementsAre("service UserInputService", "use UserInputService",
                                            "use UserInputService", "new Folder", "new Configuration",
                                            "new Configuration", "new Folder", "use Workspace"));
}

// In the first print, caller() runs straight from g; through pcall the calling function is a host
// function, so the name is empty; relay.call is shared code, so the search goes up the stack to g;
// relay.guarded puts a pcall in between and is empty again.
TEST_F(Embedding, CallerNamesThePackageOfTheCallingFunction) {
  Mount("g", {{"main.luau", R"(
    local relay = require("@pkg/relay")
    print(caller(), select(2, pcall(caller)) == "", relay.call(caller), relay.guarded(caller) == "")
    local other = require("@h/lib")
    print(other.ask(), type(task.spawn(other.ask)))
  )"}});
  // The shared packages' own code acts for the package that called into it, but never
  // through a pcall of its own.
  Mount("pkg", {{"relay.luau", R"(
    return {
      call = function(f) return f() end,
      guarded = function(f) return select(2, pcall(f)) end,
    })"}});
  // ask prints and also returns its caller. Arguments are evaluated first, so "h" from the direct
  // call and "h" from the spawned thread are printed before the line "h thread".
  Mount("h", {{"lib.luau", "return { ask = function() local who = caller() print(who) return who end }"}});
  ASSERT_TRUE(runtime->Start("@g/main.luau").has_value());
  EXPECT_EQ(Printed(), "g true g true\nh\nh\nh thread");
  // The chunk run here is not named "@alias/path", so it belongs to no package.
  EXPECT_EQ(Run("print(caller())"), "");
  EXPECT_EQ(Printed(), "");
}

// With just shared code on the stack, Caller falls back to the credit noted for the running
// thread. work(2) is credited to g when queue defers it; when it re-arms itself, the new thread
// takes over the credit of the one that is running.
TEST_F(Embedding, SharedPackageWorkOnItsOwnThreadsIsCreditedToWhoStartedIt) {
  // A scheduler in the shared packages: work is queued by a package, then runs and re-arms
  // itself on threads that hold nothing but the shared packages' code.
  Mount("pkg", {{"sched.luau", R"(
    local function work(n)
      print(caller())
      if n > 1 then task.delay(0, work, n - 1) end
    end
    return { queue = function() task.defer(work, 2) end, direct = function() print(caller()) end })"}});
  Mount("g", {{"main.luau", "require('@pkg/sched').queue()"}});
  Mount("h", {{"main.luau", "task.spawn(require('@pkg/sched').direct)"}});
  // The deferred work of g waits for a Step, while task.spawn runs direct at once, so only h has
  // printed by now.
  ASSERT_TRUE(runtime->Start("@g/main.luau").has_value());
  ASSERT_TRUE(runtime->Start("@h/main.luau").has_value());
  EXPECT_EQ(Printed(), "h");
  runtime->Step(0.1);
  EXPECT_EQ(Printed(), "g");
  // This second run was started by the shared package's own task.delay, and still names g.
  runtime->Step(0.1);
  EXPECT_EQ(Printed(), "g");
  // Threads started by no package carry no credit.
  EXPECT_EQ(Run("task.spawn(require('@pkg/sched').direct)"), "");
  EXPECT_EQ(Printed(), "");
}

// Plays are listed in order and with repeats, so a sound played twice appears twice. Played
// empties the list as it returns it, hence the second call finds nothing.
TEST_F(Embedding, PlayedSoundsAreTakenOnce) {
  EXPECT_EQ(Run("local a, b = Instance.new('Sound'), Instance.new('Sound') a.Name = 'a' b.Name = 'b' "
                "a:Play() b:Play() a:Play()"),
            "");
  std::vector<std::string> names;
  for (const auto& sound : runtime->Played()) names.push_back(sound->Name());
  EXPECT_THAT(names, ::testing::ElementsAre("a", "b", "a"));
  EXPECT_TRUE(runtime->Played().empty());
}

// The host's Play takes the place of the built-in one and does not add to it: Playing stays false
// and nothing reaches Played. The count of 1 shows that the script's call went to the new
// function.
TEST_F(Embedding, MethodsReplaceBuiltInOnesForEveryInstance) {
  int played = 0;
  // The 0 is the number of values returned to the script. played is captured by reference, so it
  // has to outlive the calls.
  runtime->Methods("Sound", {{"Play", [&](luau::State&, const dm::InstanceRef&) {
                                ++played;
                                return 0;
                              }}});
  EXPECT_EQ(Run("local s = Instance.new('Sound') s:Play() print(s.Playing)"), "");
  EXPECT_EQ(Printed(), "false");
  EXPECT_EQ(played, 1);
  EXPECT_TRUE(runtime->Played().empty());
}

TEST_F(Embedding, MethodNamesFollowTheClassChain) {
  const auto names = runtime->MethodNames("TextBox");
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // A name defined at several levels of the class chain must come out once.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_THAT(names, ::testing::IsSupersetOf({"CaptureFocus", "ReleaseFocus", "IsFocused", "GetChildren",
                                              "WaitForChild", "GetTags"}));
  // The whole chain adds up to Instance's methods and TextBox's own three, so a method given to a
  // class between them, or a TextBox method that repeats an Instance name, breaks this sum.
  EXPECT_EQ(names.size(), runtime->OwnMethodNames("Instance").size() + 3);
  EXPECT_THAT(runtime->OwnMethodNames("TextBox"),
              ::testing::ElementsAre("CaptureFocus", "IsFocused", "ReleaseFocus"));
  // An exact count: adding or removing an Instance method means changing it here.
  EXPECT_EQ(runtime->OwnMethodNames("Instance").size(), 26u);
  EXPECT_TRUE(runtime->MethodNames("NoSuchClass").empty());
  EXPECT_THAT(runtime->OwnMethodNames("CollectionService"), ::testing::Contains("GetTags"));
}

// The superclass named here is not defined, so the class chain ends at Orphan itself. It can be
// created, but it is no Instance and has none of its methods, not even GetChildren.
TEST_F(Embedding, AClassWithAnUnknownSuperclassStandsAlone) {
  model.DefineClass("Orphan", "Nowhere", false, true, {}, {});
  auto orphan = model.NewInstance("Orphan");
  ASSERT_TRUE(orphan.has_value());
  EXPECT_TRUE((*orphan)->IsA("Orphan"));
  EXPECT_FALSE((*orphan)->IsA("Instance"));
  EXPECT_EQ(Run("Instance.new('Orphan'):GetChildren()"),
            "main:1: GetChildren is not a valid member of Orphan \"Orphan\"");
  EXPECT_TRUE(runtime->MethodNames("Orphan").empty());
}

TEST_F(Embedding, CoreGuiSwitchesMirrorBetweenRuntimes) {
  // The handler is connected after both switches, so these changes print nothing and the later
  // output comes from Core().Set alone.
  EXPECT_EQ(Run(R"(
    local sg = game:GetService("StarterGui")
    sg:SetCoreGuiEnabled(Enum.CoreGuiType.Minimap, false)
    sg:SetCoreGuiEnabled(Enum.CoreGuiType.Backpack, false)
    sg.CoreGuiChanged:Connect(function(item, on) print(item.Name, on) end)
  )"),
            "");
  // Off lists names in alphabetical order, not in the order they were switched off.
  EXPECT_THAT(runtime->Core().Off(), ::testing::ElementsAre("Backpack", "Minimap"));
  // Set replaces the whole list of what is off. Backpack is missing from it and comes back on,
  // Chat goes off, and Minimap was off already and fires no signal. "All" and "Nonsense" fire
  // nothing either.
  runtime->Core().Set({"Minimap", "Chat", "All", "Nonsense"});
  EXPECT_EQ(Printed(), "Backpack true\nChat false");
  // An empty list turns everything back on, with one signal for each item that was off.
  runtime->Core().Set({});
  EXPECT_EQ(Printed(), "Chat true\nMinimap true");
  EXPECT_TRUE(runtime->Core().Off().empty());
}

// A table that holds itself once does not fail: at the depth limit Convert puts null in place of
// the table. Levels 0 to kMaxPlainDepth - 1 are arrays, so the loop below counts exactly
// kMaxPlainDepth of them.
TEST_F(Embedding, PlainDataStopsAtDepthAndAtSize) {
  luau::VM& vm = runtime->Vm();
  luau::Table self = vm.NewTable();
  self.RawSetInt(1, self);
  auto once = runtime->Plain(self);
  ASSERT_TRUE(once.has_value()) << once.error().Text();
  int depth = 0;
  for (const json::Value* v = &*once; v->IsArray(); v = &v->Items()[0]) ++depth;
  EXPECT_EQ(depth, kMaxPlainDepth);

  // With two references to itself each level has twice as many tables as the one above, so the
  // count of values runs out long before the depth limit has cut every branch, and the conversion
  // fails as a whole.
  self.RawSetInt(2, self);
  auto twice = runtime->Plain(self);
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error().Text(), "value too large to encode");

  // The number key 2 becomes the name "2", and an instance handle, which has no plain form,
  // becomes null without an error. The members are written in order of their names, not in the
  // order they were set.
  luau::Table mixed = vm.NewTable();
  mixed.RawSetString("n", 1.5);
  mixed.RawSet(luau::Value(2.0), "two");
  mixed.RawSetString("f", runtime->Handle(model.Root()));
  auto plain = runtime->Plain(mixed);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(json::Write(*plain).value(), R"({"2":"two","f":null,"n":1.5})");
}

// The events are fed before the script first runs, so it reads the current state and not signals.
// One key and one button are down; B was never pressed and shows that the answer is not simply
// true for all.
TEST_F(Embedding, InputStateAndFocusAsScriptsSeeThem) {
  EXPECT_FALSE(runtime->Gui().Feed({.Kind = 5, .Key = "A"}));
  EXPECT_FALSE(runtime->Gui().Feed({.Kind = 2, .Pos = {30, 40}, .Button = 2}));
  EXPECT_EQ(Run(R"(
    local uis = game:GetService("UserInputService")
    print(uis:IsKeyDown(Enum.KeyCode.A), uis:IsKeyDown(Enum.KeyCode.B),
      uis:IsMouseButtonPressed(Enum.UserInputType.MouseButton2), uis:GetMouseLocation())
    local box = Instance.new("TextBox")
    box.Name = "entry"
    box:CaptureFocus()
  )"),
            "");
  EXPECT_EQ(Printed(), "true false true 30, 40");
  ASSERT_NE(runtime->Focused(), nullptr);
  EXPECT_EQ(runtime->Focused()->Name(), "entry");
}

// The first handler never ends by itself, so it is the step limit that stops it. Steps is set
// before the handlers run.
TEST_F(Embedding, FeedRunsItsHandlersInsideOneBudget) {
  runtime->Steps = 100'000;
  EXPECT_EQ(Run(R"(
    local uis = game:GetService("UserInputService")
    uis.InputBegan:Connect(function() while true do end end)
    uis.InputBegan:Connect(function(input) print(input.KeyCode) end)
  )"),
            "");
  // The budget that the first handler used up stays ended for the second: one budget, one
  // overrun, however many handlers the event reaches.
  runtime->Gui().Feed({.Kind = 5, .Key = "Q"});
  EXPECT_EQ(Printed(), "error: main:3: ran out of steps\nerror: main:4: ran out of steps");
  EXPECT_EQ(runtime->Overruns, 1);
  // No handler was connected for this event. Had it reached the endless loop above, the overrun
  // count would have risen.
  runtime->Gui().Feed({.Kind = 6, .Key = "Q"});
  EXPECT_EQ(runtime->Overruns, 1);
}

// Three hundred calls over a chain of 10,000 folders visit about 3 million instances, well past
// the budget of 1,000,000, while the loops alone would take a tiny part of it. Running out of
// steps therefore proves that the walks are charged.
TEST_F(Embedding, TreeWalksAreChargedToTheScriptsBudget) {
  // Each call is one step of the script but walks ten thousand instances.
  runtime->Steps = 1'000'000;
  // Each folder is the child of the one before, so top is the root and f the deepest. Searches
  // from top go all the way down, those from f all the way up, and no folder is named 'x' to end
  // one early.
  const char* build =
      "local top = Instance.new('Folder') local f = top "
      "for i = 1, 10000 do local c = Instance.new('Folder') c.Parent = f f = c end ";
  const std::pair<const char*, const char*> loops[] = {
      {"for i = 1, 300 do top:FindFirstChild('x', true) end", "FindFirstChild"},
      {"for i = 1, 300 do top:GetDescendants() end", "GetDescendants"},
      {"for i = 1, 300 do f:IsDescendantOf(workspace) end", "IsDescendantOf"},
      {"for i = 1, 300 do f:FindFirstAncestor('x') end", "FindFirstAncestor"},
      {"for i = 1, 300 do game:GetService('CollectionService'):GetTagged('x') end", "GetTagged"},
  };
  for (const auto& [loop, what] : loops) {
    // For GetTagged the chain is put under workspace, so that it is part of the game's tree; in
    // the other cases it stays outside, and IsDescendantOf(workspace) has to climb to the very top
    // to fail.
    const std::string source =
        std::string(build) + (std::string_view(what) == "GetTagged" ? "top.Parent = workspace " : "") + loop;
    EXPECT_THAT(Run(source), ::testing::HasSubstr("ran out of steps")) << what;
  }
  // One overrun for each of the five scripts, so each Run starts with a budget of its own.
  EXPECT_EQ(runtime->Overruns, 5);
}

}  // namespace
}  // namespace tarvik::script
