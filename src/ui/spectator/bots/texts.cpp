/*
 * Turns numbers, time spans and names into the short texts of the bots' panels. The functions
 * share no state; Percent relies on CutToInt, and MsSpan saturates, so extreme input ends at a
 * limit.
 */
#include "ui/spectator/bots/texts.h"

#include <cmath>
#include <cstdio>

#include "foundation/text/numbers.h"
#include "foundation/text/utf8.h"
#include "scripting/dm/numbers.h"

namespace tarvik::bots {

std::string Decimal(double value) {
  if (!std::isfinite(value)) return "0";
  // printf rounds the double's exact binary value, an exact tie to even.
  char buf[400];
  // The largest double has 309 digits before the point, so the buffer holds any finite value.
  std::snprintf(buf, sizeof buf, "%.1f", value);
  std::string out = buf;
  if (out.ends_with(".0")) out.resize(out.size() - 2);
  // -0.04 prints as "-0.0" and is "-0" by now.
  if (out == "-0") return "0";
  if (const size_t dot = out.find('.'); dot != std::string::npos) out[dot] = ',';
  return out;
}

std::string Clock(recording::Span span) {
  const int64_t s = span.count() < 0 ? 0 : span.count() / 1'000'000'000;
  char buf[64];
  if (s < 3600) {
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
  } else {
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  }
  return buf;
}

recording::Span MsSpan(int64_t ms) { return recording::Span(text::SatMul(ms, 1'000'000)); }

std::string Shorten(std::string_view name, size_t n) {
  if (text::CountCodePoints(name) <= n) return std::string(name);
  // For n = 0 the subtraction would wrap round, so a name that isn't empty becomes "…" alone.
  return std::string(name.substr(0, text::PrefixBytes(name, n == 0 ? 0 : n - 1))) + "…";
}

std::string Percent(double value) { return std::to_string(CutToInt(value * 100 + 0.5)) + " %"; }

int64_t ZoneTone(int64_t crowd, double berths) {
  if (crowd == 0) return 0;
  // Berths can be fractional: 4.5 are taken by a crowd of 5, not by 4.
  if (berths > 0 && berths <= static_cast<double>(crowd)) return 2;
  return 1;
}

int64_t CutToInt(double value) { return dm::ToInt64(value); }

std::optional<int64_t> ReadInt(std::string_view text) {
  auto n = text::ParseInt(text);
  if (!n) return std::nullopt;
  return *n;
}

}  // namespace tarvik::bots
