#include "ui/launcherkit/scenery.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/render/pens.h"
#include "platform/gfx/draw.h"

namespace tarvik::launcherkit {
namespace {

constexpr double kW = 1024, kH = 600;
constexpr double kSx = 1024.0 / 960, kSy = 600.0 / 560;
constexpr Color kCastle{20, 10, 22, 255};
constexpr Color kShade{7, 6, 12, 255};

// Paths in design space, mapped onto the picture as they are built.
class PathOf {
 public:
  PathOf& Move(double x, double y) {
    path_.MoveTo(float(x * kSx), float(y * kSy));
    return *this;
  }
  PathOf& Line(double x, double y) {
    path_.LineTo(float(x * kSx), float(y * kSy));
    return *this;
  }
  PathOf& Quad(double cx, double cy, double x, double y) {
    path_.QuadTo(float(cx * kSx), float(cy * kSy), float(x * kSx), float(y * kSy));
    return *this;
  }
  gfx::Path Closed() {
    path_.Close();
    return std::move(path_);
  }

 private:
  gfx::Path path_;
};

struct Window {
  double x, y;
};
constexpr Window kWindows[] = {{650, 300}, {756, 270}, {760, 320}, {700, 340},
                               {850, 310}, {720, 380}, {800, 360}};

void drawHero(Kit& kit, const render::Canvas& c) {
  Stops(c, {0, 0}, {1024, 600}, {0, 0.45, 0.7, 1},
        {{27, 16, 54, 255}, {107, 42, 74, 255}, {224, 119, 74, 255}, {246, 180, 93, 255}});
  const double sunX = 691 * kSx, sunY = 347 * kSy;
  kit.Glow(c, {255, 150, 70, 255}, sunX, sunY, 448, 2);
  kit.Glow(c, {255, 150, 70, 255}, sunX, sunY, 448, 2);
  kit.Glow(c, {255, 200, 120, 255}, sunX, sunY, 213.33333, 2);
  kit.Glow(c, {255, 236, 180, 255}, sunX, sunY, 85.333336, 2);
  Poly(c, {58, 29, 58, 230}, {0,   380, 80,  330, 160, 360, 260, 300, 360, 350, 440, 310, 540,
                              345, 640, 290, 760, 340, 860, 300, 960, 330, 960, 560, 0,   560});
  Poly(c, {35, 18, 38, 255}, {0,   420, 120, 380, 230, 410, 330, 370, 470, 405, 600,
                              365, 720, 400, 840, 372, 960, 395, 960, 560, 0,   560});
  Poly(c, kCastle, {640, 250, 670, 250, 670, 420, 640, 420});
  Poly(c, kCastle, {634, 250, 655, 205, 676, 250});
  Poly(c, kCastle, {676, 300, 746, 300, 746, 420, 676, 420});
  Poly(c, kCastle, {746, 230, 780, 230, 780, 420, 746, 420});
  Poly(c, kCastle, {740, 230, 763, 178, 786, 230});
  Poly(c, kCastle, {780, 310, 840, 310, 840, 420, 780, 420});
  Poly(c, kCastle, {840, 270, 868, 270, 868, 420, 840, 420});
  Poly(c, kCastle, {835, 270, 854, 232, 873, 270});
  for (double x : {676, 690, 704, 718, 732}) Poly(c, kCastle, {x, 300, x + 8, 300, x + 8, 292, x, 292});
  for (double x : {780, 794, 808, 822}) Poly(c, kCastle, {x, 310, x + 8, 310, x + 8, 302, x, 302});
  render::FillPath(c, PathOf().Move(600, 420).Quad(700, 395, 900, 420).Line(900, 560).Line(600, 560).Closed(),
                   kCastle);
  render::StrokeLine(c, 813.86664f, 190.71428f, 813.86664f, 162.85715f, 1.5f, kCastle, true);
  render::FillPath(c,
                   PathOf()
                       .Move(0, 470)
                       .Quad(240, 440, 480, 470)
                       .Quad(720, 500, 960, 460)
                       .Line(960, 560)
                       .Line(0, 560)
                       .Closed(),
                   {11, 6, 16, 255});
  for (int x = 0; x < 1024; x += 2) {
    const double f = x / kW;
    const double k = f <= 0.55 ? 0.95 - (f / 0.55) * 0.6 : 0.35 - ((f - 0.55) / 0.45) * 0.25;
    render::FillRect(c, float(x), 0, 2, 600, Fade(kShade, k));
  }
  for (int y = 330; y < 600; ++y)
    render::FillRect(c, 0, float(y), 1024, 1, Fade(kShade, (y - 330) / 270.0 * 0.95));
}

}  // namespace

double Rnd(int64_t k) {
  uint32_t h = uint32_t(k) * 2654435761u + 2654435769u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return double(h % 100000) / 100000;
}

void Poly(const render::Canvas& dst, Color color, std::initializer_list<double> points) {
  PathOf path;
  const double* p = points.begin();
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    if (i == 0) {
      path.Move(p[i], p[i + 1]);
    } else {
      path.Line(p[i], p[i + 1]);
    }
  }
  render::FillPath(dst, path.Closed(), color);
}

