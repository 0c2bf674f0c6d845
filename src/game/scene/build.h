// Scene building: one view of the tile world turned into one ordered list of sprites, the order
// of the list being the drawing order. Ground layers first, then per cell the items, actors and
// object layers, then ground auras, the roofs not hidden over the player, and the weather.
//
// Build fills a Scene the caller keeps from frame to frame; once its lists have grown to the
// size of a busy view, building allocates nothing.
//
//   scene::Scene scene;                      // kept by the screen
//   scene::Build(view, scene);               // each frame
//   images.Sprites(canvas, scene.Sprites(), 0, 0);
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "game/scene/sprite.h"
#include "game/scene/view.h"

namespace tarvik::scene {

class Scene {
 public:
  std::span<const Sprite> Sprites() const { return sprites_; }
  std::span<const Label> Labels() const { return {labels_.data(), labelCount_}; }
  // The label a label sprite stands for; null for a picture.
  const Label* LabelOf(const Sprite& sprite) const;
  // Empties the lists, keeping their capacity.
  void Clear();

 private:
  friend class Builder;
  std::vector<Sprite> sprites_;
  std::vector<Label> labels_;  // the first labelCount_ are this build's; the rest keep capacity
  size_t labelCount_ = 0;
  // Items and actors grouped by cell of the objects walk: the first of each cell, then the next
  // in list order.
  std::vector<int32_t> firstItem_, nextItem_, firstActor_, nextActor_;
  // Graphics looked up by number during one build, found again without the content's map; an
  // entry counts only when its stamp is the build's.
  struct Resolved {
    int64_t graphic = 0;
    uint32_t stamp = 0;
    const void* found = nullptr;
  };
  std::vector<Resolved> resolved_;
  uint32_t stamp_ = 0;
};

void Build(const View& view, Scene& out);

// A game graphic at view position (x, y), resolved at the tick, not centred and not culled; none
// when the number is 0 or does not resolve to a drawable graphic.
std::optional<Sprite> Graphic(const content::Shared& shared, int64_t graphic, int64_t tick, int64_t x,
                              int64_t y);

// The weather's sprites alone, drawn at each of the points of a picture of the given size, its
// graphics resolved at the tick; `out` keeps its capacity from call to call.
std::span<const Sprite> Weather(const content::Shared& shared, const Aura& weather, std::span<const Point> at,
                                int64_t tick, ViewSize picture, std::vector<Sprite>& out);

// Tiles from (X0, Y0) included to (X1, Y1) excluded.
struct TileRect {
  int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  friend bool operator==(const TileRect&, const TileRect&) = default;
};

// The sprites of a map area for a map picture, replacing `out`'s contents: the rectangle is
// clipped to the map and its minimum tile lands on pixel 0, 0. Ground layers, then object
// layers, then roof layers, at tick 0, with no actors, items, auras or roof hiding. Returns the
// picture's size in pixels.
ViewSize Part(const content::Shared& shared, const grid::Grid& grid, TileRect rect, std::vector<Sprite>& out);

}  // namespace tarvik::scene
