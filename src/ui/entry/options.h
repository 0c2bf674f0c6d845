// The launcher's options: one record, the table that names, types and explains each field, and
// the defaults that the environment settings and the configuration folder give before the
// arguments are read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "ui/entry/flags.h"

namespace tarvik::entry {

struct LauncherOptions {
  std::string Id;
  std::string Prefs;
  std::string Library;
  std::string Originals;
  bool Mute = false;
  bool ScriptsHere = false;
  bool Offline = false;
  std::string Base = "ferrow";  // the family's classic base
  int64_t Map = 1;
  int64_t X = 58;
  int64_t Y = 45;
  std::string Screenshot;
  int64_t Frames = 5;
  std::string UpdateUrl;
  std::string ArtifactsUrl;
  bool NoUpdate = false;
  bool Version = false;
  std::string Playback;
  std::string Follow;
  Duration At{0};
  std::string Game;
  std::string LocalServer;

  // The options named on the command line (a playback uses `base` only when it was given).
  std::set<std::string, std::less<>> Given;
  bool WasGiven(std::string_view name) const { return Given.contains(name); }
};

// The table of options over one record, in the order the list of options shows them.
std::vector<Flag> LauncherFlags(LauncherOptions& options);

// Reads one environment setting; none when it is not set.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

struct BuiltIn {
  std::string IdUrl;         // of the identity service
  std::string ArtifactsUrl;  // of the project's store of artifacts
};

// The defaults: environment settings first (an empty VEXAL_ID or VEXAL_ARTIFACTS_URL counts as
// unset), then the addresses built in; `prefsPath` is the default preferences file.
LauncherOptions DefaultOptions(const Environment& env, const BuiltIn& builtIn, std::string prefsPath);

// The defaults, then the arguments after the program's name. Fails with kHelpAsked or
// kBadOption (see ParseFlags); arguments left after the options are ignored.
Result<LauncherOptions> ReadOptions(std::span<const std::string> args, LauncherOptions defaults);

// The list of options, with the defaults of a fresh record of these defaults.
std::string LauncherUsage(std::string_view program, LauncherOptions defaults);

// The four ways the program runs, chosen from one environment setting and the first argument.
enum class Mode { ScriptHost, ToolBridge, Play, Launcher };
Mode ChooseMode(const Environment& env, std::span<const std::string> args);

}  // namespace tarvik::entry
