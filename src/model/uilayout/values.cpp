/*
 * Turns values from a layout into ones ready for use: bounded integers, ordered rectangles,
 * colours and filled-in texts. Apart from reading an area, which reports errors, the functions
 * here replace bad input with a fallback: NaN becomes 0, an unknown colour white, an unknown
 * placeholder nothing.
 */
#include "model/uilayout/values.h"

#include <cmath>
#include <limits>

namespace tarvik::uilayout {

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct NamedColor {
  std::string_view Name;
  Rgba Value;
};
// RGBA falls back to the first row, so white must stay first.
constexpr NamedColor kColorNames[] = {
    {"white", {235, 235, 235, 255}},
    {"yellow", {250, 220, 90, 255}},
    {"grey", {150, 150, 150, 255}},
    {"red", {230, 80, 70, 255}},
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

int64_t ClampToInt(double d) {
  // NaN fails every comparison below and would reach the cast, which is undefined for values that
  // int64 cannot hold.
  if (std::isnan(d)) return 0;
  // 2^63 is the first double above the largest int64.
  if (d >= 9223372036854775808.0) return kMax;
  if (d <= -9223372036854775808.0) return kMin;
  return static_cast<int64_t>(d);
}

// Each axis is swapped on its own: (10, 0, 4, 8) becomes {4, 0, 10, 8}. A negative width or height
// thus still gives a rectangle with its edges in order.
Rectangle Ordered(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return {left, top, right, bottom};
}

Rectangle Rectangle::Moved(int64_t x, int64_t y) const {
  return {SatAdd(Left, x), SatAdd(Top, y), SatAdd(Right, x), SatAdd(Bottom, y)};
}

Area Area::Moved(int64_t x, int64_t y) const {
  // Even entries are horizontal and odd ones vertical. SatAdd stands in for plain addition, whose
  // signed overflow would be undefined.
  return Area{{SatAdd(V[0], x), SatAdd(V[1], y), SatAdd(V[2], x), SatAdd(V[3], y)}};
}

// Names match exactly, case included, and are tried before "#rrggbb", whose digits may be of
// either case: "#1a2B3c" gives 26, 43, 60 with alpha 255.
Rgba RGBA(std::string_view color) {
  for (const NamedColor& named : kColorNames)
    if (named.Name == color) return named.Value;
  if (color.size() == 7 && color[0] == '#') {
    int digits[6];
    bool ok = true;
    // The first bad digit stops further conversion and leaves the later entries unset, so `digits`
    // may be read only when `ok` holds.
    for (int i = 0; i < 6; ++i) ok = ok && (digits[i] = hexDigit(color[i + 1])) >= 0;
    if (ok)
      return {uint8_t(digits[0] * 16 + digits[1]), uint8_t(digits[2] * 16 + digits[3]),
              uint8_t(digits[4] * 16 + digits[5]), 255};
  }
  return kColorNames[0].Value;
}

// Anything up to the next "}" is taken as the name, so "{a{b}" looks up "a{b". An unclosed "{"
// ends the loop and the rest is copied as it stands. Inserted values are not scanned again.
std::string Fill(std::string_view text, const Values& values) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    const size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const auto found = values.find(text.substr(open + 1, close - open - 1));
    if (found != values.end()) out += found->second;
    at = close + 1;
  }
  out.append(text.substr(at));
  return out;
}

std::string Picture::PathOf(const Values& values) const {
  if (Path.find('{') == std::string::npos) return Path;
  return uilayout::Fill(Path, values);
}

std::string Label::Fill(const Values& values) const { return uilayout::Fill(Text, values); }

}  // namespace tarvik::uilayout

namespace tarvik::uilayout::codec {

Result<void> Codec<Area>::Read(json::Reader& r, const json::Value& v, Area& into) {
  // The size is settled first, because the loop indexes four items without further tests.
  if (!v.IsArray() || v.Items().size() != 4) return Fail(r.WrongType(v, "an array of four integers"));
  for (size_t i = 0; i < 4; ++i) {
    r.PushIndex(i);
    TRY(into.V[i], r.Int(v.Items()[i], INT64_MIN, INT64_MAX));
    r.Pop();
  }
  return {};
}

// Writes the four numbers in the order in which Read takes them.
void Codec<Area>::Write(json::Writer& w, const Area& area) {
  w.BeginArray();
  for (int64_t n : area.V) w.Int(n);
  w.EndArray();
}

}  // namespace tarvik::uilayout::codec
