// A source of chance for games and effects: uniformly distributed doubles in [0, 1). It is not
// for secrets (crypto/random.h is). A seeded source repeats its sequence exactly, so that tests
// and recordings can replay what a run drew.
#pragma once

#include <array>
#include <cstdint>

namespace tarvik::clock {

class Random {
 public:
  virtual ~Random() = default;
  // A double in [0, 1), each of the 2^53 multiples of 2^-53 equally likely.
  virtual double Next() = 0;
};

// xoshiro256** seeded through splitmix64: fast, small state, and good enough for dice.
class SeededRandom final : public Random {
 public:
  explicit SeededRandom(uint64_t seed);
  double Next() override;
  uint64_t NextBits();  // 64 uniformly distributed bits

 private:
  std::array<uint64_t, 4> state_;
};

}  // namespace tarvik::clock
