/*
 * Drives State, Table and the userdata handles against a real VM and compares results as text, so
 * the exact wording of script errors is part of what is tested. The argument checks run inside a
 * host function that a one-line script calls, while the table and host-value tests mostly work on
 * the VM from outside. Several tests also look at GetTop afterwards, because an operation that
 * leaves a stray value behind would shift the indices of whatever runs next. Two force a
 * collection to show what a live handle keeps.
 */
#include "scripting/luau/state.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scripting/luau/fixture_test.h"

namespace tarvik::luau {
namespace {

class Checks : public VmTest {
 protected:
  // Calls a host function that runs check on argument 1 of the given argument list and
  // returns its text, or the error.
  template <class Check>
  std::string With(std::string_view args, Check check) {
    SetGlobal("probe", [check](State& s) { return s.Return(Value(check(s)).String()); });
    // The arguments are pasted in as script source, so a test writes script literals, quotes
    // included. The chunk name and its single line are where the "main:1: " in front of the errors
    // comes from.
    auto fn = vm->Load(fmt::format("return probe({})", args), "main");
    EXPECT_TRUE(fn);
    auto results = vm->PCall(*fn, 1);
    return results ? results->front().String() : results.error().Text();
  }
};

// Number strings are judged more narrowly than by the engine's own tonumber: '0x1p4' passes as 16,
// but '0x10' and ' 5 ' do not. Of the spellings of zero tried here, only '0' passes.
TEST_F(Checks, NumberAcceptsNumbersAndExactNumberStrings) {
  const auto number = [](State& s) { return s.CheckNumber(1); };
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"'10'", "10"},
      {"'1e2'", "100"},
      {"'0x1p4'", "16"},
      {"'0'", "0"},
      {"2.5", "2.5"},
      {"'0.0'", "main:1: bad argument #1 (number expected, got string)"},
      {"'-0'", "main:1: bad argument #1 (number expected, got string)"},
      {"'0x10'", "main:1: bad argument #1 (number expected, got string)"},
      {"'abc'", "main:1: bad argument #1 (number expected, got string)"},
      {"' 5 '", "main:1: bad argument #1 (number expected, got string)"},
      {"''", "main:1: bad argument #1 (number expected, got string)"},
      {"{}", "main:1: bad argument #1 (number expected, got table)"},
      {"", "main:1: bad argument #1 (number expected, got no value)"},
  };
  for (const auto& [args, want] : cases) EXPECT_EQ(With(args, number), want) << args;
  EXPECT_EQ(With("'nan'", number), "nan");
}

TEST_F(Checks, IntTruncatesWithinTwoToThe53) {
  const auto integer = [](State& s) { return std::to_string(s.CheckInt(1)); };
  EXPECT_EQ(With("2.9", integer), "2");
  EXPECT_EQ(With("-2.9", integer), "-2");
  EXPECT_EQ(With("2^53", integer), "9007199254740992");
  EXPECT_EQ(With("-2^53", integer), "-9007199254740992");
  // Doubles just above 2^53 are 2 apart, so this is the first value past the limit; 2^53 + 1 would
  // round back to 2^53 and pass.
  EXPECT_EQ(With("2^53 + 2", integer), "main:1: bad argument #1 (number out of range)");
  // A nan compares false with both limits, so a range test that only looked for values outside
  // them would let it through.
  EXPECT_EQ(With("0/0", integer), "main:1: bad argument #1 (number out of range)");
  EXPECT_EQ(With("-math.huge", integer), "main:1: bad argument #1 (number out of range)");
}

