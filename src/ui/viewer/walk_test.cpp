#include "ui/viewer/walk.h"

#include <gtest/gtest.h>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/scratch.h"
#include "foundation/files/stream.h"
#include "model/base/listing.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "support/sample_world.h"

namespace tarvik::viewer {
namespace {

// The walk over the sample world, drawn on the test window.
class WalkTest : public gfx::testing::GfxTest {
 protected:
  files::ScratchFolder scratch{"walk"};
  files::Path folder = scratch.Root();
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};

  // The world view's pixels of one frame.
  image::Picture frame(Viewer& viewer, const gfx::Size& size) {
    gfx::Image screen = gfx::Image::New(size.Width, size.Height);
    viewer.Draw(screen);
    return gfx::ReadPixels(screen);
  }
};

// How many pixels of a band of the view differ between `after` and `before` moved `shift` pixels
// to the left: the world scrolls under a character who stays in the middle.
int scrolledMismatch(const image::Picture& before, const image::Picture& after, int shift, int x0, int y0,
                     int x1, int y1) {
  int differ = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!(after.At(x, y) == before.At(x + shift, y))) ++differ;
    }
  }
  return differ;
}

TEST_F(WalkTest, WalksTheSampleWorldWithTheWorldScrollingUnderTheCharacter) {
  auto world = testsupport::WriteSampleWorld(folder);
  ASSERT_TRUE(world.has_value()) << world.error().Text();
  auto walk = Walk(files::ToUtf8(world->Base), 1, 58, 45, folder / "skarnclient", log);
  ASSERT_TRUE(walk.has_value()) << walk.error().Text();
  Viewer& viewer = *(*walk)->Viewer;
  const gfx::Size size = (*walk)->Size;
  ASSERT_EQ(viewer.Layout(size.Width, size.Height), size);

  auto binding = window_->Bind();
  const image::Picture standing = frame(viewer, size);
  gfx::Input right;
  right.KeyTicks[static_cast<size_t>(gfx::Key::Right)] = 1;
  ASSERT_TRUE(viewer.Update(right).has_value());
  ASSERT_TRUE(viewer.Player().Moving());

  // Every frame of the step: the band above the character, across the view, has scrolled by
  // exactly the distance walked so far, a few pixels more each tick, never a jump.
  const int x0 = 4, y0 = 136, x1 = 4 + 544 - 32, y1 = 136 + 120;
  const int band = (x1 - x0) * (y1 - y0);
  int last = 0, frames = 0;
  while (viewer.Player().Moving()) {
    ASSERT_TRUE(viewer.Update({}).has_value());
    const int moved = 32 - static_cast<int>(std::abs(viewer.Player().Now().X));
    EXPECT_GT(moved, last);
    EXPECT_LE(moved - last, 3) << "at most one tick's pace a frame";
    last = moved;
    const image::Picture now = frame(viewer, size);
    EXPECT_LT(scrolledMismatch(standing, now, moved, x0, y0, x1, y1), band / 50) << "moved " << moved;
    ASSERT_LT(++frames, 40);
  }
  EXPECT_EQ(last, 32);
  EXPECT_EQ(viewer.Player().X, 59);
  const image::Picture arrived = frame(viewer, size);
  EXPECT_GT(scrolledMismatch(standing, arrived, 0, x0, y0, x1, y1), band / 10) << "the view did move";
  EXPECT_EQ(console.Text(), "") << "every picture the walk needs is there";
}

