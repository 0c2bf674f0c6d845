// Where a held frame differs from the last one sent, when both draw onto one target that none of
// their batches samples, and sending the held frame within those places alone: outside them every
// batch draws what it drew, so the target already holds the frame there.
#include "platform/gfx/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvik::gfx::detail {

bool Device::changedSinceSent() {
  changed_.clear();
  const HeldFrame& now = held_;
  const HeldFrame& before = sent_;
  if (now.batches.empty() || now.batches.size() != before.batches.size()) return false;
  SDL_Texture* const into = now.batches.front().into;
  // The window keeps no frame from one to the next: what it shows is drawn whole.
  if (into == kWindowTarget) return false;
  int wide = 0, high = 0;
  for (size_t i = 0; i < now.batches.size(); ++i) {
    const HeldFrame::Entry& n = now.batches[i];
    const HeldFrame::Entry& b = before.batches[i];
    // A batch onto another target, or one that samples the target, may change what the others
    // draw from or onto anywhere.
    if (n.into != into || b.into != into || n.key.texture == into || b.key.texture == into) return false;
    for (const Rect& clip : {n.key.clip, b.key.clip}) {
      if (clip.X0 < 0 || clip.Y0 < 0) return false;
      wide = std::max(wide, clip.X1);
      high = std::max(high, clip.Y1);
    }
  }
  const int columns = (wide + kChangeTile - 1) / kChangeTile, rows = (high + kChangeTile - 1) / kChangeTile;
  if (columns <= 0 || rows <= 0 || columns > 1024 || rows > 1024) return false;
  changedTiles_.assign(size_t(columns) * size_t(rows), 0);
  const auto mark = [&](const Rect& r) {
    if (r.Empty()) return;
    for (int ty = r.Y0 / kChangeTile; ty <= (r.Y1 - 1) / kChangeTile; ++ty) {
      for (int tx = r.X0 / kChangeTile; tx <= (r.X1 - 1) / kChangeTile; ++tx)
        changedTiles_[size_t(ty) * size_t(columns) + size_t(tx)] = 1;
    }
  };
  const GpuVertex* nv = now.vertices.data();
  const GpuVertex* bv = before.vertices.data();
  const int* ni = now.indices.data();
  const int* bi = before.indices.data();
  batchReach_.clear();
  for (size_t i = 0; i < now.batches.size(); ++i) {
    const HeldFrame::Entry& n = now.batches[i];
    const HeldFrame::Entry& b = before.batches[i];
    const bool alike = n.key == b.key && n.vertices == b.vertices && n.indices == b.indices &&
                       std::equal(ni, ni + n.indices, bi);
    const bool moved = alike && std::memcmp(nv, bv, n.vertices * sizeof(GpuVertex)) != 0;
    Rect reach;
    for (size_t t = 0; t + 2 < n.indices; t += 3) {
      const int* tri = ni + t;
      const Rect r = Reach(nv, n.vertices, tri, n.key.clip);
      reach = reach.United(r);
      // The same triangles, some of them moved or recoloured: where each of those was and is.
      if (!alike || (moved && std::any_of(tri, tri + 3, [&](int k) {
                       return k < 0 || size_t(k) >= n.vertices ||
                              std::memcmp(&nv[k], &bv[k], sizeof(GpuVertex)) != 0;
                     }))) {
        mark(r);
        if (alike) mark(Reach(bv, b.vertices, tri, b.key.clip));
      }
    }
    if (!alike) {
      for (size_t t = 0; t + 2 < b.indices; t += 3) mark(Reach(bv, b.vertices, bi + t, b.key.clip));
    }
    batchReach_.push_back(reach);
    nv += n.vertices;
    bv += b.vertices;
    ni += n.indices;
    bi += b.indices;
  }
  const size_t marked = size_t(std::count(changedTiles_.begin(), changedTiles_.end(), uint8_t{1}));
  if (marked * 10 > changedTiles_.size() * size_t(kMostChangedTenths)) return false;
  // The changes in rectangles of whole tiles; when they scatter into too many, in rectangles of
  // tiles twice as large and then four times.
  const Rect whole{0, 0, wide, high};
  for (int coarse = 1; coarse <= 4; coarse *= 2) {
    changed_.clear();
    const int side = kChangeTile * coarse;
    const int across = (columns + coarse - 1) / coarse, down = (rows + coarse - 1) / coarse;
    const auto changed = [&](int cx, int cy) {
      for (int ty = cy * coarse; ty < std::min(rows, (cy + 1) * coarse); ++ty) {
        for (int tx = cx * coarse; tx < std::min(columns, (cx + 1) * coarse); ++tx) {
          if (changedTiles_[size_t(ty) * size_t(columns) + size_t(tx)]) return true;
        }
      }
      return false;
    };
    // Runs of changed tiles along each row, each joined to the one of the row above that spans
    // the same columns.
    size_t rowStart = 0;
    for (int cy = 0; cy < down && changed_.size() <= kMostChanges; ++cy) {
      const size_t above = rowStart;
      rowStart = changed_.size();
      for (int cx = 0; cx < across;) {
        if (!changed(cx, cy)) {
          ++cx;
          continue;
        }
        const int first = cx;
        while (cx < across && changed(cx, cy)) ++cx;
        const Rect run = Rect{first * side, cy * side, cx * side, (cy + 1) * side}.Intersect(whole);
        const auto rowEnd = changed_.begin() + ptrdiff_t(rowStart);
        const auto joined = std::find_if(changed_.begin() + ptrdiff_t(above), rowEnd,
                                         [&](const Rect& r) { return r.X0 == run.X0 && r.X1 == run.X1; });
        if (joined != rowEnd) {
          // It moves to this row, so that the next row can join it too.
          Rect grown = *joined;
          grown.Y1 = run.Y1;
          changed_.erase(joined);
          --rowStart;
          changed_.push_back(grown);
        } else {
          changed_.push_back(run);
        }
      }
    }
    if (changed_.size() <= kMostChanges) return true;
  }
  changed_.clear();
  return false;
}

