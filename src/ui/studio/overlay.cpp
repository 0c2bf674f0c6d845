/*
 * Turns the state of a placing into coloured tile marks and a banner, and paints both over the
 * world view. DrawPlacer first moves the pointed tile to the cursor, then takes the marks from
 * PlaceMarks, then hands over to DrawPlaceBanner, so the marks and the status of a frame speak of
 * the same tile. LayBanner writes the button rectangles into the placing before they are drawn.
 * The kind of placing picks the branches in PlaceMarks, StatusOf and LayBanner, so a new kind must
 * be considered in all three.
 */
#include "ui/studio/overlay.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "foundation/text/numbers.h"
#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"
#include "game/render/rects.h"
#include "platform/font/font.h"

namespace tarvik::studiomode {
namespace {

using Key = std::pair<int64_t, int64_t>;

gfx::Color premultiplied(gfx::Color c) { return gfx::Color::Straight(c.R, c.G, c.B, c.A); }

// The tones' colours as drawn, made once.
struct DrawnTone {
  gfx::Color fill, edge;
  bool second;
};
const std::array<DrawnTone, std::size(kPlaceTones)>& drawnTones() {
  static const auto made = [] {
    std::array<DrawnTone, std::size(kPlaceTones)> out;
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = {premultiplied(kPlaceTones[i].Fill), premultiplied(kPlaceTones[i].Edge),
                kPlaceTones[i].Second};
    return out;
  }();
  return made;
}

// The tiles of the rectangle between two corners, row by row from the top, kept to the window.
void areaMarks(std::vector<PlaceMark>& out, const Spot& a, const Spot& b, const TileWindow& shown) {
  // Sorting the corners makes the drag's direction irrelevant. Clamping before the loops bounds
  // the work: corners (1,1) and (100000,100000) with a window of 5..6 by 5..5 give two marks, not
  // ten billion. An area outside the window has a low bound above its high one and adds nothing.
  const int64_t x0 = std::max(std::min(a.X, b.X), shown.X0), x1 = std::min(std::max(a.X, b.X), shown.X1);
  const int64_t y0 = std::max(std::min(a.Y, b.Y), shown.Y0), y1 = std::min(std::max(a.Y, b.Y), shown.Y1);
  for (int64_t y = y0; y <= y1; ++y)
    for (int64_t x = x0; x <= x1; ++x) out.push_back({x, y, kArea});
}

void stampMarks(std::vector<PlaceMark>& out, const Placing& p) {
  const PrefabBody* body = p.Body();
  if (body == nullptr || p.At.None()) return;
  const Probe* probe = p.Current();
  std::map<Key, int> clashTone;
  std::vector<Key> clashOrder;
  if (probe != nullptr) {
    for (const studio::PrefabClash& c : probe->Clashes) {
      const Key k{c.X, c.Y};
      auto [at, fresh] = clashTone.try_emplace(k, kBlocked);
      if (fresh) clashOrder.push_back(k);
      // A tile can clash more than once, and one clash that cannot be forced decides it. A
      // forceable tree at 11,20 makes it kForceable, a creature after it makes it kBlocked, and a
      // further forceable clash leaves it so. The fresh flag is needed because a new entry already
      // starts as kBlocked.
      at->second = c.Force && (fresh || at->second != kBlocked) ? kForceable : kBlocked;
    }
  }
  const int64_t w = body->Size[0], h = body->Size[1];
  for (int64_t i = 0; i < h; ++i) {
    // Size and Footprint are separate data: missing rows, or rows shorter than the width, count as
    // empty instead of being read past their end.
    if (size_t(i) >= body->Footprint.size()) break;
    const std::string& row = body->Footprint[size_t(i)];
    for (int64_t j = 0; j < w && size_t(j) < row.size(); ++j) {
      if (row[size_t(j)] != 'x') continue;
      const Key k{text::SatAdd(p.At.X, j), text::SatAdd(p.At.Y, i)};
      int tone = kFits;
      const auto clash = clashTone.find(k);
      // The order is the precedence: no answer, a failed probe, a clash, the door. A door tile
      // that also clashes therefore shows the clash.
      if (probe == nullptr) {
        tone = kUnknown;
      } else if (!probe->Failed.empty()) {
        tone = kBlocked;
      } else if (clash != clashTone.end()) {
        tone = clash->second;
      } else if (body->Door && (*body->Door)[0] == j && (*body->Door)[1] == i) {
        tone = kDoor;
      }
      // Clashes drawn inside the footprint are taken out, so that the loop at the end finds just
      // those beside it. The tone is read before this, since erasing invalidates the iterator.
      if (clash != clashTone.end()) clashTone.erase(clash);
      out.push_back({k.first, k.second, tone});
    }
  }
  for (const Key& k : clashOrder) {
    const auto left = clashTone.find(k);
    if (left != clashTone.end()) out.push_back({k.first, k.second, left->second});
  }
}

std::string clashLine(const Probe& probe) {
  // A clash that cannot be forced is named in preference to the others. The list must not be
  // empty, as front() is the fallback; StatusOf checks that before calling. The count covers the
  // other clashes, also those on the same tile: four clashes give «y 3 más».
  const auto blocked = std::ranges::find_if(probe.Clashes, [](const auto& c) { return !c.Force; });
  const studio::PrefabClash& c = blocked != probe.Clashes.end() ? *blocked : probe.Clashes.front();
  std::string more;
  if (probe.Clashes.size() >= 2) more = fmt::format(" y {} más", probe.Clashes.size() - 1);
  return fmt::format("Choca: en {},{} {}{}.", c.X, c.Y, c.What, more);
}

struct Screen {
  const play::WorldView& view;
  // A tile's rectangle on the screen.
  void rect(int64_t x, int64_t y, double& sx, double& sy, double& side) const {
    const double scale = view.Scale > 0 ? view.Scale : 1;
    side = play::kTile * scale;
    sx = view.Screen.X0 + (double(x) * play::kTile - view.OriginX) * scale;
    sy = view.Screen.Y0 + (double(y) * play::kTile - view.OriginY) * scale;
  }
};

double measured(const widgets::Sans& sans, std::string_view text, double size) {
  return sans ? font::Measure(widgets::BoldFace(sans, size), text) : 0;
}

void button(render::Rects& rects, const gfx::Rect& r, bool primary) {
  rects.Fill(r.X0, r.Y0, r.Width(), r.Height(), premultiplied(kButtonFill));
  // kGold and kLight have alpha 255, so their straight and premultiplied values are equal; a
  // translucent edge would need premultiplied().
  rects.Outline(r.X0, r.Y0, r.Width(), r.Height(), 1, primary ? kGold : kLight);
}

}  // namespace

std::vector<Spot> Route(std::span<const Spot> points) {
  std::vector<Spot> out;
  if (points.empty()) return out;
  out.push_back(points.front());
  for (size_t i = 1; i < points.size(); ++i) {
    const Spot from = points[i - 1], to = points[i];
    // An equal coordinate gives a step of -1, but its loop then does not run, so a repeated point
    // adds nothing. From (5,5) to (8,7) the path adds 6,5 7,5 8,5 and then 8,6 8,7; the start of a
    // leg is already in the list.
    const int64_t dx = to.X > from.X ? 1 : -1, dy = to.Y > from.Y ? 1 : -1;
    for (int64_t x = from.X; x != to.X;) {
      x += dx;
      out.push_back({x, from.Y});
    }
    for (int64_t y = from.Y; y != to.Y;) {
      y += dy;
      out.push_back({to.X, y});
    }
  }
  return out;
}

std::vector<PlaceMark> PlaceMarks(const Placing& p, const TileWindow& shown) {
  std::vector<PlaceMark> out;
  if (p.IsStroke()) {
    std::vector<Spot> path = p.Points;
    // The route runs on to the pointed tile as a preview. A None spot must not follow real points,
    // or the route would walk off towards it; alone it gives one spot, which the loop below drops.
    if (path.empty() || !p.At.None()) path.push_back(p.At);
    std::set<Key> seen;
    for (const Spot& s : Route(path))
      if (!s.None() && seen.insert({s.X, s.Y}).second) out.push_back({s.X, s.Y, kArea});
    for (const Spot& s : p.Points) out.push_back({s.X, s.Y, kPoint});
  } else if (p.IsStamp()) {
    stampMarks(out, p);
  } else if (p.Marking || p.Marked) {
    areaMarks(out, p.From, p.To, shown);
  } else if (!p.At.None()) {
    out.push_back({p.At.X, p.At.Y, kUnknown});
  }
  return out;
}

PlaceStatus StatusOf(const Placing& p) {
  if (p.IsStroke()) {
    if (p.Points.empty()) return {"Click donde empieza.", kLight};
    return {fmt::format("{} puntos · Enter lo traza.", p.Points.size()), kLight};
  }
  if (p.IsStamp()) {
    if (p.Laying) return {"Poniéndolo…", kLight};
    const Probe* probe = p.Current();
    if (probe == nullptr) return {"Probando si entra…", kLight};
    // Tested before the clashes, since a failed probe with an empty clash list would otherwise
    // read as a fit.
    if (!probe->Failed.empty()) return {probe->Failed, kPlaceTones[kBlocked].Edge};
    if (probe->Clashes.empty()) return {"Entra: click para ponerlo.", kPlaceTones[kFits].Edge};
    return {clashLine(*probe), kPlaceTones[p.Forceable() ? kForceable : kBlocked].Edge};
  }
  if (!p.Marked) return {"Arrastrá un área.", kLight};
  return {fmt::format("Área de ({}, {}) a ({}, {}) · click adentro o Enter.", std::min(p.From.X, p.To.X),
                      std::min(p.From.Y, p.To.Y), std::max(p.From.X, p.To.X), std::max(p.From.Y, p.To.Y)),
          kLight};
}

std::string PlainFit(const Measure& measure, std::string_view text, double size, double width) {
  if (measure(text, size) <= width) return std::string(text);
  // The character starts; the longest prefix that fits with the ellipsis is found by halving,
  // as a longer prefix is never narrower.
  std::vector<size_t> starts;
  size_t at = 0;
  for (const auto [cp, bytes, valid] : text::CodePoints(text)) {
    (void)cp, (void)valid;
    starts.push_back(at);
    at += bytes;
  }
  starts.push_back(text.size());
  // Empty text gets here when even its measure exceeds the width, as with a negative width; size()
  // - 2 would wrap around below.
  if (starts.size() < 2) return "…";
  // The whole text is known not to fit, so at least one character goes. Keeping 0 is never
  // measured: «…» is returned even when it is too wide itself.
  size_t lo = 0, hi = starts.size() - 2;  // characters kept
  while (lo < hi) {
    // Rounding up is what ends the loop: with lo 0 and hi 1, rounding down would give mid 0, and
    // lo = mid would change nothing.
    const size_t mid = (lo + hi + 1) / 2;
    if (measure(std::string(text.substr(0, starts[mid])) + "…", size) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return std::string(text::TrimSpace(text.substr(0, starts[lo]))) + "…";
}

BannerLayout LayBanner(Placing& p, int left, int top, int right, const Measure& measure) {
  const int bottom = top + kBannerHeight;
  const int by0 = bottom - 24, by1 = bottom - 6;
  BannerLayout out;
  p.Banner = {left, top, right, bottom};
  // Emptied before the kind decides which to set, so that no rectangle from an earlier frame stays
  // clickable.
  p.Ok = p.Force = p.Less = p.More = {};
  p.No = {right - 110, by0, right - 10, by1};
  out.StatusLimit = p.No.X0 - 8;
  if (p.IsStamp()) {
    if (p.Forceable() && !p.Laying) {
      p.Force = {p.No.X0 - 218, by0, p.No.X0 - 8, by1};
      out.StatusLimit = p.Force.X0 - 12;
    }
    return out;
  }
  // Laid out from the right edge inwards. For a fill with right at 700, No starts at 590, Ok spans
  // 522 to 582, More 492 to 510, Less 470 to 488, and the density text ends at 462.
  p.Ok = {p.No.X0 - 68, by0, p.No.X0 - 8, by1};
  out.StatusLimit = p.Ok.X0 - 12;
  if (p.IsFill()) {
    p.More = {p.Ok.X0 - 30, by0, p.Ok.X0 - 12, by1};
    p.Less = {p.Ok.X0 - 52, by0, p.Ok.X0 - 34, by1};
    out.Density = fmt::format("Densidad {} %", p.Density);
    out.DensityRight = p.Less.X0 - 8;
    out.StatusLimit = int(out.DensityRight - measure(out.Density, 11)) - 20;
  }
  return out;
}

void DrawPlaceBanner(const render::Canvas& canvas, const widgets::Sans& sans, int left, int top, int right,
                     Placing& p) {
  const Measure measure = [&](std::string_view t, double size) { return measured(sans, t, size); };
  const BannerLayout laid = LayBanner(p, left, top, right, measure);
  const bool ready = p.Marked || p.Points.size() > 1;
  const struct {
    const gfx::Rect& rect;
    std::string_view label;
    bool primary;
  } buttons[] = {{p.No, "Cancelar (Esc)", false},
                 {p.Force, "Poner igual y sacar lo que estorba", true},
                 {p.Ok, "Listo", ready},
                 {p.More, "+", false},
                 {p.Less, "−", false}};
  render::Rects rects;
  rects.Fill(left, top, right - left, kBannerHeight, premultiplied(kBannerFill));
  for (const auto& b : buttons)
    if (!b.rect.Empty()) button(rects, b.rect, b.primary);
  rects.Draw(canvas);
  if (!sans) return;
  const double middle = (left + right) / 2.0;
  // A long name is cut inside the guillemets, so that the question stays whole.
  const std::string name = text::ToUpper(p.Prefab.Name);
  // The space left for the name after 10 pixels on each side and the fixed part of the question;
  // when it is negative the name shrinks to «…».
  const double room = right - left - 20 - measure("¿DÓNDE VA «»?", 20);
  widgets::Write(canvas, sans, "¿DÓNDE VA «" + PlainFit(measure, name, 20, room) + "»?", middle, top + 8,
                 kGold, gfx::Align::Center, 20);
  widgets::Write(canvas, sans, PlainFit(measure, p.Hint(), 11, right - left - 20), middle, top + 34, kLight,
                 gfx::Align::Center, 11);
  for (const auto& b : buttons) {
    if (b.rect.Empty()) continue;
    widgets::Write(canvas, sans, b.label, (b.rect.X0 + b.rect.X1) / 2.0, b.rect.Y0 + 3,
                   b.primary ? kGold : kLight, gfx::Align::Center, 11);
  }
  const int bottom = top + kBannerHeight;
  if (!laid.Density.empty())
    widgets::Write(canvas, sans, laid.Density, laid.DensityRight, bottom - 21, kLight, gfx::Align::End, 11);
  const PlaceStatus status = StatusOf(p);
  widgets::Write(canvas, sans, PlainFit(measure, status.Text, 11, laid.StatusLimit - (left + 10)), left + 10,
                 bottom - 21, status.Color, gfx::Align::Start, 11);
}

void DrawPlacer(const render::Canvas& canvas, const widgets::Sans& sans, const play::WorldView& view,
                gfx::Point cursor, Placing& p) {
  const render::Canvas world = canvas.Clip(view.Screen);
  // Outside the view, or with no tile under the cursor, At keeps its last value. A stamp's spot is
  // not touched here.
  if (!p.IsStamp() && view.Contains(cursor)) {
    if (const auto under = view.TileAt(cursor)) p.At = {under->X, under->Y};
  }
  const clientcore::Tile first = view.TileOf({view.Screen.X0, view.Screen.Y0});
  // X1 and Y1 lie one past the last pixel; using them as they are could take in a column or row
  // beyond the view.
  const clientcore::Tile last = view.TileOf({view.Screen.X1 - 1, view.Screen.Y1 - 1});
  const Screen screen{view};
  render::Rects rects;
  for (const PlaceMark& m : PlaceMarks(p, {first.X, first.Y, last.X, last.Y})) {
    // The clamp keeps the index inside the table for a tone number outside the enum.
    const DrawnTone& tone = drawnTones()[size_t(std::clamp(m.Tone, 0, int(kPoint)))];
    double x = 0, y = 0, side = 0;
    screen.rect(m.X, m.Y, x, y, side);
    rects.Fill(x, y, side, side, tone.fill);
    // A second outline one pixel inside the first, in the same colour, is one outline twice as wide.
    rects.Outline(x, y, side, side, tone.second ? 2 : 1, tone.edge);
  }
  rects.Draw(world);
  DrawPlaceBanner(world, sans, view.Screen.X0, view.Screen.Y0, view.Screen.X1, p);
}

}  // namespace tarvik::studiomode
