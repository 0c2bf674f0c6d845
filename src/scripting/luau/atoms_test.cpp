/*
 * Tests how names become atoms and how a userdata class answers member access. The fixture
 * registers its atoms first, since a VM takes them once, and adds a script function that reports
 * the atom of its argument. The class it builds sends reads and writes to host functions that
 * count their calls, so a test can check both the script's result and that the host code ran. Each
 * access is tried with a constant and with a computed name, and both must agree.
 */
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scripting/luau/fixture_test.h"

namespace tarvik::luau {
namespace {

using ::testing::HasSubstr;

class Atoms : public VmTest {
 protected:
  Atoms() {
    // SetAtoms sorts the names and drops the second "Size", which leaves Name 0, Pair 1, Silent 2,
    // Size 3 and Yield 4.
    vm->SetAtoms({"Size", "Name", "Size", "Silent", "Pair", "Yield"});
    SetGlobal("atom", [](State& s) {
      const auto [text, atom] = s.CheckStringAtom(1);
      return s.Return(fmt::format("{} {}", text, atom));
    });
  }

  // A class whose members answer with their name and atom; "Size" refuses writes, "Silent"
  // gives no result, "Pair" two, "Yield" tries to yield.
  UserDataClass makeClass() {
    Table meta = vm->NewTable();
    // This must come before NewUserDataClass, which makes the metatable read-only.
    meta.RawSetString("__type", "Probe");
    return vm->NewUserDataClass(
        meta, {.TypeName = "Probe",
               .Index =
                   [this](State& s, std::any& payload, std::string_view key, int atom) {
                     // Counted before any branch, so an access that then fails to yield is counted
                     // too.
                     ++reads;
                     if (key == "Silent") return 0;
                     // An index expression keeps one result, so scripts see only "first".
                     if (key == "Pair") return s.Return("first", "second");
                     if (key == "Yield") return s.Yield();
                     return s.Return(fmt::format("{} {} {}", key, atom, std::any_cast<std::string>(payload)));
                   },
               .NewIndex =
                   [this](State& s, std::any&, std::string_view key, int) {
                     ++writes;
                     // RaiseError does not return: a refused write raises the count but leaves the
                     // last written number alone.
                     if (key == "Size") s.RaiseError("{} is read only", key);
                     // Argument 3 is the new value, after the object and the key.
                     written = s.CheckNumber(3);
                     return 0;
                   }});
  }

  int reads = 0;
  int writes = 0;
  double written = 0;
};

TEST_F(Atoms, NamesGetTheirPlaceInByteOrder) {
  EXPECT_EQ(vm->AtomCount(), 5);
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"'Name'", "Name 0"},    {"'Pair'", "Pair 1"},     {"'Size'", "Size 3"},
      {"'Other'", "Other -1"}, {"'Si'..'ze'", "Size 3"}, {"12", "12 -1"},
  };
  // An atom belongs to the text, so 'Si'..'ze', joined at run time, still gives 3. The number 12
  // is accepted as the text "12", which has no atom and gives -1.
  for (const auto& [arg, want] : cases) {
    EXPECT_EQ(Eval(fmt::format("return atom({})", arg)).String(), want) << arg;
  }
  EXPECT_EQ(Run("atom({})"), "main:1: bad argument #1 (string expected, got table)");
  EXPECT_THROW(vm->SetAtoms({"Later"}), std::logic_error);
}

