/*
 * Turns a Value into the kind that a Prop declares, or explains why it does not fit. Coerce passes
 * both to convert, which switches on the property's kind and leaves enum properties to enumValue.
 * These helpers report a mismatch as an empty optional, and Coerce alone words the error. No state
 * is kept between calls.
 */
#include "scripting/dm/coerce.h"

#include <array>

#include "foundation/text/floats.h"
#include "scripting/dm/numbers.h"

namespace tarvik::dm {
namespace {

// Indexed by the numeric value of Kind, so the order here has to follow that enum. Enum properties
// do not use the table, because Coerce builds their text from prop.Enum.
constexpr std::array<std::string_view, 12> kExpected = {"string", "number", "int",      "bool",
                                                        "UDim",   "UDim2",  "Vector2",  "Color3",
                                                        "Rect",   "",       "Instance", "string"};

template <class T>
std::optional<Value> exactly(const Value& value) {
  if (std::holds_alternative<T>(value)) return value;
  return std::nullopt;
}

std::optional<Value> enumValue(const Prop& prop, const Value& value) {
  const EnumType* type = FindEnum(prop.Enum);
  if (!type) return std::nullopt;
  if (const auto* item = std::get_if<EnumItem>(&value)) {
    // Comparing addresses is enough because FindEnum returns pointers into one static table. An
    // item of another enum is refused even if its position would fit.
    if (item->Type() == type) return value;
    return std::nullopt;
  }
  if (const double* number = std::get_if<double>(&value)) {
    // The position must exist: TextXAlignment has 0 to 2, so 3 is refused.
    if (auto item = ItemAt(*type, ToInt64(*number))) return Value(*item);
    return std::nullopt;
  }
  if (const auto* name = std::get_if<std::string>(&value)) {
    if (auto item = FindItem(*type, *name)) return Value(*item);
  }
  return std::nullopt;
}

std::optional<Value> convert(const Prop& prop, const Value& value) {
  switch (prop.Kind) {
    case Kind::Text:
    case Kind::Content:
      if (const double* number = std::get_if<double>(&value)) return Value(text::FormatLuau(*number));
      return exactly<std::string>(value);
    case Kind::Number:
      return exactly<double>(value);
    case Kind::Integer:
      if (const double* number = std::get_if<double>(&value)) return Value(Truncate(*number));
      return std::nullopt;
    case Kind::Bool:
      return exactly<bool>(value);
    case Kind::UDim:
      return exactly<UDim>(value);
    case Kind::UDim2:
      return exactly<UDim2>(value);
    case Kind::Vector2:
      return exactly<Vector2>(value);
    case Kind::Color3:
      return exactly<Color3>(value);
    case Kind::Rect:
      return exactly<Rect>(value);
    case Kind::Enum:
      return enumValue(prop, value);
    case Kind::Instance:
      // Nothing is a valid value here, and is how an instance property is emptied.
      if (IsNothing(value)) return value;
      if (AsInstance(value)) return value;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

Result<Value> Coerce(const Prop& prop, const Value& value) {
  if (auto converted = convert(prop, value)) return std::move(*converted);
  const auto index = static_cast<size_t>(prop.Kind);
  // A kind beyond the table gives an empty name instead of a read past its end.
  const std::string expected = prop.Kind == Kind::Enum
                                   ? "Enum." + prop.Enum
                                   : std::string(index < kExpected.size() ? kExpected[index] : "");
  return Fail("invalid value for {} ({} expected, got {})", prop.Name, expected, TypeName(value));
}

}  // namespace tarvik::dm
