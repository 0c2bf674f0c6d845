// The world shape of a game (shared/world.toml): the view around the player, the tile layers and
// their drawing passes, water graphics, walking pace, speech and effect timing, footstep sounds.
// A game without the file, and a grid without a shape, use the built-in default of the classic
// games. Every zero value has a default in the query that reads it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"

namespace tarvik::grid {

inline constexpr int64_t kMaxShapeLayers = 6;

struct ViewSize {
  int64_t Width = 0;  // columns, the player in the middle
  int64_t Height = 0;
  static constexpr auto Fields(auto& f) {
    return f("width", &ViewSize::Width), f("height", &ViewSize::Height);
  }
};

struct Layer {
  std::string Pass;  // "ground", "objects" or "roof"
  bool Centered = false;
  static constexpr auto Fields(auto& f) { return f("pass", &Layer::Pass), f("centered", &Layer::Centered); }
};

// The numbers First to Last; a span whose First is 0 or below holds nothing.
struct Span {
  int64_t First = 0;
  int64_t Last = 0;
  bool Has(int64_t n) const { return First > 0 && First <= n && n <= Last; }
  static constexpr auto Fields(auto& f) { return f("first", &Span::First), f("last", &Span::Last); }
};

struct Walking {
  double PixelsPerMs = 0;  // 0: the default pace
  double Animation = 0;    // the walking animation's speed factor; 0: full speed
  static constexpr auto Fields(auto& f) {
    return f("pixels_per_ms", &Walking::PixelsPerMs), f("animation", &Walking::Animation);
  }
};

struct EffectTiming {
  bool LoopsRepeat = false;
  static constexpr auto Fields(auto& f) { return f("loops_repeat", &EffectTiming::LoopsRepeat); }
};

struct SpeechTiming {
  int64_t BaseMs = 0;
  int64_t PerLetterMs = 0;
  int64_t SpellMs = 0;
  static constexpr auto Fields(auto& f) {
    return f("base_ms", &SpeechTiming::BaseMs), f("per_letter_ms", &SpeechTiming::PerLetterMs),
           f("spell_ms", &SpeechTiming::SpellMs);
  }
};

// Footstep sounds for tiles whose layer 1 graphic is cut from a picture in one of the spans.
struct Footsteps {
  std::vector<Span> Sheets;
  std::array<int64_t, 2> Sounds{};
  static constexpr auto Fields(auto& f) {
    return f("sheets", &Footsteps::Sheets), f("sounds", &Footsteps::Sounds);
  }
};

struct SelfView {
  int64_t HiddenAlpha = 0;  // least opacity, in 255ths, of the player's own hidden character
  static constexpr auto Fields(auto& f) { return f("hidden_alpha", &SelfView::HiddenAlpha); }
};

struct HeadTraits {
  int64_t TallDrop = 0;  // pixels lower for a head graphic that is not 16 pixels high
  static constexpr auto Fields(auto& f) { return f("tall_drop", &HeadTraits::TallDrop); }
};

struct StepSoundPair {
  int64_t First = 0;
  int64_t Second = 0;
  friend bool operator==(const StepSoundPair&, const StepSoundPair&) = default;
};

struct Shape {
  ViewSize View;
  std::vector<Layer> Layers;  // layer 1 first
  Span Water;
  std::vector<Span> MoreWater;
  Walking Walk;
  EffectTiming Effects;
  SpeechTiming Speech;
  std::vector<Footsteps> Steps;
  SelfView Self;
  HeadTraits Heads;

  static constexpr auto Fields(auto& f) {
    return f("view", &Shape::View), f("layers", &Shape::Layers), f("water", &Shape::Water),
           f("more_water", &Shape::MoreWater), f("walk", &Shape::Walk), f("effects", &Shape::Effects),
           f("speech", &Shape::Speech), f("footsteps", &Shape::Steps), f("self", &Shape::Self),
           f("heads", &Shape::Heads);
  }

  // The first failed check, in a fixed order.
  Result<void> Check() const;

  double WalkPace() const;    // pixels per millisecond
  double StepMillis() const;  // one 32-pixel step
  int64_t SpeechMillis(int64_t letters, bool spell) const;
  int64_t EffectPlays(int64_t loops) const;
  // The first footsteps entry, in file order, one of whose spans holds the sheet.
  std::optional<StepSoundPair> StepSounds(int64_t sheet) const;
  bool IsWaterGraphic(int64_t graphic) const;
  int64_t HeadDrop(int64_t headHeight) const;
};

// View 17 by 13 and four layers (ground, ground centred, objects centred, roof centred).
const Shape& DefaultShape();

}  // namespace tarvik::grid
