// The studio's Library tab in the real window: walking the sample's asset library down to a leaf
// folder, opening a graphic and painting it over an area dragged on the world; the stand-in's
// draft then holds the painted map.
#include <cstdlib>

#include "foundation/files/file.h"
#include "sample/library.h"
#include "tests/e2e/studio_fixture.h"

namespace tarvik::e2e {
namespace {

class StudioLibrary : public StudioInGame {
 protected:
  void SetUp() override {
    StudioInGame::SetUp();
    if (HasFatalFailure()) return;
    auto library = sample::MakeLibrary(sample::MakeWorld(), root() / "base");
    ASSERT_TRUE(library) << library.error().Text();
    ASSERT_TRUE(library->Write(root() / "biblioteca"));
    // The game process finds the library where the variable names it.
    setenv("VEXAL_BIBLIOTECA", files::ToUtf8(root() / "biblioteca").c_str(), 1);
  }
  void TearDown() override {
    StudioInGame::TearDown();
    unsetenv("VEXAL_BIBLIOTECA");
  }

  std::optional<std::string> paintedMap() const {
    for (int map = 1; map <= 3; ++map) {
      const std::string path = fmt::format("shared/maps/{}.map", map);
      auto draft = files::Read(root() / "state" / "pending" / path);
      if (draft && *draft != files::Read(root() / "base" / path).value_or("")) return path;
    }
    return std::nullopt;
  }

  void run(double scale) {
    const std::string tag = fmt::format("{:.0f}", scale * 10);
    // The window with its panel must fit on the display for the clicks to reach it.
    const image::Picture screen = display_->Screen();
    if (screen.Width() < 1180 * scale || screen.Height() < 600 * scale)
      GTEST_SKIP() << "the display is too small for the window at this scale";
    openStudio(scale);
    if (HasFatalFailure()) return;
    clickAt(940, 73, scale);  // the tab "Biblioteca"
    std::this_thread::sleep_for(800ms);
    keepScreen("studio-library-top-" + tag);
    clickAt(990, kFirstRow, scale);  // the first folder
    std::this_thread::sleep_for(800ms);
    keepScreen("studio-library-folder-" + tag);
    clickAt(990, kFirstRow, scale);  // its first folder, a leaf
    std::this_thread::sleep_for(1500ms);
    keepScreen("studio-library-leaf-" + tag);
    clickAt(845, kFirstRow + 30, scale);  // the first graphic
    std::this_thread::sleep_for(1500ms);
    keepScreen("studio-library-asset-" + tag);
    clickAt(860, kPaintY, scale);  // "Pintar con esto"
    std::this_thread::sleep_for(600ms);
    keepScreen("studio-library-where-" + tag);
    // A drag over the world from one tile to another, then Enter.
    display_->MoveTo(int(330 * scale), int(300 * scale));
    std::this_thread::sleep_for(200ms);
    display_->ButtonDown(1);
    std::this_thread::sleep_for(200ms);
    display_->MoveTo(int(380 * scale), int(330 * scale));
    std::this_thread::sleep_for(200ms);
    display_->MoveTo(int(420 * scale), int(360 * scale));
    std::this_thread::sleep_for(300ms);
    display_->ButtonUp(1);
    std::this_thread::sleep_for(400ms);
    keepScreen("studio-library-marked-" + tag);
    display_->Tap("Return");
    const bool painted = waitFor("map_paint", 1, 10s) || count("map_terrain") > 0;
    ASSERT_TRUE(painted) << said();
    std::this_thread::sleep_for(1500ms);
    keepScreen("studio-library-painted-" + tag);
    EXPECT_TRUE(paintedMap()) << "the draft holds no painted map";
    display_->Tap("Escape");
    const auto [code, result] = ending();
    EXPECT_EQ(code, 0) << said();
  }

  static constexpr double kFirstRow = 330;
  static constexpr double kPaintY = 521;
};

TEST_F(StudioLibrary, WalksToALeafOpensAGraphicAndPaintsItOverADraggedArea) { run(1); }
TEST_F(StudioLibrary, TheSameAtTwiceTheScale) { run(2); }

}  // namespace
}  // namespace tarvik::e2e
