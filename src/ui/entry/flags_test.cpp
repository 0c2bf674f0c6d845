/*
 * Drives ParseFlags through tables of argument lists, one for readings that succeed and one for
 * refusals, and compares the targets, the leftover arguments or the error. Two further tests cover
 * the set of given names and the exact usage text. The cases share the option list that Values
 * builds, with a fresh Values for each table row so that no stored value leaks into the next.
 */
#include "ui/entry/flags.h"

#include <gtest/gtest.h>

namespace tarvik::entry {
namespace {

using namespace std::chrono_literals;

// The initial values are the defaults the tables expect for options not given. flags() hands out
// pointers into this object, so it must outlive the list and stay where it is.
struct Values {
  std::string name = "none";
  int64_t count = 1;
  bool quiet = false;
  Duration at{0};
  std::vector<Flag> flags() {
    return {{"name", &name, "who"},
            {"count", &count, "how often"},
            {"quiet", &quiet, "say nothing"},
            {"at", &at, "when"}};
  }
};

TEST(ParseFlags, ReadsEveryWayOfWritingAValue) {
  struct Case {
    std::vector<std::string> args;
    std::string name;
    int64_t count;
    bool quiet;
    Duration at;
    std::vector<std::string> rest;
  };
  // The long duration adds up as 1.5h = 5400 s, 2m = 120 s and 3s, together 5523 s, plus 10 ms:
  // 5523010 ms.
  const Case cases[] = {
      {{}, "none", 1, false, 0s, {}},
      {{"-name", "ana", "--count=3"}, "ana", 3, false, 0s, {}},
      {{"--name=", "-count", "-7"}, "", -7, false, 0s, {}},  // an empty text; a negative next argument
      {{"-quiet", "-at", "1m30s"}, "none", 1, true, 90s, {}},
      {{"--quiet=false", "--at=250ms"}, "none", 1, false, 250ms, {}},
      {{"-at=1.5h2m3s10ms"}, "none", 1, false, 5523010ms, {}},
      {{"-at=.5s"}, "none", 1, false, 500ms, {}},
      {{"-quiet", "-quiet=true"}, "none", 1, true, 0s, {}},
      {{"-count", "2", "-count", "5"}, "none", 5, false, 0s, {}},  // the last one wins
      // A switch takes no next argument: reading stops at the first non-option.
      {{"-quiet", "false", "-count", "4"}, "none", 1, true, 0s, {"false", "-count", "4"}},
      {{"-count=2", "--", "-quiet"}, "none", 2, false, 0s, {"-quiet"}},
      {{"play", "-quiet"}, "none", 1, false, 0s, {"play", "-quiet"}},
      {{"-", "-quiet"}, "none", 1, false, 0s, {"-", "-quiet"}},
  };
  for (const Case& c : cases) {
    Values v;
    const auto flags = v.flags();
    auto parsed = ParseFlags(flags, c.args);
    // The number of arguments is printed because the first row has none, so there may be no text
    // to name the failing case.
    ASSERT_TRUE(parsed.has_value()) << c.args.size() << ": " << parsed.error().Text();
    EXPECT_EQ(v.name, c.name);
    EXPECT_EQ(v.count, c.count);
    EXPECT_EQ(v.quiet, c.quiet);
    EXPECT_EQ(v.at, c.at);
    EXPECT_EQ(parsed->Rest, c.rest);
  }
}

TEST(ParseFlags, RefusesWhatItCannotRead) {
  struct Case {
    std::vector<std::string> args;
    const ErrorKind* kind;  // kinds compare by identity
    std::string text;
  };
  // Arguments are read from left to right, so "-help" ends the reading before "-nonsense" is
  // looked up. Messages show the option with one dash even when two were written. The count of
  // twenty nines does not fit in int64_t and fails as malformed instead of wrapping.
  const Case cases[] = {
      {{"-h"}, &kHelpAsked, ""},
      {{"--help"}, &kHelpAsked, ""},
      {{"-count", "2", "-help", "-nonsense"}, &kHelpAsked, ""},
      {{"-nonsense"}, &kBadOption, "unknown option: -nonsense"},
      {{"--play"}, &kBadOption, "unknown option: -play"},
      {{"-count"}, &kBadOption, "option needs a value: -count"},
      {{"-count", "3x"}, &kBadOption, "invalid value \"3x\" for -count"},
      {{"-count="}, &kBadOption, "invalid value \"\" for -count"},
      {{"-count", "99999999999999999999"}, &kBadOption, "for -count"},
      {{"-quiet=yes"}, &kBadOption, "invalid value \"yes\" for -quiet"},
      // A duration is numbers each with h, m, s or ms, and nothing else.
      {{"-at", "90"}, &kBadOption, "invalid value \"90\" for -at"},
      {{"-at", "0"}, &kBadOption, "invalid value \"0\" for -at"},
      {{"-at=-5s"}, &kBadOption, "invalid value \"-5s\" for -at"},
      {{"-at=+5s"}, &kBadOption, "invalid value \"+5s\" for -at"},
      {{"-at=10us"}, &kBadOption, "invalid value \"10us\" for -at"},
      {{"-at=7ns"}, &kBadOption, "invalid value \"7ns\" for -at"},
      {{"-at=.s"}, &kBadOption, "invalid value \".s\" for -at"},
      {{"-at=1m30"}, &kBadOption, "invalid value \"1m30\" for -at"},
      {{"---count=1"}, &kBadOption, "bad option syntax"},
      {{"-=1"}, &kBadOption, "bad option syntax"},
  };
  for (const Case& c : cases) {
    Values v;
    const auto flags = v.flags();
    auto parsed = ParseFlags(flags, c.args);
    ASSERT_FALSE(parsed.has_value()) << c.args.front();
    EXPECT_TRUE(parsed.error().Is(*c.kind)) << parsed.error().Text();
    // Only a part of the message is compared, and the empty text of the help rows is found in any
    // message, so those rows check the kind alone.
    EXPECT_NE(parsed.error().Text().find(c.text), std::string::npos) << parsed.error().Text();
  }
}

TEST(ParseFlags, RemembersWhichOptionsWereGiven) {
  Values v;
  const auto flags = v.flags();
  const std::vector<std::string> args = {"-name", "x", "--quiet", "rest"};
  auto parsed = ParseFlags(flags, args);
  ASSERT_TRUE(parsed.has_value());
  // Names are kept without dashes, whether one or two were written, and the plain argument "rest"
  // is not among them.
  EXPECT_EQ(parsed->Given, (std::set<std::string, std::less<>>{"name", "quiet"}));
}

TEST(FlagUsage, ListsEachOptionWithItsKindDefaultAndHelp) {
  Values v;
  // Usage prints what the targets hold at the time of the call, so the changed value shows as the
  // default. Left at zero, the line would carry no default, as happens for the false switch.
  v.at = 2s;
  const std::string usage = FlagUsage("prog", v.flags());
  EXPECT_EQ(usage,
            "Usage of prog:\n"
            "  -name text\n    \twho (default \"none\")\n"
            "  -count number\n    \thow often (default 1)\n"
            "  -quiet\n    \tsay nothing\n"
            "  -at duration\n    \twhen (default 2s)\n");
}

}  // namespace
}  // namespace tarvik::entry
