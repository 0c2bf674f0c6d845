/*
 * Runs short scripts against the data types and compares what they print, or the error they end
 * with, to exact text. The first two tests are tables of script and expected result, so a new case
 * is one more pair; the other two cover the Enum tree and instance properties that hold these
 * values.
 */
#include <gtest/gtest.h>

#include "scripting/script/fixture_test.h"

namespace tarvik::script {
namespace {

using DataTypes = RuntimeTest;

// print puts one space between its arguments, and a datum's own text contains ", ", so "1, 0 0, 0
// true" is two UDims and a boolean. Odd inputs are pinned too: a hue below 0, colors beyond 1,
// NaN, -0 and division by zero.
TEST_F(DataTypes, MembersMethodsArithmeticAndText) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"local u = UDim2.new(UDim.new(1, 0), 5) print(u.X, u.Y, u.Width == u.X)", "1, 0 0, 0 true"},
      {"local u = UDim2.new(0.5) print(u.X.Scale, u.X.Offset, u.Y.Scale, u.Y.Offset)", "0.5 0 0 0"},
      {"print(UDim2.fromScale(0.5, 1), UDim2.fromOffset(3, 4))", "{0.5, 0}, {1, 0} {0, 3}, {0, 4}"},
      {"local c = Color3.fromHex('#FF8000') print(c.R, c.G * 255, c.B, Color3.fromHex('ff8000') == c)",
       "1 128 0 true"},
      {"print(Color3.fromRGB(255, 128, 0):ToHex(), Color3.fromRGB(300, 0, 0).R > 1, Color3.new(0, 0, "
       "0.01):ToHex())",
       "FF8000 true 000003"},
      {"print(pcall(Color3.fromHex, 'f80'))", "false bad argument #1 (a color as RRGGBB expected)"},
      {"print(pcall(Color3.fromHex, '##ff8000'), pcall(Color3.fromHex, '0xff8000'))",
       "false false bad argument #1 (a color as RRGGBB expected)"},
      {"print(Color3.fromHSV(0, 1, 1), Color3.fromHSV(1/3, 1, 1), Color3.fromHSV(-0.5, 1, 1))",
       "1, 0, 0 0, 1, 0 1, 0, 1"},
      {"local v = Vector2.new(3, 4) print(v.Magnitude, v.Unit, Vector2.zero.Unit)", "5 0.6, 0.8 0, 0"},
      {"local v = Vector2.new(1, 2) print(v * 2, 2 * v, 2 / Vector2.new(1, 4), -v, v + Vector2.one, "
       "v:Dot(v))",
       "2, 4 2, 4 2, 0.5 -1, -2 2, 3 5"},
      {"print(Vector2.new(0, 0):Lerp(Vector2.new(10, 20), 0.5), Color3.new(0, 0, 0):Lerp(Color3.new(1, 1, "
       "1), 2))",
       "5, 10 2, 2, 2"},
      {"print(Vector2.new(1, 2) == Vector2.new(1, 2), UDim.new(1, 2) == Vector2.new(1, 2), "
       "Vector2.new(0/0, 0) == Vector2.new(0/0, 0), Vector2.new(-0, 0) == Vector2.zero)",
       "true false false true"},
      {"local r = Rect.new(Vector2.new(1, 2), 5) print(r.Min, r.Max, Rect.new(4, 4, 1, 2).Width)",
       "1, 2 0, 0 -3"},
      {"print(UDim.new(1, 2) / 0)", "+Inf, +Inf"},
      {"print(typeof(UDim.new()), typeof(TweenInfo.new()), typeof(Enum.KeyCode.A), "
       "tostring(TweenInfo.new()))",
       "UDim TweenInfo EnumItem datum 22 [1 3 1 0]"},
      {"local t = TweenInfo.new() print(t.Time, t.EasingStyle, t.EasingDirection, t.DelayTime)",
       "1 Enum.EasingStyle.Quad Enum.EasingDirection.Out 0"},
      {"local t = TweenInfo.new(2, Enum.EasingDirection.In) print(t.Time, t.EasingStyle.Name, "
       "t.EasingDirection.Name)",
       "2 Quad Out"},
      {"local t = TweenInfo.new(1, nil, nil, 5, true, 0.5) print(t.DelayTime)", "0.5"},
  };
  // Run gives the error text, empty on success, and has to come before Printed, which gives the
  // output of that script. The source is added to each check because the line number alone would
  // not tell which case failed.
  for (const auto& [source, printed] : cases) {
    EXPECT_EQ(Run(source), "") << source;
    EXPECT_EQ(Printed(), printed) << source;
  }
}

