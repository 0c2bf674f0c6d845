#include <algorithm>

#include <gtest/gtest.h>

#include "foundation/clock/test_time.h"
#include "scripting/script/fixture_test.h"
#include "scripting/script/method_sets.h"

namespace tarvik::script {
namespace {

// Scripts that try to break the host end in script errors, and the host goes on.
class HostileScripts : public RuntimeTest {
 protected:
  HostileScripts() {
    RuntimeOptions options;
    options.Setup.push_back([](Runtime& r) {
      r.Def("Instance", {{"Destroy",
                          [](luau::State&, const dm::InstanceRef& self) {
                            self->Destroy();
                            return 0;
                          }},
                         {"Clone", [&r](luau::State& s, const dm::InstanceRef& self) {
                            auto copy = self->Clone(&r.WorkBudget());
                            if (!copy) s.RaiseError("{}", copy.error().Text());
                            return s.Return(r.Handle(*copy));
                          }}});
    });
    make(std::move(options));
    runtime->Steps = 1'000'000;
  }
};

TEST_F(HostileScripts, SelfSpawningEndsInAStackOverflow) {
  EXPECT_EQ(Run("local function f() task.spawn(f) end f()"), "");
  const std::string printed = Printed();
  EXPECT_NE(printed.find("C stack overflow"), std::string::npos) << printed;
}

// Every level of a self-spawning task is a host call into the scheduler and a resume; the
// levels end at the engine's nesting limit, and an optimised build fits all of them in the
// smallest native stack the engine's thread gets (1 MB), also when each level passes through
// the tree's Destroying handlers.
TEST_F(HostileScripts, NestedResumesFitTheSmallestNativeStack) {
  uintptr_t top = 0;
  uintptr_t bottom = UINTPTR_MAX;
  int marks = 0;
  runtime->Methods("Instance", {{"Mark", [&](luau::State&, const dm::InstanceRef&) {
                                   const char marker = 0;
                                   const auto here = reinterpret_cast<uintptr_t>(&marker);
                                   top = std::max(top, here);
                                   bottom = std::min(bottom, here);
                                   ++marks;
                                   return 0;
                                 }}});
  struct Case {
    const char* name;
    const char* source;
  };
  const Case cases[] = {
      {"spawn_stack_bytes", "local function f() workspace:Mark() task.spawn(f) end f()"},
      {"destroy_stack_bytes",
       "local function f() workspace:Mark() local i = Instance.new('Folder') "
       "i.Destroying:Connect(f) i:Destroy() end f()"},
  };
  for (const auto& [name, source] : cases) {
    top = 0;
    bottom = UINTPTR_MAX;
    marks = 0;
    EXPECT_EQ(Run(source), "");
    const std::string printed = Printed();
    EXPECT_NE(printed.find("C stack overflow"), std::string::npos) << printed;
    EXPECT_GE(marks, 190) << source;
    // Unoptimised, a level takes 7 to 9 KB; the sanitizers' frames are larger still and only
    // recorded.
#if defined(__SANITIZE_ADDRESS__)
    constexpr uintptr_t kStack = UINTPTR_MAX;
#elif defined(NDEBUG)
    constexpr uintptr_t kStack = 1u << 20;
#else
    constexpr uintptr_t kStack = 3u << 20;
#endif
    EXPECT_LT(top - bottom, kStack) << (top - bottom) / static_cast<uintptr_t>(marks) << " bytes a level";
    RecordProperty(name, static_cast<int>(top - bottom));
  }
}

TEST_F(HostileScripts, HandlersThatDestroyTheirOwnInstance) {
  EXPECT_EQ(Run(R"(
    local f = Instance.new('Folder', workspace)
    f.Destroying:Connect(function() f:Destroy() f.Parent = workspace end)
    f.ChildAdded:Connect(function(c) c.Parent = nil f:Destroy() end)
    Instance.new('Folder', f)
    print(f.Parent)
  )"),
            "");
  EXPECT_EQ(Printed(), "nil");
}

TEST_F(HostileScripts, DoublingClonesAreChargedToTheBudget) {
  // Thirty doublings would make 2^30 instances in a few hundred script steps.
  runtime->Steps = 100'000;
  const std::string error = Run("local f = Instance.new('Folder') for i = 1, 30 do f:Clone().Parent = f end");
  EXPECT_EQ(error, "main:1: Clone: the script's budget ended");
  EXPECT_EQ(runtime->Overruns, 1);
}

TEST_F(HostileScripts, EndlessLoopsInsidePcallStillEnd) {
  EXPECT_EQ(Run("while true do pcall(function() while true do end end) end"), "main:1: ran out of steps");
  EXPECT_EQ(Run("print('next script runs')"), "");
  EXPECT_EQ(Printed(), "next script runs");
  EXPECT_EQ(runtime->Overruns, 1);
}

TEST_F(HostileScripts, HugeAndNaNNumbersEverywhere) {
  EXPECT_EQ(Run(R"(
    local v = Vector2.new(0/0, 1e308) * 1e308
    print(v.X ~= v.X, v.Magnitude, UDim2.fromScale(math.huge, -math.huge))
    local i = Instance.new('IntValue') i.Value = -1e309
    local l = Instance.new('TextLabel') l.TextXAlignment = 1e300
  )"),
            "main:5: invalid value for TextXAlignment (Enum.TextXAlignment expected, got number)");
  EXPECT_EQ(Printed(), "true inf {+Inf, 0}, {-Inf, 0}");
}

TEST_F(HostileScripts, VeryDeepTrees) {
  // Built top down, every move walks the whole chain for its cycle check: that is charged.
  EXPECT_EQ(
      Run("local p = workspace for i = 1, 1e6 do local f = Instance.new('Folder') f.Parent = p p = f end"),
      "main:1: ran out of steps");
  EXPECT_EQ(runtime->Overruns, 1);
  // Built bottom up, each move is cheap: the tree gets 100,000 levels deep, and every walk over
  // it (names, searches, copies, destruction) needs no native stack.
  runtime->Steps = 10'000'000;
  EXPECT_EQ(Run(R"(
    local top = Instance.new('Folder')
    local bottom = top
    for i = 1, 1e5 do local f = Instance.new('Folder') top.Parent = f top = f end
    top.Parent = workspace
    print(#bottom:GetFullName(), #top:GetDescendants(), bottom:IsDescendantOf(workspace))
    print(top:FindFirstChild('none', true), bottom:FindFirstAncestor('Workspace'))
    local copy = top:Clone()
    print(#copy:GetDescendants())
    copy:Destroy()
    top:Destroy()
    print(bottom.Parent ~= nil, #workspace:GetChildren())
  )"),
            "");
  // The chain of the first script is still there.
  EXPECT_EQ(Printed(), "700016 100000 true\nnil Workspace\n100000\nfalse 1");
  EXPECT_EQ(runtime->Overruns, 1);
}

TEST_F(HostileScripts, SelfHoldingTables) {
  runtime->Steps = 50'000'000;
  const std::string error = Run(R"(
    local t = {} t.self = t t[1] = t
    print(type(tostring(t)), rawequal(t[1], t))
    local f = Instance.new('Folder')
    print(pcall(f.SetAttribute, f, 'a', t))
    local e = Instance.new('BindableEvent')
    e.Event:Connect(function(v) print('got', rawequal(v, t)) end)
    e:Fire(t)
    local http = game:GetService('HttpService')
    print(#http:JSONEncode(t) > 0)
    local twice = {} twice[1] = twice twice[2] = twice
    print(http:JSONEncode(twice))
  )");
  EXPECT_EQ(error, "main:12: value too large to encode");
  EXPECT_EQ(Printed(),
            "string true\nfalse bad argument #3 (an attribute holds a string, number, boolean or data type)\n"
            "got true\ntrue");
}

TEST_F(HostileScripts, HandlersThatReparentTheirOwnInstance) {
  // Two handlers that move the instance back and forth for ever: the nesting ends in a script
  // error, and the instance is in exactly one child list.
  EXPECT_EQ(Run(R"(
    local a = Instance.new('Folder', workspace) a.Name = 'A'
    local b = Instance.new('Folder', workspace) b.Name = 'B'
    local kid = Instance.new('Folder', a)
    a.ChildRemoved:Connect(function(c) c.Parent = a end)
    b.ChildRemoved:Connect(function(c) c.Parent = b end)
    kid.AncestryChanged:Connect(function(_, p) kid.Parent = p == a and b or a end)
    kid.Parent = b
    print(kid.Parent == a or kid.Parent == b, #a:GetChildren() + #b:GetChildren())
    -- A handler that tries to make a cycle is refused, and the instance stays in one list.
    workspace.ChildAdded:Connect(function(c) pcall(function() workspace.Parent = c end) end)
    local c = Instance.new('Folder') c.Parent = workspace
    b.ChildAdded:Connect(function(c) print(pcall(function() b.Parent = c end)) end)
    local d = Instance.new('Folder') d.Name = 'D' d.Parent = b
    print(b.Parent, d.Parent, #b:GetChildren())
  )"),
            "");
  const std::string printed = Printed();
  EXPECT_NE(printed.find("C stack overflow"), std::string::npos) << printed;
  EXPECT_NE(printed.find("true 1\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Workspace B 2"), std::string::npos) << printed;
}

TEST_F(HostileScripts, NestedAutomaticSizesAreChargedAndCapped) {
  // Each automatic size lays its subtree out twice: forty levels would be 2^40 visits.
  dm::InstanceRef playerGui = model.LocalPlayer("me")->FindFirstChild("PlayerGui");
  ASSERT_EQ(Run(R"(
    local p = Instance.new('ScreenGui', game:GetService('Players').LocalPlayer.PlayerGui)
    for i = 1, 40 do
      local f = Instance.new('Frame', p) f.Size = UDim2.fromOffset(1, 1) f.AutomaticSize = Enum.AutomaticSize.XY
      p = f
    end
    Instance.new('Frame', p).Size = UDim2.fromOffset(50, 50)
  )"),
            "");
  std::vector<dmgui::Draw> list;
  runtime->Steps = 10'000;
  runtime->Within([&] { list = runtime->Gui().Layout(playerGui, {800, 600}); });
  EXPECT_EQ(runtime->Overruns, 1);  // the running budget paid for the visits and ran out
  EXPECT_LE(list.size(), 41u);
  runtime->Steps = 0;  // no step limit: the cap on objects per layout ends it
  runtime->Within([&] { list = runtime->Gui().Layout(playerGui, {800, 600}); });
  EXPECT_EQ(runtime->Overruns, 1);
  EXPECT_LE(list.size(), 41u);
}

TEST_F(HostileScripts, MemoryHungryLoopsEndInScriptErrors) {
  runtime->Steps = 0;  // only memory stops these
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"for i = 1, 100 do local b = buffer.create(2^30) end", "not enough memory"},
      {"for i = 1, 100 do local s = string.rep('x', 2^30) end", "not enough memory"},
      {"local keep = {} for i = 1, 1000 do keep[i] = buffer.create(2^24) end", "not enough memory"},
  };
  for (const auto& [source, error] : cases) EXPECT_EQ(Run(source), error) << source;
  EXPECT_EQ(Run("print('still here')"), "");
  EXPECT_EQ(Printed(), "still here");
}

// Scripts that make host code copy, build or walk more than a script may: each ends with the
// engine's memory error or its budget's own end, within the budget's time and with no more
// memory than the scripts' ceiling, through the real runtime and its default budgets on the
// real clock. One test a case, so that each can be run (and measured) alone.
struct HostWork {
  const char* name;
  const char* source;
  std::vector<std::string_view> errors;  // one of these ends the script
};

const std::string_view kMemory = "not enough memory";
const std::string_view kSteps = "ran out of steps";
const std::string_view kTime = "ran past its wall time";

const HostWork kHostWork[] = {
    {"attributes",
     "local s = string.rep('x', 2^24) local f = Instance.new('Folder') "
     "for i = 1, 64 do f:SetAttribute('a' .. i, s) end",
     {kMemory}},
    {"attribute_names",
     "local s = string.rep('x', 2^24) local f = Instance.new('Folder') "
     "for i = 1, 64 do f:SetAttribute(s .. i, true) end",
     {kMemory}},
    {"string_values",
     "local s = string.rep('x', 2^24) local keep = {} "
     "for i = 1, 64 do local v = Instance.new('StringValue') v.Value = s keep[i] = v end",
     {kMemory}},
    {"names",
     "local s = string.rep('x', 2^24) local keep = {} "
     "for i = 1, 64 do local v = Instance.new('Folder') v.Name = s keep[i] = v end",
     {kMemory}},
    {"tags",
     "local s = string.rep('x', 2^24) local f = Instance.new('Folder') "
     "for i = 1, 64 do f:AddTag(s .. i) end",
     {kMemory}},
    {"tag_signals",
     "local tags = game:GetService('CollectionService') local s = string.rep('x', 2^24) "
     "for i = 1, 64 do tags:GetInstanceAddedSignal(s .. i) end",
     {kMemory}},
    {"clones",
     "local v = Instance.new('StringValue') v.Value = string.rep('x', 2^24) local keep = {} "
     "for i = 1, 64 do keep[i] = v:Clone() end",
     {kMemory}},
    {"instances",
     "local keep = {} for i = 1, 1e7 do keep[i] = Instance.new('Folder') end",
     {kMemory, kSteps, kTime}},
    // Each handler fires again before any returns: the arguments of every level are held.
    {"nested_fires",
     "local e = Instance.new('BindableEvent') local depth = 0 "
     "e.Event:Connect(function(s) depth += 1 e:Fire(s) end) e:Fire(string.rep('x', 2^24)) "
     "error(depth < 40 and 'not enough memory' or 'too deep: ' .. depth, 0)",
     {kMemory, kSteps}},
    {"encode_one_string_many_times",
     "local s = string.rep('x', 2^24) local t = {} for i = 1, 64 do t[i] = s end "
     "game:GetService('HttpService'):JSONEncode(t)",
     {kMemory}},
    {"decode_20_mb_of_zeros",
     "local text = '[' .. string.rep('0,', 1e7 - 1) .. '0]' "
     "game:GetService('HttpService'):JSONDecode(text)",
     {kSteps, kTime, kMemory}},
    // The longest text of this kind that fits beside its own making under the ceiling.
    {"decode_60_mb_of_zeros",
     "local text = '[' .. string.rep('0,', 3e7 - 1) .. '0]' "
     "game:GetService('HttpService'):JSONDecode(text)",
     {kSteps, kTime, kMemory}},
    // Its text does not fit: making it ends the script before the decode starts.
    {"decode_200_mb_of_zeros",
     "local text = '[' .. string.rep('0,', 1e8 - 1) .. '0]' "
     "game:GetService('HttpService'):JSONDecode(text)",
     {kSteps, kTime, kMemory}},
    // Each read copies the text out of the tree, each search looks at every child: the budget
    // pays by the size of the work, not by the call.
    {"long_text_reads",
     "local v = Instance.new('StringValue') v.Value = string.rep('x', 2^24) "
     "for i = 1, 1e6 do local _ = v.Value end",
     {kSteps}},
    {"searches_of_many_children",
     "local f = Instance.new('Folder') for i = 1, 5e3 do Instance.new('Folder', f) end "
     "for i = 1, 1e6 do f:FindFirstChild('missing') end",
     {kSteps}},
    {"full_names_of_a_deep_tree",
     "local top = Instance.new('Folder') local bottom = top "
     "for i = 1, 1000 do local f = Instance.new('Folder') f.Name = string.rep('n', 2^16) top.Parent = f top "
     "= f end "
     "for i = 1, 1000 do local _ = bottom:GetFullName() end",
     {kSteps, kTime}},
};

class HostWorkScripts : public ::testing::TestWithParam<HostWork> {};

TEST_P(HostWorkScripts, EndWithinTheBudgetAndTheCeiling) {
  const HostWork& work = GetParam();
  clock::SystemMonotonic steady;
  dm::DataModel model;
  std::vector<std::weak_ptr<dm::Instance>> made;
  model.Made = [&](const dm::InstanceRef& instance) { made.push_back(instance); };
  Runtime runtime(model, {.Clock = &steady, .Statistics = false});
  // The wall time is the one budget on the real clock: a sanitized build, several times slower
  // at the same work, gets as many times more of it, so that the work's own budgets still end
  // each case first where they would.
  runtime.Call *= clock::kTestTimeScale;
  std::vector<std::string> printed;
  runtime.Print = [&](std::string_view, std::string_view line) { printed.emplace_back(line); };
  const auto started = steady.Now();
  const auto done = runtime.Run(work.source, "main");
  const auto took = steady.Now() - started;
  ASSERT_FALSE(done) << work.name;
  const std::string error = done.error().Text();
  EXPECT_TRUE(std::ranges::any_of(work.errors, [&](std::string_view e) { return error.ends_with(e); }))
      << work.name << ": " << error;
  EXPECT_LT(took, runtime.Call + clock::kTestTimeScale * clock::kSecond) << work.name;
  EXPECT_LE(runtime.Vm().Held(), static_cast<int64_t>(luau::kHeapCeiling)) << work.name;
  // Once the script's instances and values are gone, so is what the host held for them.
  for (const auto& weak : made) {
    if (auto instance = weak.lock()) instance->Destroy();
  }
  runtime.Tags().Close();  // the tags' signals
  runtime.Vm().Memory(true);
  EXPECT_LT(runtime.Vm().Held(), 1 << 20) << work.name;
  RecordProperty("milliseconds", static_cast<int>(took / clock::kMillisecond));
  RecordProperty("error", error);
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostWorkScripts, ::testing::ValuesIn(kHostWork),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder of 100,000 children taken apart at once, by destroying it or by clearing it: each
// child leaves its parent's list from the front, so the whole costs as much as the folder is
// wide, and the script ends normally through the real runtime and its budgets, in a few seconds
// at most where the quadratic walk took minutes.
TEST(WideFolders, DestroyAndClearTakeTimeAsTheFolderIsWide) {
  struct Case {
    const char* name;
    const char* source;
    const char* printed;
  };
  const Case cases[] = {
      {"destroy",
       "local f = workspace.Wide local last = workspace.Last.Value f:Destroy() "
       "print(#workspace:GetChildren(), f.Parent, last.Parent, #f:GetChildren())",
       "1 nil nil 0"},
      {"clear",
       "local f = workspace.Wide local last = workspace.Last.Value f:ClearAllChildren() "
       "print(#workspace:GetChildren(), f.Parent == workspace, last.Parent, #f:GetChildren())",
       "2 true nil 0"},
  };
  for (const Case& c : cases) {
    clock::SystemMonotonic steady;
    dm::DataModel model;
    const dm::InstanceRef workspace = *model.Service("Workspace");
    const dm::InstanceRef wide = model.Make("Folder", "Wide", workspace);
    dm::InstanceRef last;
    for (int i = 0; i < 100'000; ++i) last = model.Make("Folder", "Child", wide);
    model.Make("ObjectValue", "Last", workspace)->SetEngine("Value", last);
    Runtime runtime(model, {.Clock = &steady, .Statistics = false});
    runtime.Call *= clock::kTestTimeScale;  // the wall time, as for the host work above
    std::string printed;
    runtime.Print = [&](std::string_view, std::string_view line) { printed += line; };
    const auto started = steady.Now();
    const auto done = runtime.Run(c.source, "main");
    const auto took = steady.Now() - started;
    EXPECT_TRUE(done) << c.name << ": " << done.error().Text();
    EXPECT_EQ(printed, c.printed) << c.name;
    // Taken apart one child at a time from the front, the folder cost minutes; linear, it takes
    // a third of a second here, and the sanitizers' checks make every step several times slower.
    // The bound leaves room for a loaded machine and still stands far below the minutes.
    constexpr clock::Nanos kBound = clock::kSlowdown > 1 ? 30 * clock::kSecond : 5 * clock::kSecond;
    EXPECT_LT(took, kBound) << c.name;
    RecordProperty(std::string(c.name) + "_milliseconds", static_cast<int>(took / clock::kMillisecond));
  }
}

// The events of taking a folder apart, in their order: each child's Destroying before it
// leaves, its removal seen by the folder with the list already shorter, and handlers that move
// or destroy other children during the walk.
TEST_F(HostileScripts, TakingAFolderApartKeepsItsEventOrder) {
  const std::string_view fixture = R"(
    local log = {}
    local function folder(name, parent)
      local f = Instance.new('Folder') f.Name = name f.Parent = parent
      f.Destroying:Connect(function() table.insert(log, name .. '.Destroying') end)
      f.AncestryChanged:Connect(function(_, p) table.insert(log, name .. '.Ancestry(' .. (p and p.Name or 'nil') .. ')') end)
      f.ChildRemoved:Connect(function(c) table.insert(log, name .. '.Removed(' .. c.Name .. ')#' .. #f:GetChildren()) end)
      return f
    end
    local keep = folder('keep', workspace)
    local top = folder('top', workspace)
    local a, b, c, d = folder('a', top), folder('b', top), folder('c', top), folder('d', top)
    folder('a1', a)
    a.Destroying:Connect(function() c.Parent = keep end)
    b.Destroying:Connect(function() d:Destroy() end)
    top:METHOD()
    print(table.concat(log, ' '))
    print(#keep:GetChildren(), c.Parent and c.Parent.Name, top.Parent and top.Parent.Name)
  )";
  struct Case {
    const char* method;
    const char* printed;
  };
  const Case cases[] = {
      {"Destroy",
       "top.Destroying a.Destroying top.Removed(c)#3 c.Ancestry(keep) a1.Destroying a.Removed(a1)#0 "
       "a1.Ancestry(nil) top.Removed(a)#2 a.Ancestry(nil) b.Destroying d.Destroying top.Removed(d)#1 "
       "d.Ancestry(nil) top.Removed(b)#0 b.Ancestry(nil) c.Destroying keep.Removed(c)#0 c.Ancestry(nil) "
       "top.Ancestry(nil)\n0 nil nil"},
      {"ClearAllChildren",
       "a.Destroying top.Removed(c)#3 c.Ancestry(keep) a1.Destroying a.Removed(a1)#0 a1.Ancestry(nil) "
       "top.Removed(a)#2 a.Ancestry(nil) b.Destroying d.Destroying top.Removed(d)#1 d.Ancestry(nil) "
       "top.Removed(b)#0 b.Ancestry(nil) c.Destroying keep.Removed(c)#0 c.Ancestry(nil)\n0 nil Workspace"},
  };
  for (const Case& c : cases) {
    std::string source(fixture);
    source.replace(source.find("METHOD"), 6, c.method);
    EXPECT_EQ(Run(source), "") << c.method;
    EXPECT_EQ(Printed(), c.printed) << c.method;
  }
}

TEST_F(HostileScripts, ErrorValuesPrintTheirOwnText) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"error({})", "error: an error object (table)"},
      {"error(setmetatable({}, {__tostring = function() return 'a broken door' end}))",
       "error: a broken door"},
      {"error(workspace)", "error: Workspace"},
      {"error(setmetatable({}, {__tostring = function() while true do end end}))",
       "error: an error object (table)"},
  };
  for (const auto& [source, line] : cases) {
    EXPECT_EQ(Run(std::string("task.defer(function() ") + std::string(source) + " end)"), "");
    runtime->Step(0);
    EXPECT_EQ(Printed(), line) << source;
  }
}

}  // namespace
}  // namespace tarvik::script
