// Reading GUI properties for layout, painting and input: a property is taken only when it holds
// the expected type, anything else (a missing property included) reads as that type's zero.
#pragma once
#include <string>
#include <string_view>
#include <variant>

#include "scripting/dm/instance.h"
#include "scripting/dm/keys.h"

namespace tarvik::dmgui::read {

inline const dm::Value* Raw(const dm::Instance& in, dm::Key name) { return in.Read(name); }

template <class T>
T Get(const dm::Instance& in, dm::Key name) {
  const dm::Value* v = Raw(in, name);
  const T* t = v ? std::get_if<T>(v) : nullptr;
  return t ? *t : T{};
}

inline double Num(const dm::Instance& in, dm::Key name) { return Get<double>(in, name); }
inline bool Flag(const dm::Instance& in, dm::Key name) { return Get<bool>(in, name); }

inline std::string_view Str(const dm::Instance& in, dm::Key name) {
  const dm::Value* v = Raw(in, name);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? std::string_view(*s) : std::string_view();
}

// The enum item's name, or empty.
inline std::string_view Item(const dm::Instance& in, dm::Key name) {
  const dm::Value* v = Raw(in, name);
  const dm::EnumItem* e = v ? std::get_if<dm::EnumItem>(v) : nullptr;
  return e ? e->Name() : std::string_view();
}

inline bool Has(const dm::Instance& in, dm::Key name) { return in.GetClass().FindProp(name) != nullptr; }

}  // namespace tarvik::dmgui::read
