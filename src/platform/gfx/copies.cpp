// The copies of a whole picture at other sizes, made on the GPU from its own texture: enlarged
// whole for the crisp filter, and at the size it is drawn when that scale is not whole, made
// through a small enlarged block at a time. Each copy is a batch of its own, so that a held
// frame holds it too.
#include "platform/gfx/device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace tarvik::gfx::detail {

SDL_Texture* Device::EnlargedOf(Root& root, int factor) {
  if (root.width * factor > maxTexture_ || root.height * factor > maxTexture_) return nullptr;
  auto it = std::find_if(root.enlarged.begin(), root.enlarged.end(),
                         [&](const Root::Enlarged& e) { return e.factor == factor; });
  if (it != root.enlarged.end() && it->generation == root.generation && owns(root)) return it->texture;
  SDL_Texture* source = TextureOf(root);
  if (source == nullptr) return nullptr;
  it = std::find_if(root.enlarged.begin(), root.enlarged.end(),
                    [&](const Root::Enlarged& e) { return e.factor == factor; });
  if (it == root.enlarged.end()) {
    SDL_Texture* t = makeTexture(root.width * factor, root.height * factor);
    if (t == nullptr) return nullptr;
    root.enlarged.push_back({factor, 0, t});
    it = std::prev(root.enlarged.end());
  }
  // The copy is a batch like any other, so that a held frame holds it too: an image drawn anew
  // every frame is enlarged anew every frame.
  SDL_Texture* copy = it->texture;
  it->generation = root.generation;
  watch(root);
  copyWhole(root, source, copy, root.width * factor, root.height * factor);
  return copy;
}

void Device::copyWhole(Root& root, SDL_Texture* from, SDL_Texture* into, int w, int h) {
  copyQuad(root, from, into, Rect{0, 0, w, h}, 0, 0, static_cast<float>(w), static_cast<float>(h), 0, 0, 1, 1,
           false);
}

void Device::copyQuad(Root& root, SDL_Texture* from, SDL_Texture* into, const Rect& clip, float x0, float y0,
                      float x1, float y1, float u0, float v0, float u1, float v1, bool linear) {
  Flush();
  Batch& b = batch_;
  b.key = {&root, clip, from, Blend::Copy, linear, false};
  b.into = into;
  if (b.vertexStore.size() < 4) b.vertexStore.resize(4);
  if (b.indexStore.size() < 6) b.indexStore.resize(6);
  // Textures are copied as they are; without one, the quad clears.
  const ColorBytes c = from ? ColorBytes{} : ColorBytes{0, 0, 0, 0};
  b.vertexStore[0] = {x0, y0, c, u0, v0};
  b.vertexStore[1] = {x0, y1, c, u0, v1};
  b.vertexStore[2] = {x1, y1, c, u1, v1};
  b.vertexStore[3] = {x1, y0, c, u1, v0};
  std::copy(std::begin(kQuadIndices), std::end(kQuadIndices), b.indexStore.begin());
  b.vertices = 4;
  b.indices = 6;
  Flush();
}

