/*
 * Drives a Capture over a small game that paints each frame in a grey of its own, so the file
 * written shows which frame was taken. A shared helper calls update and draw in turn and hands
 * back the error that stops the loop, which is the normal end or the write's failure. The tests
 * check the frame chosen, the counts of updates and draws, the folders made on the way, and what
 * happens when the path cannot be written.
 */
#include "ui/screen/capture.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstring>

#include "foundation/files/file.h"
#include "foundation/files/scratch.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "platform/image/codec.h"

namespace tarvik::screen {
namespace {

using gfx::testing::GfxTest;

// Fills each frame with a grey as light as the frame's number, so the picture tells which frame
// was written.
class Frames : public gfx::Game {
 public:
  int updates = 0;
  int drawn = 0;
  Result<> Update(const gfx::Input&) override {
    ++updates;
    return {};
  }
  void Draw(gfx::Image& screen) override {
    ++drawn;
    // The byte holds up to frame 25, as 26 times 10 would wrap to 4; the last frame captured here
    // is the fifth.
    const auto v = static_cast<uint8_t>(drawn * 10);
    gfx::Fill(screen, {v, v, v, 255});
  }
  gfx::Size Layout(int w, int h) override { return {w, h}; }
};

class CaptureTest : public GfxTest {
 protected:
  files::ScratchFolder scratch{"capture"};
  files::Path folder = scratch.Root();

  // Runs update then draw, frame after frame, until the capture ends the loop.
  Result<> run(Capture& capture, int most) {
    auto binding = window_->Bind();
    gfx::Image screen = gfx::Image::New(8, 6);
    for (int i = 0; i < most; ++i) {
      // An error from the update leaves here, the normal end included, so a capture that finishes
      // also gives a failed result. `most` keeps a capture that does not end from looping forever.
      TRY_VOID(capture.Update({}));
      capture.Draw(screen);
    }
    return Fail("the capture never ended the loop");
  }
};

TEST_F(CaptureTest, WritesTheChosenFrameAndEndsOnTheNextUpdate) {
  struct Case {
    int frame;
    int captured;
  };
  // Frame 0 acts as 1, since the count after the first draw is already not below it.
  for (const Case c : {Case{5, 5}, Case{1, 1}, Case{0, 1}}) {
    Frames game;
    const files::Path path = folder / "deep" / "er" / ("shot" + std::to_string(c.frame) + ".png");
    Capture capture(game, path, c.frame);
    auto ended = run(capture, 20);
    ASSERT_FALSE(ended.has_value());
    EXPECT_TRUE(ended.error().Is(gfx::kEnd)) << ended.error().Text();
    // With frame 5, the fifth draw writes the file and the sixth update ends before it reaches the
    // game, so both counts stay at 5.
    EXPECT_EQ(game.drawn, c.captured) << "the loop ends on the update after the captured frame";
    EXPECT_EQ(game.updates, c.captured);

    auto bytes = files::Read(path);  // the folders were made
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Text();
    auto picture = image::Decode(std::as_bytes(std::span(*bytes)));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Width(), 8);
    EXPECT_EQ(picture->Height(), 6);
    EXPECT_EQ(picture->At(3, 3).R, c.captured * 10);
  }
}

TEST_F(CaptureTest, AFrameNumberBeyondTheIntegersOfThirtyTwoBitsIsNotCutShort) {
  Frames game;
  const files::Path path = folder / "later.png";
  // Cut to 32 bits this number would be 1, and the first draw would write the file.
  Capture capture(game, path, (int64_t{1} << 32) + 1);
  auto binding = window_->Bind();
  gfx::Image screen = gfx::Image::New(8, 6);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(capture.Update({}).has_value());
    capture.Draw(screen);
  }
  EXPECT_FALSE(capture.Done());
  EXPECT_FALSE(files::Exists(path));
}

TEST_F(CaptureTest, AFailedWriteEndsTheLoopWithItsError) {
  ASSERT_TRUE(files::MakeFolders(folder).has_value());
  // A regular file stands where the path needs a folder, so the folder cannot be made.
  ASSERT_TRUE(files::WriteInPlace(folder / "file", "not a folder").has_value());
  Frames game;
  Capture capture(game, folder / "file" / "shot.png", 1);
  auto ended = run(capture, 5);
  ASSERT_FALSE(ended.has_value());
  EXPECT_FALSE(ended.error().Is(gfx::kEnd));
  EXPECT_NE(ended.error().Text().find("screenshot"), std::string::npos) << ended.error().Text();
  // The draw keeps the failure and the next update returns it, before the game is updated or drawn
  // again.
  EXPECT_EQ(game.drawn, 1);
}

#ifndef _WIN32  // pipes, local sockets and links as POSIX makes them
TEST_F(CaptureTest, APathThatIsNotARegularFileIsRefusedAndLeftAsItWas) {
  ASSERT_TRUE(files::MakeFolders(folder / "folder").has_value());
  const files::Path fifo = folder / "fifo", socket = folder / "socket", link = folder / "link";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, to leave room for the ending zero that strcpy writes.
  ASSERT_LT(socket.native().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::filesystem::create_symlink(fifo, link);
  for (const files::Path& path : {fifo, socket, link, folder / "folder", files::Path("/dev/null")}) {
    // LinkInfo looks at the link itself, while the check in WritePng follows it to the pipe, so
    // the type compared below shows that the link was not replaced.
    const auto before = files::LinkInfo(path).value();
    Frames game;
    Capture capture(game, path, 1);
    auto ended = run(capture, 5);
    ASSERT_FALSE(ended.has_value());
    EXPECT_FALSE(ended.error().Is(gfx::kEnd)) << files::ToUtf8(path);
    EXPECT_EQ(ended.error().Text(), "screenshot: " + files::ToUtf8(path) + " is not a regular file");
    EXPECT_EQ(files::LinkInfo(path).value().Type, before.Type) << files::ToUtf8(path);
  }
  ::close(listener);
  // A regular file there is replaced, as always.
  ASSERT_TRUE(files::WriteInPlace(folder / "old.png", "old").has_value());
  Frames game;
  Capture capture(game, folder / "old.png", 1);
  EXPECT_TRUE(run(capture, 5).error().Is(gfx::kEnd));
  EXPECT_NE(files::Read(folder / "old.png").value(), "old");
}
#endif

}  // namespace
}  // namespace tarvik::screen
