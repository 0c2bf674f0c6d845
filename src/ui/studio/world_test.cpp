#include "ui/studio/world.h"

#include <gtest/gtest.h>

#include "ui/app/app.h"
#include "ui/studio/studio.h"

namespace tarvik::studiomode {
namespace {

struct FakeWindow {
  gfx::Size size{1180, 600}, monitor{1920, 1080};
  bool full = false, maximised = false;
  int sets = 0;
  app::WindowControl control() {
    return {.Size = [this] { return size; },
            .SetSize =
                [this](int w, int h) {
                  size = {w, h};
                  ++sets;
                },
            .MonitorSize = [this] { return monitor; },
            .IsFullscreen = [this] { return full; },
            .IsMaximized = [this] { return maximised; }};
  }
};

TEST(StudioWorldTest, TheWindowGrowsOnceAndGetsItsSizeBack) {
  Studio studio{studiomode::Setup{}};
  StudioWorld world(studio);
  FakeWindow w;
  const app::WindowControl control = w.control();
  EXPECT_EQ(world.Grow(control, true, w.size), (gfx::Size{1680, 972}));
  EXPECT_EQ(w.size, (gfx::Size{1680, 972}));
  EXPECT_EQ(world.Grow(control, true, w.size), (gfx::Size{1680, 972}));  // no change: nothing
  EXPECT_EQ(w.sets, 1);
  EXPECT_EQ(world.Grow(control, false, w.size), (gfx::Size{1180, 600}));
  EXPECT_EQ(w.size, (gfx::Size{1180, 600}));
  EXPECT_EQ(w.sets, 2);

  // Maximised when it opens: nothing is resized either way.
  w.maximised = true;
  EXPECT_EQ(world.Grow(control, true, w.size), (gfx::Size{1180, 600}));
  w.maximised = false;
  EXPECT_EQ(world.Grow(control, false, {1300, 700}), (gfx::Size{1300, 700}));
  EXPECT_EQ(w.sets, 2);

  // A window already larger than the target keeps its size.
  w.size = {1900, 1050};
  EXPECT_EQ(world.Grow(control, true, w.size), (gfx::Size{1900, 1050}));
  w.full = true;  // full screen by the time it closes: the size stays
  EXPECT_EQ(world.Grow(control, false, w.size), (gfx::Size{1900, 1050}));
}

TEST(StudioWorldTest, OnlyStudioModeSwitchesItOnAndOffAlwaysWorks) {
  Studio studio{studiomode::Setup{}};
  StudioWorld world(studio);
  world.Switch(studio, true);
  EXPECT_FALSE(world.On());  // studio mode is off
  world.Off();
  EXPECT_FALSE(world.On());
}

}  // namespace
}  // namespace tarvik::studiomode
