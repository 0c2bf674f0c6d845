#include "game/stage/weather.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvik::stage {
namespace {

using P = scene::Point;

TEST(WeatherSpots, TheClassicViewsPatternRepeatedOverTheArea) {
  content::Shared builtIn;  // no shape of its own: 17 by 13, steps of 544 and 416
  content::Shared narrow;
  auto shape = std::make_shared<grid::Shape>(grid::DefaultShape());
  shape->View = {5, 3};  // steps of 160 and 96: the weather point starts at 250 % 160 = 90
  narrow.WorldShape = shape;
  struct Case {
    const content::Shared* shared;
    int64_t w, h;
    std::vector<P> want;
  };
  for (const Case& c : {
           Case{&builtIn, 544, 416, {{250, 0}, {794, 0}}},
           Case{&builtIn,
                1300,
                850,
                {{250, 0},
                 {794, 0},
                 {1338, 0},
                 {250, 416},
                 {794, 416},
                 {1338, 416},
                 {250, 832},
                 {794, 832},
                 {1338, 832}}},
           Case{&builtIn, 1, 1, {{250, 0}}},  // one row, reaching a step past the right edge
           Case{&narrow, 300, 97, {{90, 0}, {250, 0}, {410, 0}, {90, 96}, {250, 96}, {410, 96}}},
           Case{&builtIn, 100, 0, {}},
       }) {
    EXPECT_EQ(WeatherSpots(*c.shared, c.w, c.h), c.want) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace tarvik::stage