// A constant member name with an atom reaches the class's host function in place of the
// metamethod call; a name known only when the script runs takes the metamethod (the global
// "key" is read at run time). Scripts see no difference.
TEST_F(Atoms, ClassMembersAnswerTheSameByEitherPath) {
  const UserDataClass cls = makeClass();
  vm->Globals().RawSetString("probe", vm->NewUserData(std::string("payload"), cls));
  auto either = [&](std::string_view name, std::string_view direct, std::string_view computed) {
    vm->Globals().RawSetString("key", std::string(name));
    const auto fill = [&](std::string_view form) {
      return fmt::format("local p = probe\n{}", fmt::format(fmt::runtime(form), name));
    };
    return std::pair{fill(direct), fill(computed)};
  };
  const std::pair<std::string_view, std::string_view> reads[] = {
      {"Size", "Size 3 payload"},
      {"Other", "Other -1 payload"},
      {"Silent", "nil"},
      {"Pair", "first"},
  };
  for (const auto& [name, want] : reads) {
    const auto [direct, computed] = either(name, "return p.{}", "return p[key]");
    EXPECT_EQ(Eval(direct).String(), want) << direct;
    EXPECT_EQ(Eval(computed).String(), want) << computed;
  }
  // Four names by two paths make 8 calls. The local table above hides the counter of the same
  // name, hence this->.
  EXPECT_EQ(this->reads, 8);

  const auto [setName, setKey] = either("Name", "p.{} = 4", "p[key] = 5");
  EXPECT_EQ(Run(setName), "");
  EXPECT_EQ(written, 4);
  EXPECT_EQ(Run(setKey), "");
  EXPECT_EQ(written, 5);
  const auto [setSize, setSizeKey] = either("Size", "\np.{} = 1", "\n\np[key] = 1");
  EXPECT_EQ(Run(setSize), "main:3: Size is read only");
  EXPECT_EQ(Run(setSizeKey), "main:4: Size is read only");
  // Two writes that succeeded and two that were refused.
  EXPECT_EQ(writes, 4);

  const std::string yielded = "attempt to yield across metamethod/C-call boundary";
  const auto [yield, yieldKey] = either("Yield", "return coroutine.wrap(function() return p.{} end)()",
                                        "return coroutine.wrap(function() return p[key] end)()");
  EXPECT_THAT(Run(yield), HasSubstr(yielded));
  EXPECT_THAT(Run(yieldKey), HasSubstr(yielded));

  // The metamethods check what they are given, as scripts may call them.
  const std::pair<std::string_view, std::string_view> misuses[] = {
      {"getmetatable(probe).__index({}, 'Size')", "main:1: bad argument #1 (Probe expected)"},
      {"getmetatable(probe).__newindex(newproxy(), 'Size', 1)", "main:1: bad argument #1 (Probe expected)"},
      {"getmetatable(probe).__index(probe, {})", "main:1: bad argument #2 (string expected, got table)"},
      {"getmetatable(probe).__index = nil", "main:1: attempt to modify a readonly table"},
  };
  // A plain table and a foreign userdata both fail the class's tag check; a real probe passes it
  // and fails on the key instead.
  for (const auto& [source, want] : misuses) EXPECT_EQ(Run(source), want) << source;
  EXPECT_EQ(Eval("return getmetatable(probe).__index(probe, 'Size')").String(), "Size 3 payload");
  EXPECT_EQ(Eval("return debug.info(getmetatable(probe).__newindex, 'n')").String(), "Probe.__newindex");
}

TEST_F(Atoms, ClassValuesKeepTheirMetatable) {
  const UserDataClass cls = makeClass();
  const UserData probe = vm->NewUserData(std::string("payload"), cls);
  EXPECT_THROW(vm->SetMetatable(probe, vm->NewTable()), std::logic_error);
  // Collected by the engine and pushed again, the value is remade with its class's metatable.
  const int before = probe.Id();
  vm->Memory(true);
  vm->Globals().RawSetString("probe", probe);
  // A new Id proves that the old object was really collected; without this the checks below could
  // pass on the original one.
  EXPECT_NE(probe.Id(), before);
  EXPECT_EQ(Eval("local p = probe return p.Size").String(), "Size 3 payload");
  // The payload survives because the host's handle still holds it.
  EXPECT_EQ(*vm->Globals().RawGetString("probe").If<UserData>()->As<std::string>(), "payload");
}

}  // namespace
}  // namespace tarvik::luau
