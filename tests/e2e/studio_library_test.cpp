// The studio's Library tab in the real window: walking the sample's asset library down to a leaf
// folder, opening a graphic and painting it over an area dragged on the world; the stand-in's
// draft then holds the painted map.
#include "foundation/files/file.h"
#include "model/content/world_file.h"
#include "model/grid/map_file.h"
#include "tests/e2e/studio_fixture.h"

namespace tarvik::e2e {
namespace {

class StudioLibrary : public StudioInGame {
 protected:
  void SetUp() override {
    StudioInGame::SetUp();
    if (!HasFatalFailure()) useLibrary();
  }

  // The editor requests of one op that the stand-in received, whole.
  std::vector<studio::Request> requestsOf(std::string_view op) const {
    std::vector<studio::Request> out;
    std::string gathered;
    for (const protocol::StudioCall& call : server_->ReceivedOf<protocol::StudioCall>()) {
      if (call.Fetch) continue;
      if (call.Part == 0) gathered.clear();
      gathered.append(reinterpret_cast<const char*>(call.Data.data()), call.Data.size());
      if (call.More) continue;
      if (auto request = json::Decode<studio::Request>(gathered); request && request->Op == op)
        out.push_back(std::move(*request));
    }
    return out;
  }

  // Every paint of the request is in the draft's copy of the map, and the base's copy is as it was.
  void expectPainted(const studio::Request& request) {
    ASSERT_TRUE(request.Area && !request.Area->Paint.empty());
    const std::string path = fmt::format("shared/maps/{}.map", request.Area->Map);
    auto draft = files::Read(root() / "state" / "pending" / path);
    ASSERT_TRUE(draft) << "the draft holds no " << path;
    auto shape = content::LoadShape(root() / "base");
    ASSERT_TRUE(shape) << shape.error().Text();
    auto tiles = grid::ReadGrid(*draft, shape->Value);
    ASSERT_TRUE(tiles) << tiles.error().Text();
    auto base = grid::ReadGrid(files::Read(root() / "base" / path).value_or(""), shape->Value);
    ASSERT_TRUE(base) << base.error().Text();
    for (const studio::TilePaint& p : request.Area->Paint) {
      ASSERT_TRUE(p.Graphic && *p.Graphic > 0);
      EXPECT_EQ(tiles->At(p.X, p.Y).Layers[size_t(p.Layer - 1)], uint32_t(*p.Graphic)) << p.X << "," << p.Y;
    }
    EXPECT_NE(*draft, files::Read(root() / "base" / path).value_or(""));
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
    clock::Settle(800ms);
    keepScreen("studio-library-top-" + tag);
    clickAt(990, kFirstRow, scale);  // the first folder
    clock::Settle(800ms);
    keepScreen("studio-library-folder-" + tag);
    clickAt(990, kFirstRow, scale);  // its first folder, a leaf
    clock::Settle(1500ms);
    keepScreen("studio-library-leaf-" + tag);
    clickAt(845, kFirstRow + 30, scale);  // the first graphic
    clock::Settle(1500ms);
    keepScreen("studio-library-asset-" + tag);
    clickAt(860, kPaintY, scale);  // "Pintar con esto"
    clock::Settle(600ms);
    keepScreen("studio-library-where-" + tag);
    // A drag over the world from one tile to another, then Enter.
    display_->MoveTo(int(330 * scale), int(300 * scale));
    clock::Settle(200ms);
    display_->ButtonDown(1);
    clock::Settle(200ms);
    display_->MoveTo(int(380 * scale), int(330 * scale));
    clock::Settle(200ms);
    display_->MoveTo(int(420 * scale), int(360 * scale));
    clock::Settle(300ms);
    display_->ButtonUp(1);
    clock::Settle(400ms);
    keepScreen("studio-library-marked-" + tag);
    display_->Tap("Return");
    // The first graphic of the leaf is an object: tiles on a layer, copies across the area.
    ASSERT_TRUE(waitFor("map_paint", 1, 10s)) << said();
    ASSERT_TRUE(waitFor("history", 2, 10s)) << said();  // the changes read again once it is done
    keepScreen("studio-library-painted-" + tag);
    const std::vector<studio::Request> painted = requestsOf("map_paint");
    ASSERT_EQ(painted.size(), 1u);
    expectPainted(painted.front());

    // Back to the leaf, up to the top by the path, and a search typed in the tab's box.
    clickAt(845, 163, scale);  // "← Volver"
    clickAt(838, 286, scale);  // "Biblioteca", the path's first part
    clickAt(990, 167, scale);  // the search box
    display_->Type("arbol");
    clock::Settle(1500ms);
    keepScreen("studio-library-search-" + tag);
    display_->Tap("Return");
    clickAt(845, kFirstRow + 30, scale);  // the first graphic found
    clock::Settle(1500ms);
    keepScreen("studio-library-found-" + tag);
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
