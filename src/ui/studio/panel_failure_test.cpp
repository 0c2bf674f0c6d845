// The side panel when its kit fails inside the real play screen: the kit's own report is written
// in the panel's column, wrapped to it, below the panel's top, and none of it runs past the
// column's right edge into the window's.
#include <cstdlib>
#include <string>

#include "platform/image/codec.h"
#include "scripting/clientscript/game.h"
#include "ui/studio/play_testing.h"

namespace tarvik::studiomode {
namespace {

// The interface's failure colour (235, 235, 235), give or take its anti-aliased edge.
bool lit(image::Color c) { return c.R > 200 && c.G > 200 && c.B > 200; }

class PanelFailureTest : public StudioPlayTest {
 protected:
  void SetUp() override {
    // A kit whose panel reads a field of nothing on its first drawing.
    exchange::Package kit = clientscript::KitPackage();
    const std::string broken =
        "local skarn = game:GetService(\"Orvane\")\n"
        "local function Studio()\n"
        "\tlocal panel = skarn:FindFirstChild(\"NoHay\")\n"
        "\treturn panel.Estado\n"
        "end\n"
        "return Studio\n";
    const auto* bytes = reinterpret_cast<const std::byte*>(broken.data());
    kit.Files["Studio.luau"] = fields::Bytes(bytes, bytes + broken.size());
    setup_.PanelKit = std::move(kit);
    StudioPlayTest::SetUp();
  }
};

TEST_F(PanelFailureTest, TheReportIsWrappedInsideThePanel) {
  ASSERT_TRUE(until([&] { return !mode_->SidePanel().Core().Failure().empty(); }));
  const std::string failure = mode_->SidePanel().Core().Failure();
  EXPECT_NE(failure.find("Estado"), std::string::npos) << failure;

  app::App& app = *game_.App;
  const gfx::Size outer = app.Layout(int(app.Layout().Screen.Width) + 380, int(app.Layout().Screen.Height));
  tick();
  auto binding = window_->Bind();
  gfx::Image image = gfx::Image::New(outer.Width, outer.Height);
  app.Draw(image);
  const image::Picture frame = gfx::ReadPixels(image);
  if (const char* out = std::getenv("TARVIK_FRAME_PNG")) {
    ASSERT_TRUE(image::WritePng(out, frame));
  }

  const exchange::Box side = mode_->SidePanel().Side(*screen_);
  ASSERT_EQ(side[0] + side[2], outer.Width);
  // Lit text on the first line and on lines below it, and none in the column's last 12 units.
  const auto litIn = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    int n = 0;
    for (int64_t y = y0; y < y1; ++y)
      for (int64_t x = x0; x < x1; ++x) n += lit(frame.At(int(x), int(y)));
    return n;
  };
  const int64_t left = side[0], right = side[0] + side[2], top = side[1];
  EXPECT_GT(litIn(left + 12, top + 20, right, top + 35), 20);
  EXPECT_GT(litIn(left + 12, top + 35, right, top + 50), 20) << "the report goes on below its first line";
  EXPECT_EQ(litIn(right - 12, top, right, top + side[3]), 0) << "the report runs past the panel";
  EXPECT_EQ(litIn(left, top, left + 11, top + side[3]), 0);
}

}  // namespace
}  // namespace tarvik::studiomode
