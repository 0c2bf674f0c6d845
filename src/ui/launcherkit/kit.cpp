/*
 * Draws the launcher's controls on a canvas, from plain lettering and rounded boxes up to buttons,
 * input boxes, chips and emblems. Glass, gold faces, discs and emblems are painted into pictures
 * that are kept and drawn again, keyed by kind, size, place and canvas scale. Such pictures are
 * held in device pixels and drawn at the inverse of the scale, so the builders work in the same
 * units as their callers. Whatever varies from call to call, such as hover, dimming or lettering,
 * is applied on top and never painted into the kept picture.
 */
#include "ui/launcherkit/kit.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/text/utf8.h"
#include "game/render/pens.h"
#include "platform/gfx/draw.h"

namespace tarvik::launcherkit {
namespace {

// Glow divides by this when it sizes the picture, so another value changes the smoothness of a
// glow but not its size on screen.
constexpr int kGlowSide = 128;
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kGlassTint{10, 8, 18, 150};
constexpr Color kGlassEdge{6, 5, 7, 38};
constexpr Color kGoldTop{247, 210, 122, 255};
constexpr Color kGoldHighlight{255, 245, 210, 255};
constexpr Color kGoldLabel{42, 26, 5, 255};
constexpr Color kGoldGlow{241, 180, 80, 255};
constexpr Color kDisabled{48, 45, 52, 220};
constexpr Color kQuietEdge{14, 14, 15, 60};
constexpr Color kBoxFill{0, 0, 0, 110};

// A rectangle whose colour runs evenly from `from` at one edge to `to` at the opposite one: one
// quad whose vertex colours the GPU interpolates, where a fill for each row would be a primitive
// apiece.
void Ramp(const render::Canvas& dst, gfx::PointF min, gfx::PointF max, Color from, Color to, Across across) {
  const auto vertex = [](double x, double y, Color c) {
    return gfx::Vertex{.DstX = float(x),
                       .DstY = float(y),
                       .R = c.R / 255.f,
                       .G = c.G / 255.f,
                       .B = c.B / 255.f,
                       .A = c.A / 255.f};
  };
  const bool down = across == Across::Height;
  // The corners run clockwise from the top left. The first is always `from` and the third always
  // `to`; only the other two depend on the direction. For Height both top corners get `from` and
  // both bottom ones `to`.
  gfx::Vertex quad[] = {vertex(min.X, min.Y, from), vertex(max.X, min.Y, down ? from : to),
                        vertex(max.X, max.Y, to), vertex(min.X, max.Y, down ? to : from)};
  // Two triangles that share the diagonal from the top left to the bottom right.
  static constexpr uint32_t kIndices[] = {0, 1, 2, 0, 2, 3};
  render::DrawTriangles(dst, quad, kIndices, gfx::Image());
}

// The clamp has to come before the conversion, since converting a double outside the range of
// uint8_t is undefined.
uint8_t channel(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

// A canvas without a lens counts as scale 1, one device pixel to the unit.
double scaleOf(const render::Canvas& canvas) { return canvas.LensOf() ? canvas.LensOf()->Scale : 1; }

// FNV-1a over the pieces, as if joined.
uint64_t hashOf(std::initializer_list<std::string_view> pieces) {
  uint64_t h = 1469598103934665603ull;
  for (std::string_view piece : pieces) {
    for (unsigned char c : piece) h = (h ^ c) * 1099511628211ull;
  }
  return h;
}

// Compares without joining the pieces, so a lookup allocates nothing. `at` cannot pass the end of
// `kept`, because it moves on only after a full match. The last test refuses a longer kept name:
// "disc:256" against "disc:" and "25" stops at 7 of 8 characters.
bool sameKind(const std::string& kept, std::initializer_list<std::string_view> pieces) {
  size_t at = 0;
  for (std::string_view piece : pieces) {
    if (kept.compare(at, piece.size(), piece) != 0) return false;
    at += piece.size();
  }
  return at == kept.size();
}

}  // namespace

// Alpha is scaled along with the colour channels, and fractions are cut off: 255 at a factor of
// 0.5 gives 127.
Color Fade(Color color, double factor) {
  const double k = std::clamp(factor, 0.0, 1.0);
  return {uint8_t(color.R * k), uint8_t(color.G * k), uint8_t(color.B * k), uint8_t(color.A * k)};
}

// `t` is not limited, so values outside 0 to 1 run past the two colours until a channel reaches
// its limit: from 100 to 200 at t = 2 is 300, kept at 255.
Color Mix(Color a, Color b, double t) {
  return {channel(a.R + (b.R - a.R) * t), channel(a.G + (b.G - a.G) * t), channel(a.B + (b.B - a.B) * t),
          channel(a.A + (b.A - a.A) * t)};
}

image::Picture GlowPixels() {
  image::Picture p(kGlowSide, kGlowSide);
  for (int i = 0; i < kGlowSide; ++i) {
    for (int j = 0; j < kGlowSide; ++j) {
      // Half a pixel is added to sample pixel centres, which keeps the glow symmetric.
      const double u = (j + 0.5) / kGlowSide, v = (i + 0.5) / kGlowSide;
      // `t` falls from about 1 in the middle to 0 on the circle that touches the sides, and the
      // corners beyond it stay at 0. The curve below flattens both ends, so neither the centre nor
      // the rim shows an edge; t = 0.5 gives 127.
      const double t = std::max(0.0, 1 - std::hypot(2 * u - 1, 2 * v - 1));
      const auto a = uint8_t((3 - 2 * t) * t * t * 255);
      p.Set(j, i, {a, a, a, a});
    }
  }
  return p;
}

// Clears what lies outside a rounded rectangle the size of the picture. `radius` is in canvas
// units while the picture is in device pixels, hence the division of its size by `scale`.
void Cut(const gfx::Image& picture, double radius, double scale) {
  gfx::Image mask = gfx::Image::New(picture.Width(), picture.Height());
  const render::Canvas canvas = render::Canvas::Screen(mask, scale);
  render::FillPath(canvas,
                   gfx::Path::RoundedRect(0, 0, float(picture.Width() / scale),
                                          float(picture.Height() / scale), float(radius)),
                   kWhite);
  // The result reaches the caller only through `picture`, so this relies on the copy referring to
  // the same pixels. DestinationIn keeps the target where the mask is opaque and clears it
  // elsewhere.
  gfx::Image target = picture;
  gfx::DrawImage(target, mask, {.Mode = gfx::Blend::DestinationIn});
}

Kit::Kit(font::Typefaces faces) : faces_(std::move(faces)), glow_(gfx::Image::FromPicture(GlowPixels())) {}

font::Face Kit::FaceOf(Type type, double size, float weight) const {
  return {type == Type::Display ? faces_.Display : faces_.Text, size, weight};
}

double Kit::Measure(std::string_view text, Type type, double size, float weight) const {
  if (text.empty()) return 0;
  return font::Measure(FaceOf(type, size, weight), text);
}

void Kit::Letter(const render::Canvas& dst, std::string_view text, double x, double y, Type type, Color color,
                 gfx::Align align, double size, float weight) const {
  if (text.empty()) return;
  const font::Face face = FaceOf(type, size, weight);
  // The shadow goes first, one unit lower, so that the lettering covers it.
  render::Text(dst, text, face, kShadow, {.Geo = gfx::Matrix::Translation(x, y + 1), .Primary = align});
  render::Text(dst, text, face, color, {.Geo = gfx::Matrix::Translation(x, y), .Primary = align});
}

int Kit::Tracked(const render::Canvas& dst, std::string_view text, double x, double y, Type type, Color color,
                 gfx::Align align, double size, float weight, double spacing) const {
  // A first pass adds up the width, because centred and end-aligned text needs it before the first
  // letter is placed.
  double total = 0;
  size_t count = 0;
  for (size_t at = 0; at < text.size();) {
    // At least one byte is consumed each time, so a decoded size of 0 cannot stall the loop.
    const size_t n = std::max<size_t>(1, text::DecodeAt(text, at).Size);
    total += Measure(text.substr(at, n), type, size, weight);
    at += n, ++count;
  }
  // Spacing lies between letters only: five letters at spacing 2 add 8. The returned width
  // therefore has no trailing gap.
  if (count > 1) total += spacing * double(count - 1);
  double pen = align == gfx::Align::Start ? x : align == gfx::Align::Center ? x - total / 2 : x - total;
  for (size_t at = 0; at < text.size();) {
    const size_t n = std::max<size_t>(1, text::DecodeAt(text, at).Size);
    const std::string_view one = text.substr(at, n);
    // Only the drawing position is rounded. `pen` keeps its fraction, so rounding errors do not
    // add up along the line.
    Letter(dst, one, std::round(pen), y, type, color, gfx::Align::Start, size, weight);
    pen += Measure(one, type, size, weight) + spacing;
    at += n;
  }
  return int(total);
}

std::string Kit::Fit(std::string_view text, Type type, double size, float weight, double width) const {
  if (Measure(text, type, size, weight) <= width) return std::string(text);
  // Code point boundaries, so that the prefix never splits a character.
  std::vector<size_t> ends;
  for (size_t at = 0; at < text.size();) {
    at += std::max<size_t>(1, text::DecodeAt(text, at).Size);
    ends.push_back(at);
  }
  // If not even one character fits beside it, the ellipsis comes back alone, even when it is
  // itself wider than `width`.
  std::string best = "…";
  size_t lo = 0, hi = ends.size();  // search the longest prefix that fits with the ellipsis
  while (lo < hi) {
    // Rounding up is what ends the search: with lo = 3 and hi = 4, rounding down would try 3 again
    // and again. `lo` counts the characters known to fit, so ends[mid - 1] is the end of the
    // prefix being tried.
    const size_t mid = (lo + hi + 1) / 2;
    std::string candidate = std::string(text.substr(0, ends[mid - 1])) + "…";
    if (Measure(candidate, type, size, weight) <= width) {
      best = std::move(candidate);
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

std::vector<std::string> WrapWords(std::string_view text, double width,
                                   const std::function<double(std::string_view)>& measure) {
  // Words are added to a line for as long as it fits. Any run of blanks becomes one space, and a
  // newline in the text is such a blank, so it forces no break. Text with no words gives no lines.
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (at < text.size()) {
    while (at < text.size() && blank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !blank(text[at])) ++at;
    // Only blanks were left, so there is no further word.
    if (start == at) break;
    const std::string_view word = text.substr(start, at - start);
    // The first word of a line is taken unmeasured, so a word wider than `width` gets a line of
    // its own and is not split.
    if (line.empty()) {
      line = word;
      continue;
    }
    std::string longer = line + " " + std::string(word);
    if (measure(longer) > width) {
      lines.push_back(std::move(line));
      line = word;
    } else {
      line = std::move(longer);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> Kit::Wrap(std::string_view text, Type type, double size, float weight,
                                   double width) const {
  return WrapWords(text, width, [&](std::string_view s) { return Measure(s, type, size, weight); });
}

void Kit::FillRound(const render::Canvas& dst, Point min, Point max, Color color, double radius) {
  // Fills and outlines are the same call, told apart by the line width, which is 0 for a fill.
  shapes_.Draw(dst, min, max, radius, 0, color);
}

void Kit::StrokeRound(const render::Canvas& dst, Point min, Point max, Color color, double radius,
                      double width) {
  shapes_.Draw(dst, min, max, radius, width, color);
}

void Kit::Gradient(const render::Canvas& dst, Point min, Point max, Color top, Color bottom) const {
  Ramp(dst, {double(min.X), double(min.Y)}, {double(max.X), double(max.Y)}, top, bottom, Across::Height);
}

void Kit::Glow(const render::Canvas& dst, Color color, double cx, double cy, double radius,
               double strength) const {
  // Written this way round so that a NaN radius is turned away as well.
  if (!(radius > 0)) return;
  // Stretches the picture to the glow's diameter: a radius of 64 draws it at its own size, a
  // radius of 11 at about 0.17.
  const double k = 2 * radius / kGlowSide;
  render::DrawImage(
      dst, glow_,
      {.Geo = gfx::Matrix::Scaling(k, k).Then(gfx::Matrix::Translation(cx - radius, cy - radius)),
       .Scale = gfx::ColorScale::Of(Fade(color, std::min(1.0, 0.45 * strength))),
       .Sampling = gfx::Filter::Linear});
}

void Kit::Blit(const render::Canvas& dst, const gfx::Image& picture, double x, double y, double dr, double dg,
               double db, double da) const {
  // `dr`, `dg`, `db` and `da` are added to a factor of 1: 0.08 brightens a channel by 8 percent
  // and -0.5 halves it. At scale 1, Nearest copies the pixels without softening them.
  const double s = scaleOf(dst);
  render::DrawImage(dst, picture,
                    {.Geo = gfx::Matrix::Scaling(1 / s, 1 / s).Then(gfx::Matrix::Translation(x, y)),
                     .Scale = {float(1 + dr), float(1 + dg), float(1 + db), float(1 + da)},
                     .Sampling = s == 1 ? gfx::Filter::Nearest : gfx::Filter::Linear});
}

const gfx::Image* Kit::kept(const render::Canvas& dst, std::initializer_list<std::string_view> kind,
                            int width, int height, Point at) const {
  // Scale enters the key in steps of 1/64, so 1.25 becomes 80. This key must be formed exactly as
  // in keepNew, or kept pictures would never be found.
  const Key key{hashOf(kind), width, height, at.X, at.Y, std::llround(scaleOf(dst) * 64)};
  auto found = kept_.find(key);
  // The key holds only a hash of the kind, so the name is compared too; two kinds with the same
  // hash then count as a miss and not as the wrong picture.
  if (found != kept_.end() && sameKind(found->second.kind, kind)) return &found->second.picture;
  return nullptr;
}

gfx::Image Kit::keepNew(const render::Canvas& dst, std::initializer_list<std::string_view> kind, int width,
                        int height, Point at, const Build& build) {
  const double s = scaleOf(dst);
  const Key key{hashOf(kind), width, height, at.X, at.Y, std::llround(s * 64)};
  std::string name;
  for (std::string_view piece : kind) name += piece;
  // Sizes round up so that no part of the drawing is cut off: 33 units at scale 1.25 are 41.25, so
  // 42 pixels. The minimum of 1 avoids an empty picture.
  gfx::Image picture =
      gfx::Image::New(std::max(1, int(std::ceil(width * s))), std::max(1, int(std::ceil(height * s))));
  build(render::Canvas::Screen(picture, s));
  // Replaces an entry already under this key, which happens when another kind shares the hash.
  kept_.insert_or_assign(key, Entry{std::move(name), picture});
  return picture;
}

void Kit::tinted(const render::Canvas& dst, const gfx::Image& picture, double x, double y, Color tint) const {
  const double s = scaleOf(dst);
  render::DrawImage(dst, picture,
                    {.Geo = gfx::Matrix::Scaling(1 / s, 1 / s).Then(gfx::Matrix::Translation(x, y)),
                     .Scale = gfx::ColorScale::Of(tint),
                     .Sampling = gfx::Filter::Linear});
}

void Kit::Disc(const render::Canvas& dst, double cx, double cy, double radius, Color color) {
  if (!(radius > 0)) return;
  // The radius in 1/64 pixels names the picture; written without allocating.
  char digits[24];
  // A radius of 4 gives the name "disc:256". The buffer has room for any long long, which needs at
  // most 20 characters.
  const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), std::llround(radius * 64));
  const std::string_view key(digits, error == std::errc() ? size_t(end - digits) : 0);
  // The extra 2 leaves at least a unit of margin on each side for the smoothed rim: radius 4 gives
  // a side of 10 with the centre at 5.
  const int side = int(std::ceil(2 * radius)) + 2;
  const double half = side / 2.0;
  // Painted in white and tinted when drawn, so the colour need not be part of the name.
  Still(dst, {"disc:", key}, side, side, cx - half, cy - half, color, [&](const render::Canvas& pane) {
    render::FillCircle(pane, float(half), float(half), float(radius), kWhite);
  });
}

void Kit::Glass(const render::Canvas& dst, Point min, Point max, double radius) {
  const int w = max.X - min.X, h = max.Y - min.Y;
  if (w <= 0 || h <= 0) return;
  // `min` is part of the key because the picture contains the backdrop behind this very place; the
  // same pane elsewhere needs another picture.
  const gfx::Image picture = Keep(dst, {"glass"}, w, h, min, [&](const render::Canvas& pane) {
    if (blurred_) {
      const gfx::Image blurred = blurred_();
      // Brings the backdrop to a width of 1024 units whatever its own size, then shifts it so that
      // the part under the pane lands at the pane's origin.
      const double k = 1024.0 / std::max(1, blurred.Width());
      render::DrawImage(pane, blurred,
                        {.Geo = gfx::Matrix::Scaling(k, k).Then(gfx::Matrix::Translation(-min.X, -min.Y)),
                         .Sampling = gfx::Filter::Linear});
    }
    render::FillRect(pane, 0, 0, float(w), float(h), kGlassTint);
    // The corners are cut last, so that backdrop and tint both lose them.
    Cut(pane.Target(), radius, scaleOf(pane));
  });
  Blit(dst, picture, min.X, min.Y);
  StrokeRound(dst, min, max, kGlassEdge, radius, 1);
}

gfx::Image Kit::Gilded(const render::Canvas& dst, int width, int height) {
  // The place is fixed at the origin, so buttons of equal size share one picture wherever they
  // stand.
  return Keep(dst, {"gold"}, width, height, {0, 0}, [&](const render::Canvas& pane) {
    Gradient(pane, {0, 0}, {width, height}, kGoldTop, kDeepGold);
    render::FillRect(pane, 0, 0, float(width), 1, kGoldHighlight);
    Cut(pane.Target(), 12, scaleOf(pane));
  });
}

void Kit::Knob(const render::Canvas& dst, Point min, Point max, std::string_view label, Style style,
               bool live, const widgets::Pointer& pointer) {
  const double cx = (min.X + max.X) / 2.0;
  const int h = max.Y - min.Y, w = max.X - min.X;
  // A button that is not live never shows as hovered.
  const bool hovered = live && widgets::CursorIn(pointer, {min.X, min.Y, max.X, max.Y});
  switch (style) {
    case Style::Secondary:
      FillRound(dst, min, max, hovered ? Color{26, 26, 26, 26} : Color{12, 12, 12, 12}, 10);
      StrokeRound(dst, min, max, kQuietEdge, 10, 1);
      Letter(dst, label, cx, min.Y + (h - 14) / 2 - 2, Type::Text, kBright, gfx::Align::Center, 14, 600);
      return;
    case Style::Link:
      Letter(dst, label, cx, min.Y + 3, Type::Text, hovered ? kGold : kDim, gfx::Align::Center, 13, 500);
      return;
    case Style::Primary:
      break;
  }
  double s = std::min(24.0, 0.36 * h);
  // Starting from 0.36 of the height, at most 24, the size drops by 1 until the label and its
  // letter spacing fit with 28 units to spare, or the size is 11 or less. A height of 50 starts at
  // 18.
  const double count = double(text::CountCodePoints(label));
  while (s > 11 && Measure(label, Type::Display, s, 900) + 0.12 * s * count > w - 28) s -= 1;
  const double labelY = min.Y + (h - std::trunc(s)) / 2 - 3;
  if (live) {
    // Drawn before the gold face, which covers its upper part, so the light seems to come from
    // under the button.
    Glow(dst, kGoldGlow, cx, max.Y - 4, 0.6 * w, 0.5);
    const double lift = hovered ? 0.08 : 0;
    Blit(dst, Gilded(dst, w, h), min.X, min.Y, lift, lift, lift, 0);
    Tracked(dst, label, cx, labelY, Type::Display, kGoldLabel, gfx::Align::Center, s, 900, 0.12 * s);
  } else {
    FillRound(dst, min, max, kDisabled, 12);
    Tracked(dst, label, cx, labelY, Type::Display, kFaint, gfx::Align::Center, s, 900, 0.12 * s);
  }
}

void Kit::Inset(const render::Canvas& dst, const widgets::Field& field, std::string_view placeholder,
                bool focused, uint64_t tick, bool secret) {
  const gfx::Rect& r = field.Rect;
  FillRound(dst, {r.X0, r.Y0}, {r.X1, r.Y1}, kBoxFill, 10);
  StrokeRound(dst, {r.X0, r.Y0}, {r.X1, r.Y1}, focused ? kGold : kQuietEdge, 10, 1);
  // What is drawn: the value, or one bullet for each character of a secret, not for each byte. It
  // is then shortened from the front until it fits with 14 units free on either side, so the end,
  // where the caret stands, stays in view.
  std::string shown;
  if (secret || field.Look.Secret) {
    for (size_t n = text::CountCodePoints(field.Value); n > 0; --n) shown += "•";
  } else {
    shown = field.Value;
  }
  while (!shown.empty() && Measure(shown, Type::Text, 15, 400) > r.X1 - r.X0 - 28)
    shown.erase(0, std::max<size_t>(1, text::DecodeAt(shown, 0).Size));
  const double y = r.Y0 + (r.Y1 - r.Y0 - 15) / 2 - 3;
  if (!shown.empty()) {
    Letter(dst, shown, r.X0 + 14, y, Type::Text, kBright, gfx::Align::Start, 15, 400);
  } else {
    Letter(dst, placeholder, r.X0 + 14, y, Type::Text, kFaint, gfx::Align::Start, 15, 400);
  }
  // The caret shows for 30 ticks and hides for 30: visible on ticks 0 to 29, hidden on 30 to 59.
  // With nothing typed it stands at the start of the placeholder.
  if (focused && (tick / 30) % 2 == 0) {
    const double x = r.X0 + 14 + Measure(shown, Type::Text, 15, 400) + 1;
    render::StrokeLine(dst, float(x), float(r.Y0 + 11), float(x), float(r.Y1 - 11), 1.5f, kGold, true);
  }
}

int Kit::Tag(const render::Canvas& dst, std::string_view text, double x, double y, Color color) {
  const double t = Measure(text, Type::Text, 11, 600);
  const int n = int(text::CountCodePoints(text));
  // One unit of spacing per character and 12 units of padding on each side: three letters
  // measuring 20.6 give 20 + 3 + 24 = 47.
  const int w = int(t) + n + 24;
  const Point min{int(x), int(y)}, max{int(x) + w, int(y) + 24};
  FillRound(dst, min, max, Fade(color, 0.12), 12);
  StrokeRound(dst, min, max, Fade(color, 0.5), 12, 1);
  Tracked(dst, text, x + 12, y + 5, Type::Text, color, gfx::Align::Start, 11, 600, 1);
  return w;
}

gfx::Rect Kit::ChipRect(std::string_view text, int x, int y) const {
  // Chip draws in this same rectangle, so a caller can lay out or hit-test a chip without drawing
  // it.
  return {x, y, x + int(Measure(text, Type::Text, 12, 500)) + 24, y + 28};
}

gfx::Rect Kit::Chip(const render::Canvas& dst, std::string_view text, int x, int y, bool selected,
                    bool accented, const widgets::Pointer& pointer) {
  const gfx::Rect r = ChipRect(text, x, y);
  Color fill{18, 18, 26, 200}, edge{58, 58, 70, 255}, label = kDim;
  // Selected wins over accented, and accented over hover, so the pointer changes only a plain
  // chip, and there only its label.
  if (selected) {
    fill = {58, 44, 16, 220}, edge = Fade(kGold, 0.6), label = kGold;
  } else if (accented) {
    fill = {56, 40, 12, 200}, edge = Fade(kAmber, 0.4), label = kAmber;
  } else if (widgets::CursorIn(pointer, r)) {
    label = kBright;
  }
  FillRound(dst, {r.X0, r.Y0}, {r.X1, r.Y1}, fill, 14);
  StrokeRound(dst, {r.X0, r.Y0}, {r.X1, r.Y1}, edge, 14, 1);
  Letter(dst, text, (r.X0 + r.X1) / 2.0, y + 6, Type::Text, label, gfx::Align::Center, 12, 500);
  return r;
}

void Kit::Beacon(const render::Canvas& dst, double x, double y, bool live, uint64_t tick) {
  if (live) {
    // The sine is brought to 0 to 0.5 and added to 0.5, so the glow swings between half and full
    // strength and never goes out.
    Glow(dst, kGreen, x, y, 11, 0.5 + (0.5 * std::sin(double(Ambient(tick)) / 18) + 0.5) * 0.5);
    Disc(dst, x, y, 4, kGreen);
  } else {
    Disc(dst, x, y, 4, kFaint);
  }
}

void Kit::Emblem(const render::Canvas& dst, Point min, Point max, std::string_view stackId, bool dim) {
  const Realm realm = RealmOf(stackId);
  const int w = max.X - min.X, h = max.Y - min.Y;
  if (w <= 0 || h <= 0) return;
  // Realms are told apart by monogram and name. Dimming and the monogram's letters are added after
  // the picture is drawn, so a dim and a bright emblem share it.
  const gfx::Image picture =
      Keep(dst, {"emblem:", realm.Monogram, realm.Name}, w, h, {0, 0}, [&](const render::Canvas& pane) {
        // Each line joins (i, 0) to (0, i), and together they sweep from the top left corner to
        // the bottom right one. At 2.5 wide and 2 apart they overlap and leave no gaps. The colour
        // moves from Second to First: for 40 by 40, `i` runs from 2 to 78 and the mix from 0.025
        // to 0.975.
        for (int i = 2; i < w + h; i += 2) {  // the first line has no length
          render::StrokeLine(pane, float(i), 0, 0, float(i), 2.5f,
                             Mix(realm.Second, realm.First, double(i) / (w + h)), false);
        }
        Cut(pane.Target(), 0.28 * w, scaleOf(pane));
      });
  if (dim) {
    // Halves the colour channels and leaves alpha alone, so a dim emblem turns darker, not
    // see-through.
    Blit(dst, picture, min.X, min.Y, -0.5, -0.5, -0.5, 0);
  } else {
    Blit(dst, picture, min.X, min.Y);
  }
  const double size = 0.3 * h;
  Letter(dst, realm.Monogram, (min.X + max.X) / 2.0, min.Y + (h - std::trunc(size)) / 2 - 3, Type::Display,
         kBright, gfx::Align::Center, size, 700);
}

}  // namespace tarvik::launcherkit
