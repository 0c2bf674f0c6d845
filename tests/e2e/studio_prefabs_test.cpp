// The studio's Prefabs tab in the game process: a game master searches the catalogue, puts a
// stamp where the server says it fits, puts it again over itself (a clash that forcing clears)
// and forces it, draws a road through three clicked points and sows flowers over a dragged area
// at a chosen density. The requests the stand-in saw carry what was pointed at.
#include <fmt/format.h>

#include "foundation/clock/test_time.h"
#include "sample/standin/studio.h"
#include "tests/e2e/studio_fixture.h"

namespace tarvik::e2e {
namespace {

// In layout units: the classic world view of 17 by 13 tiles at (4, 136), the player's tile at
// its middle, and the placing banner over its top 86 units.
constexpr double kSelfX = 4 + 8 * 32 + 16, kSelfY = 136 + 6 * 32 + 16;
constexpr double kPanel = 800 + 14;  // the panel's inner left
constexpr double kInner = 380 - 28;

class StudioPrefabs : public StudioInGame {
 protected:
  // The rows' pictures come from the asset library's loader.
  void SetUp() override {
    StudioInGame::SetUp();
    if (!HasFatalFailure()) useLibrary();
  }
  void at(double x, double y, double scale) {
    display_->MoveTo(int(x * scale), int(y * scale));
    clock::Settle(150ms);
  }
  // The pointer over the tile dx, dy away from the player.
  void toTile(int dx, int dy, double scale) { at(kSelfX + 32 * dx, kSelfY + 32 * dy, scale); }
  void clickTile(int dx, int dy, double scale) {
    toTile(dx, dy, scale);
    display_->Click(1);
    clock::Settle(250ms);
  }
  std::vector<studio::Request> sent(std::string_view op) const {
    std::vector<studio::Request> out;
    for (const studio::Request& r : requests())
      if (r.Op == op) out.push_back(r);
    return out;
  }
  // Pixels inside the first row's picture well that are not its sunken back (0x0b0d11).
  int drawnInFirstWell(double scale) {
    const image::Picture shot = display_->Screen();
    int n = 0;
    for (int y = int((kRowsY + 7) * scale); y < int((kRowsY + 7 + 52) * scale); ++y)
      for (int x = int((kPanel + 2) * scale); x < int((kPanel + 2 + 52) * scale); ++x) {
        const image::Color c = shot.At(x, y);
        n += std::abs(c.R - 0x0b) + std::abs(c.G - 0x0d) + std::abs(c.B - 0x11) > 24;
      }
    return n;
  }
  bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit = 10s) const {
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(limit);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // The close of the notice over the tab's body.
  void dismiss(double scale) { clickAt(kPanel + kInner - 10, 110, scale); }
  // The kind's chip, then the search box emptied and the words typed, then the first row's
  // "Poner".
  void choose(int kind, std::string_view words, double scale) {
    const double each = (kInner - 6) / 4;
    clickAt(kPanel + 3 + each * (kind + 0.5), kChipsY + 14, scale);
    clickAt(kPanel + kInner / 2, kSearchY + 15, scale);
    for (int i = 0; i < 12; ++i) display_->Tap("BackSpace", 20ms);
    display_->Type(words);
    display_->Tap("Return");
    clock::Settle(400ms);
    clickAt(kPanel + kInner - 25, kRowsY + 16, scale);
  }

  // A free spot near the player for a one-tile stamp, asked of an editor over the same folders.
  std::pair<int, int> freeSpot(int64_t map, int64_t x0, int64_t y0) {
    auto editor = standin::Editor::Open({.Base = root() / "base", .State = root() / "state"});
    EXPECT_TRUE(editor) << editor.error().Text();
    if (!editor) return {0, 0};
    for (const int dy : {2, 1, 3, -1, -2})
      for (const int dx : {2, -2, 3, -3, 4, -4, 1, -1}) {
        const studio::Request ask{
            .Op = "map_prefab",
            .Area =
                studio::MapRequest{.Map = map, .X = x0 + dx, .Y = y0 + dy, .Prefab = "tumba", .Try = true}};
        auto reply = json::Decode<studio::Reply>((*editor)->Answer("ana", json::Encode(ask).value()));
        if (reply && reply->OK && reply->Laid && reply->Laid->Fits) return {dx, dy};
      }
    ADD_FAILURE() << "no free tile near the player";
    return {0, 0};
  }

  void run(double scale) {
    const std::string tag = fmt::format("x{}", scale);
    openStudio(scale);
    if (HasFatalFailure()) return;
    auto world = standin::LoadBaseWorld(root() / "base", 1);
    ASSERT_TRUE(world) << world.error().Text();
    const int64_t map = world->Start.Map, x0 = world->Start.X, y0 = world->Start.Y;
    const auto [dx, dy] = freeSpot(map, x0, y0);

    clickAt(kPrefabsTabX, 73, scale);
    dismiss(scale);  // the entry's
    clock::Settle(500ms);
    // The first row's picture is drawn once the library's loader has made it.
    EXPECT_TRUE(waitUntil([&] { return drawnInFirstWell(scale) > int(200 * scale * scale); })) << said();
    keepScreen("prefabs-tab-" + tag);

    // A stamp where it fits: the server is asked first, then a click lays it.
    choose(0, "tumba", scale);
    toTile(dx, dy, scale);
    const auto asked = [&](size_t n) {
      return waitUntil([&] {
        size_t tried = 0;
        for (const studio::Request& r : sent("map_prefab"))
          tried += r.Area && r.Area->Try && r.Area->X == x0 + dx && r.Area->Y == y0 + dy;
        return tried >= n;
      });
    };
    ASSERT_TRUE(asked(1)) << said();
    clock::Settle(600ms);
    keepScreen("prefabs-stamp-fits-" + tag);
    clickTile(dx, dy, scale);
    const auto laid = [&](size_t n) {
      return waitUntil([&] {
        size_t count = 0;
        for (const studio::Request& r : sent("map_prefab")) count += r.Area && !r.Area->Try;
        return count >= n;
      });
    };
    ASSERT_TRUE(laid(1)) << said();
    clock::Settle(800ms);
    dismiss(scale);

    // The same stamp over the one just laid: the clash can be forced, and only the banner's
    // button forces it.
    clickAt(kPanel + kInner - 25, kRowsY + 16, scale);
    toTile(dx + 1, dy, scale);
    toTile(dx, dy, scale);
    ASSERT_TRUE(asked(2)) << said();
    clock::Settle(800ms);
    keepScreen("prefabs-stamp-clash-" + tag);
    clickTile(dx, dy, scale);
    clock::Settle(500ms);
    EXPECT_FALSE(laid(2)) << "a click over a clash lays nothing";
    clickAt(4 + 544 - 110 - 8 - 105, 136 + 86 - 15, scale);  // "Poner igual y sacar lo que estorba"
    ASSERT_TRUE(laid(2)) << said();
    const std::vector<studio::Request> stamps = sent("map_prefab");
    const studio::MapRequest forced = *stamps.back().Area;
    EXPECT_TRUE(forced.Force);
    EXPECT_EQ((std::array{forced.Map, forced.X, forced.Y}), (std::array{map, x0 + dx, y0 + dy}));
    clock::Settle(800ms);
    keepScreen("prefabs-stamp-forced-" + tag);
    dismiss(scale);

    // A road through three points.
    choose(1, "tierra", scale);
    clickTile(-4, 1, scale);
    clickTile(-1, 4, scale);
    clickTile(3, 3, scale);
    toTile(5, 1, scale);
    clock::Settle(400ms);
    keepScreen("prefabs-stroke-" + tag);
    display_->Tap("Return");
    ASSERT_TRUE(waitFor("map_stroke", 1)) << said();
    EXPECT_EQ(sent("map_stroke").front().Area->Points,
              (std::vector<studio::Pair>{{x0 - 4, y0 + 1}, {x0 - 1, y0 + 4}, {x0 + 3, y0 + 3}}));
    clock::Settle(800ms);
    keepScreen("prefabs-stroked-" + tag);
    dismiss(scale);

    // A terrain's area while it is dragged, looked at and left.
    choose(3, "claro", scale);
    toTile(-2, 1, scale);
    display_->Button(1, true);
    toTile(1, 3, scale);
    clock::Settle(300ms);
    keepScreen("prefabs-area-" + tag);
    display_->Button(1, false);
    display_->Tap("Escape");
    clock::Settle(300ms);
    dismiss(scale);  // "No puse nada."

    // Flowers over a dragged area, two steps denser than their own 10 %.
    choose(2, "flores", scale);
    toTile(2, 4, scale);
    display_->Button(1, true);
    toTile(0, 2, scale);
    toTile(-3, 1, scale);
    display_->Button(1, false);
    clock::Settle(300ms);
    const double plus = 4 + 544 - 110 - 68 - 30 + 9;
    clickAt(plus, 136 + 86 - 15, scale);
    clickAt(plus, 136 + 86 - 15, scale);
    at(300, 500, scale);
    keepScreen("prefabs-fill-" + tag);
    display_->Tap("Return");
    ASSERT_TRUE(waitFor("map_fill", 1)) << said();
    const studio::MapRequest sown = *sent("map_fill").front().Area;
    EXPECT_EQ((std::array{sown.X, sown.Y, sown.W, sown.H, sown.Density}),
              (std::array<int64_t, 5>{x0 - 3, y0 + 1, 6, 4, 20}));
    clock::Settle(800ms);
    keepScreen("prefabs-sown-" + tag);

    // The draft holds the edited map.
    EXPECT_TRUE(
        files::LinkInfo(root() / "state" / "pending" / "shared" / "maps" / fmt::format("{}.map", map)))
        << "the map in the draft";

    display_->Tap("Escape");  // a fill that sowed nothing is still being placed
    clock::Settle(500ms);
    display_->Tap("Escape");
    const auto [code, result] = ending();
    EXPECT_EQ(code, 0) << said();
  }

  static constexpr double kPrefabsTabX = 1000;
  static constexpr double kChipsY = 101;
  static constexpr double kSearchY = kChipsY + 28 + 8;
  static constexpr double kRowsY = kSearchY + 30 + 8;
};

TEST_F(StudioPrefabs, PutsAStampForcesAClashDrawsAStrokeAndSowsAFill) { run(1); }

class StudioPrefabsScaled : public StudioPrefabs, public ::testing::WithParamInterface<double> {};

TEST_P(StudioPrefabsScaled, TheSameAtALargerScale) {
  const double scale = GetParam();
  if (display_->Screen().Width() < 1180 * scale || display_->Screen().Height() < 600 * scale)
    GTEST_SKIP() << "the display is too small for a window of that scale";
  run(scale);
}

INSTANTIATE_TEST_SUITE_P(Scales, StudioPrefabsScaled, ::testing::Values(1.5, 2.0));

}  // namespace
}  // namespace tarvik::e2e
