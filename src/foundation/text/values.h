// Values in the plain form that messages print them in (the %v and %+v of message texts):
//
//   Plain(3.0)                      3
//   Plain(std::vector{1.0, 2.5})    [1 2.5]
//   Plain(place)                    {3 50 50}
//   Named(place)                    {Map:3 X:50 Y:50}
//
// Texts print as they are, floats by FormatG (1e+06), booleans as true and false, named enums by
// name, durations as 1m0s, times in RFC 3339, lists in brackets and maps as map[k:v k:v] with
// their keys in order. An absent optional prints <nil>, a present one its value. In Named, a
// record's fields are named by their key with the first letter in upper case (map becomes Map),
// which is how the record itself names them.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/fields/fields.h"
#include "foundation/text/floats.h"
#include "foundation/text/times.h"

namespace tarvik::text {

template <class T>
void AppendPlain(std::string& out, const T& value, bool named = false);

template <class T>
std::string Plain(const T& value) {
  std::string out;
  AppendPlain(out, value);
  return out;
}

template <class T>
std::string Named(const T& value) {
  std::string out;
  AppendPlain(out, value, true);
  return out;
}

// For fmt: Errorf("at {}", text::V(place)) and Errorf("at {}", text::PlusV(place)).
template <class T>
struct V {
  const T& Value;
};
template <class T>
struct PlusV {
  const T& Value;
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T, size_t N>
struct IsVector<std::array<T, N>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class T, class C, class A>
struct IsMap<std::map<K, T, C, A>> : std::true_type {};

template <class T>
struct IsDuration : std::false_type {};
template <class R, class P>
struct IsDuration<std::chrono::duration<R, P>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

void appendFieldName(std::string& out, std::string_view key);

}  // namespace detail

template <class T>
void AppendPlain(std::string& out, const T& value, bool named) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_enum_v<T>) {
    if constexpr (fields::NamedEnum<T>) {
      out += fields::NameOf(value);
    } else {
      out += std::to_string(static_cast<std::underlying_type_t<T>>(value));
    }
  } else if constexpr (std::is_integral_v<T>) {
    out += std::to_string(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    out += FormatG(value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out += std::string_view(value);
  } else if constexpr (detail::IsDuration<T>::value) {
    out += FormatDuration(std::chrono::duration_cast<Duration>(value));
  } else if constexpr (std::is_same_v<T, Time>) {
    out += Rfc3339(value);
  } else if constexpr (detail::IsOptional<T>::value) {
    if (value) {
      AppendPlain(out, *value, named);
    } else {
      out += "<nil>";
    }
  } else if constexpr (detail::IsVector<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ' ';
      first = false;
      AppendPlain(out, item, named);
    }
    out += ']';
  } else if constexpr (detail::IsMap<T>::value) {
    out += "map[";
    bool first = true;
    for (const auto& [key, item] : value) {
      if (!first) out += ' ';
      first = false;
      AppendPlain(out, key, named);
      out += ':';
      AppendPlain(out, item, named);
    }
    out += ']';
  } else if constexpr (fields::Record<T>) {
    out += '{';
    bool first = true;
    fields::ForEachField<T>([&](std::string_view name, auto member, fields::Flags) {
      if (!first) out += ' ';
      first = false;
      if (named) {
        detail::appendFieldName(out, name);
        out += ':';
      }
      AppendPlain(out, value.*member, named);
    });
    out += '}';
  } else {
    static_assert(sizeof(T) == 0, "no plain form for this type");
  }
}

}  // namespace tarvik::text

template <class T>
struct fmt::formatter<tarvik::text::V<T>> {
  constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
  template <class Context>
  auto format(const tarvik::text::V<T>& v, Context& ctx) const {
    const std::string text = tarvik::text::Plain(v.Value);
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};

template <class T>
struct fmt::formatter<tarvik::text::PlusV<T>> {
  constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
  template <class Context>
  auto format(const tarvik::text::PlusV<T>& v, Context& ctx) const {
    const std::string text = tarvik::text::Named(v.Value);
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};