TEST_F(Checks, OtherKinds) {
  EXPECT_EQ(With("nil", [](State& s) { return s.CheckBool(1); }),
            "main:1: bad argument #1 (boolean expected, got nil)");
  EXPECT_EQ(With("nil", [](State& s) { return s.OptBool(1, true); }), "true");
  EXPECT_EQ(With("12", [](State& s) { return s.CheckString(1); }), "12");
  // The string holds an a, a zero byte and a b. A length of 3 shows that the view does not end at
  // the zero.
  EXPECT_EQ(With("'a\\0b'", [](State& s) { return std::string(s.CheckStringView(1)).size(); }), "3");
  EXPECT_EQ(With("7", [](State& s) { return std::string(s.CheckStringView(1)); }), "7");
  // The text differs from NumberText, whose whole-number branch stops below 1e15 and which would
  // give 1e+15 here.
  EXPECT_EQ(With("1e15", [](State& s) { return s.CheckString(1); }),
            "1000000000000000");  // the engine's text
  EXPECT_EQ(With("{}", [](State& s) { return s.CheckString(1); }),
            "main:1: bad argument #1 (string expected, got table)");
  // A missing third argument is an error, while the explicit nil in the next check counts as a
  // value.
  EXPECT_EQ(With("1, 2", [](State& s) { return s.CheckAny(3); }), "main:1: bad argument #3 (value expected)");
  EXPECT_EQ(With("1, 2, nil", [](State& s) { return s.CheckAny(3); }), "nil");
  EXPECT_EQ(With("print", [](State& s) { return Value(s.CheckFunction(1)).GetType() == Type::Function; }),
            "true");
  EXPECT_EQ(With("{}", [](State& s) { return s.CheckUserData(1).Id(); }),
            "main:1: bad argument #1 (userdata expected, got table)");
  EXPECT_EQ(With("nil", [](State& s) { return s.OptString(1, "dflt"); }), "dflt");
  // The nil takes its fallback 7 and the second argument is read as 4, which makes 11.
  EXPECT_EQ(With("nil, 4", [](State& s) { return s.OptInt(1, 7) + s.OptInt(2, 0); }), "11");
  EXPECT_EQ(With("nil", [](State& s) { return s.OptTable(1).has_value(); }), "false");
}

TEST_F(Checks, UserDataAndDatums) {
  const UserData thing = vm->NewUserData(std::string("payload"));
  vm->Globals().RawSetString("thing", thing);
  EXPECT_EQ(With("thing", [](State& s) { return *s.CheckUserData(1).As<std::string>(); }), "payload");
  EXPECT_EQ(With("thing", [](State& s) { return s.CheckPayload<std::string>(1); }), "payload");
  // The argument is a host value, but its payload is a string. The type error speaks of script
  // types only, hence "userdata" on both sides.
  EXPECT_EQ(With("thing", [](State& s) { return s.CheckPayload<int>(1); }),
            "main:1: bad argument #1 (userdata expected, got userdata)");
  EXPECT_EQ(With("{}", [](State& s) { return s.CheckPayload<std::string>(1); }),
            "main:1: bad argument #1 (userdata expected, got table)");
  SetGlobal("make", [](State& s) { return s.Return(Datum{20, {1, 2, 3, 4}}); });
  EXPECT_EQ(With("make()", [](State& s) { return Value(s.CheckDatum(1, 20, "Rect")).String(); }),
            "datum 20 [1 2 3 4]");
  // The datum has tag 20 and the check wants 18. The error uses the name passed to CheckDatum, as
  // the tag alone says nothing to a script author.
  EXPECT_EQ(With("make()", [](State& s) { return Value(s.CheckDatum(1, 18, "Vector2")).String(); }),
            "main:1: bad argument #1 (Vector2 expected)");
  EXPECT_EQ(With("thing", [](State& s) { return Value(s.CheckDatum(1, 20, "Rect")).String(); }),
            "main:1: bad argument #1 (Rect expected)");
}

class Tables : public VmTest {};

