// What the window's device holds on the GPU, for measuring: nothing depends on it.
#pragma once

#include <vector>

namespace tarvik::gfx {

struct TextureSize {
  int Width = 0, Height = 0;
  friend bool operator==(const TextureSize&, const TextureSize&) = default;
};

// The sizes of the textures that this thread's device holds now, largest first: each costs the
// driver four bytes a pixel. Empty off the frame loop's thread.
std::vector<TextureSize> LiveTextures();

}  // namespace tarvik::gfx