void Device::sendHeldWithin() {
  for (const Rect& r : changed_) {
    const GpuVertex* v = held_.vertices.data();
    const int* index = held_.indices.data();
    for (size_t i = 0; i < held_.batches.size(); ++i) {
      const HeldFrame::Entry& e = held_.batches[i];
      const Rect clip = e.key.clip.Intersect(r);
      if (!clip.Empty() && !batchReach_[i].Intersect(clip).Empty()) {
        within_.clear();
        for (size_t t = 0; t + 2 < e.indices; t += 3) {
          if (!Reach(v, e.vertices, index + t, clip).Empty())
            within_.insert(within_.end(), index + t, index + t + 3);
        }
        if (!within_.empty()) {
          BatchKey key = e.key;
          key.clip = clip;
          send(key, e.into, v, e.vertices, within_.data(), within_.size());
        }
      }
      v += e.vertices;
      index += e.indices;
    }
  }
}

Rect Device::Reach(const GpuVertex* vertices, size_t count, const int* triangle, const Rect& clip) {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int k = 0; k < 3; ++k) {
    const int at = triangle[k];
    if (at < 0 || size_t(at) >= count) return clip;
    const GpuVertex& p = vertices[at];
    // A coordinate that is not a number, or too large to round, could be anywhere.
    if (!(std::abs(p.x) < 1e9f) || !(std::abs(p.y) < 1e9f)) return clip;
    x0 = k == 0 ? p.x : std::min(x0, p.x);
    x1 = k == 0 ? p.x : std::max(x1, p.x);
    y0 = k == 0 ? p.y : std::min(y0, p.y);
    y1 = k == 0 ? p.y : std::max(y1, p.y);
  }
  // A pixel more each way than the pixels whose centres the triangle covers.
  const Rect box{int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, int(std::ceil(x1)) + 1,
                 int(std::ceil(y1)) + 1};
  return box.Intersect(clip);
}

}  // namespace tarvik::gfx::detail
