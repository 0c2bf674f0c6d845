/*
 * Turns map tiles into screen positions and paints the zones and the chart from them. Both
 * painters queue rectangles in the caller's batch and draw it at chosen points, because pictures
 * and text go straight to the canvas and must land between or above the batches. Within a batch
 * the order of the calls matters too, as later marks are meant to cover earlier ones.
 */
#include "ui/spectator/overlay.h"

#include <algorithm>

#include "foundation/text/numbers.h"
#include "platform/gfx/draw.h"
#include "ui/spectator/bots/texts.h"
#include "ui/spectator/spectator.h"
#include "ui/spectator/texts.h"

namespace tarvik::spectator {

namespace {

constexpr gfx::Color kGold{242, 207, 99, 255};
constexpr gfx::Color kWhite{255, 255, 255, 255};
constexpr gfx::Color kZoneTones[] = {{70, 200, 110, 255}, {240, 200, 60, 255}, {235, 70, 60, 255}};
constexpr gfx::Color kChartFrame{58, 65, 80, 255};
constexpr gfx::Color kCreatureDot{224, 87, 79, 255};
constexpr gfx::Color kOtherDot{233, 235, 240, 255};
constexpr gfx::Color kFollowedUnder{110, 139, 255, 255};
constexpr gfx::Color kKeptFill{40, 40, 40, 40};  // white at 40/255, premultiplied

// A colour at 80/255 opacity, premultiplied.
gfx::Color faint(gfx::Color c) {
  // Each channel is scaled with the alpha, since the colour is premultiplied: 200 becomes 62, the
  // fraction dropped.
  const auto k = [](uint8_t v) { return static_cast<uint8_t>(v * 80 / 255); };
  return {k(c.R), k(c.G), k(c.B), 80};
}

}  // namespace

// The sums are narrowed to float and widened again, so the result has float precision but keeps
// its fraction, unlike the whole pixels of MapArea. View must not be null here; only MapArea tests
// it.
gfx::PointF MapPlace::Screen(int64_t x, int64_t y) const {
  const scene::Point p = View->ScreenOf(x, y);
  return {static_cast<double>(static_cast<float>(p.X * Scale + Origin.X)),
          static_cast<double>(static_cast<float>(p.Y * Scale + Origin.Y))};
}

gfx::Rect MapPlace::MapArea(const gfx::Rect& bounds) const {
  if (!View || !View->Grid) return {};
  const auto at = [&](int64_t x, int64_t y) {
    const scene::Point p = View->ScreenOf(x, y);
    return gfx::Point{text::SatCast<int>(RoundAway(static_cast<double>(p.X) * Scale + Origin.X)),
                      text::SatCast<int>(RoundAway(static_cast<double>(p.Y) * Scale + Origin.Y))};
  };
  const int64_t w = View->Grid->Width() > 0 ? View->Grid->Width() : 100;
  const int64_t h = View->Grid->Height() > 0 ? View->Grid->Height() : 100;
  // SatAdd keeps a huge side from wrapping round to a negative tile, and SatCast in the lambda
  // does the same for the pixels.
  const gfx::Point from = at(1, 1), to = at(text::SatAdd(w, 1), text::SatAdd(h, 1));
  return gfx::Rect::Ordered(from.X, from.Y, to.X, to.Y).Intersect(bounds);
}

void DrawZones(const render::Canvas& canvas, Rects& rects, const widgets::Sans& sans,
               std::span<const Zone> zones, const MapPlace& at, std::optional<int64_t> target, bool all,
               int64_t goal) {
  const gfx::Rect bounds = canvas.Bounds();
  struct Label {
    std::string text;
    gfx::Rect shown;
    gfx::Color tone;
  };
  // Labels wait here until the batch is drawn; written inside the loop, they would be covered by
  // the rectangles.
  std::vector<Label> labels;
  for (const Zone& z : zones) {
    const bool isTarget = target && *target == z.Ground.Place;
    if (!isTarget && !all) continue;
    const gfx::PointF a = at.Screen(z.Tiles.X0, z.Tiles.Y0), b = at.Screen(z.Tiles.X1, z.Tiles.Y1);
    // The floored rectangle serves the visibility test and the label's clip; the fill and outline
    // below use the unrounded corners. A zone whose corners floor to the same pixel column or row
    // is empty and gets neither rectangle nor label.
    const gfx::Rect whole{text::SatCast<int>(FloorSat(a.X)), text::SatCast<int>(FloorSat(a.Y)),
                          text::SatCast<int>(FloorSat(b.X)), text::SatCast<int>(FloorSat(b.Y))};
    const gfx::Rect shown = whole.Intersect(bounds);
    if (whole.Empty() || shown.Empty()) continue;
    // Hunters on their way count as present when the tone is chosen. The clamp keeps the index
    // inside the three tones whatever ZoneTone returns.
    const gfx::Color tone = kZoneTones[std::clamp<int64_t>(
        bots::ZoneTone(text::SatAdd(z.At.Hunters, z.At.Coming), z.At.Berths), 0, 2)];
    const double w = b.X - a.X, h = b.Y - a.Y;
    rects.Fill(a.X, a.Y, w, h, faint(tone));
    // The target is tested first, so a zone that is both target and goal gets the gold outline. A
    // goal of 0 means none.
    if (isTarget) {
      rects.Outline(a.X, a.Y, w, h, 5, kGold);
    } else if (goal != 0 && goal == z.Ground.Place) {
      rects.Outline(a.X, a.Y, w, h, 3, kWhite);
    } else {
      rects.Outline(a.X, a.Y, w, h, 2, tone);
    }
    labels.push_back({ZoneLabel(z), shown, tone});
  }
  rects.Draw(canvas);
  // Without a font the zones are still drawn, just unlabelled.
  if (!sans) return;
  for (const Label& l : labels) {
    // Each label is clipped to its zone's visible part and starts at that part's corner, so a zone
    // cut off by the view's left edge still shows its name.
    widgets::Write(canvas.Clip(l.shown), sans, l.text, l.shown.X0 + 6, l.shown.Y0 + 4, l.tone,
                   gfx::Align::Start, 11);
  }
}

void DrawChart(const render::Canvas& canvas, Rects& rects, const gfx::Image& picture, const ChartMarks& m) {
  const gfx::Rect& box = m.Box;
  // The frame is a filled block reaching 2 pixels past the box on each side. It must be drawn
  // before the picture, which would otherwise be hidden under it.
  rects.Fill(box.X0 - 2, box.Y0 - 2, box.Width() + 4, box.Height() + 4, kChartFrame);
  rects.Draw(canvas);
  if (picture) {
    render::DrawImage(canvas, picture,
                      {.Geo = gfx::Matrix::Scaling(static_cast<double>(box.Width()) / picture.Width(),
                                                   static_cast<double>(box.Height()) / picture.Height())
                                  .Translate(box.X0, box.Y0),
                       .Sampling = gfx::Filter::Linear});
  }
  const render::Canvas inside = canvas.Clip(box);
  const auto point = [&](double x, double y) { return ChartPoint(box, m.Width, m.Height, x, y); };
  const auto dot = [&](gfx::PointF at, double side, gfx::Color c) {
    rects.Fill(at.X - side / 2, at.Y - side / 2, side, side, c);
  };
  if (m.Large) {
    for (const scene::TileRect& r : KeptSectors(m.Selves, m.Width, m.Height)) {
      // Tile centres lie on whole coordinates, so a block's edges are half a tile lower: tiles 1
      // to 10, with the maximum 11 excluded, span 0.5 to 10.5.
      const gfx::PointF a = point(static_cast<double>(r.X0) - 0.5, static_cast<double>(r.Y0) - 0.5);
      const gfx::PointF b = point(static_cast<double>(r.X1) - 0.5, static_cast<double>(r.Y1) - 0.5);
      rects.Fill(a.X, a.Y, b.X - a.X, b.Y - a.Y, kKeptFill);
    }
  }
  for (const ChartDot& d : m.Dots) dot(point(d.X, d.Y), 2, d.Creature ? kCreatureDot : kOtherDot);
  for (const MapTile& t : m.Selves) dot(point(static_cast<double>(t.X), static_cast<double>(t.Y)), 4, kGold);
  if (m.Followed) {
    const gfx::PointF at = point(static_cast<double>(m.Followed->X), static_cast<double>(m.Followed->Y));
    // The smaller square on top of the larger one leaves a white rim 1 pixel wide.
    dot(at, 8, kWhite);
    dot(at, 6, kFollowedUnder);
  }
  const gfx::PointF a = point(m.X - m.HalfW + 0.5, m.Y - m.HalfH + 0.5);
  const gfx::PointF b = point(m.X + m.HalfW + 0.5, m.Y + m.HalfH + 0.5);
  // On a large map the view may shrink to a pixel or two; each side is kept at 4 or more, growing
  // right and down from the first corner.
  rects.Outline(a.X, a.Y, std::max(b.X - a.X, 4.0), std::max(b.Y - a.Y, 4.0), 2, kWhite);
  // Drawn through the clipped canvas, so marks near the edge do not spill over the frame.
  rects.Draw(inside);
}

}  // namespace tarvik::spectator
