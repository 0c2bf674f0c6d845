// What scene building draws: one view of the tile world around a camera tile, with the actors,
// the items on the ground, particle auras and the weather. The lists are spans over storage the
// caller keeps, so that filling a view each frame costs no allocation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "foundation/text/numbers.h"
#include "game/scene/sprite.h"
#include "model/content/shared.h"
#include "model/grid/grid.h"
#include "model/particles/emitter.h"

namespace tarvik::scene {

inline constexpr int64_t kTile = 32;  // pixels a side

struct Point {
  int64_t X = 0, Y = 0;
  friend bool operator==(Point, Point) = default;
};

struct Aura {
  const particles::ParticleSystem* System = nullptr;  // none draws nothing
  std::span<const particles::Particle> Particles;     // pixel offsets from where it is drawn
};

struct GroundAura {
  int64_t X = 0, Y = 0;  // tile
  Aura Of;
};

struct Item {
  int64_t X = 0, Y = 0;  // tile
  int64_t Graphic = 0;
};

// An actor as the scene draws it. The look numbers index the animation tables and may hold any
// value from the wire; those outside a table draw nothing.
struct Actor {
  int64_t X = 0, Y = 0;        // tile
  int64_t OffX = 0, OffY = 0;  // pixels of its walk between tiles
  int64_t Heading = 3;         // 1 north, 2 east, 3 south, 4 west; anything else draws as 3
  int64_t Walk = 0;            // walk counter; 0 when standing
  int64_t Body = 0, Head = 0, Helmet = 0, Weapon = 0, Shield = 0;
  int64_t FX = 0;  // effect number, 0 none
  int64_t FXTicks = 0;
  bool Invisible = false;
  float Fade = 0;  // 0: none
  std::span<const Aura> Auras;
  std::string_view Name, Guild;
  Rgba NameColor;
};

struct ViewSize {
  int64_t Cols = 0, Rows = 0;
  friend bool operator==(ViewSize, ViewSize) = default;
};

struct View {
  const content::Shared* Shared = nullptr;
  const grid::Grid* Grid = nullptr;  // Build draws nothing without one
  int64_t X = 0, Y = 0;              // the camera tile
  int64_t OffX = 0, OffY = 0;        // pixels added to the camera (smooth walking)
  int64_t Tick = 0;                  // animation tick of ground graphics, items and particles
  std::span<const Actor> Actors;
  std::span<const Item> Items;
  std::span<const GroundAura> Auras;
  std::optional<Aura> Weather;
  std::span<const Point> WeatherAt;  // view points where the weather is drawn
  int64_t Cols = 0, Rows = 0;        // below 1: the grid's shape's view, else 17 x 13

  // The view in tiles by the rule above.
  ViewSize Size() const;
  // The view in pixels.
  ViewSize Pixels() const {
    const ViewSize s = Size();
    return {text::SatMul(s.Cols, kTile), text::SatMul(s.Rows, kTile)};
  }
  // The view position of a tile's top-left corner.
  Point ScreenOf(int64_t x, int64_t y) const;
};

}  // namespace tarvik::scene
