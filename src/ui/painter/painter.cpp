#include "ui/painter/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/text/utf8.h"
#include "game/render/blit.h"
#include "game/render/pens.h"
#include "ui/painter/pens.h"
#include "ui/painter/whole.h"
#include "ui/widgets/text.h"
#include "ui/widgets/wrap.h"

namespace tarvik::painter {
namespace {

// Past this a text is drawn no larger: it bounds the glyph work a script's size can ask for.
constexpr double kLargestText = 1024;
// Past this a stroke is drawn no wider.
constexpr double kWidestStroke = 4096;

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The item's rectangle in whole pixels, corners in order.
gfx::Rect boxOf(const dmgui::Draw& d) {
  return gfx::Rect::Ordered(Whole(d.Pos.X), Whole(d.Pos.Y), Whole(d.Pos.X + d.Size.X),
                            Whole(d.Pos.Y + d.Size.Y));
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const size_t feed = text.find('\n');
    lines.push_back(text.substr(0, feed));
    if (feed == std::string_view::npos) return lines;
    text.remove_prefix(feed + 1);
  }
}

// No text is denser than this many bytes for each em it advances: a narrow letter is a byte for
// a quarter em, and an emoji joined of several by zero-width joiners some thirty bytes for one.
constexpr double kDensest = 32;

// The bytes of a line that can advance `pixels` at the size, with an em to spare for the glyph
// that straddles the edge.
size_t bytesWithin(double pixels, double size) {
  if (!(pixels > -size)) return 0;
  const double bytes = (pixels / size + 2) * kDensest;
  return bytes < double(SIZE_MAX / 2) ? size_t(bytes) : SIZE_MAX / 2;
}

// The part of a line that can reach into the clip from its anchor: `before` and `after` are how
// far the clip extends to the anchor's left and right. A line shaped whole costs its length
// every frame, and a script may hand over megabytes. Cuts fall between code points.
std::string_view withinReach(std::string_view line, gfx::Align align, double before, double after,
                             double size) {
  const auto lead = [&line](size_t at) {
    while (at < line.size() && (uint8_t(line[at]) & 0xC0) == 0x80) ++at;
    return at;
  };
  if (align == gfx::Align::Start) {
    const size_t keep = bytesWithin(after, size);
    return keep >= line.size() ? line : line.substr(0, lead(keep));
  }
  if (align == gfx::Align::End) {
    const size_t keep = bytesWithin(before, size);
    return keep >= line.size() ? line : line.substr(lead(line.size() - keep));
  }
  // Centred: as much on each side of the middle byte. Where the line's middle lies in pixels is
  // known only by shaping it whole, so this is exact for a line of like letters; any other
  // line this long is many times wider than the clip, and shows a run from about its middle.
  const size_t half = bytesWithin(std::max(before, after), size);
  if (half >= line.size() / 2) return line;
  const size_t from = lead(line.size() / 2 - half);
  return line.substr(from, lead(line.size() - from) - from);
}

// The width of the widest line.
double widest(const font::Face& face, std::string_view text) {
  double w = 0;
  for (std::string_view line : splitLines(text)) w = std::max(w, font::Measure(face, line));
  return w;
}

// A square stroke of the rectangle's edges, as four rectangles: pen strokes rasterise a coverage
// mask, and a busy interface outlines hundreds of boxes a frame. Without anti-aliasing the two
// cover the same pixels (those whose centres lie inside); miter corners belong to the top and
// bottom rows, and a stroke wider than the box is one rectangle, so nothing is covered twice.
void strokeBox(const render::Canvas& c, double x, double y, double w, double h, double width,
               gfx::Color ink) {
  const double half = width / 2;
  if (w <= width || h <= width) {
    render::FillRect(c, float(x - half), float(y - half), float(w + width), float(h + width), ink);
    return;
  }
  render::FillRect(c, float(x - half), float(y - half), float(w + width), float(width), ink);
  render::FillRect(c, float(x - half), float(y + h - half), float(w + width), float(width), ink);
  render::FillRect(c, float(x - half), float(y + half), float(width), float(h - width), ink);
  render::FillRect(c, float(x + w - half), float(y + half), float(width), float(h - width), ink);
}

// The rectangle's own border pixels, one wide.
void outline(const render::Canvas& c, const gfx::Rect& r, gfx::Color ink) {
  strokeBox(c, r.X0 + 0.5, r.Y0 + 0.5, r.Width() - 1, r.Height() - 1, 1, ink);
}

}  // namespace

