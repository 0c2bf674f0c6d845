/*
 * Keeps an instant as seconds since year 1 plus nanoseconds, with an offset that matters only for
 * display, and converts it to and from RFC 3339 text; durations have their own writer and reader.
 * Parsing goes from calendar fields through daysFromCivil to Unix seconds and FromUnix, and
 * printing comes back through Local and civilFromDays. The code relies on the nanoseconds lying in
 * 0 to 999999999, also before the epoch, which is why divisions of possibly negative values go
 * through floorDiv.
 */
#include "foundation/text/times.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "foundation/text/quote.h"

namespace tarvik::text {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Seconds from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpoch = 62135596800;
constexpr int64_t kNanosPerSecond = 1'000'000'000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the year before, so that a leap day is the last day
  // of its year.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first: year -1 belongs to era
  // -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The day of the year counted from 1 March, which is day 0; 1 January is day 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the shifted year is 1969: era 4 gives 584388 days and the day within the era is
  // 135080, together 719468, so the result is 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. On the last day of an era, 146096, this leaves
  // 145999 and year 399; a plain division would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March, so 10 and 11 are January and February, and the year goes up by
  // one for them below.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Rounds down where / rounds toward zero: -1 over a billion gives -1, not 0, so the remainder is
// never negative for a positive b.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Takes m in 1 to 12; the caller has to check the month first.
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

std::string offsetText(int32_t offset) {
  if (offset == 0) return "Z";
  // The sign is written apart, so the split works on the absolute value: -10800 becomes 180
  // minutes and "-03:00".
  const int32_t minutes = std::abs(offset) / 60;
  return fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

// Reads exactly `count` digits at `at`.
bool digits(std::string_view text, size_t at, size_t count, int& out) {
  // Too short a text fails here, so callers may pass a position near the end.
  if (at + count > text.size()) return false;
  out = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

Time Time::FromUnix(int64_t seconds, int32_t nanosecond, int32_t offsetSeconds) {
  Time t;
  // Moves whole seconds out of nanosecond before the next line reduces it; a nanosecond of -1
  // becomes one second less and 999999999.
  seconds += floorDiv(nanosecond, kNanosPerSecond);
  nanosecond = static_cast<int32_t>(nanosecond - floorDiv(nanosecond, kNanosPerSecond) * kNanosPerSecond);
  t.seconds_ = seconds + kUnixEpoch;
  t.nanos_ = nanosecond;
  t.offset_ = offsetSeconds;
  return t;
}

Time Time::FromUnixNanos(int64_t nanos, int32_t offsetSeconds) {
  const int64_t seconds = floorDiv(nanos, kNanosPerSecond);
  return FromUnix(seconds, static_cast<int32_t>(nanos - seconds * kNanosPerSecond), offsetSeconds);
}

int64_t Time::Unix() const { return seconds_ - kUnixEpoch; }

int64_t Time::UnixNanos() const {
  // One second short of the largest whole count, 9223372036, so that the product plus the
  // nanoseconds cannot overflow. Times beyond it end at the limit of the type.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / kNanosPerSecond - 1;
  const int64_t s = Unix();
  if (s > kMax) return std::numeric_limits<int64_t>::max();
  if (s < -kMax) return std::numeric_limits<int64_t>::min();
  return s * kNanosPerSecond + nanos_;
}

Time Time::In(int32_t offsetSeconds) const {
  Time t = *this;
  // Changes only how the time is shown; the instant stays the same.
  t.offset_ = offsetSeconds;
  return t;
}

Time Time::Add(Duration d) const {
  const int64_t n = d.count();
  const int64_t seconds = floorDiv(n, kNanosPerSecond);
  Time t = *this;
  t.seconds_ += seconds;
  // Both parts are below a billion, so the sum fits int32_t and a single carry is enough. A
  // negative d works too, because its seconds were rounded down.
  t.nanos_ += static_cast<int32_t>(n - seconds * kNanosPerSecond);
  if (t.nanos_ >= kNanosPerSecond) {
    t.nanos_ -= kNanosPerSecond;
    ++t.seconds_;
  }
  return t;
}

Duration Time::Since(const Time& earlier) const {
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / kNanosPerSecond - 1;
  const int64_t seconds = seconds_ - earlier.seconds_;
  if (seconds > kLimit) return Duration::max();
  if (seconds < -kLimit) return Duration::min();
  // The difference of the nanoseconds may be negative; the second kept spare in kLimit leaves room
  // for it either way.
  return Duration(seconds * kNanosPerSecond + (nanos_ - earlier.nanos_));
}

std::strong_ordering Time::operator<=>(const Time& other) const {
  // Seconds alone decide when they differ, since the nanoseconds never reach a whole second. The
  // offset takes no part.
  if (seconds_ != other.seconds_) return seconds_ <=> other.seconds_;
  return nanos_ <=> other.nanos_;
}

Time::Civil Time::Local() const {
  const int64_t local = Unix() + offset_;
  // Rounding down puts times before 1970 on the right day: second -1 is day -1 with 86399 seconds
  // in it, 23:59:59.
  const int64_t days = floorDiv(local, kSecondsPerDay);
  const int64_t inDay = local - days * kSecondsPerDay;
  Civil c{};
  civilFromDays(days, c.Year, c.Month, c.Day);
  c.Hour = static_cast<int>(inDay / 3600);
  c.Minute = static_cast<int>(inDay / 60 % 60);
  c.Second = static_cast<int>(inDay % 60);
  return c;
}

std::string Rfc3339(const Time& time) {
  const Time::Civil c = time.Local();
  std::string out =
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second);
  if (time.Nanosecond() != 0) {
    // Nine digits with leading zeros keep the place value: 5 becomes 000000005, and 500000000 is
    // trimmed to 5. As the value is not zero, the trimming stops at a digit.
    std::string fraction = fmt::format("{:09}", time.Nanosecond());
    while (fraction.back() == '0') fraction.pop_back();
    out += '.';
    out += fraction;
  }
  out += offsetText(time.OffsetSeconds());
  return out;
}

std::string Rfc3339Seconds(const Time& time) {
  // The change to UTC has to come before Local, since the text ends in a fixed Z.
  const Time::Civil c = time.UTC().Local();
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", c.Year, c.Month, c.Day, c.Hour, c.Minute,
                     c.Second);
}

Result<Time> ParseRfc3339(std::string_view text) {
  const auto bad = [&](std::string_view why) { return Fail(kBadTime, "time {}: {}", Quote(text), why); };
  int year, month, day, hour, minute, second;
  // The length test stands before the first direct index. Twenty characters also cover position
  // 19, where the fraction or the zone starts.
  if (!digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, month) ||
      text[7] != '-' || !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) ||
      text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
    return bad("want the form 2006-01-02T15:04:05Z07:00");
  if (month < 1 || month > 12) return bad("month out of range");
  // Comes after the month test because daysIn uses the month as an index.
  if (day < 1 || day > daysIn(year, month)) return bad("day out of range");
  if (hour > 23) return bad("hour out of range");
  if (minute > 59) return bad("minute out of range");
  // A leap second written as 60 is refused.
  if (second > 59) return bad("second out of range");
  size_t at = 19;
  int32_t nanos = 0;
  if (text[at] == '.') {
    ++at;
    const size_t start = at;
    // The weight of the first fraction digit. It reaches zero after nine digits, so further ones
    // are read but add nothing; .75 gives 700000000 + 50000000.
    int64_t scale = 100'000'000;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      nanos += static_cast<int32_t>((text[at] - '0') * scale);
      scale /= 10;
      ++at;
    }
    if (at == start) return bad("a point without fraction digits");
  }
  int32_t offset = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int oh, om;
    // The length is tested before the colon is looked at, as the text may end right after the
    // hour.
    if (!digits(text, at + 1, 2, oh) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !digits(text, at + 4, 2, om))
      return bad("want an offset of the form ±hh:mm");
    if (oh > 23 || om > 59) return bad("offset out of range");
    offset = (oh * 3600 + om * 60) * (text[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    return bad("want Z or an offset");
  }
  if (at != text.size()) return bad("extra text after the time");
  const int64_t local = daysFromCivil(year, unsigned(month), unsigned(day)) * kSecondsPerDay +
                        int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
  // Local time minus the offset is UTC: 12:00 at -03:00 becomes 15:00.
  return Time::FromUnix(local - offset, nanos, offset);
}