// A refused write must neither raise an error nor leave anything on the stack. Read-only tables
// and invalid keys are the two reasons for refusal tried here.
TEST_F(Tables, WritesTheEngineRefusesAreDropped) {
  const Table t = vm->NewTable();
  t.RawSetString("kept", 1);
  t.SetReadOnly(true);
  t.RawSetString("kept", 2);
  t.RawSetString("new", 3);
  t.RawSetInt(1, 4);
  t.RawSet(Value(2), 5);
  EXPECT_EQ(t.RawGetString("kept").String(), "1");
  EXPECT_TRUE(t.RawGetString("new").IsNil());
  // The writes to 1 and 2 were both dropped, so the list part is still empty.
  EXPECT_EQ(t.Len(), 0);
  EXPECT_EQ(vm->GetTop(), 0);

  const Table u = vm->NewTable();
  // Neither nan nor nil can be a table key, but a fraction can, so 1.5 is the one pair that the
  // walk finds.
  u.RawSet(Value(std::nan("")), 1);
  u.RawSet(Value(), 1);
  u.RawSet(Value(1.5), "half");
  int pairs = 0;
  u.ForEach([&](const Value&, const Value&) { ++pairs; });
  EXPECT_EQ(pairs, 1);
  EXPECT_EQ(u.RawGet(Value(1.5)).String(), "half");
  EXPECT_EQ(vm->GetTop(), 0);
}

TEST_F(Tables, WalksAndAppends) {
  const Table t = vm->NewTable();
  t.Append("a");
  t.Append("b");
  t.RawSetString("k", true);
  EXPECT_EQ(t.Len(), 2);
  EXPECT_EQ(t.RawGetInt(2).String(), "b");
  std::vector<std::string> seen;
  t.ForEach([&](const Value& k, const Value& v) { seen.push_back(k.String() + "=" + v.String()); });
  EXPECT_THAT(seen, testing::UnorderedElementsAre("1=a", "2=b", "k=true"));
  std::vector<std::string> walked;
  // The walk starts from a nil key and ends when a nil key comes back. Pairs have no promised
  // order, hence the unordered comparison.
  for (auto [k, v] = t.Next(Value()); !k.IsNil(); std::tie(k, v) = t.Next(k)) walked.push_back(k.String());
  EXPECT_THAT(walked, testing::UnorderedElementsAre("1", "2", "k"));
  // The engine's own next raises an error for a key that is not in the table; here the answer is a
  // nil key.
  EXPECT_TRUE(t.Next(Value("absent")).first.IsNil());

  const Table empty = vm->NewTable();
  // This value is a marker: a top of 1 at the end shows that ForEach took away its own slots and
  // nothing more, even when the callback threw halfway through.
  vm->Push(1);
  empty.ForEach([](const Value&, const Value&) { FAIL(); });
  EXPECT_THROW(t.ForEach([](const Value&, const Value&) { throw std::runtime_error("stop"); }),
               std::runtime_error);
  EXPECT_EQ(vm->GetTop(), 1);
}

TEST_F(Tables, OneEngineObjectComparesEqualAcrossHandles) {
  // DoString keeps the four results on the stack, so indices 1 and 2 are two slots with one table,
  // and 3 and 4 are two different vectors.
  ASSERT_TRUE(
      vm->DoString("shared = {} return shared, shared, vector.create(1, 2, 3), vector.create(4, 5, 6)"));
  EXPECT_EQ(vm->Get(1), vm->Get(2));
  const Value a = vm->Get(3);
  const Value b = vm->Get(4);
  EXPECT_NE(a, b);
  vm->Push(a);
  EXPECT_EQ(Value(vm->Get(-1)).GetType(), Type::Vector);
  EXPECT_EQ(Eval("local v = ... return v").GetType(), Type::Nil);
}

TEST_F(Tables, MetatablesOfTablesAndUserData) {
  const Table t = vm->NewTable();
  EXPECT_TRUE(vm->GetMetatable(t).IsNil());
  EXPECT_EQ(vm->GetTop(), 0);
  const Table mt = vm->NewTable();
  vm->SetMetatable(t, mt);
  EXPECT_EQ(vm->GetMetatable(t), Value(mt));
  // A nil value in place of a table removes the metatable.
  vm->SetMetatable(t, Value());
  EXPECT_TRUE(vm->GetMetatable(t).IsNil());
  EXPECT_EQ(vm->GetTop(), 0);
}

