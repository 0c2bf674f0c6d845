/*
 * Computes where the chart sits and how points map between it and the tiles, and builds each map's
 * shrunken picture over several frames. MapCharts::Of makes a picture once, then lets Piece draw
 * sector after sector until the time slice is spent; Done remembers where the next call goes on.
 * Tile coordinates start at 1 and rectangles exclude their right and bottom edges, which explains
 * the many additions and subtractions of 1.
 */
#include "ui/spectator/chart.h"

#include <algorithm>
#include <set>
#include <utility>

#include "foundation/text/numbers.h"
#include "platform/gfx/draw.h"
#include "ui/spectator/texts.h"

namespace tarvik::spectator {

namespace {

constexpr double kChartSide = 220;
constexpr int64_t kScratchPixel = 4;  // a sector is drawn at 4 pixels a tile, then scaled

// Written as (a - 1) / b + 1 so that a large a cannot overflow: 101 tiles in sectors of 50 give 3.
int64_t ceilDiv(int64_t a, int64_t b) { return a <= 0 ? 0 : (a - 1) / b + 1; }

}  // namespace

int64_t MapSide(int64_t size) { return size == 0 ? 100 : size; }

gfx::Rect ChartBox(const gfx::Rect& view, int64_t width, int64_t height) {
  const int64_t w = MapSide(width), h = MapSide(height);
  // The longer side gets the full 220: a map of 200 x 100 has k = 1.1 and a box of 220 x 110.
  const double k = kChartSide / static_cast<double>(std::max<int64_t>({w, h, 1}));
  const int bw = text::SatCast<int>(RoundAway(static_cast<double>(w) * k));
  const int bh = text::SatCast<int>(RoundAway(static_cast<double>(h) * k));
  const int right = view.X1 - 10, bottom = view.Y1 - 44;
  return {right - bw, bottom - bh, right, bottom};
}

std::optional<MapTile> ChartTile(const gfx::Rect& box, int64_t width, int64_t height, gfx::Point p) {
  if (!box.Contains(p)) return std::nullopt;
  const int64_t w = MapSide(width), h = MapSide(height);
  // Contains has ruled out an empty box, so the division is sound. With 100 tiles over 220 units,
  // offset 109 gives 10900 / 220 = 49, hence tile 50.
  const int64_t col = text::SatMul(p.X - box.X0, w) / box.Width() + 1;
  const int64_t row = text::SatMul(p.Y - box.Y0, h) / box.Height() + 1;
  return MapTile{.X = std::clamp<int64_t>(col, 1, std::max<int64_t>(w, 1)),
                 .Y = std::clamp<int64_t>(row, 1, std::max<int64_t>(h, 1))};
}

gfx::PointF ChartPoint(const gfx::Rect& box, int64_t width, int64_t height, double x, double y) {
  const double w = static_cast<double>(std::max<int64_t>(MapSide(width), 1));
  const double h = static_cast<double>(std::max<int64_t>(MapSide(height), 1));
  // Half a tile is taken off because tile 1 starts at the box's edge: with 2.2 units a tile, x = 1
  // lands 1.1 units in.
  return {.X = box.X0 + (x - 0.5) * box.Width() / w, .Y = box.Y0 + (y - 0.5) * box.Height() / h};
}

int64_t ChartPixel(int64_t width, int64_t height) {
  const int64_t longer = std::max<int64_t>({MapSide(width), MapSide(height), 1});
  // 100 tiles give 2 pixels, 50 give 4, and above 220 the division yields 0, which is raised to 1.
  return std::clamp<int64_t>(220 / longer, 1, 4);
}

int64_t SectorCount(int64_t width, int64_t height) {
  return text::SatMul(ceilDiv(MapSide(width), kSector), ceilDiv(MapSide(height), kSector));
}

std::vector<scene::TileRect> KeptSectors(std::span<const MapTile> points, int64_t width, int64_t height) {
  const int64_t w = MapSide(width), h = MapSide(height);
  std::vector<scene::TileRect> out;
  std::set<std::pair<int64_t, int64_t>> seen;
  // Plain division rounds toward zero and would put -1 into block 0; here it goes to block -1.
  const auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  for (const MapTile& p : points) {
    const int64_t bx = floorDiv(text::SatSub(p.X, 1), kKept), by = floorDiv(text::SatSub(p.Y, 1), kKept);
    for (int64_t dy = -1; dy <= 1; ++dy) {
      for (int64_t dx = -1; dx <= 1; ++dx) {
        const int64_t cx = text::SatAdd(bx, dx), cy = text::SatAdd(by, dy);
        // Blocks off the map are remembered too, and dropped by the test below once cutting has
        // left them empty.
        if (!seen.insert({cx, cy}).second) continue;
        const int64_t x0 = std::max<int64_t>(text::SatAdd(text::SatMul(cx, kKept), 1), 1);
        const int64_t y0 = std::max<int64_t>(text::SatAdd(text::SatMul(cy, kKept), 1), 1);
        // The end is exclusive: on a map 100 tiles wide the block from 97 ends at 101 instead of
        // 129.
        const int64_t x1 = std::min<int64_t>(text::SatAdd(text::SatMul(cx, kKept), kKept + 1), w + 1);
        const int64_t y1 = std::min<int64_t>(text::SatAdd(text::SatMul(cy, kKept), kKept + 1), h + 1);
        if (x0 < x1 && y0 < y1) out.push_back({x0, y0, x1, y1});
      }
    }
  }
  return out;
}

void ChartPic::Piece(int64_t k, const grid::Grid& grid, const ChartSource& source,
                     std::vector<scene::Sprite>& scratch) {
  const int64_t across = std::max<int64_t>(ceilDiv(Width, kSector), 1);
  // Sectors are numbered row by row. On a map 120 tiles wide there are 3 across, so sector 4 is
  // column 1, row 1 and starts at tile 51, 51.
  const int64_t c = k % across, r = k / across;
  const scene::TileRect tiles{.X0 = c * kSector + 1,
                              .Y0 = r * kSector + 1,
                              .X1 = std::min(c * kSector + kSector + 1, Width + 1),
                              .Y1 = std::min(r * kSector + kSector + 1, Height + 1)};
  if (tiles.X0 >= tiles.X1 || tiles.Y0 >= tiles.Y1 || !source.Shared || !source.Images) return;
  scene::Part(*source.Shared, grid, tiles, scratch);
  gfx::Image part = gfx::Image::New(text::SatCast<int>((tiles.X1 - tiles.X0) * kScratchPixel),
                                    text::SatCast<int>((tiles.Y1 - tiles.Y0) * kScratchPixel));
  // 0.125 brings a 32-pixel tile down to the 4 pixels of kScratchPixel, so the two must change
  // together.
  source.Images->Shrunk(render::Canvas(part), scratch, 0.125);
  // Pixel is at most 4, so this second step shrinks or keeps the size: 2 pixels a tile give 0.5.
  const double k2 = static_cast<double>(Pixel) / kScratchPixel;
  gfx::DrawImage(Img, part,
                 {.Geo = gfx::Matrix::Scaling(k2, k2).Translate(static_cast<double>((tiles.X0 - 1) * Pixel),
                                                                static_cast<double>((tiles.Y0 - 1) * Pixel)),
                  .Sampling = gfx::Filter::Linear});
}

// The reference stays valid until Close, since a std::map does not move its entries.
const ChartPic& MapCharts::Of(int64_t map, const grid::Grid& grid, const ChartSource& source) {
  auto [at, made] = pics_.try_emplace(map);
  ChartPic& pic = at->second;
  // Size and scale are fixed on first use, so later calls must pass the same map's grid.
  if (made) {
    pic.Width = grid.Width();
    pic.Height = grid.Height();
    pic.Pixel = ChartPixel(pic.Width, pic.Height);
    pic.Img = gfx::Image::New(text::SatCast<int>(text::SatMul(pic.Width, pic.Pixel)),
                              text::SatCast<int>(text::SatMul(pic.Height, pic.Pixel)));
    gfx::Fill(pic.Img, {0, 0, 0, 255});
  }
  const int64_t sectors = SectorCount(pic.Width, pic.Height);
  // Without a clock each call draws a single sector.
  const clock::Nanos start = source.Clock ? source.Clock->Now() : 0;
  int64_t drawn = 0;
  while (pic.Done < sectors) {
    // Checked before each sector, so that every call draws at least one.
    if (drawn > 0 && (!source.Clock || source.Clock->Now() - start >= kSliceAtMost)) break;
    pic.Piece(pic.Done, grid, source, sprites_);
    ++pic.Done;
    ++drawn;
  }
  return pic;
}

// Looks up without making or advancing a picture.
const ChartPic* MapCharts::Find(int64_t map) const {
  const auto at = pics_.find(map);
  return at == pics_.end() ? nullptr : &at->second;
}

}  // namespace tarvik::spectator
