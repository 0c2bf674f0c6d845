/*
 * Computes the easing curves of tweens and blends two Values. EaseIn finds a style's curve by name
 * in kCurves, and Ease derives Out and InOut from that same curve, so a style needs one entry for
 * its three directions. Lerp picks the blend from the types that both Values hold. Nothing here
 * keeps state.
 */
#include "scripting/dm/easing.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tarvik::dm {
namespace {

constexpr double kPi = std::numbers::pi;

// Four parabolas of equal steepness, meeting at the height 1 where one bounce ends and the next
// begins. For t = 0.5 the second applies: u is about -0.04545, which gives 0.015625 + 0.75 =
// 0.765625.
double bounceOut(double t) {
  if (t < 0.36363636363636365) return t * (7.5625 * t);
  if (t < 0.7272727272727273) {
    const double u = t - 0.5454545454545454;
    return u * (7.5625 * u) + 0.75;
  }
  if (t < 0.9090909090909091) {
    const double u = t - 0.8181818181818182;
    return u * (7.5625 * u) + 0.9375;
  }
  const double u = t - 0.9545454545454546;
  return u * (7.5625 * u) + 0.984375;
}

struct Curve {
  std::string_view Name;
  double (*F)(double);
};

// Each curve is the In form, running from 0 at 0 to 1 at 1, up to rounding. Back dips below zero
// on the way, to about -0.088 at 0.5. Exponential singles out 0, where its power alone would give
// 2^-10. Circular needs x within [-1, 1], as the square root gives NaN beyond that.
constexpr std::array kCurves{
    Curve{"Linear", [](double x) { return x; }},
    Curve{"Sine", [](double x) { return 1 - std::cos(x * kPi * 0.5); }},
    Curve{"Back", [](double x) { return (x * 2.70158 - 1.70158) * (x * x); }},
    Curve{"Quad", [](double x) { return x * x; }},
    Curve{"Cubic", [](double x) { return x * x * x; }},
    Curve{"Quart", [](double x) { return x * x * x * x; }},
    Curve{"Quint", [](double x) { return x * x * x * x * x; }},
    Curve{"Exponential", [](double x) { return x == 0 ? 0.0 : std::pow(2.0, x * 10 - 10); }},
    Curve{"Circular", [](double x) { return 1 - std::sqrt(1 - x * x); }},
    Curve{"Elastic",
          [](double x) {
            // Pins both ends: at 0 the formula alone gives about -0.0005, so a tween would start
            // slightly off its first value.
            if (x == 0 || x == 1) return x;
            return -std::pow(2.0, x * 10 - 10) * std::sin((x * 10 - 10.75) * 2 * kPi / 3);
          }},
    Curve{"Bounce", [](double x) { return 1 - bounceOut(1 - x); }},
};

double lerp(double a, double b, double e) { return (b - a) * e + a; }
Vector2 lerp(Vector2 a, Vector2 b, double e) { return {lerp(a.X, b.X, e), lerp(a.Y, b.Y, e)}; }

struct lerper {
  double e;
  Value operator()(double a, double b) const { return lerp(a, b, e); }
  Value operator()(bool a, bool b) const { return e < 1 ? a : b; }
  Value operator()(const Vector2& a, const Vector2& b) const { return lerp(a, b, e); }
  Value operator()(const UDim& a, const UDim& b) const {
    return UDim{lerp(a.Scale, b.Scale, e), lerp(a.Offset, b.Offset, e)};
  }
  Value operator()(const UDim2& a, const UDim2& b) const { return a.Lerp(b, e); }
  Value operator()(const Color3& a, const Color3& b) const {
    return Color3{lerp(a.R, b.R, e), lerp(a.G, b.G, e), lerp(a.B, b.B, e)};
  }
  Value operator()(const Rect& a, const Rect& b) const {
    return Rect{lerp(a.Min, b.Min, e), lerp(a.Max, b.Max, e)};
  }
  // Catches pairs of different types and types that cannot be blended, such as strings. As an
  // exact match it beats the overloads above when they would need a conversion, so a number paired
  // with a boolean is not blended as two numbers.
  template <class A, class B>
  Value operator()(const A&, const B& b) const {
    return b;
  }
};

}  // namespace

double EaseIn(std::string_view style, double x) {
  for (const Curve& curve : kCurves) {
    if (curve.Name == style) return curve.F(x);
  }
  return x * x;
}

double Ease(std::string_view style, std::string_view direction, double x) {
  if (direction == "In") return EaseIn(style, x);
  if (direction == "InOut") {
    // Each half plays the curve at double speed and half height, the second one mirrored. With
    // Quad, 0.25 gives 0.5 * 0.5 * 0.5 = 0.125 and 0.75 gives 1 - 0.125 = 0.875.
    if (x < 0.5) return EaseIn(style, x + x) * 0.5;
    return 1 - EaseIn(style, (1 - x) * 2) * 0.5;
  }
  return 1 - EaseIn(style, 1 - x);
}

Value Lerp(const Value& a, const Value& b, double e) { return std::visit(lerper{e}, a, b); }

}  // namespace tarvik::dm
