/*
 * Reads command-line options into variables the caller owns and prints the list of those options.
 * ParseFlags splits each argument into a name and a value, looks the name up and hands the value
 * to store, where the type of the target picks the parser. FlagUsage reads the same targets for
 * its defaults, so it must run before ParseFlags if it is to show the original ones.
 */
#include "ui/entry/flags.h"

#include <charconv>

#include <fmt/format.h>

#include "foundation/text/times.h"

namespace tarvik::entry {
namespace {

const Flag* find(std::span<const Flag> flags, std::string_view name) {
  for (const Flag& f : flags) {
    if (f.Name == name) return &f;
  }
  return nullptr;
}

Result<int64_t> parseInteger(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const char* from = text.data();
  // from_chars accepts a minus sign but no plus, so a leading plus is stepped over: "+5" reads as
  // 5.
  if (!text.empty() && text.front() == '+') ++from;
  auto [ptr, ec] = std::from_chars(from, end, value);
  // ec reports a number too large for int64_t, and ptr short of end reports leftovers: "3x" stops
  // at the x.
  if (text.empty() || ec != std::errc() || ptr != end) return Fail("not a whole number");
  return value;
}

// An option's duration is one or more decimal numbers, each followed by h, m, s or ms ("1m30s",
// "1.5h", "250ms"); a sign, a bare number and the smaller units are malformed here, though the
// text library reads them elsewhere.
Result<Duration> parseDuration(std::string_view text) {
  const auto digits = [](std::string_view& rest) {
    // For text that is digits to its end the search gives npos, which min turns into the full
    // length.
    const size_t n = std::min(rest.find_first_not_of("0123456789"), rest.size());
    rest.remove_prefix(n);
    return n > 0;
  };
  std::string_view rest = text;
  do {
    const bool whole = digits(rest);
    const bool point = rest.starts_with('.');
    if (point) rest.remove_prefix(1);
    // digits(rest) must come before whole: in "1.5h" whole is already true, and testing it first
    // would skip the call and leave "5h" where a unit is expected. One side of the point may be
    // empty, as in ".5s", but not both.
    if (!(point ? digits(rest) || whole : whole)) return Fail("want numbers each with h, m, s or ms");
    // "ms" is tried before "m"; otherwise "250ms" would lose just the m and the next round would
    // find "s" without a number.
    if (rest.starts_with("ms")) {
      rest.remove_prefix(2);
    } else if (rest.starts_with('h') || rest.starts_with('m') || rest.starts_with('s')) {
      rest.remove_prefix(1);
    } else {
      return Fail("want numbers each with h, m, s or ms");
    }
  } while (!rest.empty());
  // The loop checks only the form; the value comes from the whole text here. Empty text never gets
  // this far, since the loop body runs once and finds no number.
  return text::ParseDuration(text);
}

Result<bool> parseSwitch(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return Fail("not true or false");
}

// Stores one value into the flag's target.
Result<> store(const Flag& flag, std::string_view value) {
  struct Visitor {
    std::string_view value;
    Result<> operator()(std::string* t) const {
      *t = std::string(value);
      return {};
    }
    Result<> operator()(int64_t* t) const {
      TRY(*t, parseInteger(value));
      return {};
    }
    Result<> operator()(bool* t) const {
      TRY(*t, parseSwitch(value));
      return {};
    }
    Result<> operator()(Duration* t) const {
      TRY(*t, parseDuration(value));
      return {};
    }
  };
  return std::visit(Visitor{value}, flag.Target);
}

std::string_view kindName(const Flag& flag) {
  // Indexed by the position of the type in Flag::Target, so both lists must keep the same order. A
  // switch has no kind to show.
  constexpr std::string_view kNames[] = {"text", "number", "", "duration"};
  return kNames[flag.Target.index()];
}

std::string defaultText(const Flag& flag) {
  struct Visitor {
    std::string operator()(const std::string* t) const { return t->empty() ? "" : fmt::format("\"{}\"", *t); }
    std::string operator()(const int64_t* t) const { return std::to_string(*t); }
    std::string operator()(const bool* t) const { return *t ? "true" : ""; }
    std::string operator()(const Duration* t) const {
      return t->count() == 0 ? "" : text::FormatDuration(*t);
    }
  };
  return std::visit(Visitor{}, flag.Target);
}

}  // namespace

Result<ParsedFlags> ParseFlags(std::span<const Flag> flags, std::span<const std::string> args) {
  ParsedFlags parsed;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // A lone "-" counts as an ordinary argument and stops the reading, as does an empty one.
    if (arg.size() < 2 || arg[0] != '-') break;
    const size_t dashes = arg[1] == '-' ? 2 : 1;
    if (arg.size() == dashes) {  // "--" ends the options and is dropped
      ++i;
      break;
    }
    std::string_view name = arg.substr(dashes);
    if (name.front() == '-' || name.front() == '=') return Fail(kBadOption, "bad option syntax: {}", arg);
    std::optional<std::string_view> value;
    if (const size_t eq = name.find('='); eq != std::string_view::npos) {
      // The cut is at the first "=", so "-name=a=b" gives the value "a=b". The value is taken
      // before name is shortened.
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name == "h" || name == "help") return Fail(kHelpAsked, "help asked");
    const Flag* flag = find(flags, name);
    if (!flag) return Fail(kBadOption, "unknown option: -{}", name);
    const bool isSwitch = std::holds_alternative<bool*>(flag->Target);
    if (!value && isSwitch) value = "true";
    if (!value) {
      if (i + 1 >= args.size()) return Fail(kBadOption, "option needs a value: -{}", name);
      // The next argument is taken whatever it looks like, so "-count -7" stores -7 and does not
      // look for an option named 7.
      value = args[++i];
    }
    if (auto stored = store(*flag, *value); !stored) {
      return Fail(kBadOption, "invalid value \"{}\" for -{}: {}", *value, name, stored.error().Text());
    }
    parsed.Given.emplace(name);
  }
  // i stands at the first unread argument, or at args.size() when all were options, which leaves
  // Rest empty.
  parsed.Rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return parsed;
}

std::string FlagUsage(std::string_view program, std::span<const Flag> flags) {
  std::string out = fmt::format("Usage of {}:\n", program);
  for (const Flag& flag : flags) {
    const std::string_view kind = kindName(flag);
    out += fmt::format("  -{}{}{}\n    \t{}", flag.Name, kind.empty() ? "" : " ", kind, flag.Help);
    if (const std::string def = defaultText(flag); !def.empty()) out += fmt::format(" (default {})", def);
    out += '\n';
  }
  return out;
}

}  // namespace tarvik::entry
