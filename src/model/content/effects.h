// What a map shows besides its tiles (one file per map in shared/effects): particle systems
// placed on tiles, which the client starts when the tile first comes into sight, and lights,
// which are kept and written but not drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/fields/fields.h"

namespace tarvik::content {

struct PlacedParticle {
  int64_t X = 0, Y = 0;  // tile
  int64_t Particle = 0;  // particle system number
  static constexpr auto Fields(auto& f) {
    return f("x", &PlacedParticle::X), f("y", &PlacedParticle::Y), f("particle", &PlacedParticle::Particle);
  }
};

struct Light {
  int64_t X = 0, Y = 0;  // tile
  uint32_t Color = 0;
  int64_t Range = 0;
  static constexpr auto Fields(auto& f) {
    return f("x", &Light::X), f("y", &Light::Y), f("color", &Light::Color), f("range", &Light::Range);
  }
};

struct MapEffects {
  std::vector<PlacedParticle> Particles;
  std::vector<Light> Lights;
  bool Empty() const { return Particles.empty() && Lights.empty(); }
  static constexpr auto Fields(auto& f) {
    return f("particles", &MapEffects::Particles, fields::kOmitEmpty),
           f("lights", &MapEffects::Lights, fields::kOmitEmpty);
  }
};

}  // namespace tarvik::content
