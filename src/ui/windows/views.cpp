/*
 * Draws the radio buttons and the dotted face, and offers them by name as functions for the
 * painter. The radio button is built from filled circles on each draw, while the dots come from
 * one large picture that is cut to the rectangle.
 */
#include "ui/windows/views.h"

#include <algorithm>

#include "game/render/pens.h"
#include "platform/image/picture.h"

namespace tarvik::windows {
namespace {

constexpr gfx::Color kGrey{128, 128, 128, 255};
constexpr gfx::Color kWhitePen{255, 255, 255, 255};
constexpr gfx::Color kBlackPen{0, 0, 0, 255};
constexpr gfx::Color kFace{212, 208, 200, 255};
constexpr float kRadioMost = 12;

// The remainder of a negative odd number is -1 in C++, so 2 is added first: -3 gives 1, not -1.
int Even(int v) { return ((v % 2) + 2) % 2; }

}  // namespace

void Radio(const render::Canvas& canvas, const gfx::Rect& rect, bool on) {
  const float d = std::min<float>(static_cast<float>(std::min(rect.Width(), rect.Height())), kRadioMost);
  if (d <= 0) return;
  const float r = d / 2;
  const float cx = static_cast<float>(rect.X0) + r, cy = static_cast<float>(rect.Y0) + r;
  render::FillCircle(canvas, cx, cy, r, kGrey);
  // The white disc moved half a pixel down and right leaves the grey as a rim on the upper left.
  if (r > 1) render::FillCircle(canvas, cx + 0.5f, cy + 0.5f, r - 1, kWhitePen);
  // The moved disc reaches only about 4.3 pixels towards the upper left in a button of radius 6;
  // this centred one brings the white to 4.5 there.
  if (r > 1.5f) render::FillCircle(canvas, cx, cy, r - 1.5f, kWhitePen);
  if (on) render::FillCircle(canvas, cx, cy, 2, kBlackPen);
}

void Dither::Draw(const render::Canvas& canvas, const gfx::Rect& rect) const {
  // Starting one pixel into the pattern on odd coordinates keeps the dots in step with the screen.
  const int ox = Even(rect.X0), oy = Even(rect.Y0);
  // The picture is not repeated, so an odd left edge leaves at most 511 columns.
  const int w = std::min(rect.Width(), kSide - ox), h = std::min(rect.Height(), kSide - oy);
  if (w <= 0 || h <= 0) return;
  // Comes after the size check, so an empty rectangle does not make the picture.
  if (!picture_) {
    image::Picture pattern(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) pattern.Set(x, y, (x + y) % 2 == 0 ? kWhitePen : kFace);
    picture_ = gfx::Image::FromPicture(pattern);
  }
  gfx::DrawOptions options;
  options.Geo.Translate(rect.X0, rect.Y0);
  render::DrawRegion(canvas, picture_, gfx::Rect{ox, oy, ox + w, oy + h}, options);
}

Views ClassicControlViews(const Dither& dither) {
  Views views;
  views["radio"] = [](const render::Canvas& canvas, const gfx::Rect& rect) { Radio(canvas, rect, false); };
  views["radio-on"] = [](const render::Canvas& canvas, const gfx::Rect& rect) { Radio(canvas, rect, true); };
  views["dither"] = [&dither](const render::Canvas& canvas, const gfx::Rect& rect) {
    dither.Draw(canvas, rect);
  };
  return views;
}

}  // namespace tarvik::windows
