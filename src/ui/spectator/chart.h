// The free camera's chart of its map: a picture of the whole map shrunk so that its longer side
// is about 220 units, in the view's bottom-right corner. Each map's picture is drawn from its
// tiles in 50-tile sectors, as many as fit in 6 ms a frame (at least one), and kept while the
// play screen lives; a picture whose sectors are still missing shows black there. On maps over
// 100 tiles the chart also lights the 32-tile blocks that some recorded character hears.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "foundation/clock/clock.h"
#include "game/render/images.h"
#include "game/scene/build.h"
#include "model/content/shared.h"
#include "model/grid/grid.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"

namespace tarvik::spectator {

inline constexpr int64_t kSector = 50;  // tiles a side of a picture's sector
inline constexpr int64_t kKept = 32;    // tiles a side of a block a character hears
inline constexpr clock::Nanos kSliceAtMost = 6 * clock::kMillisecond;

// A size of 0 counts as 100, as maps do.
int64_t MapSide(int64_t size);

// The chart's rectangle over a map view for a map of W x H tiles.
gfx::Rect ChartBox(const gfx::Rect& view, int64_t width, int64_t height);
// The tile under a point of the chart, none outside it (left and top included).
struct MapTile {
  int64_t X = 0, Y = 0;
  friend bool operator==(MapTile, MapTile) = default;
};
std::optional<MapTile> ChartTile(const gfx::Rect& box, int64_t width, int64_t height, gfx::Point p);
// Where a tile coordinate lands on the chart: a whole number is the centre of that tile.
gfx::PointF ChartPoint(const gfx::Rect& box, int64_t width, int64_t height, double x, double y);
// Pixels a tile of the map's picture: 220 / the longer side, within 1 and 4.
int64_t ChartPixel(int64_t width, int64_t height);
int64_t SectorCount(int64_t width, int64_t height);
// The 32-tile blocks around each point and their eight neighbours, cut to the map, each once,
// in the order they come.
std::vector<scene::TileRect> KeptSectors(std::span<const MapTile> points, int64_t width, int64_t height);

// What drawing a sector takes from the game.
struct ChartSource {
  const content::Shared* Shared = nullptr;
  render::Images* Images = nullptr;
  const clock::Monotonic* Clock = nullptr;
};

struct ChartPic {
  gfx::Image Img;  // W x pixel by H x pixel
  int64_t Pixel = 1;
  int64_t Done = 0;  // sectors drawn
  int64_t Width = 0, Height = 0;
  // Draws sector `k` into the picture.
  void Piece(int64_t k, const grid::Grid& grid, const ChartSource& source,
             std::vector<scene::Sprite>& scratch);
};

class MapCharts {
 public:
  // The map's picture, made on first use and advanced by up to 6 ms of sectors.
  const ChartPic& Of(int64_t map, const grid::Grid& grid, const ChartSource& source);
  const ChartPic* Find(int64_t map) const;
  void Close() { pics_.clear(); }

 private:
  std::map<int64_t, ChartPic> pics_;
  std::vector<scene::Sprite> sprites_;  // kept between sectors
};

}  // namespace tarvik::spectator
