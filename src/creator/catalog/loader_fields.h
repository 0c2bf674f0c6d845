// The keys and value types of a loader's record, walked through its field list: what the
// catalogue's rows are held against. Types read as the catalogue writes them: "int", "float",
// "bool", "string", "table", "any", "[]T", "[][]T", "map[string]T"; a map's entries are the
// key "*", a list of records takes its records' keys under its own name.
#pragma once

#include <array>
#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/fields/fields.h"
#include "foundation/json/value.h"
#include "model/uilayout/values.h"

namespace tarvik::catalog {

using KeyTypes = std::map<std::string, std::string>;

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Item = T;
};
template <class T, size_t N>
struct IsVector<std::array<T, N>> : std::true_type {
  using Item = T;
};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {
  using Value = V;
};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Value = T;
};

// A record of either field list: the common one, or the interface files' with a script name
// beside each key and embedded records.
struct ProbeBoth {
  template <class M>
  constexpr int operator()(std::string_view, M, fields::Flags = fields::kNone) const {
    return 0;
  }
  template <class M>
  constexpr int operator()(std::string_view, std::string_view, M) const {
    return 0;
  }
  template <class M>
  constexpr int Embed(M) const {
    return 0;
  }
};
template <class T>
concept AnyRecord = std::is_class_v<T> && requires(ProbeBoth& p) { T::Fields(p); };

template <class T>
std::string typeName() {
  if constexpr (IsOptional<T>::value) {
    return typeName<typename IsOptional<T>::Value>();
  } else if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (std::is_floating_point_v<T>) {
    return "float";
  } else if constexpr (std::is_same_v<T, std::string> || fields::NamedEnum<T>) {
    return "string";
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return "int";
  } else if constexpr (std::is_same_v<T, json::Value>) {
    return "any";
  } else if constexpr (std::is_same_v<T, uilayout::Area>) {
    return "[]int";  // the file writes an area as its four numbers
  } else if constexpr (IsVector<T>::value) {
    return "[]" + typeName<typename IsVector<T>::Item>();
  } else if constexpr (IsMap<T>::value) {
    return "map[string]" + typeName<typename IsMap<T>::Value>();
  } else if constexpr (AnyRecord<T>) {
    return "table";
  } else {
    return "?";
  }
}

template <class T>
void walk(const std::string& prefix, KeyTypes& out);

template <class T>
void walkValue(const std::string& key, KeyTypes& out) {
  if constexpr (IsOptional<T>::value) {
    walkValue<typename IsOptional<T>::Value>(key, out);
  } else if constexpr (IsVector<T>::value) {
    using Item = typename IsVector<T>::Item;
    if constexpr (AnyRecord<Item>) walk<Item>(key + ".", out);
  } else if constexpr (IsMap<T>::value) {
    using V = typename IsMap<T>::Value;
    out[key + ".*"] = typeName<V>();
    walkValue<V>(key + ".*", out);
  } else if constexpr (AnyRecord<T>) {
    walk<T>(key + ".", out);
  }
}

template <class T>
struct Walker {
  const std::string& prefix;
  KeyTypes& out;
  template <class M>
  int field(std::string_view name, M member) const {
    using Value = std::remove_cvref_t<decltype(std::declval<T&>().*member)>;
    const std::string key = prefix + std::string(name);
    out[key] = typeName<Value>();
    walkValue<Value>(key, out);
    return 0;
  }
  template <class M>
  int operator()(std::string_view name, M member, fields::Flags = fields::kNone) const {
    return field(name, member);
  }
  template <class M>
  int operator()(std::string_view name, std::string_view, M member) const {
    return field(name, member);
  }
  template <class M>
  int Embed(M member) const {
    using Value = std::remove_cvref_t<decltype(std::declval<T&>().*member)>;
    walk<Value>(prefix, out);
    return 0;
  }
};

template <class T>
void walk(const std::string& prefix, KeyTypes& out) {
  Walker<T> walker{prefix, out};
  (void)T::Fields(walker);
}

}  // namespace detail

template <class T>
KeyTypes KeyTypesOf() {
  KeyTypes out;
  detail::walk<T>("", out);
  return out;
}

}  // namespace tarvik::catalog
