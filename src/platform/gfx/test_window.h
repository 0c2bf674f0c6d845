// Inside the package's tests: one hidden window on the offscreen video driver, shared by every
// test of the test program, and small helpers for reading pixels back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/draw.h"
#include "platform/gfx/window.h"

namespace tarvik::gfx::testing {

// One hidden window for the whole test program, on the offscreen video driver. It is never
// closed: the system's GL driver leaks a few allocations when its last renderer goes, which the
// leak checker of the sanitizer build would report as ours.
class GfxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (window_) return;
    auto w = Window::Open({.Width = 64, .Height = 64, .Hidden = true, .VSync = false, .Offscreen = true});
    ASSERT_TRUE(w.has_value()) << w.error().Text();
    window_ = std::move(*w).release();
  }
  static inline Window* window_ = nullptr;
};

inline Image solidImage(int w, int h, Color c) {
  image::Picture p(w, h);
  p.Fill(c);
  return Image::FromPicture(p);
}

inline void expectNear(Color got, Color want, int tolerance, const std::string& what) {
  EXPECT_NEAR(got.R, want.R, tolerance) << what;
  EXPECT_NEAR(got.G, want.G, tolerance) << what;
  EXPECT_NEAR(got.B, want.B, tolerance) << what;
  EXPECT_NEAR(got.A, want.A, tolerance) << what;
}

}  // namespace tarvik::gfx::testing
