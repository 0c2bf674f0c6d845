// The studio's Bots tab and world view in the game process. A game master opens the Bots tab,
// changes the speed and applies a plan, and the stand-in sees both requests with what was
// chosen. The world view's key switches to it (the window grows and the panel moves to its right
// edge), the wheel zooms out and in, the arrow keys walk, the chat shows over the map, and the
// key switches back (the window gets its size again).
#include <cstring>

#include <fmt/format.h>

#include "tests/e2e/studio_fixture.h"

namespace tarvik::e2e {
namespace {

// The panel's back colour, 0x111318.
bool panelAt(const image::Picture& screen, int x, int y) {
  if (x >= screen.Width() || y >= screen.Height()) return false;
  const uint8_t* px = screen.Row(y).data() + 4 * size_t(x);
  return std::abs(px[0] - 0x11) <= 4 && std::abs(px[1] - 0x13) <= 4 && std::abs(px[2] - 0x18) <= 4;
}

// How many pixels of a rectangle differ between two pictures.
int64_t changed(const image::Picture& a, const image::Picture& b, const image::Rect& r) {
  int64_t n = 0;
  for (int y = r.Y0; y < r.Y1; ++y)
    for (int x = r.X0; x < r.X1; ++x)
      n += std::memcmp(a.Row(y).data() + 4 * size_t(x), b.Row(y).data() + 4 * size_t(x), 3) != 0;
  return n;
}

class StudioBotsAndWorld : public StudioInGame {
 protected:
  std::vector<studio::Request> requestsOf(std::string_view op) const {
    std::vector<studio::Request> out;
    for (studio::Request& r : requests())
      if (r.Op == op) out.push_back(std::move(r));
    return out;
  }
  void leave() {
    display_->MoveTo(400, 300);
    display_->Tap("Escape");
    const auto [code, result] = ending();
    EXPECT_EQ(code, 0) << said();
  }
  void wheel(int button, double x, double y, double scale, int turns) {
    display_->MoveTo(int(x * scale), int(y * scale));
    for (int i = 0; i < turns; ++i) {
      display_->Click(button);
      clock::Settle(150ms);
    }
    clock::Settle(500ms);
  }

