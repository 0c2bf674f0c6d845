// An emitter runs one particle system: a fixed set of particles that spawn at random inside the
// system's box, move tick by tick, and die and respawn until the emitter stops; then they vanish
// one by one. Positions are pixels from the emitter's point, which the caller places.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/clock/random.h"
#include "model/particles/system.h"

namespace tarvik::particles {

// The slot count comes from downloaded content: more than this is not allocated.
inline constexpr int64_t kMaxParticles = 10000;

// What drawing receives of a visible particle.
struct Particle {
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Graphic = 0;
  double Angle = 0;  // degrees
  friend bool operator==(const Particle&, const Particle&) = default;
};

class Emitter {
 public:
  // Life 0 takes the system's LifeCounter; an effective life of 0 starts stopped, a negative one
  // runs until Stop. Callers may adjust the system before handing it over. The random source is
  // the game's, and outlives its emitters.
  Emitter(ParticleSystem system, int64_t life, clock::Random& dice);

  // One frame tick. Allocates nothing.
  void Step();
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }
  // Stopped, with every particle gone; the emitter can then be dropped.
  bool Done() const;
  // The visible particles, in slot order.
  std::vector<Particle> Particles() const;
  // The same into a list the caller keeps, replacing its contents: no allocation once it has
  // grown to the slot count.
  void Particles(std::vector<Particle>& into) const;
  const ParticleSystem& System() const { return sys_; }

 private:
  struct Slot {
    int64_t x = 0, y = 0, vx = 0, vy = 0;
    double angle = 0;
    int64_t life = 0;
    int64_t graphic = 0;  // 0: invisible
  };

  void move(Slot& p);
  void respawn(Slot& p);
  int64_t rollNearest(int64_t a, int64_t b);

  ParticleSystem sys_;
  clock::Random* dice_;
  std::vector<Slot> parts_;
  double counter_ = 0;
  bool stopped_ = false;
  int64_t left_ = 0;
  int64_t spinLow_ = 0;  // the system's spin range, taken to integers once
  int64_t spinHigh_ = 0;
};

}  // namespace tarvik::particles