namespace {

// Writes v / 10^prec with its fraction, trailing zeros and a bare point left out.
std::string withFraction(uint64_t v, int prec, uint64_t& whole) {
  std::string fraction;
  bool any = false;
  for (int i = 0; i < prec; ++i) {
    const auto digit = char('0' + v % 10);
    // Digits come from the right, and nothing is kept until the first that is not zero. With v
    // 1500 and prec 3 they are 0, 0, 5: the fraction is ".5" and whole 1.
    any = any || digit != '0';
    if (any) fraction.insert(fraction.begin(), digit);
    v /= 10;
  }
  whole = v;
  return fraction.empty() ? "" : "." + fraction;
}

}  // namespace

std::string FormatDuration(Duration d) {
  const int64_t n = d.count();
  if (n == 0) return "0s";
  const bool negative = n < 0;
  // Negating as unsigned gives the lowest int64_t a magnitude too.
  uint64_t u = negative ? 0 - uint64_t(n) : uint64_t(n);
  std::string out;
  if (u < 1'000'000'000) {
    uint64_t whole = 0;
    if (u < 1000) {
      out = std::to_string(u) + "ns";
    } else if (u < 1'000'000) {
      const std::string fraction = withFraction(u, 3, whole);
      out = std::to_string(whole) + fraction + "\u00b5s";
    } else {
      const std::string fraction = withFraction(u, 6, whole);
      out = std::to_string(whole) + fraction + "ms";
    }
  } else {
    uint64_t seconds = 0;
    const std::string fraction = withFraction(u, 9, seconds);
    // The text grows from the right: seconds first, then minutes and hours in front, each only if
    // the next larger count is not zero.
    out = std::to_string(seconds % 60) + fraction + "s";
    const uint64_t minutes = seconds / 60;
    if (minutes > 0) {
      out = std::to_string(minutes % 60) + "m" + out;
      const uint64_t hours = minutes / 60;
      if (hours > 0) out = std::to_string(hours) + "h" + out;
    }
  }
  return negative ? "-" + out : out;
}

