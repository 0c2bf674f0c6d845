// The record the JSON and TOML decoding fuzzers read into: one field of most kinds the codec
// knows, nested records, lists and maps among them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/fields/fields.h"

namespace tarvik::fuzz {

struct Inner {
  int32_t Id = 0;
  std::string Label;
  std::vector<uint16_t> Values;
  static constexpr auto Fields(auto& f) {
    return f("id", &Inner::Id), f("label", &Inner::Label, fields::kOmitEmpty), f("values", &Inner::Values);
  }
};

struct Record {
  bool On = false;
  int8_t Small = 0;
  int64_t Big = 0;
  uint64_t Unsigned = 0;
  double Real = 0;
  std::string Name;
  std::optional<int> Maybe;
  std::vector<std::string> Tags;
  std::map<std::string, int> Counts;
  std::map<int, std::string> Numbered;
  Inner One;
  std::vector<Inner> Many;
  fields::Bytes Blob;
  static constexpr auto Fields(auto& f) {
    return f("on", &Record::On), f("small", &Record::Small), f("big", &Record::Big),
           f("unsigned", &Record::Unsigned), f("real", &Record::Real), f("name", &Record::Name),
           f("maybe", &Record::Maybe), f("tags", &Record::Tags), f("counts", &Record::Counts),
           f("numbered", &Record::Numbered), f("one", &Record::One), f("many", &Record::Many),
           f("blob", &Record::Blob);
  }
};

}  // namespace tarvik::fuzz
