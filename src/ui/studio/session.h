// What opening the studio over a game connection yields: the editor call, the assistant (absent
// in a client without one), the web page, the tools, the asset library and the prefab
// catalogue as the panel lists it. The game process's set-up builds the opener; the studio mode
// calls it on a background step the first time the game master switches the studio on.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "creator/studio/agent.h"
#include "creator/studio/remote.h"
#include "creator/studio/tool.h"
#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"
#include "game/clientcore/link.h"
#include "model/biblioteca/library.h"
#include "model/prefabs/prefab.h"

namespace tarvik::studiomode {

// One variant of a stamp.
struct PrefabBody {
  std::array<int64_t, 2> Size{};
  std::vector<std::string> Footprint;
  std::optional<std::array<int64_t, 2>> Door;
  std::vector<std::vector<std::vector<std::string>>> Layers;  // by layer number: rows of library ids
};

// One prefab as the studio panel lists it.
struct StudioPrefab {
  std::string ID, Kind, Name, Description, Folder;
  std::vector<std::string> Words, Mods;
  std::string From;
  std::string License;
  std::array<int64_t, 2> Size{};
  int64_t Width = 0;
  std::vector<PrefabBody> Variants;
  int64_t Density = 0;
  std::string Picture;
};

struct StudioSession {
  studio::ByteCall Call;
  std::shared_ptr<studio::StudioAgent> Agent;  // absent: this client has no assistant
  std::function<Result<std::string>()> Web;    // absent: no web page
  std::function<void()> Close;
  std::vector<studio::Tool> Tools;
  std::shared_ptr<biblioteca::Library> Library;
  std::function<Result<std::vector<StudioPrefab>>()> Prefabs;
};

// Opens the studio over the game connection; the token ends a greeting still waiting.
using StudioOpener = std::function<Result<std::shared_ptr<StudioSession>>(clientcore::Link& link,
                                                                          const tasks::StopToken& stop)>;

// The program's prefab catalogue in the panel's form, in catalogue order.
Result<std::vector<StudioPrefab>> StudioPrefabs();
StudioPrefab ToStudioPrefab(const prefabs::Prefab& prefab);
PrefabBody ToPrefabBody(const prefabs::Body& body);

}  // namespace tarvik::studiomode
