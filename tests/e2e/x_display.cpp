/*
 * Drives an X display through fake input events and reads its screen back as a picture. Opening
 * connects to the display and looks up the extension's calls in its library, and the input methods
 * then send events through those pointers over the one connection. After an event they sync with
 * the server and, for the pointer, buttons and key releases, sleep so that the program under test
 * has time to react. Typing is built from taps, and a tap from a press, a hold and a release.
 */
#include "x_display.h"

#include <dlfcn.h>

#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tarvik::e2e {
namespace {

// The three calls of the test extension, taken from its library at run time: only its shared
// library is installed here, not its headers.
using FakeKey = int (*)(Display*, unsigned int keycode, Bool press, unsigned long delay);
using FakeButton = int (*)(Display*, unsigned int button, Bool press, unsigned long delay);
using FakeMotion = int (*)(Display*, int screen, int x, int y, unsigned long delay);

// The unit of the fixed pauses here: 40 ms after a key release, 80 after a pointer move, 120 after
// a button event. Only the hold inside Tap is set apart from it.
constexpr std::chrono::milliseconds kBetweenKeys{40};

}  // namespace

// Owned by one XDisplay, whose destructor closes both handles. The three pointers lead into the
// library, so they hold only while it stays loaded.
struct XDisplay::Impl {
  Display* display = nullptr;
  void* library = nullptr;
  FakeKey key = nullptr;
  FakeButton button = nullptr;
  FakeMotion motion = nullptr;
};

Result<std::unique_ptr<XDisplay>> XDisplay::Open() {
  auto impl = std::make_unique<Impl>();
  impl->display = XOpenDisplay(nullptr);
  if (!impl->display) return Fail("x: no display to open (is DISPLAY set?)");
  impl->library = dlopen("libXtst.so.6", RTLD_NOW);
  if (!impl->library) {
    // Copied at once, since dlerror's text may be overwritten by later calls into the loader.
    const std::string why = dlerror();
    XCloseDisplay(impl->display);
    return Fail("x: the test extension's library: {}", why);
  }
  impl->key = reinterpret_cast<FakeKey>(dlsym(impl->library, "XTestFakeKeyEvent"));
  impl->button = reinterpret_cast<FakeButton>(dlsym(impl->library, "XTestFakeButtonEvent"));
  impl->motion = reinterpret_cast<FakeMotion>(dlsym(impl->library, "XTestFakeMotionEvent"));
  std::unique_ptr<XDisplay> out(new XDisplay(std::move(impl)));
  // Checked only after the object exists, so that an early return closes the display and the
  // library through its destructor.
  if (!out->impl_->key || !out->impl_->button || !out->impl_->motion)
    return Fail("x: the test extension's library lacks its calls");
  return out;
}

XDisplay::XDisplay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The display first: the extension's library hooks its closing.
XDisplay::~XDisplay() {
  if (impl_->display) XCloseDisplay(impl_->display);
  if (impl_->library) dlclose(impl_->library);
}

// The program sees the pointer where it now is on its next tick, before any press there.
void XDisplay::MoveTo(int x, int y) {
  // Screen -1 means the one the pointer is on. CurrentTime is zero, which as a delay means none.
  impl_->motion(impl_->display, -1, x, y, CurrentTime);
  // Sends the request and waits until the server has handled it; False keeps queued events.
  XSync(impl_->display, False);
  std::this_thread::sleep_for(2 * kBetweenKeys);
}

void XDisplay::Button(int button, bool down) {
  impl_->button(impl_->display, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XSync(impl_->display, False);
  std::this_thread::sleep_for(3 * kBetweenKeys);
}

void XDisplay::Click(int button) {
  impl_->button(impl_->display, static_cast<unsigned>(button), True, CurrentTime);
  XSync(impl_->display, False);
  std::this_thread::sleep_for(kBetweenKeys);
  impl_->button(impl_->display, static_cast<unsigned>(button), False, CurrentTime);
  XSync(impl_->display, False);
  std::this_thread::sleep_for(3 * kBetweenKeys);
}

void XDisplay::ButtonDown(int button) {
  impl_->button(impl_->display, static_cast<unsigned>(button), True, CurrentTime);
  XSync(impl_->display, False);
  std::this_thread::sleep_for(3 * kBetweenKeys);
}

void XDisplay::ButtonUp(int button) {
  impl_->button(impl_->display, static_cast<unsigned>(button), False, CurrentTime);
  XSync(impl_->display, False);
  std::this_thread::sleep_for(3 * kBetweenKeys);
}

namespace {

void fakeKey(Display* display, FakeKey fake, std::string_view name, bool down) {
  // The view need not end in a zero byte, which Xlib expects, hence the copy.
  const KeySym sym = XStringToKeysym(std::string(name).c_str());
  const unsigned code = XKeysymToKeycode(display, sym);
  // No key on the current keyboard map carries this symbol: nothing is sent and the caller isn't
  // told.
  if (code == 0) return;
  fake(display, code, down ? True : False, CurrentTime);
  XSync(display, False);
}

}  // namespace

void XDisplay::Press(std::string_view name) { fakeKey(impl_->display, impl_->key, name, true); }

void XDisplay::Release(std::string_view name) {
  fakeKey(impl_->display, impl_->key, name, false);
  std::this_thread::sleep_for(kBetweenKeys);
}

void XDisplay::Tap(std::string_view name, std::chrono::milliseconds held) {
  Press(name);
  std::this_thread::sleep_for(held);
  Release(name);
}

void XDisplay::Type(std::string_view text) {
  for (const char c : text) {
    if (c == ' ') {
      Tap("space");
    } else if (c == '/') {
      Tap("slash");
    } else if (c >= 'A' && c <= 'Z') {
      // Capitals share a key with their small letter, so 'Q' becomes 'q' tapped while Shift is
      // down.
      const char lower = static_cast<char>(c - 'A' + 'a');
      Press("Shift_L");
      Tap(std::string_view(&lower, 1));
      Release("Shift_L");
    } else {
      Tap(std::string_view(&c, 1));
    }
  }
}

image::Picture XDisplay::Screen() {
  Display* d = impl_->display;
  const Window root = DefaultRootWindow(d);
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, root, &attributes);
  XImage* shot = XGetImage(d, root, 0, 0, static_cast<unsigned>(attributes.width),
                           static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!shot) return {};
  image::Picture out(attributes.width, attributes.height);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(shot, x, y);
      out.Set(x, y,
              {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
               static_cast<uint8_t>(pixel), 255});
    }
  }
  XDestroyImage(shot);
  return out;
}

}  // namespace tarvik::e2e
