#include "ui/screen/fit.h"

#include <gtest/gtest.h>

namespace tarvik::screen {
namespace {

TEST(FitScreen, ScalesSnapsAndNeverShrinks) {
  struct Case {
    gfx::Size logical;
    int w, h;
    double device;
    Fitted want;
  };
  const Case cases[] = {
      {{1024, 600}, 2048, 1200, 1, {2048, 1200, 2}},
      {{1024, 600}, 1536, 900, 1, {1536, 900, 1.5}},
      {{1024, 600}, 1029, 603, 1, {1024, 600, 1}},    // 1.005 snaps to 1
      {{1024, 600}, 2058, 1206, 1, {2048, 1200, 2}},  // 2.0098 snaps to 2
      {{1024, 600}, 800, 500, 1, {1024, 600, 1}},     // never below 1
      {{1024, 600}, 1024, 600, 2, {2048, 1200, 2}},
      {{1024, 600}, 1024, 600, 0, {1024, 600, 1}},  // unknown device scale
      {{1024, 600}, 1024, 600, -3, {1024, 600, 1}},
      {{0, 600}, 3000, 3000, 1, {0, 600, 1}},
      {{544, 416}, 1360, 1100, 1, {1360, 1040, 2.5}},  // the smaller of the two ratios
  };
  for (const Case& c : cases) {
    const Fitted got = FitScreen(c.logical, c.w, c.h, c.device);
    EXPECT_EQ(got.Width, c.want.Width) << c.w << "x" << c.h;
    EXPECT_EQ(got.Height, c.want.Height) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(got.Scale, c.want.Scale) << c.w << "x" << c.h;
  }
}

TEST(FitScreen, DeviceSizeRoundsHalvesAwayFromZero) {
  // 5 x 1.5 = 7.5 and 3 x 1.5 = 4.5: both go up, where rounding half to even would give 8 and 4.
  const Fitted got = FitScreen({5, 3}, 15, 9, 0.5);
  EXPECT_DOUBLE_EQ(got.Scale, 1.5);
  EXPECT_EQ(got.Width, 8);
  EXPECT_EQ(got.Height, 5);
}

TEST(Fitter, KeepsTheLastScaleForTheCursor) {
  double device = 1;
  Fitter fit([&] { return device; });
  EXPECT_EQ(fit.Scale(), 0);
  EXPECT_EQ(fit.CursorAt({301, 150}), (gfx::Point{301, 150}));  // before any layout

  EXPECT_EQ(fit.Layout({1024, 600}, 1536, 900), (Fitted{1536, 900, 1.5}));
  EXPECT_EQ(fit.CursorAt({301, 150}), (gfx::Point{200, 100}));
  EXPECT_EQ(fit.CursorAt({-1, 0}), (gfx::Point{-1, 0}));  // rounded down, not towards zero

  device = 2;
  EXPECT_EQ(fit.Layout({1024, 600}, 1024, 600), (Fitted{2048, 1200, 2}));
  EXPECT_EQ(fit.CursorAt({301, 150}), (gfx::Point{150, 75}));

  EXPECT_EQ(Fitter().Layout({1024, 600}, 2048, 1200).Scale, 2);  // no source: device scale 1
}

}  // namespace
}  // namespace tarvik::screen