Device::Prescaled Device::ScaledOf(Root& root, double x0, double y0, double x1, double y1, int factor,
                                   const Onto* onto) {
  if (root.width <= 0 || root.height <= 0 || !(x1 > x0) || !(y1 > y0)) return {};
  const double left = std::floor(x0), top = std::floor(y0);
  const double w = x1 - x0, h = y1 - y0;
  const double width = std::ceil(x1) - left, height = std::ceil(y1) - top;
  if (width > maxTexture_ || height > maxTexture_) return {};
  constexpr double kSame = 1e-6;
  const auto same = [&](const Root::Scaled& e) {
    return std::abs(e.fracX - (x0 - left)) < kSame && std::abs(e.fracY - (y0 - top)) < kSame &&
           std::abs(e.width - w) < kSame && std::abs(e.height - h) < kSame;
  };
  const auto copyOf = [&](const Root::Scaled& e) -> Prescaled {
    const float pw = static_cast<float>(e.pixelsWide), ph = static_cast<float>(e.pixelsHigh);
    return {e.texture, static_cast<float>(x0 - left) / pw, static_cast<float>(y0 - top) / ph,
            static_cast<float>(x1 - left) / pw, static_cast<float>(y1 - top) / ph};
  };
  auto it = std::find_if(root.scaled.begin(), root.scaled.end(), same);
  if (root.source && it != root.scaled.end() && root.Current(*it) && owns(root)) {
    // Drawn from its current copy alone, which does not ask for its own texture, so that a
    // picture with a source can let that go.
    it->usedAt = frame_;
    return copyOf(*it);
  }
  // First, as it forgets the copies of a device that is gone and uploads a new picture.
  SDL_Texture* own = TextureOf(root);
  if (own == nullptr) return {};
  it = std::find_if(root.scaled.begin(), root.scaled.end(), same);
  if (it == root.scaled.end()) {
    // A place not drawn at in this frame or the last one makes room for the new one.
    const auto idle = std::find_if(root.scaled.begin(), root.scaled.end(),
                                   [&](const Root::Scaled& e) { return e.usedAt + 1 < frame_; });
    if (idle != root.scaled.end()) {
      if (idle->texture) grave_->Bury(idle->texture);  // batches held for this frame may still name it
      root.scaled.erase(idle);
    } else if (root.scaled.size() >= kMostScaled) {
      return {};
    }
    root.scaled.push_back({x0 - left, y0 - top, w, h, root.generation - 1, frame_, nullptr,
                           static_cast<int>(width), static_cast<int>(height)});
    it = std::prev(root.scaled.end());
  }
  it->usedAt = frame_;
  if (root.Current(*it)) return copyOf(*it);
  const bool unchanged = it->generation == root.generation;
  if (onto != nullptr && !unchanged) {
    // Drawn onto since: a copy would be made again for the next frame too.
    if (it->texture) grave_->Bury(it->texture);
    it->texture = nullptr;
    it->generation = root.generation;
    Prescaled direct;
    direct.drawn = fillScaled(root, own, *it, factor, onto, static_cast<int>(left), static_cast<int>(top));
    return direct;
  }
  if (it->texture == nullptr) it->texture = makeTexture(it->pixelsWide, it->pixelsHigh);
  if (it->texture == nullptr || !fillScaled(root, own, *it, factor, nullptr, 0, 0)) {
    // Tried at this generation all the same: the next draw here tries the copy again.
    if (it->texture) grave_->Bury(it->texture);
    it->texture = nullptr;
    it->generation = root.generation;
    return {};
  }
  it->generation = root.generation;
  if (root.source) watch(root);
  return copyOf(*it);
}

