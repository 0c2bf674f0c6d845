// How a record lists its fields, once, for every codec that walks it (JSON, TOML, the wire
// protocol). A record declares
//
//   struct Spawn {
//     int Map = 0;
//     std::optional<int> Radius;  // absent: anywhere on the map
//     static constexpr auto Fields(auto& f) {
//       return f("map", &Spawn::Map), f("radius", &Spawn::Radius, fields::kOmitEmpty);
//     }
//   };
//
// and a codec calls T::Fields(visitor), where the visitor is called as
// visitor(name, member pointer[, flags]) for each field in declaration order and returns any
// value (the commas only sequence the calls). Names are the keys of text formats; the wire
// protocol walks the same list positionally. Flags that a codec has no use for are ignored by it.
//
// An enum is written by name when it has a table, found by argument-dependent lookup beside it:
//
//   enum class Tone { Info, Warning };
//   constexpr auto EnumNames(Tone) {
//     return std::array{fields::EnumName{Tone::Info, "info"}, fields::EnumName{Tone::Warning, "warning"}};
//   }
//
// and as its number otherwise.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvik::fields {

enum Flags : uint32_t {
  kNone = 0,
  // Writing: when to leave the key out. The default is to always write it; an absent optional
  // is then written as null. Every omission flag leaves out a value that is zero, empty or
  // absent (false, 0, "", an empty list, map or byte string, the zero time, a zero duration, an
  // absent optional); the four names tell a reader what kind of field it is. A nested record
  // (not optional) is left out only under kOmitAllZero, when every one of its fields is zero,
  // empty or absent.
  kOmitZero = 1u << 0,     // 0, false or the empty text
  kOmitEmpty = 1u << 1,    // an absent or empty list or object, or an absent optional
  kOmitAbsent = 1u << 2,   // an absent optional record
  kOmitAllZero = 1u << 3,  // a nested record whose every field is zero or absent
  // Reading:
  kRequired = 1u << 8,  // a missing key is an error
};

inline constexpr Flags kOmitAny = Flags(kOmitZero | kOmitEmpty | kOmitAbsent | kOmitAllZero);

constexpr Flags operator|(Flags a, Flags b) { return static_cast<Flags>(uint32_t(a) | uint32_t(b)); }
constexpr bool Has(Flags set, Flags flag) { return (uint32_t(set) & uint32_t(flag)) != 0; }

// A visitor that accepts every field, for testing whether a type lists its fields.
struct AnyField {
  template <class M>
  constexpr int operator()(std::string_view, M, Flags = kNone) const {
    return 0;
  }
};

// A record that lists its fields.
template <class T>
concept Record = std::is_class_v<T> && requires(AnyField& f) { T::Fields(f); };

namespace detail {
template <class F>
struct Visitor {
  F& fn;
  template <class M>
  constexpr int operator()(std::string_view name, M member, Flags flags = kNone) const {
    fn(name, member, flags);
    return 0;
  }
};
}  // namespace detail

// Calls fn(name, member pointer, flags) for each field of T, in order.
template <Record T, class F>
constexpr void ForEachField(F&& fn) {
  detail::Visitor<std::remove_reference_t<F>> visitor{fn};
  (void)T::Fields(visitor);
}

// One row of an enum's name table.
template <class E>
struct EnumName {
  E Value;
  std::string_view Name;
};
template <class E>
EnumName(E, const char*) -> EnumName<E>;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { EnumNames(e)[0].Name } -> std::convertible_to<std::string_view>;
};

// The name of an enum value, or empty when the table lacks it.
template <NamedEnum E>
constexpr std::string_view NameOf(E value) {
  for (const auto& row : EnumNames(E{}))
    if (row.Value == value) return row.Name;
  return {};
}
// The value with a name (exact match), if any.
template <NamedEnum E>
constexpr std::optional<E> EnumFrom(std::string_view name) {
  for (const auto& row : EnumNames(E{}))
    if (row.Name == name) return row.Value;
  return std::nullopt;
}

// A byte string: written in text formats as standard base64, not as a list of numbers.
using Bytes = std::vector<std::byte>;

}  // namespace tarvik::fields
