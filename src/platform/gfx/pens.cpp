// Filling and stroking paths: the outline is rasterised to a coverage mask on the CPU by
// FreeType's scan converter (its stroker makes the outline of a stroke), and the mask is drawn
// from the frame's mask atlas as one textured quad.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>

#include "platform/gfx/device.h"
#include "platform/gfx/draw.h"

namespace tarvik::gfx {
namespace {

using detail::Device;

// The loop thread's scan converter; drawing happens on no other thread.
FT_Library library() {
  struct Owner {
    FT_Library lib = nullptr;
    Owner() { FT_Init_FreeType(&lib); }
    ~Owner() { FT_Done_FreeType(lib); }
  };
  thread_local Owner owner;
  return owner.lib;
}

// The scan converter counts outline points in 16 signed bits: a larger path draws nothing
// rather than overflow them.
constexpr size_t kMostPoints = 32767;

FT_Pos fixed(double v) { return static_cast<FT_Pos>(std::lround(v * 64)); }

// Builds an FT outline (y up, 26.6) of the path, mapped by m and then into the mask's frame:
// device (x, y) becomes ((x - x0), (y1 - y)).
// FreeType 2.13 made an outline's counts, tags and contour ends unsigned; these follow its header.
using Tag = std::remove_pointer_t<decltype(FT_Outline::tags)>;
using ContourEnd = std::remove_pointer_t<decltype(FT_Outline::contours)>;
using Count = decltype(FT_Outline::n_points);

struct Outline {
  std::vector<FT_Vector> points;
  std::vector<Tag> tags;
  std::vector<ContourEnd> contours;
};

template <class Sink>
void walk(const Path& path, const Matrix& m, Sink&& sink) {
  const auto& pts = path.Points();
  size_t p = 0;
  const auto& verbs = path.Verbs();
  auto next = [&] {
    PointF q = m.Apply(pts[p].X, pts[p].Y);
    ++p;
    return q;
  };
  // Whether the sub-path starting at verb i ends with a Close.
  auto closed = [&](size_t i) {
    for (++i; i < verbs.size() && verbs[i] != Path::Verb::Move; ++i) {
      if (verbs[i] == Path::Verb::Close) return true;
    }
    return false;
  };
  for (size_t i = 0; i < verbs.size(); ++i) {
    switch (verbs[i]) {
      case Path::Verb::Move:
        sink.move(next(), closed(i));
        break;
      case Path::Verb::Line:
        sink.line(next());
        break;
      case Path::Verb::Quad: {
        PointF c = next();
        sink.quad(c, next());
        break;
      }
      case Path::Verb::Cubic: {
        PointF c1 = next();
        PointF c2 = next();
        sink.cubic(c1, c2, next());
        break;
      }
      case Path::Verb::Close:
        sink.close();
        break;
    }
  }
  sink.finish();
}

using Mask = Coverage;

Rect boxOf(const FT_Outline& outline, const Rect& clip, bool grow) {
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  const int pad = grow ? 1 : 0;
  Rect r{static_cast<int>(std::floor(box.xMin / 64.0)) - pad,
         static_cast<int>(std::floor(-box.yMax / 64.0)) - pad,
         static_cast<int>(std::ceil(box.xMax / 64.0)) + pad,
         static_cast<int>(std::ceil(-box.yMin / 64.0)) + pad};
  return r.Intersect(clip);
}

Mask render(FT_Outline& outline, const Rect& clip, bool antialias, FillRule rule) {
  Mask mask;
  if (outline.n_points == 0) return mask;
  if (rule == FillRule::EvenOdd) outline.flags |= FT_OUTLINE_EVEN_ODD_FILL;
  mask.Area = boxOf(outline, clip, true);
  if (mask.Area.Empty()) return mask;
  const int w = mask.Area.Width(), h = mask.Area.Height();
  // Into the mask's frame: its top-left device corner is the origin, y grows upward from the
  // bottom row.
  FT_Outline_Translate(&outline, -FT_Pos{mask.Area.X0} * 64, FT_Pos{mask.Area.Y1} * 64);
  FT_Bitmap bitmap;
  FT_Bitmap bitmapInit{};
  bitmap = bitmapInit;
  std::vector<uint8_t> buffer;
  bitmap.width = static_cast<unsigned>(w);
  bitmap.rows = static_cast<unsigned>(h);
  if (antialias) {
    bitmap.pitch = w;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
  } else {
    bitmap.pitch = (w + 7) / 8;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
  }
  buffer.assign(static_cast<size_t>(bitmap.pitch) * h, 0);
  bitmap.buffer = buffer.data();
  if (FT_Outline_Get_Bitmap(library(), &outline, &bitmap) != 0) return {};
  if (antialias) {
    mask.Alpha = std::move(buffer);
  } else {
    mask.Alpha.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (buffer[static_cast<size_t>(y) * bitmap.pitch + x / 8] & (0x80 >> (x % 8))) {
          mask.Alpha[static_cast<size_t>(y) * w + x] = 255;
        }
      }
    }
  }
  return mask;
}

