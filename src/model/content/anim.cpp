/*
 * Picks an animation's frame from a running counter, looping by modulo without keeping any state.
 */
#include "model/content/anim.h"

#include <algorithm>

namespace tarvik::content {

int64_t Graphic::FrameAt(int64_t t) const {
  if (Frames.empty()) return 0;
  const int64_t step = std::max<int64_t>(t, 0) / std::max<int64_t>(Speed, 1);
  return Frames[size_t(step % int64_t(Frames.size()))];
}

}  // namespace tarvik::content
