// Command-line options read by hand: each option written with one or two leading dashes, its
// value after "=" or as the next argument, a switch alone or with "=true" / "=false". Reading
// stops at the first argument that is not an option (or after "--"); what follows is left to
// the caller. "-h" and "-help" ask for the list of options.
//
//   std::string name = "world";
//   int64_t count = 1;
//   const entry::Flag flags[] = {{"name", &name, "who to greet"}, {"count", &count, "how often"}};
//   TRY(auto read, entry::ParseFlags(flags, args));
#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/error/error.h"

namespace tarvik::entry {

inline constexpr ErrorKind kHelpAsked{"flags: help asked"};
inline constexpr ErrorKind kBadOption{"flags: bad option"};

// Written as decimal numbers each with h, m, s or ms: "90s", "1m30s", "1.5h", "250ms".
using Duration = std::chrono::nanoseconds;

// One option: its name without dashes, where its value goes (which also gives its kind), and
// its help text. The target holds the default before reading.
struct Flag {
  std::string_view Name;
  std::variant<std::string*, int64_t*, bool*, Duration*> Target;
  std::string_view Help;
};

struct ParsedFlags {
  std::set<std::string, std::less<>> Given;  // the options the arguments named
  std::vector<std::string> Rest;             // the arguments after the options
};

// Fills the targets from the arguments (the program's name not among them). Fails with
// kHelpAsked for "-h" or "-help", and with kBadOption and a message naming the argument for an
// unknown option, a missing value or a malformed one; the targets may then be partly filled.
Result<ParsedFlags> ParseFlags(std::span<const Flag> flags, std::span<const std::string> args);

// The list of options with their kinds, defaults (as the targets hold them now) and help.
std::string FlagUsage(std::string_view program, std::span<const Flag> flags);

}  // namespace tarvik::entry
