/*
 * Drives the bindings from both ends: Lua snippets bind and unbind through ContextActionService,
 * then the C++ side offers inputs through Act or the GUI and compares what the handlers printed.
 * The command tests build TextChatCommand instances in the tree and pass typed lines to Command.
 * Printed output is the main evidence of which handlers ran and in what order, so most tests check
 * it after each step.
 */
#include "scripting/script/actions.h"

#include <gtest/gtest.h>

#include "scripting/script/fixture_test.h"
#include "scripting/script/method_sets.h"

namespace tarvik::script {
namespace {

// The action bindings of a runtime.
class Actions_ : public RuntimeTest {
 protected:
  // Runs the body with the service as `cas`.
  std::string Script(std::string_view body) {
    // The prefix stays on the body's first line, so errors there are still reported at main:1.
    return Run("local cas = game:GetService('ContextActionService') " + std::string(body));
  }
  bool Key(std::string_view key, std::string_view state = "Begin") {
    return actions->Act("Keyboard", key, state, input);
  }

  // The runtime owns this object, so a test that replaced the runtime would have to fetch the
  // pointer again.
  Actions* actions = &runtime->ActionBindings();
  // One object serves for all inputs; matching goes by the strings given to Act, not by its
  // properties.
  dm::InstanceRef input = model.Make("InputObject", "InputObject");
};

// Both bindings sit at 2000. The later one, 'new', runs first and passes; 'old' returns nothing
// and so takes the key.
TEST_F(Actions_, LatestBindingAtAPriorityIsOfferedFirstAndPassGoesOn) {
  ASSERT_EQ(Script("cas:BindAction('old', function(n, st, io) print(n, st, io.ClassName) end, false, "
                   "Enum.KeyCode.E) "
                   "cas:BindAction('new', function(n) print(n) return Enum.ContextActionResult.Pass end, "
                   "false, Enum.KeyCode.E)"),
            "");
  EXPECT_TRUE(Key("E"));
  // Reading the output also empties it, which the check for no output below relies on.
  EXPECT_EQ(Printed(), "new\nold Enum.UserInputState.Begin InputObject");
  // Unbound keys and mouse buttons are not taken.
  EXPECT_FALSE(Key("F"));
  EXPECT_FALSE(actions->Act("MouseButton1", "", "Begin", input));
  EXPECT_EQ(Printed(), "");
}

// Seven binds give sequence numbers 1 to 7. Binding 'a' again drops number 2 and gives it 7, which
// puts it ahead of 'b' with 6 at the same priority.
TEST_F(Actions_, PriorityThenSequenceOrdersTheBindings) {
  ASSERT_EQ(Script("local f = function() end "
                   "cas:BindActionAtPriority('high', f, false, 3000, Enum.KeyCode.E) "
                   "cas:BindAction('a', f, false, Enum.KeyCode.E) "
                   "cas:BindActionAtPriority('nan', f, false, 0/0, Enum.KeyCode.E) "
                   "cas:BindActionAtPriority('low', f, false, -1, Enum.KeyCode.E) "
                   "cas:BindActionAtPriority('zero', f, false, 0, Enum.KeyCode.E) "
                   "cas:BindAction('b', f, false, Enum.KeyCode.E) "
                   "cas:BindAction('a', f, false, Enum.KeyCode.E) "  // rebinding makes it the latest
                   "local info = cas:GetAllBoundActionInfo() "
                   "print(info.high.priorityLevel, info.a.priorityLevel, info.nan.priorityLevel)"),
            "");
  EXPECT_EQ(Printed(), "3000 2000 nan");
  std::vector<std::string> order;
  for (const auto& b : actions->Bindings()) order.push_back(b.Name);
  // NaN sorts as 0, beside the zero bound after it.
  EXPECT_EQ(order, (std::vector<std::string>{"high", "a", "b", "zero", "nan", "low"}));
  ASSERT_EQ(Script("cas:UnbindAction('a') cas:UnbindAction('none')"), "");
  // Six bindings less 'a' leave five; the unknown name removes nothing and raises no error.
  EXPECT_EQ(actions->Bindings().size(), 5u);
  ASSERT_EQ(Script("cas:UnbindAllActions() print(next(cas:GetAllBoundActionInfo()))"), "");
  EXPECT_EQ(Printed(), "nil");
  EXPECT_TRUE(actions->Bindings().empty());
}

TEST_F(Actions_, WhatAHandlerAnswers) {
  // Here taken says whether the handler under test stopped the input, not what Act returns.
  struct Case {
    std::string_view body;
    bool taken;
    std::string_view printed;
  };
  const Case cases[] = {
      {"", true, ""},
      {"return nil", true, ""},
      {"return Enum.ContextActionResult.Sink", true, ""},
      {"return 'Pass'", true, ""},
      {"return Enum.UserInputState.Begin", true, ""},
      {"return Enum.ContextActionResult.Pass", false, ""},
      {"error('boom')", true, "error: main:1: boom"},
  };
  for (const Case& c : cases) {
    // Binding the same two names in each round replaces the pair from the round before, so
    // handlers don't pile up.
    ASSERT_EQ(
        Script("cas:BindAction('a', function() " + std::string(c.body) + " end, false, Enum.KeyCode.Q)"), "");
    ASSERT_EQ(Script("cas:BindActionAtPriority('below', function() print('below') end, false, 1, "
                     "Enum.KeyCode.Q)"),
              "");
    // True even for Pass, because 'below' at priority 1 returns nothing and takes the key instead.
    EXPECT_EQ(Key("Q"), true) << c.body;
    std::string expected(c.printed);
    if (!c.taken) expected = "below";
    EXPECT_EQ(Printed(), expected) << c.body;
  }
}

// 'none' is bound without inputs, so it is offered nothing and its text must not appear.
TEST_F(Actions_, InputsMatchByKeyCodeOrInputType) {
  ASSERT_EQ(
      Script("cas:BindAction('keys', function(_, st) print('keys', st.Name) end, false, "
             "Enum.UserInputType.Keyboard) "
             "cas:BindAction('mouse', function() print('mouse') end, false, Enum.UserInputType.MouseButton2) "
             "cas:BindAction('none', function() print('none') end, false)"),
      "");
  // No KeyCode binding names Z: the press matches through the Keyboard type, and the End state
  // reaches the handler.
  EXPECT_TRUE(Key("Z", "End"));
  EXPECT_TRUE(actions->Act("MouseButton2", "", "Begin", input));
  EXPECT_FALSE(actions->Act("MouseButton1", "", "Begin", input));
  EXPECT_EQ(Printed(), "keys End\nmouse");
  // A KeyCode binding is not matched by a mouse press, whose key code name is empty.
  ASSERT_EQ(Script("cas:UnbindAllActions() cas:BindAction('u', print, false, Enum.KeyCode.Unknown)"), "");
  EXPECT_FALSE(actions->Act("MouseButton1", "", "Begin", input));
}

// Positions count the service as argument 1, so BindAction's first input is 5 and
// BindActionAtPriority's is 6. In the third case KeyCode.A at 6 is accepted and the string at 7 is
// the one named.
TEST_F(Actions_, BadInputsFailNamingTheirPositionAndChangeNothing) {
  ASSERT_EQ(Script("cas:BindAction('keep', print, false, Enum.KeyCode.E)"), "");
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"cas:BindAction('keep', print, false, Enum.KeyCode.A, nil)",
       "main:1: bad argument #6 (Enum.KeyCode or Enum.UserInputType expected)"},
      {"cas:BindAction('keep', print, false, Enum.Font.Arial)",
       "main:1: bad argument #5 (Enum.KeyCode or Enum.UserInputType expected)"},
      {"cas:BindActionAtPriority('keep', print, false, 1, Enum.KeyCode.A, 'E')",
       "main:1: bad argument #7 (Enum.KeyCode or Enum.UserInputType expected)"},
      {"cas:BindActionAtPriority('keep', print, false, 'x')",
       "main:1: bad argument #5 (number expected, got string)"},
      {"cas:BindAction('keep', 1)", "main:1: bad argument #3 (function expected, got number)"},
      {"cas:BindAction(nil, print)", "main:1: bad argument #2 (string expected, got nil)"},
  };
  for (const auto& [source, error] : cases) EXPECT_EQ(Script(source), error) << source;
  // Most of the failing calls reuse the name 'keep', so removing the old binding before checking
  // the arguments would leave the list empty here.
  ASSERT_EQ(actions->Bindings().size(), 1u);
  EXPECT_EQ(actions->Bindings()[0].Priority, Actions::kDefaultPriority);
}

