// How the interface files' records are read from TOML and written as JSON for the interface
// scripts. Each record lists its fields once, with two names: the TOML key of the file and the
// field name that scripts see ("line_height" and "LineHeight"). A record may embed another one,
// whose keys then sit at the embedding record's level in both forms:
//
//   struct NamedButton {
//     Control Button;
//     std::string For;
//     static constexpr auto Fields(auto& f) {
//       return f.Embed(&NamedButton::Button), f("for", "For", &NamedButton::For);
//     }
//   };
//
// Reading is strict: a key that no field (embedded ones included) declares is an error, as is a
// value of the wrong type; integers fill decimal fields. A key left out keeps the field's zero
// value. Writing gives the JSON that scripts read: fields in declaration order, areas as arrays
// of four numbers, absent optionals and empty lists as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/json/codec.h"
#include "foundation/json/value.h"

namespace tarvik::uilayout::codec {

template <class T>
struct Codec;

// A visitor that accepts every field, for telling records that list their fields.
struct Probe {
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
concept Described = std::is_class_v<T> && requires(Probe& p) { T::Fields(p); };

// The decoding of one whole document into a record, and the JSON text of one.
Result<json::Value> ParseToml(std::string_view text);
json::Reader NewReader();
// A generic value as scripts may read it: TOML's nan and infinities, which JSON lacks, become
// the texts "nan", "inf" and "-inf".
json::Value ForJson(json::Value value);
Result<void> UnknownKey(json::Reader& r, const json::Member& member);

template <class T>
Result<T> Decode(std::string_view text) {
  TRY(const json::Value root, ParseToml(text));
  json::Reader reader = NewReader();
  T value{};
  TRY_VOID(Codec<T>::Read(reader, root, value));
  return value;
}

template <class T>
void Write(json::Writer& w, const T& value) {
  Codec<T>::Write(w, value);
}

template <class T>
std::string ToJson(const T& value) {
  json::Writer w(json::WriteOptions{.EscapeHtml = false});
  Codec<T>::Write(w, value);
  auto text = w.Finish();
  return text ? *text : std::string("null");
}

namespace detail {

// Finds the field of a key, searching embedded records too, and reads it.
template <class T>
struct Finder {
  json::Reader& r;
  const json::Value& v;
  std::string_view key;
  T& record;
  bool found = false;
  Result<void> result{};