gfx::Color Rgba(uint32_t rgb, double transparency) {
  // NaN counts as invisible: nothing a script hands over may paint by accident.
  const double k = transparency <= 0 ? 1 : transparency < 1 ? 1 - transparency : 0;
  const auto channel = [k](uint32_t v) { return uint8_t(double(v & 0xff) * k); };
  return {channel(rgb >> 16), channel(rgb >> 8), channel(rgb), uint8_t(255 * k)};
}

double LineHeight(const font::Face& face) { return font::MetricsOf(face).Height(); }

Painter::Painter(Sources sources) : sources_(std::move(sources)) {}

void Painter::Draw(const render::Canvas& canvas, std::span<const dmgui::Draw> list, int64_t tick,
                   const Views* views) const {
  if (!canvas) return;
  const gfx::Rect bounds = canvas.Bounds();
  // Most items of a list share their clip (a window's, or the screen's): the clipped canvas is
  // made again only when it changes.
  render::Canvas clipped;
  gfx::Rect clippedTo;
  for (const dmgui::Draw& d : list) {
    const gfx::Rect clip = gfx::Rect::Ordered(Whole(d.Clip.Min.X), Whole(d.Clip.Min.Y), WholeUp(d.Clip.Max.X),
                                              WholeUp(d.Clip.Max.Y))
                               .Intersect(bounds);
    if (clip.Empty()) continue;
    if (!clipped || clip != clippedTo) {
      clipped = canvas.Clip(clip);
      clippedTo = clip;
    }
    item(clipped, d, tick, views);
  }
}

void Painter::item(const render::Canvas& c, const dmgui::Draw& d, int64_t tick, const Views* views) const {
  const gfx::Rect r = boxOf(d);
  if (d.Kind == dmgui::DrawKind::Fill) {
    widgets::Fill(c, r, Rgba(d.Color, d.Alpha));
    return;
  }
  if (d.Alpha < 1) {
    const gfx::Color back = Rgba(d.Color, d.Alpha);
    if (d.Radius > 0) {
      shapes_.Draw(c, {r.X0, r.Y0}, {r.X1, r.Y1}, d.Radius, 0, back);
    } else {
      widgets::Fill(c, r, back);
    }
    if (d.Border > 0 && d.Stroke == 0) {
      const int grow = int(std::min<int64_t>(d.Border - 1, kFarthest));
      outline(c, {r.X0 - grow, r.Y0 - grow, r.X1 + grow, r.Y1 + grow}, Rgba(d.BorderRGB, d.Alpha));
    }
  }
  if (!d.Image.empty() && d.ImageAlpha < 1) Image(c, d, tick, views);
  if (!d.Text.empty() || d.Caret >= 0) Text(c, d);
  if (d.Stroke > 0 && d.StrokeAlpha < 1) {
    const gfx::Color ink = Rgba(d.StrokeColor, d.StrokeAlpha);
    const double width = std::min(d.Stroke, kWidestStroke);
    if (d.Radius > 0) {
      shapes_.Draw(c, {r.X0, r.Y0}, {r.X1, r.Y1}, d.Radius, width, ink);
    } else {
      strokeBox(c, r.X0 + 0.5, r.Y0 + 0.5, r.Width() - 1, r.Height() - 1, width, ink);
    }
  }
}

