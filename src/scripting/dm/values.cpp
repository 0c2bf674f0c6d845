#include "scripting/dm/values.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "foundation/text/floats.h"
#include "scripting/dm/numbers.h"

namespace tarvik::dm {
namespace {

using text::G;

double lerp(double a, double b, double t) { return a + (b - a) * t; }

uint32_t channel(double c) {
  if (std::isnan(c)) c = 0;
  return static_cast<uint32_t>(std::round(std::clamp(c, 0.0, 1.0) * 255));
}

EnumItem itemOr(std::string_view enumName, double value, std::string_view fallback) {
  const EnumType* type = FindEnum(enumName);
  if (auto item = ItemAt(*type, ToInt64(value))) return *item;
  return MustItem(enumName, fallback);
}

}  // namespace

double Vector2::Magnitude() const { return std::hypot(X, Y); }
std::string Vector2::String() const { return fmt::format("{}, {}", G{X}, G{Y}); }
std::string UDim::String() const { return fmt::format("{}, {}", G{Scale}, G{Offset}); }

UDim2 UDim2::Lerp(const UDim2& goal, double t) const {
  return {{lerp(X.Scale, goal.X.Scale, t), lerp(X.Offset, goal.X.Offset, t)},
          {lerp(Y.Scale, goal.Y.Scale, t), lerp(Y.Offset, goal.Y.Offset, t)}};
}
std::string UDim2::String() const { return fmt::format("{{{}}}, {{{}}}", X.String(), Y.String()); }

uint32_t Color3::RGB() const { return channel(R) << 16 | channel(G) << 8 | channel(B); }
std::string Color3::String() const { return fmt::format("{}, {}, {}", text::G{R}, text::G{G}, text::G{B}); }

std::string Rect::String() const { return fmt::format("{}, {}", Min.String(), Max.String()); }

EnumItem TweenInfo::StyleItem() const { return itemOr("EasingStyle", Style, "Quad"); }
EnumItem TweenInfo::DirectionItem() const { return itemOr("EasingDirection", Direction, "Out"); }

}  // namespace tarvik::dm