  template <class M>
  constexpr int operator()(std::string_view tomlKey, std::string_view, M T::* member) {
    if (!found && tomlKey == key) {
      found = true;
      r.Push(tomlKey);
      result = Codec<M>::Read(r, v, record.*member);
      if (result) r.Pop();
    }
    return 0;
  }
  template <class M>
  constexpr int Embed(M T::* member) {
    if (found) return 0;
    Finder<M> inner{r, v, key, record.*member};
    (void)M::Fields(inner);
    if (inner.found) found = true, result = std::move(inner.result);
    return 0;
  }
};

template <class T>
struct FieldWriter {
  json::Writer& w;
  const T& record;
  template <class M>
  constexpr int operator()(std::string_view, std::string_view jsonName, M T::* member) {
    w.Key(jsonName);
    Codec<M>::Write(w, record.*member);
    return 0;
  }
  template <class M>
  constexpr int Embed(M T::* member) {
    FieldWriter<M> inner{w, record.*member};
    (void)M::Fields(inner);
    return 0;
  }
};

}  // namespace detail

template <Described T>
struct Codec<T> {
  static Result<void> Read(json::Reader& r, const json::Value& v, T& into) {
    TRY_VOID(r.Expect(v, json::Value::Kind::Object));
    for (const json::Member& member : v.Members()) {
      detail::Finder<T> finder{r, member.Val, member.Key, into};
      (void)T::Fields(finder);
      if (!finder.found) return UnknownKey(r, member);
      TRY_VOID(std::move(finder.result));
    }
    return {};
  }
  static void Write(json::Writer& w, const T& record) {
    w.BeginObject();
    detail::FieldWriter<T> writer{w, record};
    (void)T::Fields(writer);
    w.EndObject();
  }
};

template <>
struct Codec<bool> {
  static Result<void> Read(json::Reader& r, const json::Value& v, bool& into);
  static void Write(json::Writer& w, bool b) { w.Bool(b); }
};
template <>
struct Codec<int64_t> {
  static Result<void> Read(json::Reader& r, const json::Value& v, int64_t& into);
  static void Write(json::Writer& w, int64_t i) { w.Int(i); }
};
template <>
struct Codec<double> {
  static Result<void> Read(json::Reader& r, const json::Value& v, double& into);
  static void Write(json::Writer& w, double d);
};
template <>
struct Codec<std::string> {
  static Result<void> Read(json::Reader& r, const json::Value& v, std::string& into);
  static void Write(json::Writer& w, const std::string& s) { w.String(s); }
};
template <>
struct Codec<json::Value> {
  static Result<void> Read(json::Reader&, const json::Value& v, json::Value& into) {
    into = v;
    return {};
  }
  static void Write(json::Writer& w, const json::Value& v) { w.WriteValue(ForJson(v)); }
};

template <class T>
struct Codec<std::optional<T>> {
  static Result<void> Read(json::Reader& r, const json::Value& v, std::optional<T>& into) {
    into.emplace();
    return Codec<T>::Read(r, v, *into);
  }
  static void Write(json::Writer& w, const std::optional<T>& o) {
    if (o) {
      Codec<T>::Write(w, *o);
    } else {
      w.Null();
    }
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static Result<void> Read(json::Reader& r, const json::Value& v, std::vector<T>& into) {
    TRY_VOID(r.Expect(v, json::Value::Kind::Array));
    into.assign(v.Items().size(), T{});
    for (size_t i = 0; i < into.size(); ++i) {
      r.PushIndex(i);
      TRY_VOID(Codec<T>::Read(r, v.Items()[i], into[i]));
      r.Pop();
    }
    return {};
  }
  static void Write(json::Writer& w, const std::vector<T>& items) {
    if (items.empty()) {
      w.Null();
      return;
    }
    w.BeginArray();
    for (const T& item : items) Codec<T>::Write(w, item);
    w.EndArray();
  }
};

namespace detail {

template <class Visit>
struct Decimals {
  Visit& visit;
  std::string& path;

  Result<void> Walk(double d) { return visit(std::string_view(path), d); }
  template <class T>
  Result<void> Walk(const std::optional<T>& o) {
    return o ? Walk(*o) : Result<void>{};
  }
  template <class T>
  Result<void> Walk(const std::vector<T>& items) {
    const size_t at = path.size();
    for (size_t i = 0; i < items.size(); ++i) {
      path += '[' + std::to_string(i) + ']';
      TRY_VOID(Walk(items[i]));
      path.resize(at);
    }
    return {};
  }
  template <Described T>
  Result<void> Walk(const T& record) {
    Fields<T> fields{*this, record};
    (void)T::Fields(fields);
    return std::move(fields.result);
  }
  template <class T>
  Result<void> Walk(const T&) {
    return {};
  }

  template <class T>
  struct Fields {
    Decimals& walker;
    const T& record;
    Result<void> result{};
    template <class M>
    constexpr int operator()(std::string_view tomlKey, std::string_view, M T::* member) {
      if (!result) return 0;
      const size_t at = walker.path.size();
      if (at > 0) walker.path += '.';
      walker.path += tomlKey;
      result = walker.Walk(record.*member);
      walker.path.resize(at);
      return 0;
    }
    template <class M>
    constexpr int Embed(M T::* member) {
      if (result) result = walker.Walk(record.*member);
      return 0;
    }
  };
};

}  // namespace detail

// Calls `visit(path, number)` for every decimal of a record, its embedded and nested records,
// lists and present optionals included, with its path of TOML keys ("labels[2].size"); stops at
// the first failure `visit` gives. Checks that hold for every number of a kind follow from the
// field lists so, as reading and writing do.
template <class T, class Visit>
Result<void> EachDecimal(const T& value, Visit&& visit) {
  std::string path;
  detail::Decimals<std::remove_reference_t<Visit>> walker{visit, path};
  return walker.Walk(value);
}

}  // namespace tarvik::uilayout::codec
