/*
 * Paints a map area in passes, each over the one before: background, layers in their list order,
 * dots on blocked tiles, marks and finally the grid. Graphics are looked up in the animation table
 * and cut from sheets that are decoded on demand and kept. A graphic that cannot be drawn leaves
 * its place as it was instead of failing the picture. Since positions and sizes may come from a
 * server, tile sums saturate and pixel offsets are clamped before they are added.
 */
#include "creator/graficos/draw.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/text/numbers.h"
#include "model/content/folder.h"
#include "platform/font/bitmap_face.h"
#include "platform/image/codec.h"
#include "platform/image/compose.h"

namespace tarvik::graficos {
namespace {

using image::Color;

// The two tiles taken off leave 64 pixels, room for the grid's margins of 34 and 16.
constexpr int64_t kMaxTiles = image::kMaxSide / kTile - 2;

const Color kBackground = Color::Straight(32, 32, 36);
// Both line colours are translucent, so the grid is blended with FillOver and the tiles show
// through it.
const Color kLine = Color::Straight(255, 255, 255, 48);
const Color kStrongLine = Color::Straight(255, 255, 255, 96);
const Color kNumbers = Color::Straight(240, 240, 240);
const Color kRing = Color::Straight(255, 64, 64);
const Color kItem = Color::Straight(255, 208, 48);
const Color kExit = Color::Straight(64, 160, 255);
const Color kDot = Color::Straight(255, 32, 32);

// Tile offsets from a server's reply in pixels, held where sums of a few of them cannot overflow.
int pixels(int64_t tiles) {
  // At most 2^28 either way: even seven such offsets add up to less than 2^31.
  constexpr int64_t kFar = int64_t{1} << 28;
  return int(std::clamp(text::SatMul(tiles, int64_t{kTile}), -kFar, kFar));
}

// px, py is the top-left pixel of the graphic's tile. A graphic that is unknown, without size or
// on a sheet that cannot be had is skipped.
void drawGraphic(Art& art, image::Picture& dst, int64_t number, int px, int py, bool centered) {
  const auto& graphics = art.Anim().Graphics;
  auto it = graphics.find(number);
  // An animation stands still on its first frame. Only one step is followed: a frame that is
  // itself an animation is not resolved further.
  if (it != graphics.end() && !it->second.Frames.empty()) it = graphics.find(it->second.Frames.front());
  if (it == graphics.end()) return;
  const content::Graphic& g = it->second;
  if (g.W <= 0 || g.H <= 0 || g.Sheet <= 0) return;
  const auto sheet = art.Sheet(g.Sheet);
  if (!sheet) return;
  // Rectangles of the animation table are held to what a sheet can be, so that no sum below can
  // overflow; the part outside the sheet is clipped away.
  const auto held = [](int64_t v) {
    return int(std::clamp<int64_t>(v, -image::kMaxSide, 2 * image::kMaxSide));
  };
  const int w = held(g.W), h = held(g.H);
  // Centres a larger graphic across its tile and sets its bottom on the tile's bottom. A 64×64
  // tree on the tile at 32, 32 starts at 32 - 32 + 16 = 16 and 32 + 32 - 64 = 0. One that fits in
  // a tile stays at the corner.
  if (centered && (w > kTile || h > kTile)) {
    px = px - w / 2 + kTile / 2;
    py = py + kTile - h;
  }
  const image::Rect from =
      image::Rect::Sized(sheet->Bounds().X0 + held(g.X), sheet->Bounds().Y0 + held(g.Y), w, h);
  // A graphic 32 high at y 80 of a sheet 96 high keeps its upper 16 rows.
  const image::Picture part = sheet->Sub(from);
  if (part.Empty()) return;
  // The part keeps its sheet's coordinates; move it so that the graphic's corner lands at px, py.
  image::Draw(dst, {px + part.Bounds().X0 - from.X0, py + part.Bounds().Y0 - from.Y0}, part, image::Op::Over);
}

void fill(image::Picture& dst, int x0, int y0, int x1, int y1, Color c) {
  dst.Fill(image::Rect{x0, y0, x1, y1}.Intersect(dst.Bounds()), c);
}

// Offsets are within a 32-pixel tile. An unknown kind draws nothing.
void drawMark(image::Picture& dst, std::string_view kind, int px, int py) {
  if (kind == "npc") {
    // A ring between radius 6 and 8 around the tile's centre, compared as squares, 36 to 64. It
    // spans pixels 8 to 24 and so never leaves its tile.
    for (int dy = -8; dy <= 8; ++dy)
      for (int dx = -8; dx <= 8; ++dx)
        if (const int d = dx * dx + dy * dy; d >= 36 && d <= 64) dst.Set(px + 16 + dx, py + 16 + dy, kRing);
  } else if (kind == "item") {
    fill(dst, px + 12, py + 12, px + 21, py + 21, kItem);
  } else if (kind == "exit") {
    fill(dst, px + 2, py + 2, px + 30, py + 4, kExit);
    fill(dst, px + 2, py + 28, px + 30, py + 30, kExit);
    fill(dst, px + 2, py + 4, px + 4, py + 28, kExit);
    fill(dst, px + 28, py + 4, px + 30, py + 28, kExit);
  }
}

void drawText(image::Picture& dst, int x, int top, std::string_view text) {
  font::DrawBitmapText(dst, x, top, text, kNumbers);
}

// Lines start at the margins, which hold only numbers. The line at the excluded end has no tile
// after it and gets no number.
void drawGrid(image::Picture& dst, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int lm, int tm) {
  const auto colour = [](int64_t i) { return i % 5 == 0 ? kStrongLine : kLine; };
  for (int64_t i = x0; i <= x1; ++i) {
    const int x = lm + pixels(text::SatSub(i, x0));
    image::FillOver(dst, image::Rect{x, tm, x + 1, dst.Height()}, colour(i));
    if (i < x1) {
      const std::string n = fmt::format("{}", i);
      // Centred over the column: a number 14 pixels wide starts (32 - 14) / 2 = 9 pixels in.
      drawText(dst, x + (kTile - font::BitmapFace::Width(n)) / 2, 1, n);
    }
  }
  for (int64_t j = y0; j <= y1; ++j) {
    const int y = tm + pixels(text::SatSub(j, y0));
    image::FillOver(dst, image::Rect{lm, y, dst.Width(), y + 1}, colour(j));
    if (j < y1) {
      const std::string n = fmt::format("{}", j);
      // Right-aligned, ending 3 pixels before the tiles whatever its width.
      drawText(dst, lm - font::BitmapFace::Width(n) - 3, y + 9, n);
    }
  }
}

}  // namespace

// The lock is held while reading and decoding, so tasks asking for one sheet at once share one
// result; those asking for different sheets wait for each other too.
Result<image::Picture> Art::Sheet(int64_t n) {
  std::lock_guard lock(mutex_);
  if (const auto it = sheets_.find(n); it != sheets_.end()) return it->second;
  // Inside the lambda, TRY returns its error into decoded instead of leaving Sheet, so that a
  // failure is stored like a picture.
  auto decoded = [&]() -> Result<image::Picture> {
    TRY(const std::string bytes,
        files::ReadBeneath(dir_, fmt::format("graphics/{}.png", n), files::kFileCap));
    return image::Decode(std::as_bytes(std::span(bytes)));
  }();
  return sheets_.emplace(n, std::move(decoded)).first->second;
}

// Only the table is read here; sheets wait for their first use. Art holds a mutex and cannot be
// moved, hence the shared pointer.
Result<std::shared_ptr<Art>> LoadArt(const files::Path& base) {
  TRY(const std::string text, files::ReadBeneath(base, "shared/anim.json", files::kDataCap));
  TRY(content::Anim anim, content::DecodeJson<content::Anim>(text).transform_error(Wrap("shared/anim.json")));
  return std::make_shared<Art>(base, std::move(anim));
}

image::Picture DrawArea(Art& art, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Switches on,
                        const AreaTiles& area) {
  // One empty range replaces both: 3..3 by 3..9 shows the whole area, not its rows 3 to 8.
  if (x0 >= x1 || y0 >= y1) {
    x0 = area.X;
    x1 = text::SatAdd(area.X, area.W);
    y0 = area.Y;
    y1 = text::SatAdd(area.Y, area.H);
  }
  // However large an area a server describes, the picture stays one that can be held.
  x1 = std::min(x1, text::SatAdd(x0, kMaxTiles));
  y1 = std::min(y1, text::SatAdd(y0, kMaxTiles));
  const int lm = on.Grid ? kLeftMargin : 0, tm = on.Grid ? kTopMargin : 0;
  image::Picture out(text::SatCast<int>(text::SatAdd(lm, pixels(text::SatSub(x1, x0)))),
                     text::SatCast<int>(text::SatAdd(tm, pixels(text::SatSub(y1, y0)))));
  out.Fill(kBackground);
  // Tiles and marks go below and right of the margins only.
  image::Picture tiles = out.Sub(image::Rect{lm, tm, out.Width(), out.Height()});
  // tiles keeps the coordinates of out, so the margins are added here. Tiles outside the shown
  // range get corners outside the picture.
  const auto corner = [&](int64_t tx, int64_t ty) {
    return std::pair{lm + pixels(text::SatSub(tx, x0)), tm + pixels(text::SatSub(ty, y0))};
  };
  // Negative sizes count as 0. With no cells the loops below do not run, so i % area.W never
  // divides by zero.
  const int64_t cells = text::SatMul(std::max<int64_t>(area.W, 0), std::max<int64_t>(area.H, 0));
  for (size_t l = 0; l < area.Layers.size() && l < area.Graphics.size(); ++l) {
    const grid::Layer& layer = area.Layers[l];
    const auto& numbers = area.Graphics[l];
    if (numbers.empty() || (layer.Pass == "roof" && !on.Roofs)) continue;
    // A short list ends the loop early, so a huge W×H costs no more than the numbers really given.
    const int64_t n = std::min<int64_t>(cells, std::ssize(numbers));
    for (int64_t i = 0; i < n; ++i) {
      if (numbers[size_t(i)] == 0) continue;
      // Row by row: with W 3 at 10, 5, cell 4 is tile 11, 6. Cells outside the shown range are
      // drawn too, since a tall graphic may reach into it.
      const auto [px, py] = corner(text::SatAdd(area.X, i % area.W), text::SatAdd(area.Y, i / area.W));
      drawGraphic(art, tiles, numbers[size_t(i)], px, py, layer.Centered);
    }
  }
  if (on.Blocked) {
    const int64_t n = std::min<int64_t>(cells, std::ssize(area.Blocked));
    for (int64_t i = 0; i < n; ++i) {
      if (!area.Blocked[size_t(i)]) continue;
      const auto [px, py] = corner(text::SatAdd(area.X, i % area.W), text::SatAdd(area.Y, i / area.W));
      // A 3×3 dot on pixels 15 to 17 of the tile, painted after all layers so that none covers it.
      fill(tiles, px + 15, py + 15, px + 18, py + 18, kDot);
    }
  }
  for (const Mark& m : area.Marks) {
    // A mark stays within its own tile, so one outside the range can be dropped whole.
    if (m.X < x0 || m.X >= x1 || m.Y < y0 || m.Y >= y1) continue;
    const auto [px, py] = corner(m.X, m.Y);
    drawMark(tiles, m.Kind, px, py);
  }
  // Drawn into out rather than tiles, because the numbers stand in the margins.
  if (on.Grid) drawGrid(out, x0, y0, x1, y1, lm, tm);
  return out;
}

}  // namespace tarvik::graficos
