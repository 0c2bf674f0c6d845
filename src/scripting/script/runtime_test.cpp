/*
 * Runs short scripts through a real runtime and compares what they print and the error they end
 * with. Most tests hand a table of cases to Check, which runs them in order on one runtime, so
 * instances left in the tree by one case are there for the next, while each case gets a fresh
 * environment. The other tests step the clock, fire events from the host or look at object
 * lifetimes between scripts. Printed hands over only what was printed since it was last asked.
 */
#include <gtest/gtest.h>

#include "scripting/script/fixture_test.h"

namespace tarvik::script {
namespace {

// A script and what it prints (lines joined by "\n"; warnings and errors carry their kind), or
// the error it ends with.
struct Case {
  std::string_view source;
  std::string_view printed;
  std::string_view error = "";
};

class Scripts : public RuntimeTest {
 protected:
  // One method of the kind the method sets register, to reach it from scripts.
  Scripts() {
    RuntimeOptions options;
    options.Setup.push_back([](Runtime& r) {
      // Registered on Instance, so subclasses such as Workspace find it too. The name is argument
      // 2, as the instance itself is argument 1.
      r.Def("Instance", {{"Child", [&r](luau::State& s, const dm::InstanceRef& self) {
                            return s.Return(r.Handle(self->FindFirstChild(s.CheckString(2))));
                          }}});
    });
    make(std::move(options));
  }

