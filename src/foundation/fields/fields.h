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
// visitor(name, member pointer[, flags]) for each field in declaration order. Names are the keys
// of text formats; the wire protocol walks the same list positionally. Flags that a codec has no
// use for are ignored by it.
#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

namespace tarvik::fields {

enum Flags : uint32_t {
  kNone = 0,
  // Writing, when to leave the key out (the default is to always write it, an absent list or
  // object then as null):
  kOmitZero = 1u << 0,     // 0, false or the empty text
  kOmitEmpty = 1u << 1,    // an absent or empty list or object, or an absent optional
  kOmitAbsent = 1u << 2,   // an absent optional record
  kOmitAllZero = 1u << 3,  // a nested record whose every field is zero or absent
  // Reading:
  kRequired = 1u << 8,  // a missing key is an error
};

constexpr Flags operator|(Flags a, Flags b) { return static_cast<Flags>(uint32_t(a) | uint32_t(b)); }
constexpr bool Has(Flags set, Flags flag) { return (uint32_t(set) & uint32_t(flag)) != 0; }

// A record that lists its fields.
template <class T>
concept Record = requires(T& value) {
  { T::Fields };
};

}  // namespace tarvik::fields
