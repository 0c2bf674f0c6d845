// "mapa_ver": the assistant looks at what it painted. One editor request reads a rectangle of a
// draft map, with a border around it so that large graphics standing outside it reach in, and
// the answer is a short Spanish text and a PNG picture drawn with the base's real graphics.
#pragma once

#include <memory>

#include "creator/graficos/draw.h"
#include "creator/studio/remote.h"
#include "creator/studio/tool.h"

namespace tarvik::gametools {

inline constexpr int64_t kLookMaxW = 40, kLookMaxH = 30;
inline constexpr int64_t kLookW = 30, kLookH = 20;  // when no size is given

studio::Tool LookTool(studio::Caller call, std::shared_ptr<graficos::Art> art);

}  // namespace tarvik::gametools
