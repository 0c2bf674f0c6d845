// The table of script cases that every starter of an engine must pass alike: each case starts
// an engine for its packages, runs its frames and checks the outputs. The in-process engine
// runs it here; the host process runs the very same table through its own starter.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scripting/exchange/engine.h"

namespace tarvik::clientscript::testing {

struct ScriptCase {
  std::string Name;
  std::vector<exchange::Package> Packages;
  exchange::Store Store;
  std::optional<exchange::UI> UI;
  std::vector<exchange::Input> Frames;
  std::string StartError;  // the engine must fail to start with this text; frames do not run
  std::function<void(const std::vector<exchange::Output>&)> Check;
};

// A package of Luau sources, paths to text.
exchange::Package Pkg(std::string owner, std::vector<std::pair<std::string, std::string>> files,
                      std::vector<std::string> permissions = {});
// A frame's input at a tick, with an 800 by 600 window.
exchange::Input At(int64_t tick);

std::vector<ScriptCase> ScriptCases();
// Those of the game service, the store, channels and the kit's side, which ScriptCases holds too.
std::vector<ScriptCase> ServiceCases();

// Pieces the cases are written with.
fields::Bytes ByteList(std::initializer_list<int> values);
exchange::Event Command(std::string name, std::string args = "");
// Each printed line, as the log carries it.
std::vector<std::string> Printed(std::initializer_list<std::string_view> lines);
// Whether some report holds the text.
bool Reported(const exchange::Output& out, std::string_view text);
// A minimap at (10, 20), 100 by 100 pixels, one pixel a tile, of a 100 by 100 map.
exchange::MinimapFrame UnitMinimap();
// A case's main script: the service as `skarn`, and `try`, which prints a route's refusal.
std::string Script(std::string_view body);
// Runs every case through the starter, each under its name.
void RunScriptCases(const exchange::Starter& start);

}  // namespace tarvik::clientscript::testing

namespace tarvik::clientscript::testing {

// The sample base's client package, collected from a freshly written sample world, over
// scripted frames: the coast (map 3) plays music 2, the banner enters the draw list, and a
// console line of a kill brings the base's cheer.
void RunSampleClient(const exchange::Starter& start);

}  // namespace tarvik::clientscript::testing
