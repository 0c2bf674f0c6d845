// GPU images: textures of premultiplied RGBA that are also render targets. An Image is a
// cheap handle; copies refer to the same pixels. Images may be made, copied and dropped on any
// thread: the texture is made and released on the frame loop's thread, which is also the only
// thread that may draw (see draw.h).
//
// A sub-image is a window on its parent's pixels with an identity of its own. It keeps the
// parent's coordinates: drawing onto it uses the parent's coordinates, clipped to its bounds;
// drawing it somewhere places its own top-left corner at the origin of the draw's geometry.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/geometry.h"
#include "platform/image/picture.h"

namespace tarvik::gfx {

namespace detail {
struct ImageRep;
}

class WeakImage;

class Image {
 public:
  Image() = default;  // no image
  // A transparent image of the size, bounds at 0,0.
  static Image New(int width, int height);
  // An image holding the picture's pixels (copied), bounds at 0,0. Any thread.
  static Image FromPicture(const image::Picture& picture);

  explicit operator bool() const { return rep_ != nullptr; }
  const Rect& Bounds() const;
  int Width() const { return Bounds().Width(); }
  int Height() const { return Bounds().Height(); }

  // The part inside r (intersected with the bounds); empty bounds when nothing is left.
  Image Sub(const Rect& r) const;

  // Unique for the life of the program, per image and per sub-image.
  uint64_t Id() const;
  WeakImage Weak() const;
  friend bool operator==(const Image& a, const Image& b) { return a.rep_ == b.rep_; }

  const std::shared_ptr<detail::ImageRep>& Rep() const { return rep_; }

 private:
  explicit Image(std::shared_ptr<detail::ImageRep> rep) : rep_(std::move(rep)) {}
  friend class WeakImage;
  std::shared_ptr<detail::ImageRep> rep_;
};

// A reference that does not keep the image alive.
class WeakImage {
 public:
  WeakImage() = default;
  Image Lock() const { return Image(rep_.lock()); }
  bool Expired() const { return rep_.expired(); }

 private:
  friend class Image;
  explicit WeakImage(std::weak_ptr<detail::ImageRep> rep) : rep_(std::move(rep)) {}
  std::weak_ptr<detail::ImageRep> rep_;
};

}  // namespace tarvik::gfx
