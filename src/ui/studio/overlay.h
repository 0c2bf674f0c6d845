// What a placing draws over the world: the tiles it concerns, each coloured by a tone (where a
// stamp fits, where it clashes, its door, the dragged area, a stroke's route and points), and
// a banner across the top of the world view with the question, the help, the status and the
// buttons. The overlay is made again every frame from the placing; only the buttons' rectangles
// are kept in it, for the next frame's clicks.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/render/canvas.h"
#include "platform/gfx/geometry.h"
#include "ui/play/play_host.h"
#include "ui/studio/placer.h"
#include "ui/widgets/text.h"

namespace tarvik::studiomode {

// The placing tones, by number.
enum Tone : uint8_t { kFits, kBlocked, kForceable, kDoor, kUnknown, kArea, kPoint };

struct PlaceTone {
  gfx::Color Fill, Edge;  // straight, not premultiplied
  bool Second = false;    // a second outline one pixel inside the first
};
inline constexpr PlaceTone kPlaceTones[] = {
    {{40, 86, 40, 110}, {125, 216, 125, 255}, false}, {{120, 40, 34, 130}, {239, 107, 93, 255}, true},
    {{120, 96, 48, 130}, {240, 192, 96, 255}, true},  {{30, 84, 96, 130}, {110, 210, 230, 255}, true},
    {{60, 60, 60, 70}, {220, 220, 220, 200}, false},  {{34, 44, 90, 100}, {110, 139, 255, 230}, false},
    {{70, 88, 180, 170}, {255, 255, 255, 255}, true},
};
inline constexpr gfx::Color kBannerFill{0, 0, 0, 190};
inline constexpr gfx::Color kGold{250, 220, 90, 255};
inline constexpr gfx::Color kLight{235, 235, 235, 255};
inline constexpr gfx::Color kButtonFill{40, 40, 40, 230};
inline constexpr int kBannerHeight = 86;

struct PlaceMark {
  int64_t X = 0, Y = 0;
  int Tone = 0;
  friend bool operator==(const PlaceMark&, const PlaceMark&) = default;
};

// The tiles a marked area may cover, inclusive; an area mark is kept to them.
struct TileWindow {
  int64_t X0 = std::numeric_limits<int64_t>::min(), Y0 = std::numeric_limits<int64_t>::min();
  int64_t X1 = std::numeric_limits<int64_t>::max(), Y1 = std::numeric_limits<int64_t>::max();
};

std::vector<PlaceMark> PlaceMarks(const Placing& placing, const TileWindow& shown = {});
// The tiles of a path along rows, then columns, from each point to the next.
std::vector<Spot> Route(std::span<const Spot> points);

struct PlaceStatus {
  std::string Text;
  gfx::Color Color;  // straight
};
PlaceStatus StatusOf(const Placing& placing);

// The text cut from its end, by whole characters, until it fits the width with "…" after it.
using Measure = std::function<double(std::string_view text, double size)>;
std::string PlainFit(const Measure& measure, std::string_view text, double size, double width);

// The banner's and its buttons' rectangles for this frame, set in the placing (a button not
// shown gets an empty one), and where the status line ends.
struct BannerLayout {
  int StatusLimit = 0;
  std::string Density;  // a fill's density text, right-aligned at DensityRight
  int DensityRight = 0;
};
BannerLayout LayBanner(Placing& placing, int left, int top, int right, const Measure& measure);
// The banner with its buttons across the top of the world view (left, top, right).
void DrawPlaceBanner(const render::Canvas& canvas, const widgets::Sans& sans, int left, int top, int right,
                     Placing& placing);
// The placing over the world view: the pointed tile (but for a stamp), the marks, the banner.
void DrawPlacer(const render::Canvas& canvas, const widgets::Sans& sans, const play::WorldView& view,
                gfx::Point cursor, Placing& placing);

}  // namespace tarvik::studiomode
