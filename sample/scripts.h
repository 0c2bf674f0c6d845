// The sample base's scripts: the server script that the game server runs, and the client-script
// package (client/) that runs in the player's program with the manifest's permissions.
#pragma once

#include <span>
#include <string_view>

#include "sample/output.h"

namespace tarvik::sample {

// What the base's client scripts may do: show their own interface lines and play music.
inline constexpr std::string_view kClientPermissions[] = {"ui", "sound"};

struct ScriptFile {
  std::string_view Path;  // below the base's folder
  std::string_view Source;
};

// Every script file of the base, the server's and the client's.
std::span<const ScriptFile> Scripts();

void PutScripts(Output& out);

}  // namespace tarvik::sample
