/*
 * Converts between tiles and pixels for the world map, checks the minimap and world map settings,
 * and writes numbers as text. MapRect decides where the picture lies, and PixelOf and TileAt both
 * start from its rectangle, so they agree on a position as long as they get the same box and map
 * size. The checks stop at the first failure and return it.
 */
#include "model/uilayout/maps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "foundation/text/quote.h"
#include "model/uilayout/checks.h"

namespace tarvik::uilayout {

namespace {
using Wide = __int128;
// A box spans up to 2^64 pixels and a map up to 2^63 tiles: their doubled products need the
// 128th bit, so those numerators are unsigned (both factors are never negative there).
using Unsigned = unsigned __int128;

// Pins a value that does not fit to the nearest int64_t limit, so a far-off coordinate stays on
// its own side instead of wrapping round.
int64_t narrow(Wide v) {
  if (v > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (v < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// A map size that cannot be divided by: the play screen passes 100 for an unknown size.
int64_t tiles(int64_t n) { return n > 0 ? n : 100; }
}  // namespace

// Without "contain", or with a size of zero or less, the map takes the whole box. Otherwise it is
// scaled to fit and centred: a 50 x 50 map in a box 200 wide and 100 high gets width 100, with 50
// left free on each side.
Rectangle WorldMap::MapRect(Rectangle box, int64_t w, int64_t h) const {
  box = Ordered(box.Left, box.Top, box.Right, box.Bottom);
  if (Fit != "contain" || w <= 0 || h <= 0) return box;
  const Unsigned W = Unsigned(Wide(box.Right) - box.Left), H = Unsigned(Wide(box.Bottom) - box.Top);
  const Unsigned tw = Unsigned(w), th = Unsigned(h);
  // Compares the scales H/th and W/tw by cross-multiplying, so no rounding can pick the wrong
  // side. When they are equal, the branch below yields the full height.
  if (H * tw < W * th) {
    // Adding half the divisor rounds to the nearest pixel. An odd spare pixel ends up on the
    // right, as the halving below rounds down.
    const Unsigned width = (2 * H * tw + th) / (2 * th);  // at most W
    const Wide left = box.Left + Wide((W - width) / 2);
    return Ordered(narrow(left), box.Top, narrow(left + Wide(width)), box.Bottom);
  }
  const Unsigned height = (2 * W * th + tw) / (2 * tw);  // at most H
  const Wide top = box.Top + Wide((H - height) / 2);
  return Ordered(box.Left, narrow(top), box.Right, narrow(top + Wide(height)));
}

// The tile is not checked against the map, so one outside it gives a pixel beyond the rectangle.
// With a rectangle 100 wide starting at 50 and 50 tiles, tile 10 falls on 50 + 10 * 100 / 50 = 70.
Point WorldMap::PixelOf(Rectangle box, int64_t w, int64_t h, int64_t x, int64_t y) const {
  w = tiles(w), h = tiles(h);
  const Rectangle r = MapRect(box, w, h);
  const Wide rw = Wide(r.Right) - r.Left, rh = Wide(r.Bottom) - r.Top;
  return {narrow(r.Left + Wide(x) * rw / w), narrow(r.Top + Wide(y) * rh / h)};
}

std::optional<Point> WorldMap::TileAt(Rectangle box, int64_t w, int64_t h, int64_t px, int64_t py) const {
  w = tiles(w), h = tiles(h);
  const Rectangle r = MapRect(box, w, h);
  // Must come before the unsigned differences: a pixel left of or above r would turn into a huge
  // number.
  if (!r.Holds(px, py)) return std::nullopt;
  // Inside r, so every difference here is positive; the quotients stay below w and h.
  const Unsigned rw = Unsigned(Wide(r.Right) - r.Left), rh = Unsigned(Wide(r.Bottom) - r.Top);
  // The doubled offset plus one measures from the pixel's centre. In the rectangle 100 wide with
  // 50 tiles, offset 20 gives 50 * 41 / 200 = 10, while offset 0 gives 0, which the clamp raises
  // to tile 1.
  const Unsigned x = Unsigned(w) * (2 * Unsigned(Wide(px) - r.Left) + 1) / (2 * rw);
  const Unsigned y = Unsigned(h) * (2 * Unsigned(Wide(py) - r.Top) + 1) / (2 * rh);
  return Point{std::clamp<int64_t>(int64_t(x), 1, w), std::clamp<int64_t>(int64_t(y), 1, h)};
}

Result<void> Minimap::Check() const {
  if (Area.Left() == Area.Right() || Area.Top() == Area.Bottom()) return Fail("minimap: want an area");
  if (Follow && Picture.empty()) return Fail("minimap: following the player wants a picture of each map");
  TRY_VOID(CheckPlaceholders("minimap.picture", Picture));
  return CheckColor("minimap", Marker);
}

Result<void> WorldMap::Check() const {
  if (Picture.empty()) return Fail("world_map: want a picture of each map");
  if (Area.Left() == Area.Right() || Area.Top() == Area.Bottom())
    return Fail("world_map: want an area for the map");
  if (!Fit.empty() && Fit != "contain")
    return Fail("{}: fit {}: want contain, or none", "world_map", text::Q(Fit));
  TRY_VOID(CheckPlaceholders("world_map.picture", Picture));
  TRY_VOID(CheckPlaceholders("world_map.background", Background));
  TRY_VOID(CheckColor("world_map.marker.color", Marker.Color));
  TRY_VOID(CheckColor("world_map.marker.border", Marker.Border));
  TRY_VOID(CheckColor("world_map.here", Here.Color));
  TRY_VOID(CheckColor("world_map.coords", Coords.Color));
  TRY_VOID(CheckPlaceholders("world_map.coords", Coords.Text));
  // A button with only a picture counts as set, so its area is checked too.
  if (Close.IsSet()) TRY_VOID(CheckAreaSize("world_map.close", Close.Area));
  for (size_t i = 0; i < Maps.size(); ++i) {
    const std::string name = fmt::format("{}.maps[{}]", "world_map", i);
    if (Maps[i].Map < 1) return Fail("{}: want the number of a map", name);
    TRY_VOID(CheckAreaSize(name, Maps[i].Button.Area));
  }
  for (size_t i = 0; i < Buttons.size(); ++i) {
    const std::string name = fmt::format("{}.buttons[{}]", "world_map", i);
    TRY_VOID(CheckPanelAction(name, Buttons[i].Action));
    TRY_VOID(CheckAreaSize(name, Buttons[i].Button.Area));
  }
  for (size_t i = 0; i < Labels.size(); ++i)
    TRY_VOID(CheckLabel(fmt::format("{}.labels[{}]", "world_map", i), Labels[i]));
  return {};
}

namespace {
// A separator goes before a digit when the digits left, itself included, are a multiple of three:
// 1234567 is split before 2 and 5. The sign stays out of that count.
std::string grouped(uint64_t magnitude, bool negative, std::string_view thousands) {
  const std::string digits = std::to_string(magnitude);
  std::string out = negative ? "-" : "";
  if (thousands.empty() || digits.size() < 4) return out + digits;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += thousands;
    out += digits[i];
  }
  return out;
}

// The magnitude as unsigned, so that the most negative value keeps all its digits.
uint64_t magnitudeOf(int64_t n) { return n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n); }
}  // namespace

std::string Numbers::Int(int64_t n) const { return grouped(magnitudeOf(n), n < 0, Thousands); }

std::string Numbers::Decimals(int decimals, double x) const {
  // With 18 decimals the scale still fits int64_t, but the scaled number then has room only for
  // values up to about 9.22.
  decimals = std::clamp(decimals, 0, 18);
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  double scaled = std::round(x * double(scale));  // halves away from zero
  if (std::isnan(scaled)) scaled = 0;
  const int64_t s = ClampToInt(scaled);
  const uint64_t magnitude = magnitudeOf(s);
  // Padding keeps the leading zeros: 1.05 with two decimals leaves 5, written "05".
  std::string fraction = fmt::format("{:0{}}", magnitude % scale, decimals);
  if (decimals == 0) fraction.clear();
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // The sign comes from the rounded number, so -0.001 with two decimals gives "0", while -0.5
  // keeps its minus although its whole part is 0.
  std::string out = grouped(magnitude / scale, s < 0, Thousands);
  if (!fraction.empty()) out += (Decimal.empty() ? std::string(".") : Decimal) + fraction;
  return out;
}

}  // namespace tarvik::uilayout
