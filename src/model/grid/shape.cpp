/*
 * Validates a shape and answers questions about timing, sounds, water and heads from it. The
 * queries fill in a default at each read and leave the stored field at 0, so a shape keeps telling
 * "not set" from a set value. None of them calls Check, so a shape built by hand can reach them
 * unchecked.
 */
#include "model/grid/shape.h"

#include <algorithm>
#include <limits>

#include "foundation/text/floats.h"
#include "foundation/text/quote.h"

namespace tarvik::grid {
namespace {

// Even itself, so with the odd test the largest side that passes is 49.
constexpr int64_t kMaxViewSide = 50;
constexpr int64_t kMaxSpeechMs = 60000;
constexpr double kMaxPixelsPerMs = 2;
constexpr double kMaxAnimation = 4;
constexpr int64_t kMaxAlpha = 255;
constexpr double kDefaultPixelsPerMs = 0.144;
constexpr double kTilePixels = 32;
constexpr int64_t kDefaultSpeechMs = 16666;
constexpr int64_t kShortHeadPixels = 16;

constexpr std::string_view kPasses[] = {"ground", "objects", "roof"};

// An odd side has a middle tile for the player: 17 columns leave 8 on either side. A negative odd
// side has remainder -1, so it gets past the first test and falls at the minimum.
bool validView(int64_t side) { return side % 2 != 0 && side >= 3 && side <= kMaxViewSide; }

// Written as "inside" tests, so that NaN fails.
bool inside(double v, double low, double high) { return v >= low && v <= high; }

}  // namespace

const Shape& DefaultShape() {
  // Built at the first call and shared by all callers; a change needs a copy.
  static const Shape kDefault{
      .View = {17, 13},
      .Layers = {{"ground", false}, {"ground", true}, {"objects", true}, {"roof", true}},
  };
  return kDefault;
}

Result<void> Shape::Check() const {
  if (!validView(View.Width) || !validView(View.Height)) {
    return Fail("view {}x{}: want odd sizes from 3 to half a map", View.Width, View.Height);
  }
  if (Layers.empty() || int64_t(Layers.size()) > kMaxShapeLayers) {
    return Fail("{} layers: want 1 to {}", Layers.size(), kMaxShapeLayers);
  }
  for (size_t i = 0; i < Layers.size(); ++i) {
    if (std::find(std::begin(kPasses), std::end(kPasses), Layers[i].Pass) == std::end(kPasses)) {
      return Fail("layers[{}].pass {}: want ground, objects or roof", i, text::Q(Layers[i].Pass));
    }
  }
  for (int64_t ms : {Speech.BaseMs, Speech.PerLetterMs, Speech.SpellMs}) {
    if (ms < 0 || ms > kMaxSpeechMs) return Fail("speech: {} ms, want 0 to {}", ms, kMaxSpeechMs);
  }
  if (!inside(Walk.PixelsPerMs, 0, kMaxPixelsPerMs)) {
    return Fail("walk.pixels_per_ms {}: want 0 (the default) up to {}", text::G{Walk.PixelsPerMs},
                text::G{kMaxPixelsPerMs});
  }
  for (size_t i = 0; i < Steps.size(); ++i) {
    if (Steps[i].Sheets.empty() || Steps[i].Sounds[0] <= 0 || Steps[i].Sounds[1] <= 0) {
      return Fail("footsteps[{}]: want some sheets and two sounds", i);
    }
  }
  if (!inside(Walk.Animation, 0, kMaxAnimation)) {
    return Fail("walk.animation {}: want 0 (full speed) up to {}", text::G{Walk.Animation},
                text::G{kMaxAnimation});
  }
  if (Self.HiddenAlpha < 0 || Self.HiddenAlpha > kMaxAlpha) {
    return Fail("self.hidden_alpha {}: want 0 to 255", Self.HiddenAlpha);
  }
  // An unset span, 0 to 0, passes here, so a shape without water is valid.
  auto checkSpan = [](const Span& span) -> Result<void> {
    if (span.Last < span.First)
      return Fail("water {} to {}: the last is before the first", span.First, span.Last);
    return {};
  };
  TRY_VOID(checkSpan(Water));
  for (const Span& span : MoreWater) TRY_VOID(checkSpan(span));
  return {};
}

double Shape::WalkPace() const { return Walk.PixelsPerMs == 0 ? kDefaultPixelsPerMs : Walk.PixelsPerMs; }

// At the default pace 32 / 0.144 gives about 222.2 ms; WalkPace never hands over a zero to divide
// by.
double Shape::StepMillis() const { return kTilePixels / WalkPace(); }

int64_t Shape::SpeechMillis(int64_t letters, bool spell) const {
  // A spell's time ignores the letter count. With SpellMs at 0 the spell is timed like plain
  // speech.
  if (spell && Speech.SpellMs > 0) return Speech.SpellMs;
  if (Speech.BaseMs != 0 || Speech.PerLetterMs != 0) {
    // Saturating: a shape built by hand is not checked.
    int64_t product = 0;
    int64_t sum = 0;
    if (__builtin_mul_overflow(letters, Speech.PerLetterMs, &product) ||
        __builtin_add_overflow(Speech.BaseMs, product, &sum)) {
      // Signs that differ mean a negative product, so the overflow went downwards. This also holds
      // when the sum overflowed, since that takes a product of the same sign as BaseMs. INT64_MAX
      // letters at 2 ms give the maximum.
      return (letters < 0) != (Speech.PerLetterMs < 0) ? std::numeric_limits<int64_t>::min()
                                                       : std::numeric_limits<int64_t>::max();
    }
    return sum;
  }
  return kDefaultSpeechMs;
}

int64_t Shape::EffectPlays(int64_t loops) const {
  // Here loops counts the repeats after the first play, so 3 loops are 4 plays; the maximum stays
  // as it is, because adding 1 would overflow. Otherwise loops is the number of plays, at least
  // one.
  if (Effects.LoopsRepeat) return loops == std::numeric_limits<int64_t>::max() ? loops : loops + 1;
  return std::max<int64_t>(loops, 1);
}

std::optional<StepSoundPair> Shape::StepSounds(int64_t sheet) const {
  for (const Footsteps& steps : Steps) {
    for (const Span& span : steps.Sheets) {
      if (span.Has(sheet)) return StepSoundPair{steps.Sounds[0], steps.Sounds[1]};
    }
  }
  return std::nullopt;
}

bool Shape::IsWaterGraphic(int64_t graphic) const {
  if (Water.Has(graphic)) return true;
  for (const Span& span : MoreWater) {
    if (span.Has(graphic)) return true;
  }
  return false;
}

int64_t Shape::HeadDrop(int64_t headHeight) const {
  // The match is exact: a 15-pixel head drops just as a 20-pixel one does.
  return headHeight == kShortHeadPixels ? 0 : Heads.TallDrop;
}

}  // namespace tarvik::grid
