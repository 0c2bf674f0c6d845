// The prefab catalogue as the Prefabs tab lists it: the kinds, which prefabs this game can put
// and why not, the search over names and keywords, the size line and the row's picture address,
// and the picture of one stamp body drawn from its library graphics.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "model/biblioteca/library.h"
#include "platform/image/picture.h"
#include "ui/studio/session.h"

namespace tarvik::studiomode {

struct PrefabKind {
  std::string_view Key, Label;
};
inline constexpr PrefabKind kPrefabKinds[] = {
    {"estampa", "Estampas"}, {"trazo", "Trazos"}, {"relleno", "Rellenos"}, {"terreno", "Terrenos"}};

// What the game has to put prefabs with: its mod (the base id) and, for a game composed from
// packs, the prefabs whose graphics it has.
struct PrefabGame {
  std::string Mod;
  const std::optional<std::vector<std::string>>* Packed = nullptr;
};

// Why the prefab cannot be put in this game; empty when it can.
std::string CannotPut(const StudioPrefab& prefab, const PrefabGame& game);
// The entries of a kind that match every search word, the available ones first, otherwise in
// catalogue order.
std::vector<const StudioPrefab*> ShownPrefabs(std::span<const StudioPrefab> list, std::string_view kind,
                                              std::string_view search, const PrefabGame& game);
// Whether a folded text holds the search word, also without a plural "s" or "es".
bool MatchesWord(std::string_view folded, std::string_view word);
std::string PrefabSize(const StudioPrefab& prefab);
// The row's picture: a stamp's first body, else the library graphic that stands for it.
std::string PrefabImage(const StudioPrefab& prefab);

// One body's picture: its layers in order, each graphic on its 32-pixel cell (later layers
// centred across the cell and standing on its bottom), on a canvas the size of what they cover.
using DrawGraphic = std::function<Result<image::Picture>(std::string_view id)>;
Result<image::Picture> DrawPrefab(const DrawGraphic& draw, const PrefabBody& body);
Result<image::Picture> DrawPrefab(biblioteca::Library& library, const PrefabBody& body);

}  // namespace tarvik::studiomode
