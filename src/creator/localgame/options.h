// The six things a creator may change of the base a game starts from: how they are shown, the
// base's own values, their limits, and where they are written (ordinary rule files and a small
// script that applies them, so a game master later changes them like any other rule; the bots go
// to the server's command line instead). Every write goes through the game's editor workspace.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "creator/localgame/library.h"
#include "creator/studio/workspace.h"

namespace tarvik::localgame {

// Who the editor's history says wrote what a creation writes.
inline constexpr std::string_view kCreator = "CREAR SERVIDOR";

inline constexpr size_t kMaxWelcome = 300;
inline constexpr int kMaxRate = 100;
inline constexpr int64_t kMaxBots = 100;

struct About {
  std::string Key;  // the option's JSON key
  std::string Title;
  std::string Help;
  bool operator==(const About&) const = default;
};

// The rows the create form shows: only the welcome for an empty game.
std::vector<About> Describe(bool empty, const files::Path& baseFolder);
// The base's highest level; 0 when unknown.
int64_t MaxLevel(const files::Path& baseFolder);
// The base's welcome message; empty when none.
std::string Welcome(const files::Path& baseFolder);
// What a create form starts from for the base.
Options Defaults(const files::Path& baseFolder);

// The first option out of bounds, in Spanish.
Result<void> Check(const Options& options, const files::Path& baseFolder, bool empty);
// Writes the options into the workspace's base.
Result<void> Write(const Options& options, const studio::Workspace& workspace, const files::Path& baseFolder,
                   bool empty);

// Appends `require("module")` to scripts/main.lua (before a final top-level return, which would
// otherwise end the script before it).
Result<void> RequireLast(const studio::Workspace& workspace, std::string_view module);
// Sets one key of a TOML file in place, the rest of the file as it was.
Result<void> Put(const studio::Workspace& workspace, std::string_view path, std::string_view table,
                 std::string_view key, std::string_view literal);
// A file through the workspace as text; absent and empty alike read as empty.
Result<std::string> ReadText(const studio::Workspace& workspace, std::string_view path);
// Writes a file through the workspace as CREAR SERVIDOR, over what it holds now.
Result<void> WriteText(const studio::Workspace& workspace, std::string_view path, std::string_view bytes);

// A script the program carries for a game's base: "juego.lua" and "opciones.lua" for scripts/,
// "main.lua" for client/.
std::string Script(std::string_view name);

// A TOML basic string.
std::string TomlQuote(std::string_view text);
// The shortest plain decimal that reads back as the same double: 1, 1.5, 0.0000001.
std::string Number(double value);

}  // namespace tarvik::localgame