// The first press walks the copy taken at its start: 'second' still runs though it was just
// unbound, and 'late' waits despite its priority of 9000. The second press finds only 'late'.
TEST_F(Actions_, HandlersThatRebindDuringAnInputTakeEffectAfterIt) {
  ASSERT_EQ(
      Script("cas:BindAction('first', function() print('first') cas:UnbindAllActions() "
             "cas:BindActionAtPriority('late', function() print('late') end, false, 9000, Enum.KeyCode.E) "
             "return Enum.ContextActionResult.Pass end, false, Enum.KeyCode.E) "
             "cas:BindActionAtPriority('second', function() print('second') end, false, 1, Enum.KeyCode.E)"),
      "");
  EXPECT_TRUE(Key("E"));
  EXPECT_EQ(Printed(), "first\nsecond");
  EXPECT_TRUE(Key("E"));
  EXPECT_EQ(Printed(), "late");
}

// Goes in through the GUI's Feed instead of calling Act, so it also covers the state names and the
// InputObject that the GUI supplies. Feed's result follows the binding: the unbound A comes back
// false.
TEST_F(Actions_, TheGuiOffersKeysItDidNotTake) {
  dmgui::Gui& gui = runtime->Gui().Gui();
  ASSERT_EQ(Script("cas:BindAction('jump', function(_, st, io) print(st.Name, io.KeyCode) end, false, "
                   "Enum.KeyCode.Space)"),
            "");
  EXPECT_TRUE(gui.Feed({.Kind = 5, .Key = "Space"}));
  EXPECT_TRUE(gui.Feed({.Kind = 6, .Key = "Space"}));
  EXPECT_FALSE(gui.Feed({.Kind = 5, .Key = "A"}));
  EXPECT_EQ(Printed(), "Begin Enum.KeyCode.Space\nEnd Enum.KeyCode.Space");
}

