#include "scripting/clientscript/game.h"

#include <gtest/gtest.h>

#include "scripting/clientscript/script_cases_test.h"

namespace tarvik::clientscript {
namespace {

TEST(InProcess, PassesTheScriptCases) { testing::RunScriptCases(InProcess); }

}  // namespace
}  // namespace tarvik::clientscript

namespace tarvik::clientscript {
namespace {

class WideMeasurer final : public dmgui::TextMeasurer {
 public:
  dm::Vector2 Measure(std::string_view, std::string_view, double) const override { return {111, 22}; }
};

TEST(InProcess, AStarterHandsItsMeasurerToEveryEngine) {
  const WideMeasurer measurer;
  const exchange::Starter start = InProcessMeasuring(measurer);
  const std::string main =
      "print(game:GetService('TextService'):GetTextSize('abc', 14, Enum.Font.Gotham, Vector2.new(500, "
      "500)).X)";
  auto engine = start({testing::Pkg("base", {{"main.lua", main}})}, {}, std::nullopt);
  ASSERT_TRUE(engine) << engine.error().Text();
  EXPECT_EQ((*engine)->Frame(testing::At(1)).Log, std::vector<std::string>{"print: 111"});
}

}  // namespace
}  // namespace tarvik::clientscript
