/*
 * Makes images and sub-images as records over a shared pixel root: a new image gets its own root,
 * while a sub-image gets only new bounds and a new id over its parent's root. No texture is made
 * here; FromPicture leaves the copied pixels pending on the root.
 */
#include "platform/gfx/image.h"

#include <atomic>

#include "platform/gfx/device.h"
#include "platform/gfx/source.h"

namespace tarvik::gfx {
namespace {

// Starts at 1 because Id() returns 0 for no image; relaxed order is enough, as only uniqueness
// matters.
std::atomic<uint64_t> nextId{1};

std::shared_ptr<detail::ImageRep> rep(std::shared_ptr<detail::Root> root, const Rect& bounds) {
  auto r = std::make_shared<detail::ImageRep>();
  r->root = std::move(root);
  r->bounds = bounds;
  r->id = nextId.fetch_add(1, std::memory_order_relaxed);
  return r;
}

const Rect kNoBounds{};

}  // namespace

Image Image::New(int width, int height) {
  auto root = std::make_shared<detail::Root>();
  root->width = std::max(width, 0);
  root->height = std::max(height, 0);
  const Rect bounds{0, 0, root->width, root->height};
  return Image(rep(std::move(root), bounds));
}

Image Image::FromPicture(const image::Picture& picture) {
  Image out = New(picture.Width(), picture.Height());
  if (!picture.Empty()) {
    // Moved to 0,0 so that the upload is one block of rows.
    image::Picture pixels(picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
      // With Y0 at 5, source row 5 lands on row 0.
      auto from = picture.Row(picture.Bounds().Y0 + y);
      std::copy(from.begin(), from.end(), pixels.Row(y).begin());
    }
    out.rep_->root->pending = std::move(pixels);
  }
  return out;
}

void SetSource(const Image& image, std::function<std::optional<image::Picture>()> source) {
  // Set on the shared root, so a source given through a sub-image serves its parent too.
  if (image) image.Rep()->root->source = std::move(source);
}

const Rect& Image::Bounds() const { return rep_ ? rep_->bounds : kNoBounds; }

Image Image::Sub(const Rect& r) const {
  if (!rep_) return {};
  return Image(rep(rep_->root, rep_->bounds.Intersect(r)));
}

uint64_t Image::Id() const { return rep_ ? rep_->id : 0; }

WeakImage Image::Weak() const { return WeakImage(rep_); }

}  // namespace tarvik::gfx
