#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "platform/gfx/textures.h"
#include "platform/gfx/window.h"

namespace tarvik::gfx {
namespace {

using testing::GfxTest;
using testing::solidImage;

class CountingGame : public Game {
 public:
  int ticks = 0, frames = 0, endAfter = 5;
  std::vector<Input> seen;
  Result<> Update(const Input& in) override {
    seen.push_back(in);
    if (++ticks >= endAfter) return Fail(End());
    return {};
  }
  void Draw(Image& screen) override {
    ++frames;
    Fill(screen, {1, 2, 3, 255});
  }
  Size Layout(int w, int h) override { return {w * 2, h * 2}; }
};

TEST_F(GfxTest, LoopTicksUntilANormalEnd) {
  CountingGame game;
  int injected = 0;
  LoopOptions options{.TicksPerSecond = 480, .Inject = [&](Input& in) {
                        if (++injected == 2) in.Pressed.push_back(Key::Escape);
                      }};
  ASSERT_TRUE(window_->Run(game, options).has_value());
  EXPECT_EQ(game.ticks, 5);
  EXPECT_EQ(game.frames, 0);  // the window is hidden: it ticks and draws nothing
  ASSERT_EQ(game.seen.size(), 5u);
  EXPECT_TRUE(game.seen[1].JustPressed(Key::Escape));
  EXPECT_FALSE(game.seen[2].JustPressed(Key::Escape));

  EXPECT_TRUE(window_->Run(game, {.TicksPerSecond = 59}).error().Is(kInvalid));
  struct Failing : CountingGame {
    Result<> Update(const Input&) override { return Fail("broken screen"); }
  } failing;
  auto result = window_->Run(failing);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().Text(), "broken screen");
}

// Asks the window for a new pace at given ticks and notes when each tick ran.
class PacedGame : public CountingGame {
 public:
  Window* window = nullptr;
  std::vector<std::pair<int, int>> asks;  // at tick, ticks a second
  std::vector<std::chrono::steady_clock::time_point> at;
  Result<> Update(const Input& in) override {
    at.push_back(std::chrono::steady_clock::now());
    for (const auto& [tick, pace] : asks) {
      if (tick == ticks) window->SetTicksPerSecond(pace);
    }
    return CountingGame::Update(in);
  }
  // Ticks a second measured from tick `from` to tick `to`.
  double rate(int from, int to) const {
    const std::chrono::duration<double> took = at[to] - at[from];
    return (to - from) / took.count();
  }
};

TEST_F(GfxTest, TheLoopTakesANewPaceWhileRunning) {
  PacedGame game;
  game.window = window_;
  // 60, then asked for 480, then for more than the loop runs (held to 480), then back to 60.
  game.asks = {{12, 480}, {132, 100'000}, {252, 60}};
  game.endAfter = 264;
  ASSERT_TRUE(window_->Run(game, {.TicksPerSecond = 60}).has_value());
  ASSERT_EQ(game.at.size(), 264u);
  const double slow = game.rate(1, 12), fast = game.rate(14, 132), held = game.rate(134, 252),
               back = game.rate(254, 263);
  // On a loaded machine the loop falls behind at 480 and makes up late ticks after a stall, so
  // each pace is held only to its band: plainly faster than 60 once asked for more, never past
  // 480, and plainly slow again once back at 60.
  EXPECT_GT(slow, 45);
  EXPECT_LT(slow, 68);
  EXPECT_GT(fast, 200);
  EXPECT_LT(fast, 500);
  EXPECT_GT(held, 200);
  EXPECT_LT(held, 500);
  EXPECT_GT(back, 45);
  EXPECT_LT(back, 120);
  // The next Run keeps its own pace, not the one last asked for.
  window_->SetTicksPerSecond(480);
  PacedGame again;
  again.endAfter = 8;
  ASSERT_TRUE(window_->Run(again, {.TicksPerSecond = 60}).has_value());
  EXPECT_GT(again.rate(1, 7), 45);
  EXPECT_LT(again.rate(1, 7), 120);
}

TEST_F(GfxTest, LoopDrawsWhileShown) {
  window_->Show();
  CountingGame game;
  game.endAfter = 3;
  ASSERT_TRUE(window_->Run(game, {.TicksPerSecond = 240}).has_value());
  window_->Hide();
  EXPECT_GE(game.frames, 1);
}

// Draws the same frame every tick, or one of its own when `changing`; with `rewrite`, the same
// draw list over a picture whose pixels an update rewrites. Ends once it has drawn `endDrawn`
// frames (a loaded machine makes up late ticks without drawing), or after `endAfter` ticks.
class SteadyGame : public CountingGame {
 public:
  bool changing = false, rewrite = false;
  int endDrawn = std::numeric_limits<int>::max();
  Image picture = solidImage(4, 4, {0, 0, 0, 255});
  Image layer = Image::New(8, 8);
  Result<> Update(const Input& in) override {
    if (rewrite) {
      image::Picture p(4, 4);
      p.Fill({static_cast<uint8_t>(ticks * 10), 0, 0, 255});
      WritePixels(picture, p);
    }
    if (frames >= endDrawn) return Fail(End());
    return CountingGame::Update(in);
  }
  void Draw(Image& screen) override {
    ++frames;
    Fill(screen, {1, 2, static_cast<uint8_t>(changing ? frames : 3), 255});
    // An image drawn anew every frame on the way, as the world view is.
    Clear(layer);
    DrawImage(layer, picture);
    DrawImage(screen, layer, {.Geo = Matrix::Translation(5, 5)});
  }
};

TEST_F(GfxTest, ARepeatedFrameIsNotShown) {
  window_->Show();
  {
    SteadyGame warm;  // until the window's own events of being shown have come
    warm.endAfter = 12;
    ASSERT_TRUE(window_->Run(warm, {.TicksPerSecond = 240}).has_value());
  }
  struct Case {
    bool changing, rewrite, allShown;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  for (const Case& c : cases) {
    SteadyGame game;
    game.changing = c.changing;
    game.rewrite = c.rewrite;
    game.endDrawn = 6;
    game.endAfter = 2400;  // ten seconds without six frames fails below
    const uint64_t before = window_->FramesShown();
    ASSERT_TRUE(window_->Run(game, {.TicksPerSecond = 240}).has_value());
    const uint64_t shown = window_->FramesShown() - before;
    ASSERT_EQ(game.frames, 6) << c.changing << c.rewrite;
    if (c.allShown) {
      EXPECT_EQ(shown, static_cast<uint64_t>(game.frames)) << c.changing << c.rewrite;
    } else {
      EXPECT_EQ(shown, 1u);  // the first, whose pictures are new
    }
  }
  window_->Hide();
}

// A frame of a colour of its own each tick, its picture through a layer drawn anew, as the world
// view is, and on the third some pixels written; letterboxed at one to one in the 64 x 64
// window. Each frame's pixels are read back as drawn; on the frame that stops asking for whole
// frames, first as the screen image came.
class WholeGame : public CountingGame {
 public:
  int wholeUntil = 1000;  // frames
  std::vector<image::Picture> drawn, cameWith;
  std::vector<std::vector<TextureSize>> textures;
  Image picture = solidImage(4, 4, {200, 0, 0, 255});
  Image layer = Image::New(8, 8);
  void Draw(Image& screen) override {
    ++frames;
    if (frames == wholeUntil + 1) cameWith.push_back(ReadPixels(screen));
    Fill(screen, {0, static_cast<uint8_t>(frames), 50, 255});
    Clear(layer);
    DrawImage(layer, picture);
    DrawImage(screen, layer, {.Geo = Matrix::Translation(5, 5)});
    if (frames == 3) {
      image::Picture patch(Rect{30, 30, 32, 32});
      patch.Fill({9, 9, 9, 255});
      WritePixels(screen, patch);
    }
    drawn.push_back(ReadPixels(screen));
    textures.push_back(LiveTextures());
  }
  Size Layout(int, int) override { return {40, 64}; }
  bool WholeFrames() const override { return frames < wholeUntil; }
};

TEST_F(GfxTest, WholeFramesShownOneToOneAreDrawnStraightIntoTheWindow) {
  window_->Show();
  WholeGame game;
  game.endAfter = 60;
  game.wholeUntil = 6;
  ASSERT_TRUE(window_->Run(game, {.TicksPerSecond = 240}).has_value());
  window_->Hide();
  ASSERT_GE(game.frames, 8);
  for (int f = 0; f < game.frames; ++f) {
    const image::Picture& got = game.drawn[size_t(f)];
    ASSERT_EQ(got.Width(), 40);
    EXPECT_EQ(got.At(0, 0), (Color{0, static_cast<uint8_t>(f + 1), 50, 255})) << "frame " << f + 1;
    EXPECT_EQ(got.At(39, 63), (Color{0, static_cast<uint8_t>(f + 1), 50, 255})) << "frame " << f + 1;
    EXPECT_EQ(got.At(6, 6), (Color{200, 0, 0, 255})) << "frame " << f + 1;
    if (f + 1 == 3) {
      EXPECT_EQ(got.At(31, 31), (Color{9, 9, 9, 255})) << "pixels written";
    }
    // No screen texture while drawn into the window; one again after.
    const bool screenTexture = std::ranges::count(game.textures[size_t(f)], TextureSize{40, 64}) > 0;
    EXPECT_EQ(screenTexture, f + 1 > game.wholeUntil) << "frame " << f + 1;
  }
  // The screen image that takes over holds the last picture drawn into the window.
  ASSERT_EQ(game.cameWith.size(), 1u);
  EXPECT_EQ(game.cameWith[0].At(0, 0), (Color{0, static_cast<uint8_t>(game.wholeUntil), 50, 255}));
  EXPECT_EQ(game.cameWith[0].At(6, 6), (Color{200, 0, 0, 255}));
}

TEST_F(GfxTest, SystemEventsReachTheFirstTick) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&key);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "ñ¿");
  SDL_PushEvent(&text);
  CountingGame game;
  game.endAfter = 2;
  ASSERT_TRUE(window_->Run(game, {.TicksPerSecond = 240}).has_value());
  ASSERT_EQ(game.seen.size(), 2u);
  EXPECT_TRUE(game.seen[0].JustPressed(Key::Escape));
  EXPECT_EQ(game.seen[0].Typed, "ñ¿");
  EXPECT_EQ(game.seen[1].Held(Key::Escape), 2u);
  EXPECT_TRUE(game.seen[1].Typed.empty());
  SDL_Event up{};
  up.type = SDL_KEYUP;
  up.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&up);
  game.seen.clear();
  game.ticks = 0;
  game.endAfter = 1;
  ASSERT_TRUE(window_->Run(game, {.TicksPerSecond = 240}).has_value());
  EXPECT_TRUE(game.seen[0].JustReleased(Key::Escape));
}

