/*
 * Measures and adjusts the records passed between the client and a script engine. GridFits and
 * Answers compare the sizes a record carries with those expected, GridFits by way of GridCover,
 * while Clamp and AudioSet::Over draw on one volume range. No state is kept between calls, and
 * only Clamp writes to its argument.
 */
#include <algorithm>

#include "scripting/exchange/input.h"
#include "scripting/exchange/output.h"
#include "scripting/exchange/package.h"
#include "scripting/exchange/store.h"
#include "scripting/exchange/view.h"

namespace tarvik::exchange {

// The far edges are outside: {1, 1, 100, 100} holds x 100 (difference 99) but not x 101
// (difference 100). A W or H of 0 or less holds nothing.
bool Rect::Contains(int64_t x, int64_t y) const {
  // Compared as differences, so that rectangles near the integer limits cannot overflow.
  return x >= X && y >= Y && static_cast<__int128>(x) - X < W && static_cast<__int128>(y) - Y < H;
}

Rect GridCover(const Input& in) {
  if (in.GridArea.W == 0) return {1, 1, kClassicSide, kClassicSide};
  return in.GridArea;
}

bool GridFits(const Input& in) {
  if (in.Grid.empty()) return true;
  const Rect cover = GridCover(in);
  const auto side = [](int64_t v) { return v >= 1 && v <= kMaxGridSide; };
  // Must come before the product below: it caps that at 128 * 128 = 16384, and stops sides of -10
  // and -10 from passing as 100 tiles.
  if (cover.X < 1 || cover.Y < 1 || !side(cover.W) || !side(cover.H)) return false;
  return in.Grid.size() == static_cast<size_t>(cover.W * cover.H);
}

Output Unanswered(const Input& in) {
  Output out;
  out.Claimed.assign(in.Events.size(), false);
  out.Taken.assign(in.GUI.size(), false);
  return out;
}

bool Answers(const Output& out, const Input& in) {
  return out.Claimed.size() == in.Events.size() && out.Taken.size() == in.GUI.size();
}

namespace {

int64_t volume(int64_t v) { return std::clamp<int64_t>(v, 0, kMaxVolume); }

}  // namespace

void Clamp(Output& out) {
  for (Marker& marker : out.Markers) marker.Size = std::clamp<int64_t>(marker.Size, 0, kMaxMarkerSize);
  if (out.Audio) {
    if (out.Audio->MusicVolume) *out.Audio->MusicVolume = volume(*out.Audio->MusicVolume);
    if (out.Audio->SoundVolume) *out.Audio->SoundVolume = volume(*out.Audio->SoundVolume);
  }
}

Audio AudioSet::Over(Audio audio) const {
  if (Music) audio.Music = *Music;
  if (Sounds) audio.Sounds = *Sounds;
  if (Ambient) audio.Ambient = *Ambient;
  if (Sound3D) audio.Sound3D = *Sound3D;
  // Clamped here too, so a set that never went through Clamp still gives 0 to 100; an absent
  // volume leaves the caller's number untouched.
  if (MusicVolume) audio.MusicVolume = volume(*MusicVolume);
  if (SoundVolume) audio.SoundVolume = volume(*SoundVolume);
  return audio;
}

std::optional<PictureSize> UI::Size(std::string_view path) const {
  if (SizeOf) return SizeOf(path);
  const auto found = Sizes.find(std::string(path));
  if (found == Sizes.end()) return std::nullopt;
  return found->second;
}

}  // namespace tarvik::exchange

namespace tarvik::exchange {

Result<void> StoreFits(const Store& store) {
  int64_t sum = 0;
  // An empty value is accepted, an empty key is not. Keys count towards the total as well as
  // values.
  for (const auto& [key, value] : store) {
    const auto k = static_cast<int64_t>(key.size()), v = static_cast<int64_t>(value.size());
    if (k < 1 || k > kStoreKeyMax) return Fail("a key of 1 to {} bytes", kStoreKeyMax);
    if (v > kStoreValueMax) return Fail("a value of more than {} bytes", kStoreValueMax);
    sum += k + v;
    if (sum > kStoreTotalMax) return Fail("more than {} bytes in all", kStoreTotalMax);
  }
  return {};
}

}  // namespace tarvik::exchange
