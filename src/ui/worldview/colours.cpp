/*
 * Looks up text colours in constant tables and packs a colour into one number. Tones and hit kinds
 * index their arrays, bubble modes are searched by key, and each lookup has its own fallback for
 * an unknown value.
 */
#include "ui/worldview/colours.h"

#include <array>
#include <utility>

namespace tarvik::worldview {

namespace {

// The tone's numeric value is the index, so the rows must stay in the order of the enum.
constexpr std::array<gfx::Color, 13> kTones = {{
    {65, 190, 156, 255},   // info
    {235, 235, 235, 255},  // talk
    {255, 60, 60, 255},    // fight
    {90, 130, 255, 255},   // warning
    {40, 230, 40, 255},    // poison
    {255, 110, 90, 255},   // yell
    {120, 150, 255, 255},  // whisper
    {190, 190, 190, 255},  // dead
    {228, 199, 27, 255},   // guild
    {255, 180, 255, 255},  // party
    {0, 210, 0, 255},      // server
    {120, 200, 255, 255},  // the client scripts' lines
    {255, 190, 110, 255},  // the studio's lines
}};

// Keyed by mode because the numbers have gaps: 0 and 5 get the plain colour.
constexpr std::pair<uint8_t, gfx::Color> kBubbles[] = {
    {1, {255, 40, 40, 255}},    // yell
    {2, {90, 120, 255, 255}},   // whisper
    {3, {190, 190, 190, 255}},  // dead
    {4, {0, 255, 255, 255}},    // spell words
    {6, {255, 230, 80, 255}},   // bubble only
};
constexpr gfx::Color kPlainBubble{235, 235, 235, 255};

constexpr std::array<gfx::Color, 3> kHits = {{{255, 0, 0, 255}, {250, 250, 150, 255}, {60, 220, 60, 255}}};

}  // namespace

gfx::Color ToneColor(clientcore::Tone tone) {
  const auto i = static_cast<size_t>(tone);
  return i < kTones.size() ? kTones[i] : gfx::Color{0, 0, 0, 255};
}

// Drops the alpha. For example, 235, 235, 235 gives 15461355.
int64_t PackedRgb(gfx::Color color) { return int64_t{color.R} * 65536 + int64_t{color.G} * 256 + color.B; }

gfx::Color BubbleColor(uint8_t mode) {
  for (const auto& [m, colour] : kBubbles) {
    if (m == mode) return colour;
  }
  return kPlainBubble;
}

gfx::Color HitColor(uint8_t kind) { return kind < kHits.size() ? kHits[kind] : gfx::Color{0, 0, 0, 0}; }

}  // namespace tarvik::worldview