TEST_F(Tables, ReferencesAreGivenBackWhenTheHandleGoes) {
  // The engine keeps a table only through the handle: once it goes and a release point has
  // passed, a full collection frees the table's memory.
  const int64_t base = vm->Memory(true);
  {
    // At 16 bytes an element the array takes about 1.6 MB, far above the 500000 bytes asked for
    // below. The limits leave room for other changes in the VM's memory.
    const Table big = vm->CreateTable(100000, 0);
    EXPECT_GT(vm->Memory(true), base + 500000);
  }
  EXPECT_LT(vm->Memory(true), base + 100000);
}

class HostValues : public VmTest {};

// A handle has at most one live userdata in the engine, found again through a weak table. The id
// in its text shows which one: it stays 1 while scripts hold the value and becomes 2 once it has
// been made anew.
TEST_F(HostValues, OneScriptValuePerLiveUserData) {
  const UserData signal = vm->NewUserData(7);
  const Table mt = vm->NewTable();
  mt.RawSetString("__index", mt);
  mt.RawSetString("kind", "signal");
  vm->SetMetatable(signal, mt);
  SetGlobal("get", [signal](State& s) { return s.Return(signal); });
  // The global keep holds the userdata after the chunk ends. Without it a collection could come
  // early and change the id checked next.
  EXPECT_EQ(Eval("local a, b = get(), get() keep = a return rawequal(a, b)").String(), "true");
  EXPECT_EQ(Value(signal).String(), "userdata: 1");
  // Let the engine collect it: the next push makes a new userdata, with the metatable again.
  ASSERT_EQ(Run("keep = nil"), "");
  vm->Memory(true);
  // The field is found only if the new userdata has the metatable again, since kind lives in the
  // table its __index points to.
  EXPECT_EQ(Eval("return get().kind").String(), "signal");
  EXPECT_EQ(Value(signal).String(), "userdata: 2");
  EXPECT_EQ(*signal.As<int>(), 7);
  // Asking for a type the payload does not have gives null, not an error.
  EXPECT_EQ(signal.As<std::string>(), nullptr);
}

TEST_F(HostValues, ValuesOfAnotherVmAreRefused) {
  FakeClock clock;
  VM other({.Clock = &clock, .Statistics = false});
  const Table foreign = other.NewTable();
  const UserData foreignData = other.NewUserData();
  SetGlobal("leak", [foreign](State& s) { return s.Return(foreign); });
  SetGlobal("leakData", [foreignData](State& s) { return s.Return(foreignData); });
  // The exception thrown during the push crosses the host-call boundary and reaches the script as
  // an error that names the host function.
  EXPECT_EQ(Run("leak()"), "panic in leak: luau: a value of another VM");
  EXPECT_EQ(Run("leakData()"), "panic in leakData: luau: a userdata of another VM");
}

TEST_F(HostValues, DatumMetatablesAreSetOnce) {
  const Table meta = vm->NewTable();
  meta.RawSetString("__type", "UDim");
  // 15 and 64 lie just outside the permitted range on either side.
  EXPECT_FALSE(vm->SetDatumMeta(15, meta));
  EXPECT_FALSE(vm->SetDatumMeta(64, meta));
  ASSERT_TRUE(vm->SetDatumMeta(20, meta));
  auto again = vm->SetDatumMeta(20, meta);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().Text(), "luau: a datum's tag must be from 16 to 63, and its metatable is set once");
  SetGlobal("datum", [](State& s) { return s.Return(Datum{static_cast<int>(s.CheckInt(1)), {1, 2, 3, 4}}); });
  EXPECT_EQ(Eval("return typeof(datum(20))").String(), "UDim");
  // Tag 21 was given no metatable, and a datum with such a tag can still be pushed.
  EXPECT_EQ(Eval("return getmetatable(datum(21)) == nil").String(), "true");
  // Unlike a host value, a datum is copied into a new userdata on each push, so equal contents do
  // not make the two rawequal.
  EXPECT_EQ(Eval("return rawequal(datum(20), datum(20))").String(), "false");
}

}  // namespace
}  // namespace tarvik::luau