// Two commands answer to /help: the first by its secondary alias in capitals, the other from
// inside a folder. The first in tree order wins, so 'other' stays silent until that one is moved
// away.
TEST_F(Actions_, CommandsMatchTheFirstWordIgnoringCase) {
  ASSERT_EQ(
      Script("local tcs = game:GetService('TextChatService') "
             "local help = Instance.new('TextChatCommand') help.PrimaryAlias = '/ayuda' "
             "help.SecondaryAlias = '/HELP' help.Parent = tcs "
             "help.Triggered:Connect(function(src, line) print('help', src, line) end) "
             "local folder = Instance.new('Folder', tcs) "
             "local other = Instance.new('TextChatCommand', folder) other.PrimaryAlias = '/help' "
             "other.Triggered:Connect(function() print('other') end) "
             "local off = Instance.new('TextChatCommand', tcs) off.PrimaryAlias = '/off' off.Enabled = false "
             "local silent = Instance.new('TextChatCommand', tcs) silent.PrimaryAlias = '/Ärger'"),
      "");
  EXPECT_TRUE(actions->Command("/help me"));
  EXPECT_EQ(Printed(), "help nil /help me");
  EXPECT_TRUE(actions->Command("/AYUDA"));
  EXPECT_EQ(Printed(), "help nil /AYUDA");
  EXPECT_TRUE(actions->Command("/ärger now"));  // claimed though nobody listens
  // A disabled command, a leading space, a shorter and a longer word, an empty line and a missing
  // slash all fail: the alias must equal the whole first word.
  for (std::string_view line : {"/off", " /help", "/hel", "/helpme", "", "help"})
    EXPECT_FALSE(actions->Command(line)) << line;
  EXPECT_EQ(Printed(), "");
  // Aliases keep their own spelling, primary before secondary, and the disabled /off is left out.
  EXPECT_EQ(actions->Commands(), (std::vector<std::string>{"/ayuda", "/HELP", "/help", "/Ärger"}));

  // Withdrawn at once: the first command moves out of the service, so the nested one answers.
  dm::InstanceRef first = model.MustService("TextChatService")->FindFirstChildOfClass("TextChatCommand");
  ASSERT_TRUE(first->SetParent(model.MustService("Workspace")).has_value());
  EXPECT_TRUE(actions->Command("/help"));
  EXPECT_EQ(Printed(), "other");
}

// The listener's error is reported as output and does not change the result: finding an enabled
// command with a matching alias is enough to claim the line.
TEST_F(Actions_, ABrokenTriggeredHandlerStillClaimsTheLine) {
  ASSERT_EQ(Script("local c = Instance.new('TextChatCommand', game:GetService('TextChatService')) "
                   "c.PrimaryAlias = '/x' c.Triggered:Connect(function() error('bad') end)"),
            "");
  EXPECT_TRUE(actions->Command("/x"));
  EXPECT_EQ(Printed(), "error: main:1: bad");
}

}  // namespace
}  // namespace tarvik::script