FT_Vector vec(PointF p) { return {fixed(p.X), fixed(-p.Y)}; }

struct FillSink {
  Outline& o;
  bool open = false;
  void end() {
    if (open && !o.points.empty()) o.contours.push_back(static_cast<ContourEnd>(o.points.size() - 1));
    open = false;
  }
  void put(PointF p, char tag) {
    o.points.push_back(vec(p));
    o.tags.push_back(tag);
  }
  void move(PointF p, bool) {
    end();
    put(p, FT_CURVE_TAG_ON);
    open = true;
  }
  void line(PointF p) { put(p, FT_CURVE_TAG_ON); }
  void quad(PointF c, PointF p) {
    put(c, FT_CURVE_TAG_CONIC);
    put(p, FT_CURVE_TAG_ON);
  }
  void cubic(PointF c1, PointF c2, PointF p) {
    put(c1, FT_CURVE_TAG_CUBIC);
    put(c2, FT_CURVE_TAG_CUBIC);
    put(p, FT_CURVE_TAG_ON);
  }
  void close() { end(); }
  void finish() { end(); }
};

// Segments of no length are left out, and a subpath begins only with its first segment that has
// a length: the stroker cannot cap or join a piece that has no direction, and crashes on one.
struct StrokeSink {
  FT_Stroker stroker;
  bool open = false;
  bool pending = false;
  bool closed = false;
  FT_Vector start{};
  FT_Vector at{};
  void move(PointF p, bool closedPath) {
    finish();
    start = at = vec(p);
    closed = closedPath;
    pending = true;
  }
  static bool same(const FT_Vector& a, const FT_Vector& b) { return a.x == b.x && a.y == b.y; }
  // Whether a segment through these points goes anywhere; begins the subpath if so.
  bool moves(std::initializer_list<FT_Vector> points) {
    bool any = false;
    for (const FT_Vector& v : points) any = any || !same(v, at);
    if (!any) return false;
    if (pending) {
      FT_Stroker_BeginSubPath(stroker, &start, closed ? 0 : 1);
      pending = false;
      open = true;
    }
    at = *(points.end() - 1);
    return true;
  }
  void line(PointF p) {
    FT_Vector v = vec(p);
    if (moves({v})) FT_Stroker_LineTo(stroker, &v);
  }
  void quad(PointF c, PointF p) {
    FT_Vector a = vec(c), b = vec(p);
    if (moves({a, b})) FT_Stroker_ConicTo(stroker, &a, &b);
  }
  void cubic(PointF c1, PointF c2, PointF p) {
    FT_Vector a = vec(c1), b = vec(c2), d = vec(p);
    if (moves({a, b, d})) FT_Stroker_CubicTo(stroker, &a, &b, &d);
  }
  void close() { finish(); }
  void finish() {
    if (open) FT_Stroker_EndSubPath(stroker);
    open = false;
    pending = false;
  }
};

void drawMask(Image& target, const Mask& mask, Color color, Blend blend) {
  Device* dev = Device::Current();
  if (mask.Area.Empty() || mask.Alpha.empty()) return;
  auto placed = dev->PlaceMask(mask.Area.Width(), mask.Area.Height(), mask.Alpha);
  if (placed.texture == nullptr) return;
  const Rect& a = mask.Area;
  const double x0 = a.X0, y0 = a.Y0, x1 = a.X1, y1 = a.Y1;
  dev->Quad(*target.Rep()->root, target.Bounds(), placed.texture, blend, false,
            {PointF{x0, y0}, PointF{x0, y1}, PointF{x1, y1}, PointF{x1, y0}}, placed.u0, placed.v0, placed.u1,
            placed.v1, ColorScale::Of(color));
}

FT_Stroker_LineCap capOf(LineCap c) {
  switch (c) {
    case LineCap::Butt:
      return FT_STROKER_LINECAP_BUTT;
    case LineCap::Round:
      return FT_STROKER_LINECAP_ROUND;
    case LineCap::Square:
      return FT_STROKER_LINECAP_SQUARE;
  }
  return FT_STROKER_LINECAP_BUTT;
}

