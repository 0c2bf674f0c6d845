// A rules value with a default and values for single classes named by schema id, bound to the
// schema into a list by class number so that play asks in constant time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/text/quote.h"
#include "model/schema/schema.h"

namespace tarvik::rules {

// Writes what binding to a schema fills in the sections (see Rules::Resolve).
struct Binding;

// "combat.classes names the class \"x\", which the schema lacks".
Error MissingClass(std::string_view location, std::string_view id);

template <class T>
struct ByClass {
  T Default{};
  std::map<std::string, T> Classes;  // by class id

  // The value of a class id; needs no binding.
  const T& Of(std::string_view id) const {
    const auto found = Classes.find(std::string(id));
    return found == Classes.end() ? Default : found->second;
  }
  // The value of a class number; the default outside the bound list (and before binding).
  const T& At(int64_t n) const {
    return n >= 0 && static_cast<uint64_t>(n) < byClass_.size() ? byClass_[static_cast<size_t>(n)] : Default;
  }

  static constexpr auto Fields(auto& f) {
    return f("default", &ByClass::Default), f("by_class", &ByClass::Classes);
  }

 private:
  friend struct Binding;
  Result<void> resolve(std::string_view location, const schema::Schema& schema) {
    byClass_.assign(schema.Classes.size(), Default);
    for (const auto& [id, value] : Classes)
      if (!schema::Index(schema.Classes, id)) return Fail(MissingClass(location, id));
    for (size_t n = 0; n < schema.Classes.size(); ++n) byClass_[n] = Of(schema.Classes[n].ID);
    return {};
  }
  std::vector<T> byClass_;
};

}  // namespace tarvik::rules
