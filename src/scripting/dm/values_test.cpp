#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "scripting/dm/enums.h"
#include "scripting/dm/numbers.h"
#include "scripting/dm/values.h"

namespace tarvik::dm {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Values, TextForms) {
  EXPECT_EQ((UDim2{{0.5, 10}, {0, 0}}).String(), "{0.5, 10}, {0, 0}");
  EXPECT_EQ((Rect{{0, 0}, {100, 50}}).String(), "0, 0, 100, 50");
  EXPECT_EQ((Color3{1, 0.5, 0}).String(), "1, 0.5, 0");
  EXPECT_EQ(MustItem("KeyCode", "A").String(), "Enum.KeyCode.A");
  EXPECT_EQ((Vector2{1e6, 1234567}).String(), "1e+06, 1.234567e+06");
  EXPECT_EQ((Vector2{0.00001, 123456.7}).String(), "1e-05, 123456.7");
  EXPECT_EQ((Vector2{-0.0, kNaN}).String(), "-0, NaN");
  EXPECT_EQ((UDim{kInf, -kInf}).String(), "+Inf, -Inf");
  EXPECT_EQ(UDim2::FromScale(0.5, 1).String(), "{0.5, 0}, {1, 0}");
}

TEST(Values, Operations) {
  EXPECT_EQ((Color3{1.2, -0.1, 0.5}).RGB(), 0xFF0080u);  // clamped only when packed
  EXPECT_EQ((Color3{kNaN, 1e300, -kInf}).RGB(), 0x00FF00u);
  const Rect box{{0, 0}, {10, 10}};
  EXPECT_TRUE(box.Contains({0, 0}));
  EXPECT_TRUE(box.Contains({9.99, 9.99}));
  EXPECT_FALSE(box.Contains({10, 5}));
  EXPECT_FALSE(box.Contains({kNaN, 5}));
  EXPECT_TRUE((Rect{{5, 0}, {5, 10}}).Empty());
  EXPECT_TRUE((Rect{{kNaN, 0}, {5, 10}}).Empty());
  EXPECT_FALSE(box.Empty());
  const UDim2 a{{0, 10}, {1, 0}}, b{{1, 20}, {0, 0}};
  EXPECT_EQ(a.Lerp(b, 0), a);
  EXPECT_EQ(a.Lerp(b, 2), (UDim2{{2, 30}, {-1, 0}}));
  EXPECT_EQ((Vector2{3, 4}).Magnitude(), 5);
  EXPECT_EQ((Vector2{1e300, 1e300}).Magnitude(), std::hypot(1e300, 1e300));  // no overflow to inf
  EXPECT_TRUE(std::isfinite((Vector2{1e300, 1e300}).Magnitude()));
  EXPECT_EQ((UDim2{{0.5, 10}, {1, -5}}).Resolve({200, 100}), (Vector2{110, 95}));
  EXPECT_NE((Vector2{kNaN, 0}), (Vector2{kNaN, 0}));
  EXPECT_EQ((Vector2{-0.0, 0}), (Vector2{0, 0}));
}

TEST(Values, TweenInfoItems) {
  const TweenInfo plain;
  EXPECT_EQ(plain.StyleItem().Name(), "Quad");
  EXPECT_EQ(plain.DirectionItem().Name(), "Out");
  const TweenInfo odd{1, kNaN, 1e300, 0};
  EXPECT_EQ(odd.StyleItem().Name(), "Linear");  // NaN truncates to 0
  EXPECT_EQ(odd.DirectionItem().Name(), "Out");
}

