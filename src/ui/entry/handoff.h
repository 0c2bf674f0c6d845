// The two files through which the launcher hands one play to a game process and hears back: the
// request "entrega.json", written into a fresh private folder and named on the game process's
// command line, and the result "resultado.json" (or standard output), whose kind is also the
// game process's exit code. The launcher and the game process may be different builds, so the
// format is fixed at version 1 and every reader refuses any other.
//
//   TRY(const files::Path path, entry::WriteEntrega({}, request));   // the launcher
//   TRY(entry::Entrega handed, entry::ReadEntrega(path));              // the game process
//   entry::EmitResult(stdoutWriter, handed, {.Kind = entry::kVolver, .Played = true});
//   return entry::ExitCode(entry::kVolver);                            // 0
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"
#include "foundation/text/times.h"

namespace tarvik::entry {

inline constexpr int kHandoffVersion = 1;

struct HandedServer {
  std::string ID;
  std::string Name;
  std::string Address;  // host:port of the game server
  std::string Key;      // the server's public key as the directory lists it
  std::string Base;     // the base the directory lists for it
  std::string Hash;     // the stack hash the directory lists
  static constexpr auto Fields(auto& f) {
    return f("id", &HandedServer::ID), f("name", &HandedServer::Name), f("address", &HandedServer::Address),
           f("key", &HandedServer::Key), f("base", &HandedServer::Base, fields::kOmitZero),
           f("hash", &HandedServer::Hash, fields::kOmitZero);
  }
};

// Where the game window stands, in screen pixels.
struct HandedWindow {
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Width = 0;
  int64_t Height = 0;
  bool Fullscreen = false;
  static constexpr auto Fields(auto& f) {
    return f("x", &HandedWindow::X), f("y", &HandedWindow::Y), f("width", &HandedWindow::Width),
           f("height", &HandedWindow::Height), f("fullscreen", &HandedWindow::Fullscreen, fields::kOmitZero);
  }
};

struct HandedSound {
  bool Mute = false;
  bool MuteMusic = false;
  bool MuteSounds = false;
  double Music = 1;  // levels from 0 to 1
  double Sounds = 1;
  static constexpr auto Fields(auto& f) {
    return f("mute", &HandedSound::Mute, fields::kOmitZero),
           f("muteMusic", &HandedSound::MuteMusic, fields::kOmitZero),
           f("muteSounds", &HandedSound::MuteSounds, fields::kOmitZero), f("music", &HandedSound::Music),
           f("sounds", &HandedSound::Sounds);
  }
};

// How much quieter than full a handed level (0 to 1) plays, in whole percent, halves rounded
// away from zero: 0.125 is 88.
int64_t QuietOf(double level);

struct HandedDirs {
  std::string Config;  // preferences, script stores and logs
  std::string Cache;   // the library of downloaded content, with the certificate pins
  static constexpr auto Fields(auto& f) {
    return f("config", &HandedDirs::Config), f("cache", &HandedDirs::Cache);
  }
};

// A come-back after a server restart.
struct HandedResume {
  fields::Bytes Token;
  text::Time Until;
  static constexpr auto Fields(auto& f) {
    return f("token", &HandedResume::Token), f("until", &HandedResume::Until);
  }
};

struct Entrega {
  int64_t Version = kHandoffVersion;
  HandedServer Server;
  std::string Language = "es";
  std::string Ticket;  // one-time ticket for signing in on the server
  std::string Character;
  bool Create = false;
  std::string Scripts;  // the hash of the server's client scripts the player trusted
  std::string Originals;
  HandedWindow Window;
  HandedSound Sound;
  HandedDirs Dirs;
  std::optional<HandedResume> Resume;
  std::string Result;  // where the result goes; empty: standard output
  bool Studio = false;
  static constexpr auto Fields(auto& f) {
    return f("version", &Entrega::Version), f("server", &Entrega::Server), f("language", &Entrega::Language),
           f("ticket", &Entrega::Ticket, fields::kOmitZero),
           f("character", &Entrega::Character, fields::kOmitZero),
           f("create", &Entrega::Create, fields::kOmitZero),
           f("scripts", &Entrega::Scripts, fields::kOmitZero),
           f("originals", &Entrega::Originals, fields::kOmitZero), f("window", &Entrega::Window),
           f("sound", &Entrega::Sound), f("dirs", &Entrega::Dirs),
           f("resume", &Entrega::Resume, fields::kOmitAbsent),
           f("result", &Entrega::Result, fields::kOmitZero), f("studio", &Entrega::Studio, fields::kOmitZero);
  }
};

// How a play ended, and the exit code that says the same to the launcher.
inline constexpr std::string_view kVolver = "volver";      // 0: back to the home screen
inline constexpr std::string_view kError = "error";        // 3: home, with the message as an error
inline constexpr std::string_view kRelanzar = "relanzar";  // 4: start the game process again
inline constexpr std::string_view kSalir = "salir";        // 5: quit the launcher too

// Why the game process must be started again: "motor" (another engine build) or "entrar" (a
// new ticket to enter again).
struct Relaunch {
  std::string Reason;
  std::string Engine;  // the engine code the server asked for
  std::optional<HandedResume> Resume;
  static constexpr auto Fields(auto& f) {
    return f("reason", &Relaunch::Reason), f("engine", &Relaunch::Engine, fields::kOmitZero),
           f("resume", &Relaunch::Resume, fields::kOmitAbsent);
  }
};

struct PlayResult {
  int64_t Version = kHandoffVersion;
  std::string Kind;
  std::string Message;  // for the player; an "error" needs one
  std::string Character;
  bool Played = false;  // the player was in the world
  std::optional<HandedWindow> Window;
  std::optional<entry::Relaunch> Relaunch;
  static constexpr auto Fields(auto& f) {
    return f("version", &PlayResult::Version), f("kind", &PlayResult::Kind),
           f("message", &PlayResult::Message, fields::kOmitZero),
           f("character", &PlayResult::Character, fields::kOmitZero),
           f("played", &PlayResult::Played, fields::kOmitZero),
           f("window", &PlayResult::Window, fields::kOmitAbsent),
           f("relaunch", &PlayResult::Relaunch, fields::kOmitAbsent);
  }
};

// The exit code of a kind; 0 for a kind that is none of the four.
int ExitCode(std::string_view kind);

// The records' JSON: two-space indentation and a final line feed.
Result<std::string> Marshal(const Entrega& request);
Result<std::string> Marshal(const PlayResult& result);

// The checked records; errors begin "entrega: " and "result: ".
Result<Entrega> ParseEntrega(std::string_view bytes);
Result<PlayResult> ParseResult(std::string_view bytes);
Result<Entrega> ReadEntrega(const files::Path& path);
Result<PlayResult> ReadResult(const files::Path& path);

// Writes the request as "entrega.json" (0600) in a new private folder "vexal-entrega-<random>"
// inside `temp` (empty: the system's), pointing an empty Result at "resultado.json" beside it.
// Nothing is left behind on failure. The caller removes the folder when the play is over.
Result<files::Path> WriteEntrega(const files::Path& temp, Entrega request);

// Writes the result (always as version 1) to the request's Result path (0600), or to `out` when
// it names none.
Result<void> EmitResult(files::Writer& out, const Entrega& handed, PlayResult result);

// The message of a result that is missing, unreadable, invalid or at odds with the exit code.
inline constexpr ErrorKind kCrashed{"el juego se cerró de golpe"};
// What the launcher makes of a finished game process: the checked result, or a kCrashed error.
Result<PlayResult> Outcome(const files::Path& resultPath, int exitCode);

}  // namespace tarvik::entry
