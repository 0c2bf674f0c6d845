#include "model/particles/emitter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/text/numbers.h"

namespace tarvik::particles {
namespace {

constexpr double kCounterStep = 0.6;
constexpr double kSpinDivisor = 5;
constexpr double kFullTurn = 360;
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Doubles from this magnitude on are integers already.
constexpr double kIntegral = 4503599627370496.0;  // 2^52

// The nearest integer, halves going to the even neighbour, whatever the rounding mode; NaN gives 0
// and values beyond the integer range saturate (numbers from the system reach integer arithmetic).
int64_t nearest(double v) {
  if (std::isnan(v)) return 0;
  if (!(std::abs(v) < kIntegral)) {
    if (v >= 9223372036854775807.0) return kMax;
    if (v <= -9223372036854775808.0) return kMin;
    return static_cast<int64_t>(v);
  }
  int64_t i = static_cast<int64_t>(v);  // towards zero
  const double rest = v - static_cast<double>(i);
  const bool odd = (i & 1) != 0;
  if (rest > 0.5 || (rest == 0.5 && odd)) ++i;
  if (rest < -0.5 || (rest == -0.5 && odd)) --i;
  return i;
}

// Truncating towards zero; the one quotient that overflows (the minimum by -1) saturates.
int64_t divide(int64_t a, int64_t b) { return b == -1 ? (a == kMin ? kMax : -a) : a / b; }

double roll(double a, double b, double dice) { return a + dice * (b - a); }

}  // namespace

Emitter::Emitter(ParticleSystem system, int64_t life, clock::Random& dice)
    : sys_(std::move(system)), dice_(&dice) {
  parts_.resize(size_t(std::clamp<int64_t>(sys_.Particles, 0, kMaxParticles)));
  left_ = life != 0 ? life : sys_.LifeCounter;
  stopped_ = left_ == 0;
  spinLow_ = nearest(sys_.SpinLow);
  spinHigh_ = nearest(sys_.SpinHigh);
}

void Emitter::Step() {
  counter_ += kCounterStep;
  if (counter_ <= sys_.Speed) return;
  counter_ = 0;
  for (Slot& p : parts_) move(p);
  if (left_ > 0) {
    --left_;
    if (left_ == 0) stopped_ = true;
  }
}

bool Emitter::Done() const {
  return stopped_ && std::all_of(parts_.begin(), parts_.end(), [](const Slot& p) { return p.graphic == 0; });
}

std::vector<Particle> Emitter::Particles() const {
  std::vector<Particle> visible;
  Particles(visible);
  return visible;
}

void Emitter::Particles(std::vector<Particle>& into) const {
  into.clear();
  for (const Slot& p : parts_) {
    if (p.graphic != 0) into.push_back({p.x, p.y, p.graphic, p.angle});
  }
}

int64_t Emitter::rollNearest(int64_t a, int64_t b) {
  return nearest(roll(double(a), double(b), dice_->Next()));
}

void Emitter::respawn(Slot& p) {
  if (const size_t n = sys_.Graphics.size(); n > 0) {
    const int64_t k = nearest(dice_->Next() * double(n - 1) + 1);
    p.graphic = sys_.Graphics[size_t(std::clamp<int64_t>(k, 1, int64_t(n)) - 1)];
  }
  p.x = rollNearest(sys_.X1, sys_.X2);
  p.y = rollNearest(sys_.Y1, sys_.Y2);
  p.vx = rollNearest(sys_.VX1, sys_.VX2);
  p.vy = rollNearest(sys_.VY1, sys_.VY2);
  p.life = rollNearest(sys_.Life.Min, sys_.Life.Max);
}

void Emitter::move(Slot& p) {
  if (p.life == 0 && !stopped_) {
    respawn(p);
  } else {
    // Once stopped, a particle at the end of its life vanishes. One spawned with a life below 0
    // would otherwise count down for ever and keep its emitter from being done.
    if (stopped_ && p.life <= 0) p.graphic = 0;
    if (sys_.Gravity) {
      p.vy = text::SatAdd(p.vy, sys_.GravityStrength);
      if (p.y > 0) p.vy = sys_.BounceStrength;
    }
    if (sys_.Spin) {
      const int64_t r = rollNearest(spinLow_, spinHigh_);
      const double turned = double(r) / kSpinDivisor + p.angle;
      // fmod leaves anything inside one turn as it is; skipping it saves most of a move's time.
      p.angle = std::abs(turned) < kFullTurn ? turned : std::fmod(turned, kFullTurn);
    }
    if (sys_.MoveX) p.vx = rollNearest(sys_.MX1, sys_.MX2);
    if (sys_.MoveY) p.vy = rollNearest(sys_.MY1, sys_.MY2);
  }
  if (sys_.Friction != 0) {
    p.x = text::SatAdd(p.x, divide(p.vx, sys_.Friction));
    p.y = text::SatAdd(p.y, divide(p.vy, sys_.Friction));
  }
  if (p.life != kMin) --p.life;
}

}  // namespace tarvik::particles