TEST_F(GfxTest, WindowProperties) {
  window_->SetTitle("Tarvik prueba");
  window_->SetSize(800, 500);
  EXPECT_EQ(window_->GetSize(), (Size{800, 500}));
  EXPECT_FALSE(window_->Visible());
  EXPECT_EQ(window_->DeviceScale(), 1);
  const Size monitor = window_->MonitorSize();
  EXPECT_GE(monitor.Width, 0);
  EXPECT_GE(monitor.Height, 0);
  EXPECT_TRUE(window_->SetClipboardText("hola").has_value());
  window_->SetFullscreen(true);
  EXPECT_TRUE(window_->Fullscreen());
  window_->SetFullscreen(false);
  EXPECT_FALSE(window_->Fullscreen());
  window_->SetSize(64, 64);
  // Writing pixels into part of an image replaces just those.
  auto bind = window_->Bind();
  Image target = Image::New(4, 4);
  Fill(target, {9, 9, 9, 255});
  image::Picture patch(Rect{2, 2, 6, 6});
  patch.Fill({200, 0, 0, 255});
  WritePixels(target, patch);
  image::Picture got = ReadPixels(target);
  EXPECT_EQ(got.At(1, 1), (Color{9, 9, 9, 255}));
  EXPECT_EQ(got.At(3, 3), (Color{200, 0, 0, 255}));
}