  void Check(std::span<const Case> cases) {
    for (const Case& c : cases) {
      // Output is compared even when an error is expected, so a case also pins what was printed
      // before the failure.
      EXPECT_EQ(Run(c.source), c.error) << c.source;
      EXPECT_EQ(Printed(), c.printed) << c.source;
    }
  }
};

TEST_F(Scripts, BaseEnvironment) {
  // print formats numbers in its own way, so 1234567.5 differs from its tostring. The shared and
  // game pairs show isolation: what one script writes to its globals is gone in the next, and the
  // base value is back.
  const Case cases[] = {
      {"print()", ""},
      {"print(nil, 1.5, true, 'x')", "nil 1.5 true x"},
      {"print(workspace)", "Workspace"},
      {"warn('w', 2)", "warn: w 2"},
      {"print(1e15, 2^53, 0.1, 1234567.5, tostring(1234567.5), 100)",
       "1e+15 9.007199254740992e+15 0.1 1.2345675e+06 1234567.5 100"},
      {"print(tick() == time(), time() == os.clock(), elapsedTime(), os.time())", "true true 0 0"},
      {"print(debug.traceback('m'), debug.traceback() == '', debug.traceback(nil, 2) == '')", "m true true"},
      {"print(getfenv, setfenv, type(debug.info))", "nil nil function"},
      {"print(debug.info(print, 'n'), debug.info(require, 'n'))", "print require"},
      {"_G.shared = 1 print(shared)", "1"},
      {"print(shared)", "nil"},
      {"game = 5 print(game)", "5"},
      {"print(game == Game, workspace == game.Workspace, typeof(game))", "true true Instance"},
      {"os.x = 1", "", "main:1: attempt to modify a readonly table"},
      {"task.x = 1", "", "main:1: attempt to modify a readonly table"},
      {"debug.x = 1", "", "main:1: attempt to modify a readonly table"},
      {"getmetatable(_G).__index.game = 1", "", "main:1: attempt to modify a readonly table"},
      {"print(typeof(1), typeof({}), typeof(print), typeof(coroutine.create(print)))",
       "number table function thread"},
  };
  Check(cases);
}

TEST_F(Scripts, ClockFollowsTheFrames) {
  // The steps add up to 1.25, which os.time rounds down to 1.
  runtime->Step(0.25);
  runtime->Step(1);
  const Case cases[] = {{"print(tick(), os.clock(), os.time())", "1.25 1.25 1"}};
  Check(cases);
}

TEST_F(Scripts, InstanceHandles) {
  // The order matters: the first case makes Box, the second reads it and the third renames it.
  // 1e15 becomes 1000000000000000 as a Name but 1e+15 as a StringValue's Value. The child called
  // Name is reached only through Child, because the built-in member wins. IntValue cuts towards
  // zero, so -2.9 gives -2, and NaN gives 0.
  const Case cases[] = {
      {"local f = Instance.new('Folder') f.Name = 'Box' f.Parent = workspace print(workspace.Box == f, f, "
       "tostring(f))",
       "true Box Box"},
      {"print(workspace.Box.Parent, workspace.Box.ClassName)", "Workspace Folder"},
      {"workspace.Box.Name = 1e15 print(workspace:Child('1000000000000000'), debug.info(workspace.Child, "
       "'n'))",
       "1000000000000000 Instance:Child"},
      {"local f = Instance.new('Folder', workspace) f.Name = 'Name' print(workspace.Name, "
       "workspace:Child('Name'))",
       "Workspace Name"},
      {"print(workspace.Nope)", "", "main:1: Nope is not a valid member of Workspace \"Workspace\""},
      {"workspace.Nope = 1", "", "main:1: Nope is not a valid member of Workspace \"Workspace\""},
      {"workspace.Parent = 5", "", "main:1: bad argument #3 (Instance expected)"},
      {"local s = Instance.new('StringValue') s.Value = 1e15 print(s.Value) s.Value = 12 print(s.Value)",
       "1e+15\n12"},
      {"local s = Instance.new('StringValue') for _, n in {1e6, 1234567.5, -0, 1/0, -1/0, 0.1} do s.Value = "
       "n "
       "print(s.Value) end",
       "1000000\n1.2345675e+06\n0\ninf\n-inf\n0.1"},
      {"local n = Instance.new('NumberValue') n.Value = '12'", "",
       "main:1: invalid value for Value (number expected, got string)"},
      {"local i = Instance.new('IntValue') i.Value = 2.9 print(i.Value) i.Value = -2.9 print(i.Value) "
       "i.Value = 0/0 "
       "print(i.Value) i.Value = 1e300 print(i.Value > 1e18)",
       "2\n-2\n0\ntrue"},
      {"local o = Instance.new('ObjectValue') o.Value = workspace print(o.Value) o.Value = nil "
       "print(o.Value)",
       "Workspace\nnil"},
      {"local f = Instance.new('Frame') f.BackgroundColor3 = nil", "",
       "main:1: invalid value for BackgroundColor3 (Color3 expected, got nil)"},
  };
  Check(cases);
}

// The engine reaches a member named by a constant straight from the interpreter, and one named
// by a value known only when the script runs through the metamethod: scripts see the same
// values, errors, dropped writes and events either way. M stands for the member access.
TEST_F(Scripts, InstanceMembersAlikeByConstantOrComputedName) {
  struct Access {
    std::string_view source;
    std::string_view member;
    std::string_view printed;
    std::string_view error = "";
  };
  // Writing 0.5 twice fires the events once, since the second write changes nothing. After Destroy
  // a read still gives the value, while a write raises an error.
  const Access cases[] = {
      {"print(f M)", "BackgroundTransparency", "0"},
      {"f M = 0.5 f M = 0.5 print(f M)", "BackgroundTransparency",
       "own\nChanged BackgroundTransparency\n0.5"},
      {"f M = 2.9 print(f M)", "ZIndex", "Changed ZIndex\n2"},
      {"f M = 'x'", "BackgroundTransparency", "",
       "main:1: invalid value for BackgroundTransparency (number expected, got string)"},
      {"f M = Vector2.new(1, 1)", "AbsoluteSize", "",
       "main:1: unable to assign property AbsoluteSize. Property is read only"},
      {"f M = 1", "Nope", "", "main:1: Nope is not a valid member of Frame \"Workspace.a \\\"b\\\"\""},
      {"print(f M)", "Text", "", "main:1: Text is not a valid member of Frame \"Workspace.a \\\"b\\\"\""},
      {"print(f M == f.Destroy, typeof(f M))", "Destroy", "true function"},
      {"f M = 'c' print(f M, f:GetFullName())", "Name", "Changed Name\nc Workspace.c"},
      {"f M = nil print(f M, f.Parent)", "Parent", "Changed Parent\nnil nil"},
      {"f:Destroy() print(f M) f M = 1", "BackgroundTransparency", "Changed Parent\n0",
       "main:1: the instance was destroyed"},
  };
  // The name is set before Changed is connected, so it prints nothing. Its quotes check the
  // escaping in error messages. All is on one line to keep errors at main:1.
  const std::string_view setup =
      "local f = Instance.new('Frame', workspace) f.Name = 'a \"b\"' "
      "f:GetPropertyChangedSignal('BackgroundTransparency'):Connect(function() print('own') end) "
      "f.Changed:Connect(function(p) print('Changed', p) end) ";
  for (const Access& c : cases) {
    const std::string source(c.source);
    for (const std::string_view form : {".", "[K]"}) {
      // K is a global variable, so the [K] form learns the member's name only when the script
      // runs.
      std::string script = fmt::format("K = '{}' {}", c.member, setup);
      std::string body = source;
      // The space before M is replaced with it: "f M = 0.5" becomes "f.ZIndex = 0.5" or "f[K] =
      // 0.5". Neither replacement contains " M", so the loop ends.
      for (size_t at; (at = body.find(" M")) != std::string::npos;) {
        body.replace(at, 2, form == "." ? fmt::format(".{}", c.member) : std::string(form));
      }
      script += body;
      EXPECT_EQ(Run(script), c.error) << script;
      EXPECT_EQ(Printed(), c.printed) << script;
    }
  }
}

// A destroyed instance keeps its script object while scripts hold it, and goes, with its
// signals and their objects, once they let go; the tree keeps a parented one.
TEST_F(Scripts, DestroyedInstancesGoWhenScriptsLetGo) {
  // Weak references, so that the test itself keeps no instance alive.
  std::vector<std::weak_ptr<dm::Instance>> made;
  model.Made = [&](const dm::InstanceRef& i) { made.push_back(i); };
  ASSERT_EQ(
      Run("local f = Instance.new('Folder', workspace) f.Name = 'Kept' local g = Instance.new('Frame', f) "
          "local signal = g.ChildAdded signal:Connect(function() end) g:Destroy() local late = g.Destroying "
          "Instance.new('Folder'):Destroy() "
          "task.wait(1) print(g.Name, g.ChildAdded == signal, g.Destroying == late, g.Parent) f = nil"),
      "");
  // In order of creation: the kept Folder, the Frame g, and the Folder destroyed at once.
  ASSERT_EQ(made.size(), 3u);
  std::weak_ptr<dm::Signal> signal = made[1].lock()->Event("ChildAdded");
  std::weak_ptr<dm::Signal> late = made[1].lock()->Event("Destroying");  // first read after Destroy
  // The checks below rely on this call having collected what scripts no longer reach.
  runtime->Vm().Memory(true);
  EXPECT_FALSE(made[0].expired());  // parented: the tree keeps it
  EXPECT_FALSE(made[1].expired());  // destroyed, but the waiting script holds it
  EXPECT_TRUE(made[2].expired());
  // Goes past the one second wait, so the script prints, ends and lets go of g.
  runtime->Step(2);
  EXPECT_EQ(Printed(), "Frame true true nil");
  runtime->Vm().Memory(true);
  EXPECT_TRUE(made[1].expired());
  EXPECT_TRUE(signal.expired());
  EXPECT_TRUE(late.expired());
  EXPECT_FALSE(made[0].expired());
  // The script's own reference is gone, yet the tree still leads to the instance.
  ASSERT_EQ(Run("print(workspace.Kept.Name)"), "");
  EXPECT_EQ(Printed(), "Kept");
}

TEST_F(Scripts, Signals) {
  // The new child prints as Folder because the handler runs inside Instance.new, before the script
  // renames it to x. A second Disconnect does nothing, and the Folder added after it prints
  // nothing. Calling a method with a dot and a wrong first argument names the expected type.
  const Case cases[] = {
      {"local f = Instance.new('Folder') print(f.ChildAdded == f.ChildAdded, typeof(f.ChildAdded), "
       "f.ChildAdded, "
       "f.ChildAdded.Nope)",
       "true RBXScriptSignal userdata: 4 nil"},
      {"print(tostring(workspace.ChildAdded))", "Signal"},
      {"local f = Instance.new('Folder') local c = f.ChildAdded:Connect(function(ch) print('added', ch) end) "
       "print(typeof(c), c.Connected, c.Nope) Instance.new('Folder', f).Name = 'x' c:Disconnect() "
       "c:Disconnect() "
       "print(c.Connected) Instance.new('Folder', f)",
       "RBXScriptConnection true nil\nadded Folder\nfalse"},
      {"local f = Instance.new('Folder') f.ChildAdded:Once(function(ch) print('once', ch) end) "
       "Instance.new('Folder', f) Instance.new('Folder', f)",
       "once Folder"},
      {"local f = Instance.new('Folder') f.ChildAdded.Connect(1, print)", "",
       "main:1: bad argument #1 (RBXScriptSignal expected)"},
      {"local f = Instance.new('Folder') local c = f.ChildAdded:Connect(print) c.Disconnect(1)", "",
       "main:1: bad argument #1 (RBXScriptConnection expected)"},
      {"workspace.Child('x')", "", "main:1: bad argument #1 (Instance expected)"},
  };
  Check(cases);
}

TEST_F(Scripts, SignalWaitResumesWithTheFiringsArguments) {
  // The spawned thread runs up to Wait at once, and setting Parent resumes it within the same Run,
  // with no Step. The child is named before it is parented, so the waiter sees kid.
  EXPECT_EQ(Run("local f = Instance.new('Folder', workspace) f.Name = 'W' "
                "task.spawn(function() local ch = f.ChildAdded:Wait() print('got', ch.Name) end) "
                "local c = Instance.new('Folder') c.Name = 'kid' c.Parent = f"),
            "");
  EXPECT_EQ(Printed(), "got kid");
  model.Root();
  EXPECT_EQ(Run("local f = Instance.new('Folder') local ok, e = pcall(function() "
                "return coroutine.wrap(function() end) end) print(ok)"),
            "");
  EXPECT_EQ(Printed(), "true");
}

TEST_F(Scripts, WaitInTheMainBodyResumesWhenTheHostFires) {
  // Run succeeds with the main thread still waiting. Make then fires the signal from the host,
  // with no script running, and the wait counts as no overrun.
  ASSERT_EQ(Run("local c = workspace.ChildAdded:Wait() print('woke', c, c.Parent)"), "");
  EXPECT_EQ(Printed(), "");
  model.Make("Folder", "Fed", model.MustService("Workspace"));
  EXPECT_EQ(Printed(), "woke Fed Workspace");
  EXPECT_EQ(runtime->Overruns, 0);
}

TEST_F(Scripts, HandlersShareTheBudgetOfTheScriptThatFiredThem) {
  // A lower limit than the default, so the endless handler stops soon. The handler spends the
  // script's own steps, so the whole script ends: after is never printed and one overrun is
  // counted.
  runtime->Steps = 200000;
  EXPECT_EQ(Run("local f = Instance.new('Folder') f.ChildAdded:Connect(function() while true do end end) "
                "Instance.new('Folder', f) print('after')"),
            "main:1: ran out of steps");
  EXPECT_EQ(runtime->Overruns, 1);
  EXPECT_EQ(Printed(), "error: main:1: ran out of steps");
}

TEST_F(Scripts, ScriptErrorsReachPrintAsErrors) {
  // The deferred thread fails on its own, so its error is printed and is not the result of Run.
  EXPECT_EQ(Run("task.defer(function() error('late') end)"), "");
  runtime->Step(0.1);
  EXPECT_EQ(Printed(), "error: main:1: late");
}

}  // namespace
}  // namespace tarvik::script

