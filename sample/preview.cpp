/*
 * Draws map windows, characters and sprite sheets into pictures, using the graphics an Atlas
 * holds. DrawMap and DrawActor paint from back to front, so the order of their draws decides what
 * covers what, and both skip graphic 0 and empty pictures. Centred graphics stand on the bottom
 * edge of their 32-pixel tile and spill upwards and sideways.
 */
#include "sample/preview.h"

#include <algorithm>
#include <vector>

#include "platform/image/compose.h"

namespace tarvik::sample {

image::Picture DrawMap(const Atlas& atlas, const grid::Grid& map, int x0, int y0, int w, int h, bool roofs) {
  image::Picture out(w * 32, h * 32);
  out.Fill(image::Color::Straight(0, 0, 0));
  const auto& layers = map.Layers();
  auto draw = [&](size_t layer, int x, int y) {
    const uint32_t g = map.At(x, y).Layers[layer];
    if (g == 0) return;
    const image::Picture pic = atlas.Picture(g);
    if (pic.Empty()) return;
    int px = (x - x0) * 32, py = (y - y0) * 32;
    if (layer < layers.size() && layers[layer].Centered) {
      // A picture 96 wide and 128 high moves 32 pixels left and 96 up, so its foot rests on the
      // tile's bottom edge.
      px += 16 - pic.Width() / 2;
      py += 32 - pic.Height();
    }
    image::Draw(out, {px, py}, pic);
  };
  const int margin = 3;  // tall things below the window still reach into it
  for (size_t layer = 0; layer < 4; ++layer) {
    if (layer == 3 && !roofs) break;
    // Layers 2 and 3 also scan one column past each side, for wide pictures that reach into the
    // window.
    for (int y = y0; y < y0 + h + (layer >= 2 ? margin : 0); ++y)
      for (int x = x0 - (layer >= 2 ? 1 : 0); x < x0 + w + (layer >= 2 ? 1 : 0); ++x) draw(layer, x, y);
  }
  return out;
}

}  // namespace tarvik::sample

namespace tarvik::sample {
namespace {

void DrawCentred(image::Picture& into, const Atlas& atlas, int64_t graphic, int x, int y) {
  if (graphic == 0) return;
  const image::Picture pic = atlas.Picture(graphic);
  if (!pic.Empty()) image::Draw(into, {x + 16 - pic.Width() / 2, y + 32 - pic.Height()}, pic);
}

}  // namespace

void DrawActor(image::Picture& into, const Atlas& atlas, const Actor& actor, int x, int y) {
  const auto& anim = atlas.Anim();
  // Heading must be 1 to 4, as it becomes index 0 to 3.
  const size_t h = size_t(actor.Heading - 1);
  // Number 0, or one past the list, gives graphic 0, which DrawCentred skips: the actor goes
  // without that piece.
  auto pick = [h](const std::vector<content::Directional>& list, int64_t n) {
    return n > 0 && size_t(n) < list.size() ? list[size_t(n)][h] : 0;
  };
  if (actor.Body <= 0 || size_t(actor.Body) >= anim.Bodies.size()) return;
  const content::Body& body = anim.Bodies[size_t(actor.Body)];
  DrawCentred(into, atlas, body.Walk[h], x, y);
  const int hx = x + int(body.HeadX), hy = y + int(body.HeadY);
  DrawCentred(into, atlas, pick(anim.Heads, actor.Head), hx, hy);
  DrawCentred(into, atlas, pick(anim.Helmets, actor.Helmet), hx, hy);
  DrawCentred(into, atlas, pick(anim.Weapons, actor.Weapon), x, y);
  DrawCentred(into, atlas, pick(anim.Shields, actor.Shield), x, y);
}

image::Picture ContactSheet(const Atlas& atlas) {
  // Shelves of sheets at twice their size, each shelf as tall as its tallest sheet.
  constexpr int kWidth = 1400, kGap = 8;
  struct Place {
    const image::Picture* Sheet;
    int X, Y;
  };
  std::vector<Place> places;
  int x = 0, y = 0, shelf = 0;
  for (const auto& [n, sheet] : atlas.Sheets()) {
    const int w = sheet.Width() * 2, h = sheet.Height() * 2;
    // With two sheets 1024 wide once doubled, the second would run from 1032 past 1400, so it
    // opens a new shelf. The x > 0 test stops an overwide sheet from leaving an empty shelf above
    // it.
    if (x > 0 && x + w > kWidth) x = 0, y += shelf + kGap, shelf = 0;
    places.push_back({&sheet, x, y});
    x += w + kGap;
    shelf = std::max(shelf, h);
  }
  // The height is known only after the last shelf, hence placing first and drawing second.
  image::Picture out(kWidth, y + shelf);
  out.Fill(image::Color::Straight(40, 34, 52));
  for (const Place& p : places)
    image::DrawScaled(out, image::Rect::Sized(p.X, p.Y, p.Sheet->Width() * 2, p.Sheet->Height() * 2),
                      *p.Sheet, image::Filter::Nearest);
  return out;
}

}  // namespace tarvik::sample