font::Face Painter::faceOf(const dmgui::Draw& d) const {
  const double size = d.TextSize >= 1 ? std::min(d.TextSize, kLargestText) : 1;  // NaN too
  return {sources_.Text, size, endsWith(d.Font, "Bold") ? kBold : kRegular};
}

void Painter::Text(const render::Canvas& canvas, const dmgui::Draw& d) const {
  if (!sources_.Text) return;
  const font::Face face = faceOf(d);
  // Bold text is wrapped by the regular face's widths too.
  const std::vector<std::string>* wrapped =
      d.Wrap && d.Size.X > 0 ? &wraps_.Lines(d.Text, d.Size.X, sources_.Text, face.Size) : nullptr;
  const size_t count = wrapped ? wrapped->size() : 1 + size_t(std::count(d.Text.begin(), d.Text.end(), '\n'));
  const double h = LineHeight(face);
  const double block = double(count) * h;
  const double top = d.YAlign == 0   ? d.Pos.Y + (d.Size.Y - block) / 2
                     : d.YAlign == 1 ? d.Pos.Y + d.Size.Y - block
                                     : d.Pos.Y;
  const gfx::Align align = d.XAlign == 0   ? gfx::Align::Center
                           : d.XAlign == 1 ? gfx::Align::End
                                           : gfx::Align::Start;
  const double anchor = d.XAlign == 0 ? d.Pos.X + d.Size.X / 2 : d.XAlign == 1 ? d.Pos.X + d.Size.X : d.Pos.X;
  if (!std::isfinite(top) || !std::isfinite(anchor)) return;
  const gfx::Color ink = Rgba(d.TextColor, d.TextAlpha);
  // Only lines that reach the clip are drawn, a line's height to spare for glyphs that stand out.
  const gfx::Rect clip = canvas.Bounds();
  std::string_view rest = d.Text;  // the lines still to draw of an unwrapped text
  for (size_t i = 0; i < count; ++i) {
    std::string_view line;
    if (wrapped) {
      line = (*wrapped)[i];
    } else {
      const size_t feed = rest.find('\n');
      line = rest.substr(0, feed);
      rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
    }
    const double y = top + double(i) * h;
    if (y > clip.Y1 + h) break;
    if (line.empty() || y + 2 * h < clip.Y0) continue;
    line = withinReach(line, align, anchor - clip.X0, clip.X1 - anchor, face.Size);
    if (line.empty()) continue;
    render::Text(canvas, line, face, ink, {.Geo = gfx::Matrix::Translation(anchor, y), .Primary = align});
  }
  if (d.Caret < 0) return;
  const double before =
      widest(face, std::string_view(d.Text).substr(0, text::PrefixBytes(d.Text, size_t(d.Caret))));
  double x = anchor + before;
  if (align != gfx::Align::Start) {
    const double whole = widest(face, d.Text);
    x -= align == gfx::Align::Center ? whole / 2 : whole;
  }
  // One pixel wide, centred on x + 0.5.
  render::FillRect(canvas, float(x), float(top), 1, float(h), ink);
}

namespace {

// Texts longer than this are wrapped each time they are drawn, and at most this many are kept.
constexpr size_t kLongestKeptWrap = 4096;
constexpr size_t kKeptWraps = 256;

}  // namespace

const std::vector<std::string>& Painter::Wraps::Lines(std::string_view text, double width,
                                                      const std::shared_ptr<const font::Font>& sans,
                                                      double size) {
  const text::TextKeyView<double, double> key{text, {width, size}};
  if (const auto found = kept_.find(key); found != kept_.end()) return found->second;
  if (text.size() > kLongestKeptWrap) {
    scratch_ = widgets::WrapWidth(text, width, sans, size);
    return scratch_;
  }
  if (kept_.size() >= kKeptWraps) kept_.clear();
  return kept_.emplace(text::TextKey(key), widgets::WrapWidth(text, width, sans, size)).first->second;
}

}  // namespace tarvik::painter
