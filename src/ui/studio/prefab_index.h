// The prefab catalogue by id, for readers on other tasks (the picture loader reads it while the
// frame loop may read the catalogue again). A published map is never changed: a new catalogue
// replaces the one reference atomically, and a reader keeps the map it took for as long as it
// holds the entry.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/studio/session.h"

namespace tarvik::studiomode {

class PrefabIndex {
 public:
  using Map = std::map<std::string, StudioPrefab, std::less<>>;

  // On the frame loop: the catalogue just read becomes the one readers see.
  void Publish(const std::vector<StudioPrefab>& catalogue);
  // From any task: the entry of an id, or null.
  std::shared_ptr<const StudioPrefab> Find(std::string_view id) const;

 private:
  std::atomic<std::shared_ptr<const Map>> map_;
};

}  // namespace tarvik::studiomode