void Stops(const render::Canvas& dst, Point min, Point max, std::initializer_list<double> positions,
           std::initializer_list<Color> colours) {
  const std::vector<double> at(positions);
  const std::vector<Color> colour(colours);
  if (at.size() < 2 || colour.size() != at.size()) return;
  const int h = max.Y - min.Y;
  for (int i = 0; i < h; ++i) {
    const double t = h > 1 ? double(i) / (h - 1) : 0;
    size_t j = 0;
    while (j + 2 < at.size() && t > at[j + 1]) ++j;
    const double span = at[j + 1] - at[j];
    const double u = span > 0 ? std::clamp((t - at[j]) / span, 0.0, 1.0) : 0;
    render::FillRect(dst, float(min.X), float(min.Y + i), float(max.X - min.X), 1,
                     Mix(colour[j], colour[j + 1], u));
  }
}

Backdrop::Backdrop(Kit& kit) : kit_(kit) {
  kit_.ShowThrough([this] { return Blurred(); });
}

namespace {

gfx::Image heroAt(Kit& kit, int64_t scale64) {
  const double s = double(scale64) / 64;
  gfx::Image picture = gfx::Image::New(int(std::ceil(kW * s)), int(std::ceil(kH * s)));
  drawHero(kit, render::Canvas::Screen(picture, s));
  return picture;
}

}  // namespace

const gfx::Image& Backdrop::Hero(double scale) {
  const int64_t key = std::llround((scale > 0 ? scale : 1) * 64);
  if (!hero_ || heroScale_ != key) {
    hero_ = heroAt(kit_, key);
    heroScale_ = key;
  }
  return hero_;
}

gfx::Image Backdrop::Blurred() {
  if (!blurSeed_) {
    gfx::Image step = hero_ && heroScale_ == 64 ? hero_ : heroAt(kit_, 64);
    for (int i = 0; i < 4; ++i) {
      const int w = step.Width() / 2, h = step.Height() / 2;
      gfx::Image smaller = gfx::Image::New(w, h);
      gfx::DrawImage(smaller, step,
                     {.Geo = gfx::Matrix::Scaling(double(w) / step.Width(), double(h) / step.Height()),
                      .Sampling = gfx::Filter::Linear});
      step = std::move(smaller);
    }
    blurSeed_ = std::move(step);
  }
  gfx::Image blurred = gfx::Image::New(1024, 600);
  gfx::DrawImage(blurred, blurSeed_,
                 {.Geo = gfx::Matrix::Scaling(1024.0 / blurSeed_.Width(), 600.0 / blurSeed_.Height()),
                  .Sampling = gfx::Filter::Linear});
  return blurred;
}

void Backdrop::Scenery(const render::Canvas& dst, uint64_t frame) {
  const double s = dst.LensOf() ? dst.LensOf()->Scale : 1;
  const gfx::Image& hero = Hero(s);
  const double k = 1024.0 * s / hero.Width();
  render::DrawImage(
      render::Canvas(dst.Target()), hero,
      {.Geo = gfx::Matrix::Scaling(k, k).Then(gfx::Matrix::Translation(
           dst.LensOf() ? -dst.LensOf()->Origin.X : 0, dst.LensOf() ? -dst.LensOf()->Origin.Y : 0)),
       .Mode = gfx::Blend::Copy,
       .Sampling = k == 1 ? gfx::Filter::Nearest : gfx::Filter::Linear});
  const double n = double(Ambient(frame));
  for (int i = 0; i < 7; ++i) {
    const double px = kWindows[i].x * kSx, py = kWindows[i].y * kSy;
    const double wave = std::sin(n / (Rnd(i) * 9 + 7) + Rnd(i + 50) * 6);
    kit_.Glow(dst, {255, 160, 70, 255}, px + 3, py + 5, 16, (0.25 * wave + 0.75) * 0.7);
    kit_.Still(dst, {"pane"}, 8, 12, px - 1, py - 1, Fade({255, 207, 122, 255}, 0.25 * wave + 0.75),
               [](const render::Canvas& pane) { render::FillRect(pane, 1, 1, 6, 10, {255, 255, 255, 255}); });
  }
  // The flag waves through 17 kept shapes.
  const int wave = int(std::lround((std::sin(n / 14) + 1) * 8));
  static constexpr std::string_view kWaves[] = {"0", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                                "9", "10", "11", "12", "13", "14", "15", "16"};
  kit_.Still(dst, {"flag:", kWaves[std::clamp(wave, 0, 16)]}, 28, 22, 812, 156, {179, 38, 43, 255},
             [wave](const render::Canvas& pane) {
               const double w = wave / 8.0 - 1;
               gfx::Path flag;
               flag.MoveTo(1.86664f, 6.85715f);
               flag.QuadTo(13.86664f, float(4.85715 + 3 * w), 25.86664f, 8.85715f);
               flag.LineTo(25.86664f, 18.85715f);
               flag.QuadTo(13.86664f, float(16.85715 + 3 * w), 1.86664f, 20.85715f);
               flag.Close();
               render::FillPath(pane, flag, {255, 255, 255, 255});
             });
  for (int i = 0; i < 26; ++i) {
    const double speed = Rnd(i + 100) * 0.6 + 0.3;
    const double rise = std::fmod(speed * n + Rnd(i + 200) * 420, 420);
    const double x0 = Rnd(i + 300) * 1024 * 0.55 + 460.8;
    const double phase = Rnd(i + 400) * 6;
    const Color colour = Mix({255, 138, 61, 255}, {255, 220, 140, 255}, Rnd(i + 600));
    const double x = x0 + 12 * std::sin(rise / 40 + phase), y = 600 - rise;
    const double life = 1 - rise / 420;
    kit_.Glow(dst, colour, x, y, 7, 0.6 * life);
    kit_.Disc(dst, x, y, 1.3, Fade(colour, life));
  }
}

}  // namespace tarvik::launcherkit
