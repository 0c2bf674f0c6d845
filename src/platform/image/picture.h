// CPU pictures: rectangles of premultiplied RGBA pixels that any thread may make, read and
// write. A picture is a view (its bounds) of a shared pixel store, so a sub-picture costs no
// copy, keeps its parent's coordinates (its bounds need not start at 0,0) and stays valid after
// the parent is dropped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tarvik::image {

struct Point {
  int X = 0;
  int Y = 0;
  friend bool operator==(Point, Point) = default;
};

// Minimum corner included, maximum corner excluded.
struct Rect {
  int X0 = 0;
  int Y0 = 0;
  int X1 = 0;
  int Y1 = 0;

  static Rect Sized(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
  // The rectangle between two corners given in any order.
  static Rect Ordered(int xa, int ya, int xb, int yb) {
    return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
  }
  int Width() const { return X1 - X0; }
  int Height() const { return Y1 - Y0; }
  bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
  bool Contains(Point p) const { return p.X >= X0 && p.X < X1 && p.Y >= Y0 && p.Y < Y1; }
  Rect Moved(int dx, int dy) const { return {X0 + dx, Y0 + dy, X1 + dx, Y1 + dy}; }
  // The common part; an empty result is normalised to a zero rectangle.
  Rect Intersect(const Rect& o) const {
    Rect r{std::max(X0, o.X0), std::max(Y0, o.Y0), std::min(X1, o.X1), std::min(Y1, o.Y1)};
    return r.Empty() ? Rect{} : r;
  }
  // The smallest rectangle holding both; an empty one adds nothing.
  Rect United(const Rect& o) const {
    if (o.Empty()) return *this;
    if (Empty()) return o;
    return {std::min(X0, o.X0), std::min(Y0, o.Y0), std::max(X1, o.X1), std::max(Y1, o.Y1)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A premultiplied colour: no channel exceeds A.
struct Color {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 0;

  // From straight (not premultiplied) channels.
  static Color Straight(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
  // The straight channels back (exact for opaque colours).
  Color Unpremultiplied() const;
  friend bool operator==(Color, Color) = default;
};

class Picture {
 public:
  // An empty picture with no pixels.
  Picture() = default;
  // A transparent picture of the given bounds.
  explicit Picture(Rect bounds);
  Picture(int width, int height) : Picture(Rect{0, 0, width, height}) {}

  const Rect& Bounds() const { return bounds_; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  bool Empty() const { return bounds_.Empty(); }

  // Reading or writing outside the bounds: At gives transparent black, Set does nothing.
  Color At(int x, int y) const;
  void Set(int x, int y, Color c);
  // The bytes of row y from the left edge of the bounds: Width() * 4 bytes, R G B A each.
  std::span<uint8_t> Row(int y);
  std::span<const uint8_t> Row(int y) const;

  // The part of this picture inside r (intersected with the bounds), sharing its pixels.
  Picture Sub(const Rect& r) const;
  // A picture with its own pixels and the same bounds.
  Picture Clone() const;
  // Whether both views look at the same pixel store.
  bool SharesPixels(const Picture& other) const { return store_ && store_ == other.store_; }

  // Sets every pixel of r (intersected with the bounds) to c, replacing what was there.
  void Fill(const Rect& r, Color c);
  void Fill(Color c) { Fill(bounds_, c); }

 private:
  struct Store {
    Rect bounds;  // the whole store, in picture coordinates
    std::vector<uint8_t> pixels;
  };
  uint8_t* pixel(int x, int y) const;

  std::shared_ptr<Store> store_;
  Rect bounds_;
};

}  // namespace tarvik::image