TEST(GfxInput, HeldTicksPressesAndTypedText) {
  InputTracker t;
  t.KeyDown(Key::A);
  t.Text("á");
  Input first = t.Tick();
  EXPECT_EQ(first.Held(Key::A), 1u);
  EXPECT_TRUE(first.JustPressed(Key::A));
  EXPECT_EQ(first.Typed, "á");
  t.KeyDown(Key::A);  // a repeat while held changes nothing
  t.Text("ñ¿");
  Input second = t.Tick();
  EXPECT_EQ(second.Held(Key::A), 2u);
  EXPECT_FALSE(second.JustPressed(Key::A));
  EXPECT_EQ(second.Typed, "ñ¿");
  // Down and up between two ticks: seen as pressed, held and released on the same tick, and
  // no longer held on the next.
  t.KeyDown(Key::B);
  t.KeyUp(Key::B);
  t.KeyUp(Key::A);
  Input third = t.Tick();
  EXPECT_TRUE(third.JustPressed(Key::B));
  EXPECT_TRUE(third.JustReleased(Key::B));
  EXPECT_EQ(third.Held(Key::B), 1u);
  EXPECT_EQ(third.Held(Key::A), 0u);
  EXPECT_TRUE(third.Typed.empty());
  EXPECT_EQ(t.Tick().Held(Key::B), 0u);
  // Losing the focus lets go of what is held.
  t.ButtonDown(Button::Left);
  EXPECT_EQ(t.Tick().Held(Button::Left), 1u);
  t.Focus(false);
  Input after = t.Tick();
  EXPECT_TRUE(after.JustReleased(Button::Left));
  EXPECT_EQ(after.Held(Button::Left), 0u);
}

TEST(GfxInput, KeyNamesRoundTrip) {
  for (size_t i = 1; i < kKeyCount; ++i) {
    const Key k = static_cast<Key>(i);
    ASSERT_FALSE(KeyName(k).empty());
    EXPECT_EQ(KeyByName(KeyName(k)), k);
  }
  EXPECT_EQ(KeyName(Key::Return), "Return");
  EXPECT_EQ(KeyName(Key::Zero), "Zero");
  EXPECT_FALSE(KeyByName("NoSuchKey").has_value());
}

}  // namespace
}  // namespace tarvik::gfx
