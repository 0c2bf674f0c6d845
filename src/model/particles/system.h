// A particle system as a game describes it (one entry of shared/particles.json): how many
// particles, where they spawn, how they move, turn and fall, how long they and their emitter live.
// Keys other than name, particles and graphics are written exactly as the field names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/fields/fields.h"
#include "model/world/place.h"

namespace tarvik::particles {

struct ParticleSystem {
  std::string Name;
  int64_t Particles = 0;                   // below 0 counts as 0
  std::vector<int64_t> Graphics;           // a particle picks one at random
  int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // spawn box, pixels from the emitter's point
  int64_t Angle = 0;                       // kept and written, not used
  int64_t VX1 = 0, VX2 = 0, VY1 = 0, VY2 = 0;
  world::Range Life;     // a particle's life in moves
  int64_t Friction = 0;  // divisor of the speed each move; 0: particles stay put
  bool Spin = false;
  double SpinLow = 0, SpinHigh = 0;
  bool Additive = false;
  bool Gravity = false;
  int64_t GravityStrength = 0;
  int64_t BounceStrength = 0;  // the y speed a particle gets below the emitter's point
  bool MoveX = false, MoveY = false;
  int64_t MX1 = 0, MX2 = 0, MY1 = 0, MY2 = 0;
  double Speed = 0;                 // the emitter's threshold between moves
  int64_t LifeCounter = 0;          // moves an emitter runs by default; 0: stopped from the start
  std::array<uint32_t, 4> Tints{};  // 0 is white
  int64_t ResizeW = 0, ResizeH = 0;

  static constexpr auto Fields(auto& f) {
    using S = ParticleSystem;
    using fields::kOmitZero;
    return f("name", &S::Name, kOmitZero), f("particles", &S::Particles), f("graphics", &S::Graphics),
           f("X1", &S::X1), f("Y1", &S::Y1), f("X2", &S::X2), f("Y2", &S::Y2), f("Angle", &S::Angle),
           f("VX1", &S::VX1), f("VX2", &S::VX2), f("VY1", &S::VY1), f("VY2", &S::VY2), f("Life", &S::Life),
           f("Friction", &S::Friction), f("Spin", &S::Spin), f("SpinLow", &S::SpinLow),
           f("SpinHigh", &S::SpinHigh), f("Additive", &S::Additive), f("Gravity", &S::Gravity),
           f("GravityStrength", &S::GravityStrength), f("BounceStrength", &S::BounceStrength),
           f("MoveX", &S::MoveX), f("MoveY", &S::MoveY), f("MX1", &S::MX1), f("MX2", &S::MX2),
           f("MY1", &S::MY1), f("MY2", &S::MY2), f("Speed", &S::Speed), f("LifeCounter", &S::LifeCounter),
           f("Tints", &S::Tints), f("ResizeW", &S::ResizeW, kOmitZero), f("ResizeH", &S::ResizeH, kOmitZero);
  }
};

}  // namespace tarvik::particles
