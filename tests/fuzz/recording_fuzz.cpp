// A recording file from hostile bytes, then every query at times taken from the input's last
// bytes: an error or answers that keep the reader's promises (casts by id, spans bounded as
// asked, no note line among the deliveries), never a crash, a hang or a huge allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/recording/recording.h"

namespace {

using tarvik::recording::Span;

constexpr int64_t kCap = int64_t{16} << 20;

// Times in [-1 s, duration + 1 s] from eight bytes each at the input's end.
Span timeAt(const uint8_t* data, size_t size, size_t which, Span duration) {
  uint64_t raw = 0;
  if (size >= 8 * (which + 1)) std::memcpy(&raw, data + size - 8 * (which + 1), 8);
  const int64_t range = duration.count() / 1'000'000 + 2001;
  return Span((int64_t(raw % uint64_t(range)) - 1000) * 1'000'000 + int64_t(raw >> 60) * 300'000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto rec =
      tarvik::recording::Recording::FromBytes(std::string(reinterpret_cast<const char*>(data), size), kCap);
  if (!rec) return 0;
  const auto& r = **rec;
  const Span t = timeAt(data, size, 0, r.Duration());
  Span a = timeAt(data, size, 1, r.Duration());
  Span b = timeAt(data, size, 2, r.Duration());
  if (b < a) std::swap(a, b);

  const auto cast = r.Cast(t);
  for (size_t i = 1; i < cast.size(); ++i)
    if (cast[i - 1].ID > cast[i].ID) std::abort();
  for (const auto& c : cast)
    if (!r.Seek(c.ID, t).Present) std::abort();
  const uint32_t stranger = 0xfffffff0u;
  if (r.Seek(stranger, t).Present &&
      std::none_of(cast.begin(), cast.end(), [&](const auto& c) { return c.ID == stranger; }))
    std::abort();
  const uint32_t someone = cast.empty() ? 1 : cast.front().ID;
  for (const auto& e : r.Events(someone, a, b))
    if (e.At / 1'000'000 <= a / 1'000'000 || e.At / 1'000'000 > b / 1'000'000) std::abort();
  for (const auto& d : r.Sent(a, b))
    if (d.To == 0) std::abort();
  if (r.Everyone(t).size() != cast.size()) std::abort();
  (void)r.Notes(t);
  int blocks = 0;
  r.Pictures([&](Span, const std::vector<tarvik::recording::Frame>&) { return ++blocks < 8; });
  (void)r.Start();
  return 0;
}
