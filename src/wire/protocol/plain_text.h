// The plain text form of wire values, for logs and record dumps: a record as its values in
// braces, a list as its elements in brackets, separated by single spaces; texts as they are.
#pragma once

#include <string>
#include <type_traits>

#include <fmt/format.h>

#include "wire/protocol/walk.h"

namespace tarvik::protocol::plain {

template <class T>
void Append(std::string& out, const T& value);

template <class R>
struct AppendVisitor {
  std::string& out;
  const R& record;
  bool first = true;
  template <class M>
  void operator()(std::string_view, M R::* member, auto...) {
    if (!first) out += ' ';
    first = false;
    Append(out, record.*member);
  }
};

template <class T>
void Append(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    out += fmt::to_string(+value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out += value;
  } else if constexpr (walk::IsVector<T>::value || walk::IsArray<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& element : value) {
      if (!first) out += ' ';
      first = false;
      Append(out, element);
    }
    out += ']';
  } else {
    out += '{';
    AppendVisitor<T> visitor{out, value};
    T::Fields(visitor);
    out += '}';
  }
}

}  // namespace tarvik::protocol::plain
