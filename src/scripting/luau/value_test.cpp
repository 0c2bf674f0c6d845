/*
 * Checks how values turn into text, how text is read as a number and how types are named. Most
 * tests build a Value straight from a C++ value and need no engine; the last one takes its tables,
 * functions, threads and userdata from the fixture's VM.
 */
#include "scripting/luau/value.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "scripting/luau/fixture_test.h"

namespace tarvik::luau {
namespace {

TEST(NumberValueText, FollowsTheHostRule) {
  // Whole numbers keep their digits up to 999999999999999, while a fraction goes to exponent form
  // sooner: 123456.5 stays plain, 1234567.5 does not. Negative zero loses its sign.
  const std::pair<double, std::string_view> cases[] = {
      {3, "3"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {1e15, "1e+15"},
      {999999999999999, "999999999999999"},
      {-42, "-42"},
      {123456.5, "123456.5"},
      {1234567.5, "1.2345675e+06"},
      {1e-05, "1e-05"},
      {0.0001, "0.0001"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "nan"},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(Value(number).String(), text) << number;
}

TEST(ParseNumber, AcceptsOnlyTheStrictForms) {
  const double inf = std::numeric_limits<double>::infinity();
  // Refused text gives 0, the same as a real zero. Hexadecimal needs a binary exponent: 0x1p4 is 1
  // times 2 to the 4th, so 16, but 0x10 is refused. 1e999 overflows and gives 0, not infinity.
  const std::pair<std::string_view, double> cases[] = {
      {"1e3", 1000}, {"0x10p0", 16}, {"0x1p4", 16}, {"Inf", inf}, {"-infinity", -inf}, {"+2.5", 2.5},
      {".5", 0.5},   {"12abc", 0},   {"1e999", 0},  {"0x10", 0},  {" 1", 0},           {"1 ", 0},
      {"", 0},       {"nan(1)", 0},  {"1,5", 0},    {"-", 0},     {"0x", 0},           {"0xp1", 0},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(ParseNumber(text), number) << text;
  // NaN is unequal even to itself, so it cannot join the table above.
  EXPECT_TRUE(std::isnan(ParseNumber("NaN")));
  EXPECT_EQ(AsNumber(Value(7.5)), 7.5);
  EXPECT_EQ(AsNumber(Value(true)), 0);
}

TEST(TypeName, NamesEveryEngineType) {
  EXPECT_EQ(TypeName(Type::LightUserData), "userdata");
  EXPECT_EQ(TypeName(Type::UserData), "userdata");
  EXPECT_EQ(TypeName(Type::Buffer), "buffer");
  EXPECT_EQ(TypeName(Type::None), "no value");
  EXPECT_EQ(TypeName(static_cast<Type>(42)), "no value");
}

TEST(ValueText, PlainValuesAndDatums) {
  EXPECT_EQ(Value().String(), "nil");
  EXPECT_EQ(Value(false).String(), "false");
  EXPECT_EQ(Value("x\0y").String(), "x");
  EXPECT_EQ(Value(Datum{22, {1, 3, 1, 0}}).String(), "datum 22 [1 3 1 0]");
  // Inside a datum the spelling is -Inf and NaN, where a plain number gives -inf and nan.
  EXPECT_EQ(Value(Datum{17, {1e6, 2.5, -std::numeric_limits<double>::infinity(), std::nan("")}}).String(),
            "datum 17 [1e+06 2.5 -Inf NaN]");
  EXPECT_EQ(Value(Datum{17, {}}).GetType(), Type::UserData);
}

class HandleText : public VmTest {};

TEST_F(HandleText, TablesFunctionsThreadsAndUserData) {
  const Table table = vm->NewTable();
  EXPECT_EQ(Value(table).String(), fmt::format("table: {:#x}", table.Identity()));
  EXPECT_TRUE(Value(table).String().starts_with("table: 0x"));
  EXPECT_TRUE(Eval("return print").String().starts_with("function: 0x"));
  EXPECT_TRUE(Eval("return coroutine.create(print)").String().starts_with("thread: 0x"));
  EXPECT_EQ(Value(vm->NewUserData()).String(), "userdata: 1");
  EXPECT_EQ(Value(vm->NewUserData()).String(), "userdata: 2");
}

}  // namespace
}  // namespace tarvik::luau
