/*
 * Keeps numbered sheets and a table of graphics cut from them. Cut and Animate share one counter,
 * while Picture follows a number through the table to its sheet and cuts out the pixels.
 */
#include "sample/atlas.h"

#include <utility>

namespace tarvik::sample {

int64_t Atlas::NewSheet(int w, int h) {
  // Sheets are not erased here, so the size plus one is always a free number.
  const int64_t n = int64_t(sheets_.size()) + 1;
  sheets_.emplace(n, image::Picture(w, h));
  return n;
}

int64_t Atlas::Cut(int64_t sheet, int x, int y, int w, int h) {
  const int64_t n = next_++;
  anim_.Graphics[n] = content::Graphic{.Sheet = sheet, .X = x, .Y = y, .W = w, .H = h};
  return n;
}

int64_t Atlas::Animate(std::vector<int64_t> frames, int64_t speed) {
  const int64_t n = next_++;
  anim_.Graphics[n] = content::Graphic{.Frames = std::move(frames), .Speed = speed};
  return n;
}

void Atlas::CutAt(int64_t number, int64_t sheet, int x, int y, int w, int h) {
  // Replaces what the number held and leaves the counter alone, so the number should lie beyond
  // those Cut and Animate will reach.
  anim_.Graphics[number] = content::Graphic{.Sheet = sheet, .X = x, .Y = y, .W = w, .H = h};
}

image::Picture Atlas::Picture(int64_t graphic) const {
  auto it = anim_.Graphics.find(graphic);
  if (it == anim_.Graphics.end()) return {};
  const content::Graphic* g = &it->second;
  if (!g->Frames.empty()) {
    // Frames hold graphic numbers, not sheets, hence a second lookup.
    auto first = anim_.Graphics.find(g->Frames.front());
    if (first == anim_.Graphics.end()) return {};
    g = &first->second;
  }
  auto sheet = sheets_.find(g->Sheet);
  if (sheet == sheets_.end()) return {};
  return sheet->second.Sub(image::Rect::Sized(int(g->X), int(g->Y), int(g->W), int(g->H)));
}

}  // namespace tarvik::sample
