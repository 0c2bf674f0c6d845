/*
 * Runs package scripts in an in-process engine and reads the results back from the log lines their
 * print calls leave. The first tests go through a starter, the function that makes engines: once
 * with the shared script cases, then twice with a measurer made here, to see where text sizes come
 * from and when measuring stops. The last test builds the game directly, so that it can pass the
 * interface settings that tell the kit from an ordinary package. Frames run in order on one
 * engine, and script state carries over between them.
 */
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

// Gives one fixed size whatever the text, font and size, so a script that prints 111 shows that
// this object answered it.
class WideMeasurer final : public dmgui::TextMeasurer {
 public:
  dm::Vector2 Measure(std::string_view, std::string_view, double) const override { return {111, 22}; }
};

TEST(InProcess, AStarterHandsItsMeasurerToEveryEngine) {
  // Declared before the starter and the engine, so it is destroyed after both and they can use it
  // for as long as they live.
  const WideMeasurer measurer;
  const exchange::Starter start = InProcessMeasuring(measurer);
  const std::string main =
      "print(game:GetService('TextService'):GetTextSize('abc', 14, Enum.Font.Gotham, Vector2.new(500, "
      "500)).X)";
  auto engine = start({testing::Pkg("base", {{"main.lua", main}})}, {}, std::nullopt);
  ASSERT_TRUE(engine) << engine.error().Text();
  EXPECT_EQ((*engine)->Frame(testing::At(1)).Log, std::vector<std::string>{"print: 111"});
}

class CountingMeasurer final : public dmgui::TextMeasurer {
 public:
  dm::Vector2 Measure(std::string_view, std::string_view, double) const override {
    // Measure is const in the base class, so the count has to be mutable; the test reads it from
    // its own object once the engine has run.
    ++calls;
    return {1, 1};
  }
  mutable int64_t calls = 0;
};

// A measure whose charge ends the budget is not made: the script stops in that call.
TEST(InProcess, TextSizesStopWithTheBudget) {
  const CountingMeasurer measurer;
  const exchange::Starter start = InProcessMeasuring(measurer);
  // The handler adds to measured before it asks for the size, so the call that is stopped is
  // counted by the script but not by the measurer. As a global, measured outlives the stopped
  // handler, and the next Heartbeat prints it.
  const std::string main = R"(
    local text = string.rep("a", 1000000)
    local service = game:GetService("TextService")
    measured = 0
    game:GetService("RunService").Heartbeat:Connect(function()
      if measured > 0 then
        print(measured)
        return
      end
      while true do
        measured += 1
        service:GetTextSize(text, 14, Enum.Font.Gotham, Vector2.new(0, 0))
      end
    end)
  )";
  auto engine = start({testing::Pkg("base", {{"main.luau", main}})}, {}, std::nullopt);
  ASSERT_TRUE(engine) << engine.error().Text();
  (void)(*engine)->Frame(testing::At(1));
  const std::vector<std::string> log = (*engine)->Frame(testing::At(2)).Log;
  ASSERT_FALSE(log.empty());
  // Each call charges far more than the loop around it: the budget ends in the last one.
  EXPECT_EQ(log.back(), "print: " + std::to_string(measurer.calls + 1));
}

// Each line names every character as new, the same table as on the last change, or another
// table, with its X: the kit is handed its kept table while a character stays as it was, every
// other package a new one each time.
TEST(InProcess, OnlyTheKitGetsTheSameTableForAnUnchangedCharacter) {
  // last holds just the tables of the change before, keyed by tag and Id, so a character that was
  // away for one change reads as new again.
  const std::string main = R"(
    local skarn = game:GetService("Orvane")
    local last = {}
    local function name(now, a, tag)
      local was = last[tag .. a.Id]
      now[tag .. a.Id] = a
      return string.format("%s%d:%s:%d", tag, a.Id,
        if was == nil then "new" elseif rawequal(was, a) then "same" else "other", a.X)
    end
    skarn.ActorsChanged:Connect(function()
      local now, line = {}, {}
      for _, a in skarn:GetActors() do table.insert(line, name(now, a, "")) end
      for _, a in skarn:GetFarActors() do table.insert(line, name(now, a, "far")) end
      last = now
      print(table.concat(line, " "))
    end)
  )";
  std::vector<exchange::Input> frames(4);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = testing::At(static_cast<int64_t>(i + 1));
  frames[0].View.Actors = {{.ID = 3, .X = 10, .Kind = "creature"}, {.ID = 4, .X = 12, .Kind = "citizen"}};
  frames[0].View.Far = {{.ID = 9, .Kind = "creature", .X = 40}};
  // 3 moves from X 10 to 11, so even the kit gets another table for it; 4 repeats its values and
  // reads "4:same:12" there.
  frames[1].View.Actors = {{.ID = 3, .X = 11, .Kind = "creature"},
                           {.ID = 4, .X = 12, .Kind = "citizen"},
                           {.ID = 5, .X = 14, .Kind = "citizen"}};
  frames[1].View.Far = frames[0].View.Far;
  frames[2].View.Actors = {{.ID = 5, .X = 14, .Kind = "citizen"}};  // 3 and 4 gone, the far one too
  // 4 was absent from the frame before and reads as new. 5 keeps X 14 but changes its kind, which
  // is enough for another table.
  frames[3].View.Actors = {{.ID = 4, .X = 12, .Kind = "citizen"}, {.ID = 5, .X = 14, .Kind = "criminal"}};
  struct Case {
    exchange::Package package;
    std::optional<exchange::UI> ui;
    std::vector<std::string> lines;
  };
  exchange::Package kit = KitPackage();
  // Swaps the kit's files for the script above; the rest of the package, its owner included, stays
  // as KitPackage made it.
  kit.Files = testing::Pkg(kit.Owner, {{"main.luau", main}}).Files;
  const Case cases[] = {
      {testing::Pkg("base", {{"main.luau", main}}),
       std::nullopt,
       {"3:new:10 4:new:12 far9:new:40", "3:other:11 4:other:12 5:new:14 far9:other:40", "5:other:14",
        "4:new:12 5:other:14"}},
      {kit,
       exchange::UI{.Kit = true},
       {"3:new:10 4:new:12 far9:new:40", "3:other:11 4:same:12 5:new:14 far9:same:40", "5:same:14",
        "4:new:12 5:other:14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package.Owner);
    auto game = Game::NewWith({c.package}, {}, c.ui);
    ASSERT_TRUE(game) << game.error().Text();
    std::vector<std::string> lines;
    for (const exchange::Input& in : frames) {
      // Cuts after the first space, so "print: 5:same:14" becomes "5:same:14" and the spaces
      // between characters stay.
      for (const std::string& line : (*game)->Frame(in).Log) lines.push_back(line.substr(line.find(' ') + 1));
    }
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace tarvik::clientscript
