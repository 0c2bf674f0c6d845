// The two pictures of the in-game screens that are made, not loaded: the night shade the play
// screen stretches over the world, and the dither of the classic dialogs' slider tracks. Both
// are made once at start as plain pixels (on any thread, with no GPU call) and turned into
// images there.
#pragma once

#include "platform/gfx/image.h"
#include "platform/image/picture.h"

namespace tarvik::widgets {

inline constexpr image::Color kNightShade{0, 0, 24, 255};
inline constexpr int kDitherSide = 512;
inline constexpr image::Color kDitherLight{255, 255, 255, 255};
inline constexpr image::Color kDitherDark{212, 208, 200, 255};

// One pixel of the night colour.
image::Picture NightShadePicture();
// A 512 by 512 checkerboard: light where x + y is even, dark where it is odd.
image::Picture DitherPicture();

struct MadePictures {
  gfx::Image NightShade;
  gfx::Image Dither;
};
MadePictures MakePictures();

}  // namespace tarvik::widgets