TEST(Enums, TableAndNumbers) {
  struct Row {
    std::string_view Enum;
    size_t Count;
    std::string_view First, Last;
  };
  const Row rows[] = {
      {"TextXAlignment", 3, "Left", "Right"},
      {"TextYAlignment", 3, "Top", "Bottom"},
      {"FillDirection", 2, "Horizontal", "Vertical"},
      {"HorizontalAlignment", 3, "Center", "Right"},
      {"VerticalAlignment", 3, "Center", "Bottom"},
      {"SortOrder", 3, "Name", "LayoutOrder"},
      {"ScaleType", 5, "Stretch", "Crop"},
      {"Font", 8, "Legacy", "Fantasy"},
      {"ZIndexBehavior", 2, "Global", "Sibling"},
      {"AutomaticSize", 4, "None", "XY"},
      {"UserInputType", 10, "MouseButton1", "None"},
      {"UserInputState", 5, "Begin", "None"},
      {"KeyCode", 82, "Unknown", "Backquote"},
      {"EasingStyle", 11, "Linear", "Cubic"},
      {"EasingDirection", 3, "In", "InOut"},
      {"PlaybackState", 6, "Begin", "Cancelled"},
      {"ApplyStrokeMode", 2, "Contextual", "Border"},
      {"ResamplerMode", 2, "Default", "Pixelated"},
      {"ContextActionResult", 2, "Pass", "Sink"},
      {"CoreGuiType", 11, "PlayerList", "Minimap"},
  };
  ASSERT_EQ(Enums().size(), std::size(rows));
  for (const Row& row : rows) {
    const EnumType* type = FindEnum(row.Enum);
    ASSERT_NE(type, nullptr) << row.Enum;
    EXPECT_EQ(type->Items.size(), row.Count) << row.Enum;
    EXPECT_EQ(type->Items.front(), row.First) << row.Enum;
    EXPECT_EQ(type->Items.back(), row.Last) << row.Enum;
  }
  std::vector<std::string_view> names;
  for (const EnumType& type : Enums()) names.push_back(type.Name);
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(FindEnum(names[i])->Number, static_cast<int>(i)) << names[i];
    EXPECT_EQ(EnumByNumber(static_cast<int>(i))->Name, names[i]);
  }
  EXPECT_EQ(MustItem("KeyCode", "A").Value(), 32);
  EXPECT_EQ(MustItem("KeyCode", "Z").Value(), 57);
  EXPECT_EQ(MustItem("KeyCode", "F1").Value(), 58);
  EXPECT_EQ(MustItem("KeyCode", "KeypadEnter").Value(), 70);
  EXPECT_EQ(MustItem("KeyCode", "Backquote").Value(), 81);
  EXPECT_EQ(MustItem("PlaybackState", "Cancelled").Value(), 5);
  EXPECT_EQ(MustItem("HorizontalAlignment", "Left").Value(), 1);
  EXPECT_EQ(MustItem("TextXAlignment", "Left").Value(), 0);
  EXPECT_NE(MustItem("AutomaticSize", "None"), MustItem("UserInputType", "None"));
  EXPECT_EQ(MustItem("UserInputType", "None").Value(), 9);
  EXPECT_THROW(MustItem("KeyCode", "Nope"), std::logic_error);
  EXPECT_FALSE(ItemAt(*FindEnum("Font"), 8));
  EXPECT_FALSE(ItemAt(*FindEnum("Font"), -1));
  EXPECT_EQ(XAlign("Right"), 1);
  EXPECT_EQ(YAlign("Top"), -1);
  EXPECT_EQ(YAlign("Left"), std::nullopt);
  EXPECT_TRUE(MustItem("KeyCode", "A").IsA("KeyCode"));
  EXPECT_FALSE(MustItem("KeyCode", "A").IsA("UserInputType"));
}

TEST(Numbers, SaturatedTruncation) {
  struct Row {
    double In, Out;
  };
  const Row rows[] = {{2.9, 2},
                      {-2.9, -2},
                      {-0.5, 0},
                      {kNaN, 0},
                      {1e300, kMaxInt64Double},
                      {-1e300, kMinInt64Double},
                      {kInf, kMaxInt64Double},
                      {-kInf, kMinInt64Double},
                      {9.3e18, kMaxInt64Double}};
  for (const Row& row : rows) {
    EXPECT_EQ(Truncate(row.In), row.Out) << row.In;
    EXPECT_FALSE(std::signbit(Truncate(row.In)) && Truncate(row.In) == 0) << row.In;
    EXPECT_EQ(ToInt64(row.In), static_cast<int64_t>(row.Out)) << row.In;
  }
  EXPECT_EQ(ToInt64(1e300), 9223372036854774784);
  EXPECT_EQ(ToInt64(-1e300), std::numeric_limits<int64_t>::min());
}

TEST(Numbers, SortKeysWithNaNKeepATotalOrder) {
  std::vector<double> keys;
  for (int i = 0; i < 200; ++i) keys.push_back(i % 3 == 0 ? kNaN : (i % 7) - 3.0);
  std::sort(keys.begin(), keys.end(), SortLess);
  for (size_t i = 1; i < keys.size(); ++i) {
    const double a = std::isnan(keys[i - 1]) ? 0 : keys[i - 1];
    const double b = std::isnan(keys[i]) ? 0 : keys[i];
    EXPECT_LE(a, b);
  }
}

}  // namespace
}  // namespace tarvik::dm