// "main:1:" is the chunk name and line. The two arithmetic messages have different sources: the
// one for UDim2 * 2 names the operation and comes from the VM, as UDim2 defines no multiplication;
// the others come from the type's own operator.
TEST_F(DataTypes, Errors) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"local _ = Vector2.new().Z", "main:1: Z is not a valid member of Vector2"},
      {"local _ = Vector2.new() + 1", "main:1: attempt to perform arithmetic on Vector2"},
      {"local _ = UDim.new() + Vector2.new()", "main:1: attempt to perform arithmetic on UDim"},
      {"local _ = UDim2.new() * 2", "main:1: attempt to perform arithmetic (mul) on UDim2 and number"},
      {"local v = Vector2.new() v.X = 1", "main:1: attempt to index Vector2 with 'X'"},
      {"local _ = Vector2.new() * 'x'", "main:1: bad argument #2 (number expected, got string)"},
      {"local _ = Vector2.new(1, 'x')", "main:1: bad argument #2 (number expected, got string)"},
      {"Enum.KeyCode.Z = 1", "main:1: attempt to modify a readonly table"},
      {"Vector2.Z = 1", "main:1: attempt to modify a readonly table"},
      {"Instance.new('Nonsense')", "main:1: unable to create an Instance of type \"Nonsense\""},
  };
  for (const auto& [source, error] : cases) EXPECT_EQ(Run(source), error) << source;
}

// Lists count from 1 and values from 0, so items[1] is Unknown and an item is found at its Value +
// 1. The ~= shows that two calls give two separate lists. Names that do not exist read as nil
// without an error.
TEST_F(DataTypes, EnumTree) {
  EXPECT_EQ(Run(R"(
    local items = Enum.KeyCode:GetEnumItems()
    print(#items, items[1].Name, items ~= Enum.KeyCode.GetEnumItems())
    local a = Enum.KeyCode.A
    print(a.EnumType == Enum.KeyCode, a:IsA('KeyCode'), a:IsA('UserInputType'), Enum.KeyCode.Nope, Enum.Nope)
    print(a.Value == items[a.Value + 1].Value, a == Enum.KeyCode.A, a)
  )"),
            "");
  // 82 is the full count of KeyCode items, so it has to change with that enum.
  EXPECT_EQ(Printed(), "82 Unknown true\ntrue true false nil nil\ntrue true Enum.KeyCode.A");
}

// An enum property also accepts a plain number: -0.5 reads back as the item with value 0.
TEST_F(DataTypes, PropertiesTakeDataTypesAndEnumItems) {
  EXPECT_EQ(Run(R"(
    local f = Instance.new('Frame')
    f.Size = UDim2.new(0, 10, 0.5, 0)
    f.BackgroundColor3 = Color3.fromRGB(255, 0, 0)
    print(f.Size, f.Size == UDim2.new(0, 10, 0.5, 0), f.BackgroundColor3:ToHex())
    local l = Instance.new('TextLabel')
    l.TextXAlignment = -0.5
    print(l.TextXAlignment.Value)
  )"),
            "");
  EXPECT_EQ(Printed(), "{0, 10}, {0.5, 0} true FF0000\n0");
}

}  // namespace
}  // namespace tarvik::script
