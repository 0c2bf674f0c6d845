// The machinery under json.h, shared with the TOML reader: thin templates that map each field
// type onto the compiled writer (writer.h) and reader (reader.h). A record's fields become a
// table of type-erased descriptors built once per record type, so the walk over keys, flags
// and omission is compiled code, not a template instantiated per record.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/json/reader.h"
#include "foundation/json/value.h"
#include "foundation/json/writer.h"
#include "foundation/text/times.h"

namespace tarvik::json {

// A member kept as its JSON text, to be decoded later or passed on: the bytes as they stood in
// the text read (a null member reads as "null"). Empty means absent and is written as null.
struct Raw {
  std::string Text;
  bool operator==(const Raw&) const = default;
};

// A number kept as its JSON text, exactly as read. Empty is written as 0.
struct Number {
  std::string Text;
  bool operator==(const Number&) const = default;
};

// One field of a record, with its type erased: the member pointer is kept as bytes and the
// functions know its type.
struct FieldDesc {
  std::string_view Name;
  fields::Flags Flags = fields::kNone;
  bool PlainRecord = false;  // a nested record (not optional): omitted only under kOmitAllZero
  alignas(std::max_align_t) unsigned char Member[16] = {};
  Result<void> (*Read)(Reader&, const Value&, void* record, const FieldDesc&) = nullptr;
  void (*Write)(Writer&, const void* record, const FieldDesc&) = nullptr;
  bool (*IsZero)(const void* record, const FieldDesc&) = nullptr;
};

void WriteRecord(Writer& writer, const void* record, std::span<const FieldDesc> fields);
// The members of a record without the braces around them: for a type that writes the fields of
// two records as one object.
void WriteMembers(Writer& writer, const void* record, std::span<const FieldDesc> fields);
bool RecordIsZero(const void* record, std::span<const FieldDesc> fields);

// How one type is written, read and tested for zero. The types of json.h have theirs below; a
// type of another package that needs its own form specialises it beside its definition:
//
//   template <>
//   struct json::Codec<Heading> {
//     static void Write(json::Writer& w, Heading h);
//     static Result<void> Read(json::Reader& r, const json::Value& v, Heading& into);
//     static bool IsZero(Heading h);
//   };
template <class T>
struct Codec;

template <fields::Record T>
std::span<const FieldDesc> FieldsOf();

// ---- scalars

template <>
struct Codec<bool> {
  static void Write(Writer& w, bool b) { w.Bool(b); }
  static Result<void> Read(Reader& r, const Value& v, bool& into) {
    if (v.IsNull()) return {};
    TRY(into, r.Bool(v));
    return {};
  }
  static bool IsZero(bool b) { return !b; }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
  static void Write(Writer& w, T i) {
    if constexpr (std::is_signed_v<T>) {
      w.Int(i);
    } else {
      w.Uint(i);
    }
  }
  static Result<void> Read(Reader& r, const Value& v, T& into) {
    if (v.IsNull()) return {};
    if constexpr (std::is_signed_v<T>) {
      TRY(const int64_t i, r.Int(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
      into = static_cast<T>(i);
    } else {
      TRY(const uint64_t u, r.Uint(v, std::numeric_limits<T>::max()));
      into = static_cast<T>(u);
    }
    return {};
  }
  static bool IsZero(T i) { return i == 0; }
};

template <class T>
  requires std::is_floating_point_v<T>
struct Codec<T> {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
  static void Write(Writer& w, T f) {
    if constexpr (std::is_same_v<T, float>) {
      w.Float(f);
    } else {
      w.Double(f);
    }
  }
  static Result<void> Read(Reader& r, const Value& v, T& into) {
    if (v.IsNull()) return {};
    if constexpr (std::is_same_v<T, float>) {
      TRY(into, r.Float(v));
    } else {
      TRY(into, r.Double(v));
    }
    return {};
  }
  static bool IsZero(T f) { return f == 0; }
};

template <class T>
  requires std::is_enum_v<T>
struct Codec<T> {
  using U = std::underlying_type_t<T>;
  static void Write(Writer& w, T e) {
    if constexpr (fields::NamedEnum<T>) {
      w.String(fields::NameOf(e));
    } else {
      Codec<U>::Write(w, static_cast<U>(e));
    }
  }
  static Result<void> Read(Reader& r, const Value& v, T& into) {
    if (v.IsNull()) return {};
    if constexpr (fields::NamedEnum<T>) {
      TRY(const std::string_view name, r.EnumName(v));
      const auto found = fields::EnumFrom<T>(name);
      if (!found) return Fail(r.Fail(kType, v, "no such name"));
      into = *found;
    } else {
      U u{};
      TRY_VOID(Codec<U>::Read(r, v, u));
      into = static_cast<T>(u);
    }
    return {};
  }
  static bool IsZero(T e) { return static_cast<U>(e) == 0; }
};

template <>
struct Codec<std::string> {
  static void Write(Writer& w, const std::string& s) { w.String(s); }
  static Result<void> Read(Reader& r, const Value& v, std::string& into) {
    if (v.IsNull()) return {};
    return r.String(v, into);
  }
  static bool IsZero(const std::string& s) { return s.empty(); }
};

template <>
struct Codec<fields::Bytes> {
  static void Write(Writer& w, const fields::Bytes& b) { w.Bytes(b); }
  static Result<void> Read(Reader& r, const Value& v, fields::Bytes& into) {
    if (v.IsNull()) {
      into.clear();
      return {};
    }
    return r.Bytes(v, into);
  }
  static bool IsZero(const fields::Bytes& b) { return b.empty(); }
};

template <>
struct Codec<text::Time> {
  static void Write(Writer& w, const text::Time& t) { w.String(text::Rfc3339(t)); }
  static Result<void> Read(Reader& r, const Value& v, text::Time& into) {
    if (v.IsNull()) return {};
    return r.Time(v, into);
  }
  static bool IsZero(const text::Time& t) { return t.IsZero(); }
};

template <>
struct Codec<text::Duration> {
  static void Write(Writer& w, text::Duration d) {
    if (w.Options().DurationText) {
      w.String(text::FormatDuration(d));
    } else {
      w.Int(d.count());
    }
  }
  static Result<void> Read(Reader& r, const Value& v, text::Duration& into) {
    if (v.IsNull()) return {};
    return r.Duration(v, into);
  }
  static bool IsZero(text::Duration d) { return d.count() == 0; }
};

template <>
struct Codec<Raw> {
  static void Write(Writer& w, const Raw& raw) {
    if (raw.Text.empty()) {
      w.Null();
    } else {
      w.RawJson(raw.Text);
    }
  }
  static Result<void> Read(Reader& r, const Value& v, Raw& into) { return r.RawJson(v, into.Text); }
  static bool IsZero(const Raw& raw) { return raw.Text.empty(); }
};

template <>
struct Codec<Number> {
  static void Write(Writer& w, const Number& n) { w.NumberText(n.Text.empty() ? "0" : n.Text); }
  static Result<void> Read(Reader& r, const Value& v, Number& into) {
    if (v.IsNull()) return {};
    return r.NumberText(v, into.Text);
  }
  static bool IsZero(const Number& n) { return n.Text.empty() || n.Text == "0"; }
};

template <>
struct Codec<Value> {
  static void Write(Writer& w, const Value& v) { w.WriteValue(v); }
  static Result<void> Read(Reader&, const Value& v, Value& into) {
    into = v;
    return {};
  }
  static bool IsZero(const Value& v) { return v.IsNull(); }
};

// ---- containers

template <class T>
struct Codec<std::optional<T>> {
  static void Write(Writer& w, const std::optional<T>& o) {
    if (o) {
      Codec<T>::Write(w, *o);
    } else {
      w.Null();
    }
  }
  static Result<void> Read(Reader& r, const Value& v, std::optional<T>& into) {
    if (v.IsNull()) {
      into.reset();
      return {};
    }
    if (!into) into.emplace();
    return Codec<T>::Read(r, v, *into);
  }
  static bool IsZero(const std::optional<T>& o) { return !o.has_value(); }
};

template <class T>
struct Codec<std::vector<T>> {
  static void Write(Writer& w, const std::vector<T>& items) {
    w.BeginArray();
    for (const T& item : items) Codec<T>::Write(w, item);
    w.EndArray();
  }
  static Result<void> Read(Reader& r, const Value& v, std::vector<T>& into) {
    into.clear();
    if (v.IsNull()) return {};
    TRY_VOID(r.Expect(v, Value::Kind::Array));
    into.resize(v.Items().size());
    for (size_t i = 0; i < into.size(); ++i) {
      r.PushIndex(i);
      if constexpr (std::is_same_v<T, bool>) {
        // std::vector<bool> hands out proxies, not bool references: read a bool, then store it.
        bool item = false;
        TRY_VOID(Codec<bool>::Read(r, v.Items()[i], item));
        into[i] = item;
      } else {
        TRY_VOID(Codec<T>::Read(r, v.Items()[i], into[i]));
      }
      r.Pop();
    }
    return {};
  }
  static bool IsZero(const std::vector<T>& items) { return items.empty(); }
};

template <class T, size_t N>
struct Codec<std::array<T, N>> {
  static void Write(Writer& w, const std::array<T, N>& items) {
    w.BeginArray();
    for (const T& item : items) Codec<T>::Write(w, item);
    w.EndArray();
  }
  static Result<void> Read(Reader& r, const Value& v, std::array<T, N>& into) {
    if (v.IsNull()) return {};
    TRY_VOID(r.Expect(v, Value::Kind::Array));
    for (size_t i = 0; i < N; ++i) {
      into[i] = T{};
      if (i >= v.Items().size()) continue;
      r.PushIndex(i);
      TRY_VOID(Codec<T>::Read(r, v.Items()[i], into[i]));
      r.Pop();
    }
    return {};
  }
  static bool IsZero(const std::array<T, N>& items) {
    for (const T& item : items)
      if (!Codec<T>::IsZero(item)) return false;
    return true;
  }
};

// Integer keys are written as decimal text and sorted as text (1, 10, 2).
void SortIntegerKeys(std::vector<std::pair<std::string, const void*>>& keyed);

template <class K, class T, class C, class A>
  requires(std::is_same_v<K, std::string> || (std::is_integral_v<K> && !std::is_same_v<K, bool>))
struct Codec<std::map<K, T, C, A>> {
  using Map = std::map<K, T, C, A>;
  static void Write(Writer& w, const Map& map) {
    w.BeginObject();
    if constexpr (std::is_same_v<K, std::string> && std::is_same_v<C, std::less<K>>) {
      for (const auto& [key, value] : map) {
        w.Key(key);
        Codec<T>::Write(w, value);
      }
    } else {
      std::vector<std::pair<std::string, const void*>> keyed;
      keyed.reserve(map.size());
      for (const auto& [key, value] : map) {
        if constexpr (std::is_same_v<K, std::string>) {
          keyed.emplace_back(key, &value);
        } else {
          keyed.emplace_back(std::to_string(key), &value);
        }
      }
      SortIntegerKeys(keyed);
      for (const auto& [key, value] : keyed) {
        w.Key(key);
        Codec<T>::Write(w, *static_cast<const T*>(value));
      }
    }
    w.EndObject();
  }
  static Result<void> Read(Reader& r, const Value& v, Map& into) {
    if (v.IsNull()) {
      into.clear();
      return {};
    }
    TRY_VOID(r.Expect(v, Value::Kind::Object));
    for (const Member& member : v.Members()) {
      r.Push(member.Key);
      K key{};
      if constexpr (std::is_same_v<K, std::string>) {
        key = member.Key;
      } else if constexpr (std::is_signed_v<K>) {
        TRY(const int64_t i,
            r.IntKey(member.Val, member.Key, std::numeric_limits<K>::min(), std::numeric_limits<K>::max()));
        key = static_cast<K>(i);
      } else {
        TRY(const uint64_t u, r.UintKey(member.Val, member.Key, std::numeric_limits<K>::max()));
        key = static_cast<K>(u);
      }
      // Each entry is read afresh, so a repeated key replaces the earlier entry whole.
      T entry{};
      TRY_VOID(Codec<T>::Read(r, member.Val, entry));
      into.insert_or_assign(std::move(key), std::move(entry));
      r.Pop();
    }
    return {};
  }
  static bool IsZero(const Map& map) { return map.empty(); }
};

// ---- records

template <fields::Record T>
struct Codec<T> {
  static void Write(Writer& w, const T& record) { WriteRecord(w, &record, FieldsOf<T>()); }
  static Result<void> Read(Reader& r, const Value& v, T& into) {
    return r.ReadRecord(v, &into, FieldsOf<T>());
  }
  static bool IsZero(const T& record) { return RecordIsZero(&record, FieldsOf<T>()); }
};

namespace detail {

template <class T, class M>
M& memberOf(void* record, const FieldDesc& desc) {
  M T::* member;
  std::memcpy(&member, desc.Member, sizeof member);
  return static_cast<T*>(record)->*member;
}
template <class T, class M>
const M& memberOf(const void* record, const FieldDesc& desc) {
  M T::* member;
  std::memcpy(&member, desc.Member, sizeof member);
  return static_cast<const T*>(record)->*member;
}

template <class T, class M>
FieldDesc describe(std::string_view name, M T::* member, fields::Flags flags) {
  static_assert(sizeof member <= sizeof FieldDesc::Member);
  FieldDesc desc;
  desc.Name = name;
  desc.Flags = flags;
  desc.PlainRecord = fields::Record<M>;
  std::memcpy(desc.Member, &member, sizeof member);
  desc.Read = [](Reader& r, const Value& v, void* record, const FieldDesc& d) {
    return Codec<M>::Read(r, v, memberOf<T, M>(record, d));
  };
  desc.Write = [](Writer& w, const void* record, const FieldDesc& d) {
    Codec<M>::Write(w, memberOf<T, M>(record, d));
  };
  desc.IsZero = [](const void* record, const FieldDesc& d) {
    return Codec<M>::IsZero(memberOf<T, M>(record, d));
  };
  return desc;
}

}  // namespace detail

template <fields::Record T>
std::span<const FieldDesc> FieldsOf() {
  static const std::vector<FieldDesc> table = [] {
    std::vector<FieldDesc> descs;
    fields::ForEachField<T>([&](std::string_view name, auto member, fields::Flags flags) {
      descs.push_back(detail::describe(name, member, flags));
    });
    return descs;
  }();
  return table;
}

}  // namespace tarvik::json
