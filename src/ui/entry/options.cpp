/*
 * Builds the launcher's settings in layers and picks the program's mode. DefaultOptions fills a
 * record from the environment and the built-in addresses, then ReadOptions lets the arguments
 * overwrite it through the flag table. The table holds pointers into one record, and the same
 * table produces the usage text, so an option added there is both parsed and explained. ChooseMode
 * works apart from the record, on the raw setting and arguments.
 */
#include "ui/entry/options.h"

namespace tarvik::entry {

// The entries point at the fields of `o`, so the record must outlive the returned table and must
// not be moved while the table is in use.
std::vector<Flag> LauncherFlags(LauncherOptions& o) {
  return {
      {"id", &o.Id, "address of tarvik-id, whose accounts and directory the client uses"},
      {"prefs", &o.Prefs, "preferences file"},
      {"library", &o.Library, "where the servers' bases are kept (default: the user's cache directory)"},
      {"originals", &o.Originals,
       "your copy of the original games, for servers whose base is made from them"},
      {"mute", &o.Mute, "play no sound"},
      {"scripts-here", &o.ScriptsHere,
       "run the servers' client scripts in this process, not in one of their own (for debugging them)"},
      {"offline", &o.Offline, "walk the maps of a base without a server"},
      {"base", &o.Base, "the base to walk with --offline: its id or its directory"},
      {"map", &o.Map, "starting map (offline)"},
      {"x", &o.X, "starting column (offline)"},
      {"y", &o.Y, "starting row (offline)"},
      {"screenshot", &o.Screenshot, "save a frame to a PNG and exit"},
      {"frames", &o.Frames, "frame to capture"},
      {"update-url", &o.UpdateUrl,
       "the manifest of the client's latest version, the only one read (default: "
       "<artifacts-url>/cliente/latest.json, then <id>/descargas/latest.json)"},
      {"artifacts-url", &o.ArtifactsUrl,
       "the project's store of artifacts, whose /cliente/latest.json is read before "
       "<id>/descargas/latest.json"},
      {"no-update", &o.NoUpdate, "do not look for a new version of the client"},
      {"version", &o.Version, "print the client's version and exit"},
      {"playback", &o.Playback, "watch a recorded game (drillyard --record), on the base it names or --base"},
      {"follow", &o.Follow, "the character to watch first in --playback"},
      {"at", &o.At, "the moment of --playback to start at"},
      {"game", &o.Game,
       "the game's program to start for each server (default: this one, as `skarnclient play`)"},
      {"local-server", &o.LocalServer,
       "the server's program for the player's own games, CREAR SERVIDOR (default: skarnserver beside the "
       "client, or on the PATH)"},
  };
}

namespace {

// The setting's value when it is set and not empty.
std::optional<std::string> nonEmpty(const Environment& env, std::string_view name) {
  // An empty std::function throws when called, so a missing environment is treated as one with
  // nothing set.
  auto value = env ? env(name) : std::nullopt;
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

LauncherOptions DefaultOptions(const Environment& env, const BuiltIn& builtIn, std::string prefsPath) {
  LauncherOptions o;
  o.Id = nonEmpty(env, "VEXAL_ID").value_or(builtIn.IdUrl);
  o.Prefs = std::move(prefsPath);
  // Unset and empty both end as "", so this one needs no nonEmpty.
  o.UpdateUrl = env ? env("VEXAL_UPDATE_URL").value_or("") : "";
  o.ArtifactsUrl = nonEmpty(env, "VEXAL_ARTIFACTS_URL").value_or(builtIn.ArtifactsUrl);
  // An unset value compares unequal to "1", and so does "true"; neither turns updates off.
  o.NoUpdate = env && env("VEXAL_NO_UPDATE") == "1";
  return o;
}

Result<LauncherOptions> ReadOptions(std::span<const std::string> args, LauncherOptions options) {
  // The table points into this function's own copy, so the caller's defaults stay untouched, even
  // when parsing stops halfway.
  const std::vector<Flag> flags = LauncherFlags(options);
  TRY(ParsedFlags parsed, ParseFlags(flags, args));
  // Given is not in the table, so it has to be copied over separately for WasGiven to work.
  options.Given = std::move(parsed.Given);
  return options;
}

std::string LauncherUsage(std::string_view program, LauncherOptions defaults) {
  // The by-value copy gives the table a writable record, whose current values are shown as
  // defaults.
  return FlagUsage(program, LauncherFlags(defaults));
}

Mode ChooseMode(const Environment& env, std::span<const std::string> args) {
  // Tested before the arguments, so the setting wins even over "play".
  if (env && env("VEXAL_SCRIPT_HOST") == "1") return Mode::ScriptHost;
  // Only the first argument selects a mode: "--offline play" stays in the launcher.
  if (!args.empty() && args.front() == "studio-mcp") return Mode::ToolBridge;
  if (!args.empty() && args.front() == "play") return Mode::Play;
  return Mode::Launcher;
}

}  // namespace tarvik::entry
