/*
 * Checks the order in which launcher settings override one another: fields' own defaults, built-in
 * addresses, environment, then arguments. A map turned into a lookup function replaces the real
 * environment, so the tests neither read nor change the process's variables. The later tests check
 * the usage text and the choice of mode.
 */
#include "ui/entry/options.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvik::entry {
namespace {

// The map is moved into the closure, so the returned function owns its values and can outlive the
// argument.
Environment envOf(std::map<std::string, std::string, std::less<>> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    // std::less<> lets the map be searched with a string_view without building a string.
    if (auto it = values.find(name); it != values.end()) return it->second;
    return std::nullopt;
  };
}

const BuiltIn kBuiltIn{"https://id.built.in", "https://store.built.in"};

TEST(LauncherOptions, DefaultsComeFromTheEnvironmentThenTheBuild) {
  // This environment can be called but finds nothing, so the addresses fall back to the build's.
  const LauncherOptions plain = DefaultOptions(envOf({}), kBuiltIn, "/cfg/tarvik/options.json");
  EXPECT_EQ(plain.Id, "https://id.built.in");
  EXPECT_EQ(plain.ArtifactsUrl, "https://store.built.in");
  EXPECT_EQ(plain.UpdateUrl, "");
  EXPECT_FALSE(plain.NoUpdate);
  EXPECT_EQ(plain.Prefs, "/cfg/tarvik/options.json");
  // From here on the values come from the record's own initializers, which DefaultOptions leaves
  // alone.
  EXPECT_EQ(plain.Base, "ferrow");
  EXPECT_EQ(plain.Map, 1);
  EXPECT_EQ(plain.X, 58);
  EXPECT_EQ(plain.Y, 45);
  EXPECT_EQ(plain.Frames, 5);

  // All four settings differ from the defaults, so a value read from the wrong source would show.
  const LauncherOptions set = DefaultOptions(envOf({{"VEXAL_ID", "https://id.env"},
                                                    {"VEXAL_ARTIFACTS_URL", "https://store.env"},
                                                    {"VEXAL_UPDATE_URL", "https://up.env/latest.json"},
                                                    {"VEXAL_NO_UPDATE", "1"}}),
                                             kBuiltIn, "");
  EXPECT_EQ(set.Id, "https://id.env");
  EXPECT_EQ(set.ArtifactsUrl, "https://store.env");
  EXPECT_EQ(set.UpdateUrl, "https://up.env/latest.json");
  EXPECT_TRUE(set.NoUpdate);

  // Empty settings count as unset; only exactly "1" turns updates off.
  const LauncherOptions empty = DefaultOptions(envOf({{"VEXAL_ID", ""},
                                                      {"VEXAL_ARTIFACTS_URL", ""},
                                                      {"VEXAL_UPDATE_URL", ""},
                                                      {"VEXAL_NO_UPDATE", "true"}}),
                                               kBuiltIn, "");
  EXPECT_EQ(empty.Id, "https://id.built.in");
  EXPECT_EQ(empty.ArtifactsUrl, "https://store.built.in");
  EXPECT_EQ(empty.UpdateUrl, "");
  EXPECT_FALSE(empty.NoUpdate);
}

TEST(LauncherOptions, ArgumentsOverrideTheDefaults) {
  // Updates start turned off, so the explicit "=false" below has something to reverse.
  const LauncherOptions defaults = DefaultOptions(envOf({{"VEXAL_NO_UPDATE", "1"}}), kBuiltIn, "p.json");
  // Mixes the accepted forms: one dash or two, and the value after "=" or as the next argument.
  // "leftover" ends the options, so the --mute behind it has no effect.
  const std::vector<std::string> args = {"--offline",         "-map", "3",  "--x=10",   "-y",    "12",
                                         "--no-update=false", "-at",  "2m", "leftover", "--mute"};
  auto read = ReadOptions(args, defaults);
  // Stops the test before the result is dereferenced when parsing failed.
  ASSERT_TRUE(read.has_value()) << read.error().Text();
  EXPECT_TRUE(read->Offline);
  EXPECT_EQ(read->Map, 3);
  EXPECT_EQ(read->X, 10);
  EXPECT_EQ(read->Y, 12);
  EXPECT_FALSE(read->NoUpdate);  // the option turns the updater back on
  EXPECT_EQ(read->At, std::chrono::minutes(2));
  EXPECT_FALSE(read->Mute);  // after the first non-option nothing is read
  // Names are recorded without their dashes, however they were typed.
  EXPECT_TRUE(read->WasGiven("map"));
  // Base has a value here, but only as a default; WasGiven is what tells the two apart.
  EXPECT_FALSE(read->WasGiven("base"));
  EXPECT_EQ(read->Base, "ferrow");
}

TEST(LauncherOptions, UsageNamesEveryOption) {
  // `{}` is an empty function, not an empty environment, so this also covers the guards against
  // calling one.
  const std::string usage = LauncherUsage("skarnclient", DefaultOptions({}, kBuiltIn, "p.json"));
  // A sample of the list: options with a value show its type, the switch -offline ends its line at
  // once, and 58 is the default of x.
  for (const char* name : {"-id text", "-prefs text", "-offline\n", "-base text", "-map number",
                           "-at duration", "-local-server text", "(default \"ferrow\")", "(default 58)"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

TEST(ChooseMode, TheScriptHostSettingFirstThenTheFirstArgument) {
  struct Case {
    std::map<std::string, std::string, std::less<>> env;
    std::vector<std::string> args;
    Mode want;
  };
  // The setting must be exactly "1": a trailing space or "true" leaves the launcher mode. "play"
  // counts only in first place and without dashes.
  const Case cases[] = {
      {{{"VEXAL_SCRIPT_HOST", "1"}}, {"play", "--entrega", "f"}, Mode::ScriptHost},
      {{{"VEXAL_SCRIPT_HOST", "1 "}}, {}, Mode::Launcher},
      {{{"VEXAL_SCRIPT_HOST", "true"}}, {}, Mode::Launcher},
      {{}, {"studio-mcp"}, Mode::ToolBridge},
      {{}, {"play", "--entrega", "f"}, Mode::Play},
      {{}, {"--offline", "play"}, Mode::Launcher},
      {{}, {"--play"}, Mode::Launcher},  // then refused as an unknown option
      {{}, {}, Mode::Launcher},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseMode(envOf(c.env), c.args), c.want);
}

}  // namespace
}  // namespace tarvik::entry
