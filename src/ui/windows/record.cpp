/*
 * Small helpers for reading press messages and writing JSON records: parsing numbers, splitting at
 * colons, packing colours, rounding, shortening text, and writing rectangles, answers and placed
 * texts.
 */
#include "ui/windows/record.h"

#include <cmath>

#include "foundation/text/numbers.h"
#include "foundation/text/utf8.h"

namespace tarvik::windows {

std::optional<int64_t> NumberOf(std::string_view text) {
  auto number = text::ParseInt(text);
  if (!number) return std::nullopt;
  return *number;
}

// Cuts at the first colon only: "slider:0:more" gives "slider" and "0:more". The flag tells
// "toggle" from "toggle:", whose rests are both empty.
Cut CutAtColon(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return {text, {}, false};
  return {text.substr(0, colon), text.substr(colon + 1), true};
}

int64_t RgbOf(std::string_view color, int64_t fallback) {
  if (color.empty()) return fallback;
  // Packs red, green and blue as 0xRRGGBB and drops the alpha: 255, 128, 0 gives 16744448.
  const uilayout::Rgba c = uilayout::RGBA(color);
  return int64_t{c.R} * 65536 + int64_t{c.G} * 256 + int64_t{c.B};
}

// Halves go up below zero too: -2.5 gives -2, where std::round gives -3.
int64_t RoundHalfUp(double value) { return uilayout::ClampToInt(std::floor(value + 0.5)); }

void WriteRect(json::Writer& w, const Rectangle& r) {
  w.BeginArray();
  w.Int(r.Left);
  w.Int(r.Top);
  w.Int(r.Right);
  w.Int(r.Bottom);
  w.EndArray();
}

uilayout::Area AreaOf(const Rectangle& r) { return {{r.Left, r.Top, r.Right, r.Bottom}}; }

void WriteStrings(json::Writer& w, const std::vector<std::string>& texts) {
  w.BeginArray();
  for (const std::string& t : texts) w.String(t);
  w.EndArray();
}

std::optional<ShownAnswer> ShownAnswer::Of(const uilayout::Answer& answer,
                                           const std::map<std::string, std::string, std::less<>>& values) {
  const auto value = values.find(answer.Name);
  if (value == values.end()) return std::nullopt;
  if (answer.Picture.empty()) return ShownAnswer{value->second, ""};
  auto path = answer.PictureOf(value->second);
  // An answer with pictures but none for this value yields nothing, rather than falling back on
  // the text.
  if (!path) return std::nullopt;
  return ShownAnswer{"", std::move(*path)};
}

void ShownAnswer::WriteMembers(json::Writer& w) const {
  w.Key("text");
  w.String(Text);
  w.Key("picture");
  w.String(Picture);
}

void PlacedText::Write(json::Writer& w) const {
  w.BeginObject();
  w.Key("text");
  w.String(Text);
  w.Key("x");
  w.Int(X);
  w.Key("y");
  w.Int(Y);
  w.Key("size");
  // JSON has no NaN or infinity.
  w.Double(std::isfinite(Size) ? Size : 0);
  w.Key("color");
  w.Int(Color);
  w.Key("align");
  w.String(Align);
  w.Key("bold");
  w.Bool(Bold);
  w.EndObject();
}

std::string WithoutAmpersands(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c != '&') out += c;
  return out;
}

std::string LastCodePoints(std::string_view text, size_t most) {
  const size_t count = text::CountCodePoints(text);
  if (count <= most) return std::string(text);
  // The ellipsis counts towards the limit: eight code points with a limit of 5 keep the last four
  // behind it.
  const size_t keep = most - 1;
  return "…" + std::string(text.substr(text::PrefixBytes(text, count - keep)));
}

}  // namespace tarvik::windows
