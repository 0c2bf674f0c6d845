#include "sample/preview.h"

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
      px += 16 - pic.Width() / 2;
      py += 32 - pic.Height();
    }
    image::Draw(out, {px, py}, pic);
  };
  const int margin = 3;  // tall things below the window still reach into it
  for (size_t layer = 0; layer < 4; ++layer) {
    if (layer == 3 && !roofs) break;
    for (int y = y0; y < y0 + h + (layer >= 2 ? margin : 0); ++y)
      for (int x = x0 - (layer >= 2 ? 1 : 0); x < x0 + w + (layer >= 2 ? 1 : 0); ++x) draw(layer, x, y);
  }
  return out;
}

}  // namespace tarvik::sample