TEST_F(WalkTest, EachFailureSaysWhatFailed) {
  auto world = testsupport::WriteSampleWorld(folder);
  ASSERT_TRUE(world.has_value()) << world.error().Text();
  const files::Path program = folder / "skarnclient";
  const std::string baseFolder = files::SlashText(world->Base.lexically_normal());

  auto nowhere = Walk(files::ToUtf8(folder / "no-such-base"), 1, 58, 45, program, log);
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_TRUE(nowhere.error().Text().ends_with(" (run `make assets` first)")) << nowhere.error().Text();

  auto noMap = Walk(files::ToUtf8(world->Base), 999, 58, 45, program, log);
  ASSERT_FALSE(noMap.has_value());
  EXPECT_EQ(noMap.error().Text(), "map 999 does not exist");

  // The walk takes the base alone as it is: an engine range that this program is outside of
  // does not stop it. Its shared content failing names the base's folder.
  const files::Path toml = world->Base / "base.toml";
  auto manifest = files::Read(toml);
  ASSERT_TRUE(manifest.has_value());
  std::string text = *manifest;
  const size_t engine = text.find("\nengine = ");
  ASSERT_NE(engine, std::string::npos) << text;
  text.replace(engine, text.find('\n', engine + 1) - engine, "\nengine = \">=99.0\"");
  ASSERT_TRUE(files::WriteInPlace(toml, text).has_value());
  auto newer = Walk(files::ToUtf8(world->Base), 1, 58, 45, program, log);
  EXPECT_TRUE(newer.has_value()) << newer.error().Text();

  ASSERT_TRUE(files::WriteInPlace(toml, *manifest).has_value());
  ASSERT_TRUE(files::WriteInPlace(world->Base / "shared/world.toml", "view = [").has_value());
  ASSERT_TRUE(base::Write(base::Scan(world->Base).value(), world->Base).has_value());  // listed anew
  auto broken = Walk(files::ToUtf8(world->Base), 1, 58, 45, program, log);
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().Text().starts_with("load content from " + baseFolder + ": "))
      << broken.error().Text();
  EXPECT_NE(broken.error().Text().find("world.toml"), std::string::npos) << broken.error().Text();
}

// Numbers of the base's layout at the ends of what a file may hold: a screen larger than a window
// can be is refused before a window is asked for; a world view far to the right is drawn off
// the picture, with the frame and its help line drawn as ever.
TEST_F(WalkTest, LayoutNumbersAtTheEndsOfTheRange) {
  auto world = testsupport::WriteSampleWorld(folder);
  ASSERT_TRUE(world.has_value()) << world.error().Text();
  const files::Path layoutFile = world->Base / "ui/layout.toml";
  const std::string layout = files::Read(layoutFile).value();
  ASSERT_TRUE(layout.starts_with("screen = { width = 800, height = 600 }\nview = { x = 4, y = 136 }\n"));
  const auto withLines = [&](std::string_view screen, std::string_view view) {
    std::string text = layout;
    text.replace(0, text.find("\n", text.find('\n') + 1), fmt::format("{}\n{}", screen, view));
    ASSERT_TRUE(files::WriteInPlace(layoutFile, text).has_value());
    ASSERT_TRUE(base::Write(base::Scan(world->Base).value(), world->Base).has_value());  // listed anew
  };
  for (const char* side : {"2147483648", "4294967296", "9223372036854775807"}) {
    withLines(fmt::format("screen = {{ width = {}, height = 600 }}", side), "view = { x = 4, y = 136 }");
    auto walk = Walk(files::ToUtf8(world->Base), 1, 58, 45, folder / "skarnclient", log);
    ASSERT_FALSE(walk.has_value()) << side;
    EXPECT_NE(walk.error().Text().find(fmt::format("screen {}x600: larger than a window can be", side)),
              std::string::npos)
        << walk.error().Text();
  }

  withLines("screen = { width = 800, height = 600 }", "view = { x = 2147483647, y = -9223372036854775808 }");
  auto walk = Walk(files::ToUtf8(world->Base), 1, 58, 45, folder / "skarnclient", log);
  ASSERT_TRUE(walk.has_value()) << walk.error().Text();
  EXPECT_EQ((*walk)->Size, (gfx::Size{800, 600}));
  auto binding = window_->Bind();
  ASSERT_TRUE((*walk)->Viewer->Update({}).has_value());
  const image::Picture drawn = frame(*(*walk)->Viewer, (*walk)->Size);
  EXPECT_EQ(drawn.Width(), 800);
}

}  // namespace
}  // namespace tarvik::viewer
