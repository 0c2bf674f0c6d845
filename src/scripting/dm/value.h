// Values held by the tree: property values, attribute values and the arguments of signal firings.
// One variant over the value types, instance references, and script values that the runtime
// passes through unchanged (tables, functions, signal objects) as opaque Foreign objects, so
// this library needs no script engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "scripting/dm/enums.h"
#include "scripting/dm/values.h"

namespace tarvik::dm {

class Instance;
using InstanceRef = std::shared_ptr<Instance>;

// A value of the script engine kept alive on the host side. The runtime derives from it.
class Foreign {
 public:
  virtual ~Foreign() = default;
  // What typeof gives for it ("table", "function", "RBXScriptSignal", ...).
  virtual std::string_view TypeName() const = 0;
};
using ForeignRef = std::shared_ptr<const Foreign>;

// Nothing: an absent value, nil to scripts.
struct Nothing {
  friend bool operator==(Nothing, Nothing) { return true; }
};

using Value = std::variant<Nothing, bool, double, std::string, UDim, UDim2, Vector2, Color3, Rect, EnumItem,
                           TweenInfo, InstanceRef, ForeignRef>;
using Args = std::vector<Value>;

// What a property holds; the numbers are fixed.
enum class Kind : uint8_t {
  Text = 0,
  Number = 1,
  Integer = 2,  // a number with no fraction, saturated into the int64_t range
  Bool = 3,
  UDim = 4,
  UDim2 = 5,
  Vector2 = 6,
  Color3 = 7,
  Rect = 8,
  Enum = 9,
  Instance = 10,
  Content = 11,  // a text naming an image or sound
};

// The type name that typeof reports for the value ("nil", "number", "UDim2", "Instance", ...).
std::string_view TypeName(const Value& value);
// Same alternative and equal: instances and foreign values by identity, numbers as numbers.
bool Same(const Value& a, const Value& b);

inline bool IsNothing(const Value& value) { return std::holds_alternative<Nothing>(value); }
// The instance held, or null.
Instance* AsInstance(const Value& value);

}  // namespace tarvik::dm