  // The panel's close button of the notice under the tab row, and the tab "Bots".
  static constexpr double kDismissX = 1152, kDismissY = 114, kBotsTabX = 1097, kTabY = 73;
};

class StudioBotsTab : public StudioBotsAndWorld, public ::testing::WithParamInterface<double> {};

TEST_P(StudioBotsTab, AppliesABotsPlanAndASpeed) {
  const double scale = GetParam();
  if (display_->Screen().Width() < 1180 * scale || display_->Screen().Height() < 600 * scale)
    GTEST_SKIP() << "the display is too small for a window of that scale";
  const std::string tag = fmt::format("x{}", scale);
  openStudio(scale);
  const size_t readings = count("bots");
  ASSERT_TRUE(
      heard([&] { clickAt(kBotsTabX, kTabY, scale); }, [&] { return waitFor("bots", readings + 1, 3s); }))
      << said();
  clock::Settle(800ms);
  clickAt(kDismissX, kDismissY, scale);  // the entering notice: the tab's rows move up under the tabs
  clock::Settle(500ms);
  keepScreen("bots-form-" + tag);

  ASSERT_TRUE(heard([&] { clickAt(1033, 188, scale); }, [&] { return waitFor("bots_speed", 1, 3s); }))
      << said();
  EXPECT_EQ(requestsOf("bots_speed").front().Speed, 5);
  clock::Settle(800ms);
  keepScreen("bots-speed-" + tag);
  clickAt(kDismissX, kDismissY, scale);
  clock::Settle(500ms);

  clickAt(893, 296, scale);  // the chip "20"
  clock::Settle(300ms);
  ASSERT_TRUE(heard([&] { clickAt(878, 521, scale); }, [&] { return waitFor("bots_set", 1, 3s); })) << said();
  const std::vector<studio::Request> sets = requestsOf("bots_set");
  ASSERT_TRUE(sets.front().Plan);
  const studio::BotPlan& plan = *sets.front().Plan;
  EXPECT_EQ(plan.Count, 20);
  EXPECT_EQ(plan.LevelLow, 1);
  EXPECT_EQ(plan.LevelHigh, 15);
  // The base's shares 2, 1, 1 as percents of the form.
  EXPECT_EQ(plan.Classes, (std::map<std::string, int64_t>{{"cazador", 25}, {"guerrero", 50}, {"mago", 25}}));
  EXPECT_EQ(plan.Pvp, "low");
  // The bots join one a second and the tab reads them again every 3 s.
  const size_t before = count("bots");
  ASSERT_TRUE(waitFor("bots", before + 2, 10s)) << said();
  clock::Settle(800ms);
  keepScreen("bots-applied-" + tag);
  clickAt(kDismissX, kDismissY, scale);
  wheel(5, 990, 400, 1, 14);  // down to who plays
  keepScreen("bots-playing-" + tag);
  leave();
}

INSTANTIATE_TEST_SUITE_P(Scales, StudioBotsTab, ::testing::Values(1.0, 1.5, 2.0));

class StudioWorldView : public StudioBotsAndWorld, public ::testing::WithParamInterface<double> {};

TEST_P(StudioWorldView, SwitchesToTheWorldViewByItsKeyZoomsAndWalks) {
  const double scale = GetParam();
  // Grown to 1680 by 1000 (never smaller than the window was), filled at the window's own size:
  // the panel is the 380 pixels at its right edge. The display must hold the grown window.
  const int width = std::max(1680, int(1180 * scale)), height = std::max(1000, int(600 * scale));
  if (display_->Screen().Width() < width || display_->Screen().Height() < height)
    GTEST_SKIP() << "the display is too small for the grown window";
  const std::string tag = fmt::format("x{}", scale);
  openStudio(scale);
  EXPECT_TRUE(panelAt(display_->Screen(), int(1000 * scale), int(400 * scale)))
      << "the panel beside the game";
  const size_t requests = ops().size();

  display_->Tap("F9");
  clock::Settle(1500ms);
  const image::Picture closest = display_->Screen();
  keepScreen("world-closest-" + tag);
  // Halfway down the panel, clear of its rows at the top and of the notices it keeps at the bottom.
  EXPECT_TRUE(panelAt(closest, width - 190, height / 2)) << "the panel at the right";
  if (1000 * scale < width - 380) {
    EXPECT_FALSE(panelAt(closest, int(1000 * scale), int(400 * scale))) << "the map where the panel was";
  }
  EXPECT_EQ(ops().size(), requests) << "switching the view asks the server nothing";

  // The wheel down over the map zooms out as far as it goes; the map drawn changes.
  wheel(5, 500, 400, scale, 4);
  const image::Picture widest = display_->Screen();
  const image::Rect map{0, 0, width - 380, height};
  // The classic view of 17 by 13 tiles fits twice into the map's area: there is a zoom to leave.
  const bool zooms = width - 380 >= 2 * 544 && height >= 2 * 416;
  if (zooms) {
    EXPECT_GT(changed(closest, widest, map), 10000) << "zoomed out";
  }
  chat("hola desde el mundo");
  clock::Settle(500ms);
  display_->Tap("Return");  // a chat line open while the shot is taken
  display_->Type("sigo escribiendo");
  clock::Settle(700ms);
  keepScreen("world-widest-chat-" + tag);
  display_->Tap("Return");
  clock::Settle(300ms);

  // Walking in the world view, away from the companion at the right.
  const standin::World::Standing start = server_->Where(standin::kFirstPlayer);
  walkUntil("Down", [&](const standin::World::Standing& s) { return s.Y >= start.Y + 2; });
  EXPECT_GE(server_->Where(standin::kFirstPlayer).Y, start.Y + 2) << said();
  wheel(4, 500, 400, scale, 4);
  keepScreen("world-closest-walked-" + tag);

  display_->Tap("F9");
  clock::Settle(1500ms);
  const image::Picture back = display_->Screen();
  keepScreen("world-back-" + tag);
  EXPECT_TRUE(panelAt(back, int(1000 * scale), int(400 * scale))) << "the classic view with its panel";
  if (width > int(1180 * scale)) {
    EXPECT_FALSE(panelAt(back, width - 190, height - 100)) << "the window's size back";
  }
  leave();
}

INSTANTIATE_TEST_SUITE_P(Scales, StudioWorldView, ::testing::Values(1.0, 1.5, 2.0));

}  // namespace
}  // namespace tarvik::e2e