Result<Duration> ParseDuration(std::string_view text) {
  const auto bad = [&] { return Fail(kBadDuration, "time: invalid duration {}", Quote(text)); };
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Zero is the one number taken without a unit.
  if (s == "0") return Duration(0);
  if (s.empty()) return bad();
  struct Unit {
    std::string_view name;
    uint64_t nanos;
  };
  // The micro sign and the Greek letter mu look alike but are different code points, so both are
  // listed.
  static constexpr Unit kUnits[] = {
      {"ns", 1},         {"us", 1000},         {"\u00b5s", 1000},     {"\u03bcs", 1000},
      {"ms", 1'000'000}, {"s", 1'000'000'000}, {"m", 60'000'000'000}, {"h", 3'600'000'000'000},
  };
  // The magnitude of the lowest int64_t. Positive totals must stay one below, which is tested
  // after the loop, once the sum is known.
  constexpr uint64_t kLimit = uint64_t(std::numeric_limits<int64_t>::max()) + 1;
  uint64_t total = 0;
  while (!s.empty()) {
    uint64_t whole = 0, fraction = 0, scale = 1;
    size_t i = 0;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true) {
      // Leaves room for one more digit: times ten plus 9 still stays within kLimit.
      if (whole > (kLimit - 9) / 10) return bad();
      whole = whole * 10 + uint64_t(s[i] - '0');
    }
    if (i < s.size() && s[i] == '.') {
      ++i;
      for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true) {
        // Fifteen fraction digits are kept; later ones are passed over without effect.
        if (scale < 1'000'000'000'000'000) {
          fraction = fraction * 10 + uint64_t(s[i] - '0');
          scale *= 10;
        }
      }
    }
    // One digit on either side of the point is enough, so ".5s" and "1.s" are read but ".s" is
    // not.
    if (!any) return bad();
    s.remove_prefix(i);
    size_t unitEnd = 0;
    while (unitEnd < s.size() && s[unitEnd] != '.' && (s[unitEnd] < '0' || s[unitEnd] > '9')) ++unitEnd;
    // The unit runs up to the next digit or point, which is how "1h30m" falls into 1h and 30m.
    const std::string_view unitName = s.substr(0, unitEnd);
    const Unit* unit = nullptr;
    for (const Unit& u : kUnits)
      if (u.name == unitName) unit = &u;
    if (unit == nullptr)
      return Fail(kBadDuration, "time: unknown unit {} in duration {}", Quote(unitName), Quote(text));
    s.remove_prefix(unitEnd);
    // Tested by division, before the product could wrap.
    if (whole > kLimit / unit->nanos) return bad();
    uint64_t value = whole * unit->nanos;
    // For 1.5h this adds 5 * 3600000000000 / 10, which is 30 minutes. Fifteen digits times the
    // nanoseconds of an hour would not fit uint64_t, hence the long double.
    value += static_cast<uint64_t>(static_cast<long double>(fraction) * unit->nanos / scale);
    // The first test keeps the subtraction in the second from wrapping.
    if (value > kLimit || total > kLimit - value) return bad();
    total += value;
  }
  if (!negative && total > kLimit - 1) return bad();
  // A total of 2^63 gets here only with a minus and becomes the lowest int64_t.
  return Duration(negative ? int64_t(0 - total) : int64_t(total));
}

}  // namespace tarvik::text
