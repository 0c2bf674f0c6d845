/*
 * Builds a fresh map for each catalogue, swaps it in with one atomic store, and hands out entries
 * that share ownership of their map. Before the first Publish, Find gives null.
 */
#include "ui/studio/prefab_index.h"

namespace tarvik::studiomode {

void PrefabIndex::Publish(const std::vector<StudioPrefab>& catalogue) {
  auto map = std::make_shared<Map>();
  // For a repeated ID, emplace keeps the first prefab.
  for (const StudioPrefab& prefab : catalogue) map->emplace(prefab.ID, prefab);
  map_.store(std::move(map));
}

std::shared_ptr<const StudioPrefab> PrefabIndex::Find(std::string_view id) const {
  std::shared_ptr<const Map> map = map_.load();
  if (!map) return nullptr;
  const auto it = map->find(id);
  if (it == map->end()) return nullptr;
  // The entry keeps its whole map alive.
  return std::shared_ptr<const StudioPrefab>(map, &it->second);
}

}  // namespace tarvik::studiomode
