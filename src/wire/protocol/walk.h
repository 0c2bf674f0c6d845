// The field walk: a thin template that visits a record's fields in declaration order and hands
// each value to the writer or reader. Only the modules that list kinds include it, so the walk
// of each kind is compiled once.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "wire/protocol/registry.h"
#include "wire/protocol/wire_io.h"

namespace tarvik::protocol::walk {

template <class T>
inline constexpr bool kUnsupported = false;

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class E, size_t N>
struct IsArray<std::array<E, N>> : std::true_type {};

template <class T>
void Write(Writer& out, const T& value);
template <class T>
void Read(Reader& in, T& value);

// The fewest bytes a value of T takes on the wire; a list's count is checked against it so that
// nothing is reserved for elements that cannot be there.
template <class T>
constexpr size_t MinSize();

template <class R>
struct SizeVisitor {
  size_t total = 0;
  template <class M>
  constexpr void operator()(std::string_view, M R::*, auto...) {
    total += MinSize<M>();
  }
};

template <class T>
constexpr size_t MinSize() {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, uint8_t>) {
    return 1;
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    return 2;
  } else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t>) {
    return 4;
  } else if constexpr (std::is_same_v<T, std::string> || IsVector<T>::value) {
    return MinSize<uint16_t>();  // an empty one is its count alone
  } else if constexpr (IsArray<T>::value) {
    return std::tuple_size_v<T> * MinSize<typename T::value_type>();
  } else if constexpr (WireRecord<T>) {
    SizeVisitor<T> visitor;
    T::Fields(visitor);
    return visitor.total;
  } else {
    static_assert(kUnsupported<T>, "unsupported type: no wire form");
    return 0;
  }
}

template <class R>
struct WriteVisitor {
  Writer& out;
  const R& record;
  template <class M>
  void operator()(std::string_view, M R::* member, auto...) {
    Write(out, record.*member);
  }
};

template <class R>
struct ReadVisitor {
  Reader& in;
  R& record;
  template <class M>
  void operator()(std::string_view, M R::* member, auto...) {
    Read(in, record.*member);
  }
};

template <class T>
void Write(Writer& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out.Bool(value);
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    out.U8(value);
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    out.U16(value);
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    out.U32(value);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    out.I32(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out.Text(value);
  } else if constexpr (std::is_same_v<T, Bytes>) {
    out.ByteString(value);
  } else if constexpr (std::is_same_v<T, Hash>) {
    out.Raw(value.data(), value.size());
  } else if constexpr (IsArray<T>::value) {
    for (const auto& element : value) Write(out, element);
  } else if constexpr (IsVector<T>::value) {
    if (!out.Count(value.size())) return;
    for (const auto& element : value) {
      Write(out, element);
      if (!out.Ok()) return;
    }
  } else if constexpr (WireRecord<T>) {
    WriteVisitor<T> visitor{out, value};
    T::Fields(visitor);
  } else {
    static_assert(kUnsupported<T>, "unsupported type: no wire form");
  }
}

template <class T>
void Read(Reader& in, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    value = in.Bool();
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    value = in.U8();
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    value = in.U16();
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    value = in.U32();
  } else if constexpr (std::is_same_v<T, int32_t>) {
    value = in.I32();
  } else if constexpr (std::is_same_v<T, std::string>) {
    in.Text(value);
  } else if constexpr (std::is_same_v<T, Bytes>) {
    in.ByteString(value);
  } else if constexpr (std::is_same_v<T, Hash>) {
    in.Raw(value.data(), value.size());
  } else if constexpr (IsArray<T>::value) {
    for (auto& element : value) Read(in, element);
  } else if constexpr (IsVector<T>::value) {
    const size_t count = in.Count();
    if (count == 0) return;
    // Reserve only what the remaining bytes can hold: the count itself is unchecked input.
    constexpr size_t kLeast = MinSize<typename T::value_type>();
    static_assert(kLeast > 0);
    value.reserve(std::min(count, in.Remaining() / kLeast));
    for (size_t i = 0; i < count && in.Ok(); ++i) Read(in, value.emplace_back());
  } else if constexpr (WireRecord<T>) {
    ReadVisitor<T> visitor{in, value};
    T::Fields(visitor);
  } else {
    static_assert(kUnsupported<T>, "unsupported type: no wire form");
  }
}

template <MessageRecord T>
constexpr Kind KindOf() {
  return Kind{
      &detail::kMeta<T>,
      [](const void* record, Writer& out) { Write(out, *static_cast<const T*>(record)); },
      [](Reader& in) -> void* {
        auto* record = new T{};
        Read(in, *record);
        in.Finish();
        if (in.Ok()) return record;
        delete record;
        return nullptr;
      },
  };
}

// The rows of a group of kinds, for the module that declares them.
template <MessageRecord... T>
inline constexpr std::array<Kind, sizeof...(T)> kKinds{KindOf<T>()...};

}  // namespace tarvik::protocol::walk
