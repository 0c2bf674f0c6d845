// One configuration key of a base as a form shows and edits it, and the turning of what a user
// typed into a TOML literal for it, refused with a Spanish message a form shows under the field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"

namespace tarvik::studio {

struct Choice {
  std::string Value;  // stored
  std::string Label;  // shown
  bool operator==(const Choice&) const = default;
  static constexpr auto Fields(auto& f) { return f("value", &Choice::Value), f("label", &Choice::Label); }
};

inline constexpr size_t kMaxTextLetters = 400;

struct Option {
  std::string File;  // base-relative path of the TOML file
  std::string Key;   // dotted key within it
  std::string Type;  // the catalogue's type
  std::string Help;
  std::string Value;  // the current literal, as written
  bool Found = false;
  std::string Comment;
  std::string ID, Topic, Group, Name;
  std::string Kind;      // "int", "bool", "text", "float", "choice"; anything else is a list or a table
  std::string Original;  // the base's own literal before the game changed it
  int64_t Min = 0, Max = 0;
  std::vector<Choice> Choices;
  bool Restart = false;  // the server's; not interpreted here
  // Where it lies in its file; not written.
  std::string Table, KeyName, SubKey;
  int64_t Item = 0;

  // The TOML literal for what the user typed.
  Result<std::string> Literal(std::string_view input) const;
  bool Changed() const { return !Original.empty() && Value != Original; }

  static constexpr auto Fields(auto& f) {
    using O = Option;
    using fields::kOmitEmpty;
    using fields::kOmitZero;
    return f("file", &O::File), f("key", &O::Key), f("type", &O::Type, kOmitZero),
           f("help", &O::Help, kOmitZero), f("value", &O::Value, kOmitZero), f("found", &O::Found),
           f("comment", &O::Comment, kOmitZero), f("id", &O::ID, kOmitZero), f("topic", &O::Topic, kOmitZero),
           f("group", &O::Group, kOmitZero), f("name", &O::Name, kOmitZero), f("kind", &O::Kind, kOmitZero),
           f("original", &O::Original, kOmitZero), f("min", &O::Min, kOmitZero), f("max", &O::Max, kOmitZero),
           f("choices", &O::Choices, kOmitEmpty), f("restart", &O::Restart, kOmitZero);
  }
};

// The literal of a float option: the number rounded to six decimals (half away from zero) in
// its shortest form without exponent, given at least as many decimals as the current literal.
std::string FloatLiteral(std::string_view current, double number);

}  // namespace tarvik::studio
