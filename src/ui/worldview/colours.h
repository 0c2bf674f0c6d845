// The colours the play screen writes over the world and in the console.
#pragma once

#include <cstdint>

#include "game/clientcore/console.h"
#include "platform/gfx/geometry.h"

namespace tarvik::worldview {

// A console line's colour by its tone; black for a tone without one.
gfx::Color ToneColor(clientcore::Tone tone);
// The colour as one number, red x 65536 + green x 256 + blue.
int64_t PackedRgb(gfx::Color color);
// A speech bubble's colour by the speaker's chat mode.
gfx::Color BubbleColor(uint8_t mode);
// A damage number's colour by the hit's kind; fully transparent for an unknown kind, so that
// only the text's shadow shows.
gfx::Color HitColor(uint8_t kind);

}  // namespace tarvik::worldview