bool Device::fillScaled(Root& root, SDL_Texture* own, const Root::Scaled& scaled, int factor,
                        const Onto* onto, int left, int top) {
  // Each block with a texel of its neighbours around it, and one more at the picture's right
  // and bottom edges (the enlarged copy repeats its edge there when sampled linearly).
  const int W = root.width, H = root.height;
  const int blockW = std::min(W, std::max(kLeastBlockWide, (kBlockWide - 1) / factor - 2));
  const int blockH = std::min(H, std::max(kLeastBlockHigh, (kBlockHigh - 1) / factor - 2));
  const int needW = (blockW + 2) * factor + 1, needH = (blockH + 2) * factor + 1;
  if (blockTexture_ == nullptr || blockWide_ < needW || blockHigh_ < needH) {
    if (blockTexture_) grave_->Bury(blockTexture_);
    const int w = std::max(needW, blockWide_), h = std::max(needH, blockHigh_);
    blockTexture_ = makeTexture(w, h);
    blockWide_ = blockTexture_ ? w : 0;
    blockHigh_ = blockTexture_ ? h : 0;
  }
  if (blockTexture_ == nullptr) return false;
  const float f = static_cast<float>(factor);
  const float bw = static_cast<float>(blockWide_), bh = static_cast<float>(blockHigh_);
  const float fw = static_cast<float>(W), fh = static_cast<float>(H);
  const double sx = scaled.width / W, sy = scaled.height / H;
  const int pw = scaled.pixelsWide, ph = scaled.pixelsHigh;
  // The blocks' pixels tile the copy, so nothing of it needs clearing first: those that no block
  // covers (a first or last column or row left of or above where the picture begins) are never
  // sampled when it is drawn.
  // A device pixel belongs to the block that holds its centre.
  const auto firstPixel = [](double at) { return static_cast<int>(std::ceil(at - 0.5)); };
  for (int by = 0; by < H; by += blockH) {
    const int by1 = std::min(by + blockH, H), my0 = std::max(by - 1, 0), my1 = std::min(by1 + 1, H);
    const int cy0 = by == 0 ? 0 : firstPixel(scaled.fracY + by * sy);
    const int cy1 = by1 == H ? ph : firstPixel(scaled.fracY + by1 * sy);
    for (int bx = 0; bx < W; bx += blockW) {
      const int bx1 = std::min(bx + blockW, W), mx0 = std::max(bx - 1, 0), mx1 = std::min(bx1 + 1, W);
      const int cx0 = bx == 0 ? 0 : firstPixel(scaled.fracX + bx * sx);
      const int cx1 = bx1 == W ? pw : firstPixel(scaled.fracX + bx1 * sx);
      if (cx1 <= cx0 || cy1 <= cy0) continue;
      const float ew = static_cast<float>(mx1 - mx0) * f, eh = static_cast<float>(my1 - my0) * f;
      // At the picture's right and bottom edges the block is one texel wider and taller, and
      // those hold the last column and row again: the enlarged copy repeats its edge where it is
      // sampled past it (texture coordinates stay within 0 and 1 for the renderer).
      const float rw = mx1 == W ? ew + 1 : ew, rh = my1 == H ? eh + 1 : eh;
      const Rect room{0, 0, static_cast<int>(rw), static_cast<int>(rh)};
      const float u0 = static_cast<float>(mx0) / fw, u1 = static_cast<float>(mx1) / fw;
      const float v0 = static_cast<float>(my0) / fh, v1 = static_cast<float>(my1) / fh;
      const float lastU = (fw - 0.5f) / fw, lastV = (fh - 0.5f) / fh;
      copyQuad(root, own, blockTexture_, room, 0, 0, ew, eh, u0, v0, u1, v1, false);
      if (rw > ew) copyQuad(root, own, blockTexture_, room, ew, 0, rw, eh, lastU, v0, lastU, v1, false);
      if (rh > eh) copyQuad(root, own, blockTexture_, room, 0, eh, ew, rh, u0, lastV, u1, lastV, false);
      if (rw > ew && rh > eh)
        copyQuad(root, own, blockTexture_, room, ew, eh, rw, rh, lastU, lastV, lastU, lastV, false);
      const float qx0 = static_cast<float>(scaled.fracX + mx0 * sx),
                  qy0 = static_cast<float>(scaled.fracY + my0 * sy);
      const float qx1 = static_cast<float>(scaled.fracX + mx1 * sx),
                  qy1 = static_cast<float>(scaled.fracY + my1 * sy);
      if (onto == nullptr) {
        copyQuad(root, blockTexture_, scaled.texture, Rect{cx0, cy0, cx1, cy1}, qx0, qy0, qx1, qy1, 0, 0,
                 ew / bw, eh / bh, true);
        continue;
      }
      // The same quad, moved by the whole pixels from the copy to the target; the block is used
      // again by the next one, so it goes out at once.
      const Rect clip = Rect{cx0, cy0, cx1, cy1}.Moved(left, top).Intersect(onto->clip);
      if (clip.Empty()) continue;
      const double tx0 = left + scaled.fracX + mx0 * sx, ty0 = top + scaled.fracY + my0 * sy;
      const double tx1 = left + scaled.fracX + mx1 * sx, ty1 = top + scaled.fracY + my1 * sy;
      Quad(*onto->target, clip, blockTexture_, onto->blend, true,
           {PointF{tx0, ty0}, PointF{tx0, ty1}, PointF{tx1, ty1}, PointF{tx1, ty0}}, 0, 0, ew / bw, eh / bh,
           onto->scale);
      Flush();
    }
  }
  return true;
}

void Device::dropUnenlarged() {
  std::erase_if(enlargedRoots_, [&](const std::weak_ptr<Root>& weak) {
    const std::shared_ptr<Root> root = weak.lock();
    if (!root) return true;
    if (root->texture == nullptr || !owns(*root)) {
      root->watched = false;
      return true;
    }
    if (frame_ - root->ownUsedAt < kFramesOnlyEnlarged) return false;
    const bool current =
        std::any_of(root->enlarged.begin(), root->enlarged.end(),
                    [&](const Root::Enlarged& e) { return e.generation == root->generation; });
    // A picture with a source, unchanged since it was filled from it, drawn only from its
    // copies at their drawn size: it is made again from the source when needed.
    const bool again =
        root->source && root->sourced == root->generation &&
        std::ranges::any_of(root->scaled, [&](const Root::Scaled& e) { return root->Current(e); });
    // Drawn onto since, or no longer drawn enlarged: it keeps its texture.
    if (current || again) {
      destroy(root->texture);
      root->texture = nullptr;
      root->away = current ? Root::Away::InEnlarged : Root::Away::InSource;
    }
    root->watched = false;
    return true;
  });
}

void Device::watch(Root& root) {
  if (root.watched) return;
  root.watched = true;
  enlargedRoots_.push_back(root.weak_from_this());
}

}  // namespace tarvik::gfx::detail
