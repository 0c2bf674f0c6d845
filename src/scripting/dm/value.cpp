#include "scripting/dm/value.h"

namespace tarvik::dm {
namespace {

struct typeNamer {
  std::string_view operator()(const Nothing&) const { return "nil"; }
  std::string_view operator()(bool) const { return "boolean"; }
  std::string_view operator()(double) const { return "number"; }
  std::string_view operator()(const std::string&) const { return "string"; }
  std::string_view operator()(const UDim&) const { return "UDim"; }
  std::string_view operator()(const UDim2&) const { return "UDim2"; }
  std::string_view operator()(const Vector2&) const { return "Vector2"; }
  std::string_view operator()(const Color3&) const { return "Color3"; }
  std::string_view operator()(const Rect&) const { return "Rect"; }
  std::string_view operator()(const EnumItem&) const { return "EnumItem"; }
  std::string_view operator()(const TweenInfo&) const { return "TweenInfo"; }
  std::string_view operator()(const InstanceRef& ref) const { return ref ? "Instance" : "nil"; }
  std::string_view operator()(const ForeignRef& ref) const { return ref ? ref->TypeName() : "nil"; }
};

}  // namespace

std::string_view TypeName(const Value& value) { return std::visit(typeNamer{}, value); }

bool Same(const Value& a, const Value& b) { return a == b; }

Instance* AsInstance(const Value& value) {
  const auto* ref = std::get_if<InstanceRef>(&value);
  return ref ? ref->get() : nullptr;
}

}  // namespace tarvik::dm