FT_Stroker_LineJoin joinOf(LineJoin j) {
  switch (j) {
    case LineJoin::Miter:
      return FT_STROKER_LINEJOIN_MITER_FIXED;
    case LineJoin::Bevel:
      return FT_STROKER_LINEJOIN_BEVEL;
    case LineJoin::Round:
      return FT_STROKER_LINEJOIN_ROUND;
  }
  return FT_STROKER_LINEJOIN_MITER_FIXED;
}

}  // namespace

Coverage Cover(const Path& path, const Rect& clip, const PathOptions& options) {
  if (path.Empty()) return {};
  Outline o;
  walk(path, options.Geo, FillSink{o});
  if (o.points.size() > kMostPoints) return {};
  FT_Outline outline{};
  outline.n_points = static_cast<Count>(o.points.size());
  outline.n_contours = static_cast<Count>(o.contours.size());
  outline.points = o.points.data();
  outline.tags = o.tags.data();
  outline.contours = o.contours.data();
  return render(outline, clip, options.Antialias, options.Rule);
}

void FillPath(Image& target, const Path& path, Color color, const PathOptions& options) {
  if (!Device::Current() || !target || path.Empty()) return;
  drawMask(target, Cover(path, target.Bounds(), options), color, options.Mode);
}

void StrokePath(Image& target, const Path& path, const Stroke& stroke, Color color,
                const PathOptions& options) {
  if (!Device::Current() || !target || path.Empty() || !(stroke.Width > 0)) return;
  FT_Stroker stroker = nullptr;
  if (FT_Stroker_New(library(), &stroker) != 0) return;
  // The width is in path units: the stroke scales with the geometry like the path does.
  const double scale = std::sqrt(std::abs(options.Geo.A * options.Geo.D - options.Geo.B * options.Geo.C));
  FT_Stroker_Set(stroker, fixed(stroke.Width * scale / 2), capOf(stroke.Cap), joinOf(stroke.Join),
                 static_cast<FT_Fixed>(std::max(1.f, stroke.MiterLimit) * 65536));
  walk(path, options.Geo, StrokeSink{stroker});
  FT_UInt points = 0, contours = 0;
  if (FT_Stroker_GetCounts(stroker, &points, &contours) != 0 || points > kMostPoints) {
    FT_Stroker_Done(stroker);
    return;
  }
  std::vector<FT_Vector> pts(points);
  std::vector<Tag> tags(points);
  std::vector<ContourEnd> ends(contours);
  FT_Outline outline{};
  outline.points = pts.data();
  outline.tags = tags.data();
  outline.contours = ends.data();
  FT_Stroker_Export(stroker, &outline);
  FT_Stroker_Done(stroker);
  drawMask(target, render(outline, target.Bounds(), options.Antialias, FillRule::NonZero), color,
           options.Mode);
}

void FillRect(Image& target, float x, float y, float w, float h, Color color, bool antialias) {
  if (antialias) return FillPath(target, Path::Rectangle(x, y, w, h), color);
  Device* dev = Device::Current();
  if (!dev || !target || !(w > 0) || !(h > 0)) return;
  // Snapped to the pixels whose centres the rectangle holds, as a scan converter would.
  const double x0 = std::round(x), y0 = std::round(y), x1 = std::round(x + w), y1 = std::round(y + h);
  dev->Quad(*target.Rep()->root, target.Bounds(), nullptr, Blend::SourceOver, false,
            {PointF{x0, y0}, PointF{x0, y1}, PointF{x1, y1}, PointF{x1, y0}}, 0, 0, 0, 0,
            ColorScale::Of(color));
}

void StrokeRect(Image& target, float x, float y, float w, float h, float width, Color color, bool antialias) {
  Stroke s{width, LineCap::Butt, LineJoin::Miter, 10};
  StrokePath(target, Path::Rectangle(x, y, w, h), s, color, PathOptions{.Antialias = antialias});
}

void StrokeLine(Image& target, float x0, float y0, float x1, float y1, float width, Color color,
                bool antialias) {
  Path p;
  p.MoveTo(x0, y0);
  p.LineTo(x1, y1);
  StrokePath(target, p, Stroke{width}, color, PathOptions{.Antialias = antialias});
}

void FillCircle(Image& target, float cx, float cy, float r, Color color, bool antialias) {
  FillPath(target, Path::Circle(cx, cy, r), color, PathOptions{.Antialias = antialias});
}

void StrokeCircle(Image& target, float cx, float cy, float r, float width, Color color, bool antialias) {
  StrokePath(target, Path::Circle(cx, cy, r), Stroke{width}, color, PathOptions{.Antialias = antialias});
}

}  // namespace tarvik::gfx
