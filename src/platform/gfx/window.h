// The window and its frame loop. The loop runs a Game at a fixed number of ticks a second (60
// to 480), apart from drawing: each frame it runs as many updates as time requires, then lays
// out and draws one frame onto the screen image, which is shown scaled to fit the window. A
// frame that repeats the last one shown reaches neither the GPU nor the window (an idle screen
// costs little more than its own updates); the ticks keep their pace. While the window is
// hidden or minimised it goes on ticking and draws nothing.
//
//   class Title : public gfx::Game {
//     Result<> Update(const gfx::Input& in) override {
//       if (in.JustPressed(gfx::Key::Escape)) return Fail(gfx::End());
//       return {};
//     }
//     void Draw(gfx::Image& screen) override { gfx::Fill(screen, {20, 16, 30, 255}); }
//     gfx::Size Layout(int w, int h) override { return {w, h}; }
//   };
//   TRY(auto window, gfx::Window::Open({.Title = "Tarvik"}));
//   Title title;
//   TRY_VOID(window->Run(title));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "platform/gfx/image.h"
#include "platform/gfx/input.h"

namespace tarvik::gfx {

// The normal end of the loop: an update returns End() and Run returns success. It may be
// passed up unchanged through any number of callers.
inline constexpr ErrorKind kEnd{"gfx: normal end"};
inline Error End() { return Error(kEnd, "gfx: normal end"); }

struct Size {
  int Width = 0;
  int Height = 0;
  friend bool operator==(Size, Size) = default;
};

class Game {
 public:
  virtual ~Game() = default;
  // One tick. An error ends the loop with it; End() ends it normally.
  virtual Result<> Update(const Input& input) = 0;
  // One frame onto the screen image, whose size the last Layout chose.
  virtual void Draw(Image& screen) = 0;
  // Given the window's size (in window units), the size of the screen image in pixels.
  virtual Size Layout(int outsideWidth, int outsideHeight) = 0;
  // True while every frame draws every pixel of the screen image and nothing reads the image
  // as a picture to draw with: a screen image shown at one to one is then drawn straight into
  // the window, and no screen texture holds it.
  virtual bool WholeFrames() const { return false; }
};

struct WindowOptions {
  std::string Title = "Tarvik";
  int Width = 1024;
  int Height = 600;
  bool Resizable = true;
  bool Hidden = false;
  bool Fullscreen = false;
  bool VSync = true;
  // Draws without showing anything, on no display at all (screenshots, tests). Applies to
  // the first window a process opens.
  bool Offscreen = false;
};

struct LoopOptions {
  int TicksPerSecond = 60;
  // Called with each tick's snapshot before Update sees it: tests and playback rewrite or
  // replace the input here.
  std::function<void(Input&)> Inject;
  // After a stall the loop catches up at most this many ticks per frame and lets the rest go.
  int MostTicksPerFrame = 8;
};

class Window {
 public:
  static Result<std::unique_ptr<Window>> Open(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Result<> Run(Game& game, const LoopOptions& options = {});
  // A new pace for the running loop (or the one running next), held to 60..480 ticks a second.
  // Frames are drawn as before: only the ticks come faster or slower.
  void SetTicksPerSecond(int ticks);
  // Frames the loop has put on the window; repeated ones are not counted.
  uint64_t FramesShown() const;

  void SetTitle(std::string_view title);
  Size GetSize() const;  // window units
  void SetSize(int width, int height);
  Point Position() const;
  void SetPosition(int x, int y);
  bool Visible() const;  // shown and not minimised
  void Show();
  void Hide();
  bool Fullscreen() const;
  void SetFullscreen(bool on);
  bool Maximized() const;
  void SetResizable(bool on);
  // Device pixels per window unit (2 on a doubled display), 1 when unknown.
  double DeviceScale() const;
  // The size of the monitor the window is on, in window units; 0 x 0 when unknown.
  Size MonitorSize() const;
  Result<> SetClipboardText(std::string_view text);

  // Lets this thread draw outside Run (tools and tests). Drawing still happens only on the
  // thread that holds the binding.
  class Binding {
   public:
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

   private:
    friend class Window;
    explicit Binding(Window& window);
    struct State;
    std::unique_ptr<State> state_;
  };
  Binding Bind();

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvik::gfx
