#include "platform/gfx/window.h"

#include <SDL.h>

#ifdef TARVIK_LEAK_CHECK
#include <dlfcn.h>
#include <link.h>

#include <set>
#include <string>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/gfx/device.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/sdl_keys.h"

namespace tarvik::gfx {
namespace {

using Clock = std::chrono::steady_clock;

#ifdef TARVIK_LEAK_CHECK
// Under the leak checker, the modules that opening the window loaded (the GL library and its
// driver) stay mapped to the end. Unloaded at the window's close, as they otherwise are, they
// take their globals with them, and the memory those still held looks leaked, from a module
// the checker can no longer name.
std::set<std::string> loadedModules() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && info->dlpi_name[0])
          static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

void keepLoadedSince(const std::set<std::string>& before) {
  for (const std::string& name : loadedModules()) {
    if (!before.contains(name)) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
}
#else
struct NoModules {};
NoModules loadedModules() { return {}; }
void keepLoadedSince(NoModules) {}
#endif

Button buttonOf(uint8_t sdl) {
  switch (sdl) {
    case SDL_BUTTON_LEFT:
      return Button::Left;
    case SDL_BUTTON_MIDDLE:
      return Button::Middle;
    case SDL_BUTTON_RIGHT:
      return Button::Right;
    default:
      return Button::Count;
  }
}

// Whether the window may no longer show the last frame presented.
bool losesPicture(uint8_t event) {
  switch (event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      return true;
    default:
      return false;
  }
}

// The paces the frame loop keeps, in ticks a second.
constexpr int kSlowestPace = 60, kFastestPace = 480;

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  std::unique_ptr<detail::Device> device;
  InputTracker input;
  Image screen;
  SDL_Rect shown{};       // where the screen image lands in the window's output pixels
  bool inWindow = false;  // the screen image is the window's own pixels there (Game::WholeFrames)
  // A frame that repeats the last one is not drawn again nor shown, unless the window lost
  // what it showed (exposed, resized) since.
  bool exposed = true;
  Size shownOutput;
  uint64_t framesShown = 0;
  int ticksPerSecond = 60;  // the pace Run keeps; SetTicksPerSecond changes it while running

  ~Impl() {
    device.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  Size outputSize() const {
    Size s;
    SDL_GetRendererOutputSize(device->Renderer(), &s.Width, &s.Height);
    return s;
  }

  // Window units to screen-image pixels, through the letterbox.
  Point toScreen(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    const Size out = outputSize();
    const double kx = static_cast<double>(out.Width) / std::max(ww, 1);
    const double ky = static_cast<double>(out.Height) / std::max(wh, 1);
    if (shown.w <= 0 || shown.h <= 0 || !screen) return {x, y};
    const double sx = (x * kx - shown.x) * screen.Width() / shown.w;
    const double sy = (y * ky - shown.y) * screen.Height() / shown.h;
    return {static_cast<int>(std::floor(sx)), static_cast<int>(std::floor(sy))};
  }

  // Returns false when the window was asked to close.
  bool pollEvents() {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          open = false;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.Focus(false);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input.Focus(true);
          if (losesPicture(e.window.event)) exposed = true;
          break;
        case SDL_KEYDOWN:
          if (!e.key.repeat) input.KeyDown(detail::KeyFromScancode(e.key.keysym.scancode));
          break;
        case SDL_KEYUP:
          input.KeyUp(detail::KeyFromScancode(e.key.keysym.scancode));
          break;
        case SDL_TEXTINPUT:
          input.Text(e.text.text);
          break;
        case SDL_MOUSEMOTION:
          input.MoveCursor(toScreen(e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEBUTTONDOWN:
          input.MoveCursor(toScreen(e.button.x, e.button.y));
          input.ButtonDown(buttonOf(e.button.button));
          break;
        case SDL_MOUSEBUTTONUP:
          input.MoveCursor(toScreen(e.button.x, e.button.y));
          input.ButtonUp(buttonOf(e.button.button));
          break;
        case SDL_MOUSEWHEEL: {
          const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
          input.Wheel(e.wheel.preciseX * flip, e.wheel.preciseY * flip);
          break;
        }
        default:
          break;
      }
    }
    return open;
  }

  void drawFrame(Game& game) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    Size want = game.Layout(ww, wh);
    want.Width = std::clamp(want.Width, 1, 8192);
    want.Height = std::clamp(want.Height, 1, 8192);
    // Not the renderer's output size, which is a texture's while one is the target.
    Size out;
    SDL_GetWindowSizeInPixels(window, &out.Width, &out.Height);
    // A game whose frames are whole, shown at one to one, is drawn straight into the window:
    // no screen texture, and no copy of it each frame.
    const Placing placing = place(want, out);
    const SDL_Rect& at = placing.at;
    const bool direct = game.WholeFrames() && at.w == want.Width && at.h == want.Height;
    const bool sameSize = screen && screen.Width() == want.Width && screen.Height() == want.Height;
    if (!sameSize || inWindow != direct) {
      const bool wasInWindow = inWindow && sameSize;
      screen = Image::New(want.Width, want.Height);
      screen.Rep()->root->window = direct;
      inWindow = direct;
      // The last picture, drawn into the window, stays in the screen image that takes over.
      if (wasInWindow) device->ResendInto(*screen.Rep()->root);
    }
    if (direct) device->PlaceWindow({at.x, at.y, at.x + at.w, at.y + at.h});
    device->HoldFrame();
    game.Draw(screen);
    if (!device->SendFrame(exposed || out != shownOutput)) return;
    exposed = false;
    shownOutput = out;
    present(placing, out);
  }

  // Where a screen image is shown in output pixels: centred, at the largest scale that fits.
  struct Placing {
    SDL_Rect at{};
    double scale = 1;
  };
  static Placing place(Size image, Size out) {
    const double k = std::min(static_cast<double>(out.Width) / image.Width,
                              static_cast<double>(out.Height) / image.Height);
    Placing p{.scale = k};
    p.at.w = static_cast<int>(std::lround(image.Width * k));
    p.at.h = static_cast<int>(std::lround(image.Height * k));
    p.at.x = (out.Width - p.at.w) / 2;
    p.at.y = (out.Height - p.at.h) / 2;
    return p;
  }

  // Shows the screen image as the frame placed it, in a window of `out` output pixels.
  void present(const Placing& placing, Size out) {
    device->Flush();
    SDL_Renderer* r = device->Renderer();
    SDL_Texture* texture = device->TextureOf(*screen.Rep()->root);
    device->Flush();
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    shown = placing.at;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    if (!texture && !inWindow) {
      SDL_RenderClear(r);
    } else if (shown.w != out.Width || shown.h != out.Height) {
      // The screen's pixels cover the rest: only the bars of a letterbox need black.
      const SDL_Rect bars[] = {{0, 0, out.Width, shown.y},
                               {0, shown.y + shown.h, out.Width, out.Height - shown.y - shown.h},
                               {0, shown.y, shown.x, shown.h},
                               {shown.x + shown.w, shown.y, out.Width - shown.x - shown.w, shown.h}};
      SDL_RenderFillRects(r, bars, 4);
    }
    if (texture) {
      // Premultiplied pixels over black are their own colour: a plain copy shows them.
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
      const bool whole = std::abs(placing.scale - std::round(placing.scale)) < 1e-9;
      device->SetFilter(texture, !whole);
      SDL_SetTextureColorMod(texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(texture, 255);
      SDL_RenderCopy(r, texture, nullptr, &shown);
    }
    SDL_RenderPresent(r);
    ++framesShown;
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

Result<std::unique_ptr<Window>> Window::Open(const WindowOptions& options) {
  const auto modules = loadedModules();
  if (options.Offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return Fail("gfx: cannot start the video system: {}", SDL_GetError());
  }
  auto impl = std::make_unique<Impl>();
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.Resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl->window = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(options.Width, 1), std::max(options.Height, 1), flags);
  if (impl->window == nullptr) return Fail("gfx: cannot open a window: {}", SDL_GetError());
  TRY(impl->device, detail::Device::Create(impl->window, options.VSync));
  keepLoadedSince(modules);
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Result<> Window::Run(Game& game, const LoopOptions& options) {
  if (options.TicksPerSecond < kSlowestPace || options.TicksPerSecond > kFastestPace) {
    return Fail(kInvalid, "gfx: {} ticks a second; the loop runs {} to {}", options.TicksPerSecond,
                kSlowestPace, kFastestPace);
  }
  detail::Device::Scope scope(impl_->device.get());
  SDL_StartTextInput();
  int mx = 0, my = 0;
  SDL_GetMouseState(&mx, &my);  // the cursor before it first moves
  impl_->input.MoveCursor(impl_->toScreen(mx, my));
  impl_->ticksPerSecond = options.TicksPerSecond;
  int pace = impl_->ticksPerSecond;
  auto tick = std::chrono::nanoseconds(1'000'000'000 / pace);
  const int most = std::max(options.MostTicksPerFrame, 1);
  auto next = Clock::now();
  while (true) {
    if (pace != impl_->ticksPerSecond) {
      // A faster pace brings the next tick forward; a slower one lets the one due come first.
      pace = impl_->ticksPerSecond;
      tick = std::chrono::nanoseconds(1'000'000'000 / pace);
      next = std::min(next, Clock::now() + tick);
    }
    if (!impl_->pollEvents()) return {};
    int due = 0;
    for (auto now = Clock::now(); next <= now && due < most; next += tick) ++due;
    if (due == most && next <= Clock::now()) next = Clock::now() + tick;  // let a stall go
    for (int i = 0; i < due; ++i) {
      Input in = impl_->input.Tick();
      if (options.Inject) options.Inject(in);
      Result<> step = game.Update(in);
      if (!step) {
        impl_->device->EndFrame();
        if (step.error().Is(kEnd)) return {};
        return Fail(step.error());
      }
    }
    if (due > 0 && Visible()) impl_->drawFrame(game);
    impl_->device->EndFrame();
    std::this_thread::sleep_until(next);
  }
}

void Window::SetTicksPerSecond(int ticks) {
  impl_->ticksPerSecond = std::clamp(ticks, kSlowestPace, kFastestPace);
}

uint64_t Window::FramesShown() const { return impl_->framesShown; }

void Window::SetTitle(std::string_view title) {
  SDL_SetWindowTitle(impl_->window, std::string(title).c_str());
}

Size Window::GetSize() const {
  Size s;
  SDL_GetWindowSize(impl_->window, &s.Width, &s.Height);
  return s;
}

void Window::SetSize(int width, int height) {
  SDL_SetWindowSize(impl_->window, std::max(width, 1), std::max(height, 1));
}

Point Window::Position() const {
  Point p;
  SDL_GetWindowPosition(impl_->window, &p.X, &p.Y);
  return p;
}

void Window::SetPosition(int x, int y) { SDL_SetWindowPosition(impl_->window, x, y); }

bool Window::Visible() const {
  const Uint32 flags = SDL_GetWindowFlags(impl_->window);
  return (flags & SDL_WINDOW_SHOWN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

void Window::Show() { SDL_ShowWindow(impl_->window); }
void Window::Hide() { SDL_HideWindow(impl_->window); }

bool Window::Fullscreen() const { return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0; }

bool Window::Maximized() const { return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MAXIMIZED) != 0; }

void Window::SetFullscreen(bool on) {
  if (on == Fullscreen()) return;
  SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::SetResizable(bool on) { SDL_SetWindowResizable(impl_->window, on ? SDL_TRUE : SDL_FALSE); }

double Window::DeviceScale() const {
  const Size window = GetSize();
  const Size out = impl_->outputSize();
  if (window.Width <= 0 || out.Width <= 0) return 1;
  return static_cast<double>(out.Width) / window.Width;
}

Size Window::MonitorSize() const {
  const int display = SDL_GetWindowDisplayIndex(impl_->window);
  SDL_DisplayMode mode;
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return {};
  return {mode.w, mode.h};
}

Result<> Window::SetClipboardText(std::string_view text) {
  if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
    return Fail("gfx: clipboard: {}", SDL_GetError());
  }
  return {};
}

struct Window::Binding::State {
  detail::Device* device;
  detail::Device::Scope scope;
  explicit State(detail::Device* d) : device(d), scope(d) {}
};

Window::Binding::Binding(Window& window) : state_(std::make_unique<State>(window.impl_->device.get())) {}
Window::Binding::~Binding() { state_->device->EndFrame(); }

Window::Binding Window::Bind() { return Binding(*this); }

}  // namespace tarvik::gfx