namespace tarvik::script {
namespace {

// Members are resolved once per class and remembered: what a name means must still follow
// later method sets, the shadowing of properties by methods, and destroyed instances.
TEST_F(Scripts, RememberedMembersFollowChanges) {
  // This first run makes the runtime remember Probe as no member, answered by the child, and
  // Visible as a property.
  ASSERT_EQ(Run("local f = Instance.new('Frame', workspace) f.Name = 'F' "
                "local kid = Instance.new('Folder', f) kid.Name = 'Probe' "
                "print(f.Probe, f.Visible, f.Size.X.Offset)"),
            "");
  EXPECT_EQ(Printed(), "Probe true 0");
  // Both names now mean methods, which shows only if Def drops what was remembered.
  runtime->Def("Frame",
               {{"Probe", [](luau::State& s, const dm::InstanceRef&) { return s.Return("method"); }},
                {"Visible", [](luau::State& s, const dm::InstanceRef&) { return s.Return("hidden"); }}});
  runtime->Def("Instance", {{"Destroy", [](luau::State&, const dm::InstanceRef& self) {
                               self->Destroy();
                               return 0;
                             }}});
  // A method hides the property Visible from reads, but the write still reaches the property and
  // raises no error. The last two cases show the order of checks: on a destroyed Frame a value of
  // the wrong type is reported first, and the destroyed error comes only for a value that fits.
  const Case cases[] = {
      {"local f = workspace.F print(f:Probe(), typeof(f.Visible)) f.Visible = false "
       "print(f.ClassName, f.Parent, f.Name)",
       "method function\nFrame Workspace F"},
      // A name made at run time reaches the same member as a constant one.
      {"local f = workspace.F local k = 'Back' .. 'groundTransparency' f[k] = 0.5 "
       "print(f.BackgroundTransparency)",
       "0.5"},
      {"local f = workspace.F f:Destroy() f.BackgroundTransparency = 1", "",
       "main:1: the instance was destroyed"},
      {"local f = Instance.new('Frame') f:Destroy() f.BackgroundTransparency = 'x'", "",
       "main:1: invalid value for BackgroundTransparency (number expected, got string)"},
  };
  Check(cases);
}

}  // namespace
}  // namespace tarvik::script
