#include "ui/launcherkit/scenery.h"

#include <algorithm>
#include <array>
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

// The still picture is painted on the processor, in premultiplied colour of full precision, so
// that it can be painted on another thread while the window and its renderer start, and reach
// the GPU in one upload. Coordinates are logical (1024 by 600); the painter maps them to device
// pixels, whose centres decide what a shape covers, as the GPU's rules do.
class Painter {
 public:
  Painter(int width, int height, double scale)
      : w_(width), h_(height), s_(scale), px_(size_t(width) * size_t(height) * 4, 0.f) {}

  // A band whose colour runs evenly from one edge to the opposite one.
  void Ramp(gfx::PointF min, gfx::PointF max, Color from, Color to, Across across) {
    const double x0 = min.X * s_, y0 = min.Y * s_, x1 = max.X * s_, y1 = max.Y * s_;
    const double along0 = across == Across::Height ? y0 : x0, along1 = across == Across::Height ? y1 : x1;
    const auto colourAt = [&](double at) {
      const double t = along1 > along0 ? std::clamp((at - along0) / (along1 - along0), 0.0, 1.0) : 0;
      return std::array<float, 4>{lerp(from.R, to.R, t), lerp(from.G, to.G, t), lerp(from.B, to.B, t),
                                  lerp(from.A, to.A, t)};
    };
    // Across the width every row has the same colours: they are worked out once.
    const int xa = first(x0, w_), xb = first(x1, w_);
    std::vector<std::array<float, 4>> columns;
    if (across == Across::Width) {
      for (int x = xa; x < xb; ++x) columns.push_back(colourAt(x + 0.5));
    }
    for (int y = first(y0, h_); y < first(y1, h_); ++y) {
      const std::array<float, 4> row = colourAt(y + 0.5);
      for (int x = xa; x < xb; ++x) {
        const std::array<float, 4>& c = across == Across::Height ? row : columns[size_t(x - xa)];
        over(x, y, c[0], c[1], c[2], c[3]);
      }
    }
  }

  // A vertical gradient through colour stops (positions from 0 at the top to 1 at the bottom).
  void Stops(std::initializer_list<double> positions, std::initializer_list<Color> colours) {
    const std::vector<double> at(positions);
    const std::vector<Color> colour(colours);
    for (size_t j = 0; j + 1 < at.size() && j + 1 < colour.size(); ++j) {
      const double y0 = std::clamp(at[j], 0.0, 1.0) * kH, y1 = std::clamp(at[j + 1], 0.0, 1.0) * kH;
      if (y1 > y0) Ramp({0, y0}, {kW, y1}, colour[j], colour[j + 1], Across::Height);
    }
  }

  void Fill(const gfx::Path& path, Color color) {
    const gfx::Coverage c = gfx::Cover(path, {0, 0, w_, h_}, {.Geo = gfx::Matrix::Scaling(s_, s_)});
    const int w = c.Area.Width();
    for (int y = c.Area.Y0; y < c.Area.Y1; ++y) {
      for (int x = c.Area.X0; x < c.Area.X1; ++x) {
        const float k = c.Alpha[size_t(y - c.Area.Y0) * size_t(w) + size_t(x - c.Area.X0)] / 255.f;
        if (k > 0) over(x, y, color.R * k / 255, color.G * k / 255, color.B * k / 255, color.A * k / 255);
      }
    }
  }

  // Kit::Glow's picture (alphas, a row after another), sampled linearly as the GPU samples it
  // when the kit draws a glow, `times` times over. Its texels are clear outside the inscribed
  // circle, so only the pixels within reach of the circle are visited.
  void Glow(const std::vector<float>& glow, int side, Color color, double cx, double cy, double radius,
            double strength, int times = 1) {
    const Color tint = Fade(color, std::min(1.0, 0.45 * strength));
    const double k = 2 * radius / side;  // logical pixels a texel
    const double reach = radius + 1.5 * k;
    for (int y = first((cy - radius) * s_, h_); y < first((cy + radius) * s_, h_); ++y) {
      const double dy = (y + 0.5) / s_ - cy;
      if (std::abs(dy) >= reach) continue;
      const double half = std::sqrt(reach * reach - dy * dy);
      const double v = (dy + radius) / k - 0.5;
      const int iv = int(std::floor(v));
      const double fv = v - iv;
      const float* above = &glow[size_t(std::clamp(iv, 0, side - 1)) * size_t(side)];
      const float* below = &glow[size_t(std::clamp(iv + 1, 0, side - 1)) * size_t(side)];
      const int x0 = std::max(first((cx - radius) * s_, w_), first((cx - half) * s_, w_));
      const int x1 = std::min(first((cx + radius) * s_, w_), first((cx + half) * s_, w_));
      for (int x = x0; x < x1; ++x) {
        const double u = ((x + 0.5) / s_ - (cx - radius)) / k - 0.5;
        const float a = float(bilinear(above, below, side, u, fv));
        if (a <= 0) continue;
        for (int i = 0; i < times; ++i)
          over(x, y, tint.R * a / 255, tint.G * a / 255, tint.B * a / 255, tint.A * a / 255);
      }
    }
  }

  image::Picture Picture() const {
    image::Picture out(w_, h_);
    for (int y = 0; y < h_; ++y) {
      const std::span<uint8_t> row = out.Row(y);
      const float* p = &px_[size_t(y) * size_t(w_) * 4];
      // Rounded half up in double, where the addition is exact: std::lround's result, without
      // its call for every byte.
      for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(double(std::clamp(p[i], 0.f, 1.f) * 255) + 0.5);
    }
    return out;
  }

 private:
  // The first device pixel whose centre lies at or past the edge e, within [0, most].
  static int first(double e, int most) { return std::clamp(int(std::ceil(e - 0.5)), 0, most); }
  static float lerp(uint8_t a, uint8_t b, double t) { return float((a + (b - a) * t) / 255); }
  // Between texel centres of a square of alphas, the edge texels held beyond the border: at u
  // across, between the two rows about the point, fv of the way from the one above.
  static double bilinear(const float* above, const float* below, int side, double u, double fv) {
    const int iu = int(std::floor(u));
    const double fu = u - iu;
    const size_t left = size_t(std::clamp(iu, 0, side - 1)), right = size_t(std::clamp(iu + 1, 0, side - 1));
    return (double(above[left]) * (1 - fu) + double(above[right]) * fu) * (1 - fv) +
           (double(below[left]) * (1 - fu) + double(below[right]) * fu) * fv;
  }
  void over(int x, int y, float r, float g, float b, float a) {
    float* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
    const float k = 1 - a;
    p[0] = r + p[0] * k;
    p[1] = g + p[1] * k;
    p[2] = b + p[2] * k;
    p[3] = a + p[3] * k;
  }

  int w_, h_;
  double s_;
  std::vector<float> px_;
};

// A closed polygon of design-space points.
void poly(Painter& p, Color color, std::initializer_list<double> points) {
  PathOf path;
  const double* at = points.begin();
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    if (i == 0) {
      path.Move(at[i], at[i + 1]);
    } else {
      path.Line(at[i], at[i + 1]);
    }
  }
  p.Fill(path.Closed(), color);
}

}  // namespace

image::Picture PaintHero(double scale) {
  const double s = scale > 0 ? scale : 1;
  Painter p(int(std::ceil(kW * s)), int(std::ceil(kH * s)), s);
  p.Stops({0, 0.45, 0.7, 1},
          {{27, 16, 54, 255}, {107, 42, 74, 255}, {224, 119, 74, 255}, {246, 180, 93, 255}});
  const double sunX = 691 * kSx, sunY = 347 * kSy;
  const image::Picture sprite = GlowPixels();
  std::vector<float> glow;
  for (int y = 0; y < sprite.Height(); ++y) {
    for (int x = 0; x < sprite.Width(); ++x) glow.push_back(sprite.At(x, y).A / 255.f);
  }
  const int side = sprite.Width();
  // The kit draws the widest glow twice; each pixel takes both in one visit.
  p.Glow(glow, side, {255, 150, 70, 255}, sunX, sunY, 448, 2, 2);
  p.Glow(glow, side, {255, 200, 120, 255}, sunX, sunY, 213.33333, 2);
  p.Glow(glow, side, {255, 236, 180, 255}, sunX, sunY, 85.333336, 2);
  poly(p, {58, 29, 58, 230}, {0,   380, 80,  330, 160, 360, 260, 300, 360, 350, 440, 310, 540,
                              345, 640, 290, 760, 340, 860, 300, 960, 330, 960, 560, 0,   560});
  poly(p, {35, 18, 38, 255}, {0,   420, 120, 380, 230, 410, 330, 370, 470, 405, 600,
                              365, 720, 400, 840, 372, 960, 395, 960, 560, 0,   560});
  poly(p, kCastle, {640, 250, 670, 250, 670, 420, 640, 420});
  poly(p, kCastle, {634, 250, 655, 205, 676, 250});
  poly(p, kCastle, {676, 300, 746, 300, 746, 420, 676, 420});
  poly(p, kCastle, {746, 230, 780, 230, 780, 420, 746, 420});
  poly(p, kCastle, {740, 230, 763, 178, 786, 230});
  poly(p, kCastle, {780, 310, 840, 310, 840, 420, 780, 420});
  poly(p, kCastle, {840, 270, 868, 270, 868, 420, 840, 420});
  poly(p, kCastle, {835, 270, 854, 232, 873, 270});
  for (double x : {676, 690, 704, 718, 732}) poly(p, kCastle, {x, 300, x + 8, 300, x + 8, 292, x, 292});
  for (double x : {780, 794, 808, 822}) poly(p, kCastle, {x, 310, x + 8, 310, x + 8, 302, x, 302});
  p.Fill(PathOf().Move(600, 420).Quad(700, 395, 900, 420).Line(900, 560).Line(600, 560).Closed(), kCastle);
  // The flagpole: a line 1.5 wide.
  p.Fill(gfx::Path::Rectangle(813.86664f - 0.75f, 162.85715f, 1.5f, 190.71428f - 162.85715f), kCastle);
  p.Fill(PathOf()
             .Move(0, 470)
             .Quad(240, 440, 480, 470)
             .Quad(720, 500, 960, 460)
             .Line(960, 560)
             .Line(0, 560)
             .Closed(),
         {11, 6, 16, 255});
  // Darker towards the left, where the panels sit, and towards the bottom.
  const double knee = 0.55 * kW;
  p.Ramp({0, 0}, {knee, kH}, Fade(kShade, 0.95), Fade(kShade, 0.35), Across::Width);
  p.Ramp({knee, 0}, {kW, kH}, Fade(kShade, 0.35), Fade(kShade, 0.1), Across::Width);
  p.Ramp({0, 330}, {kW, kH}, Fade(kShade, 0), Fade(kShade, 0.95), Across::Height);
  return p.Picture();
}

double Rnd(int64_t k) {
  uint32_t h = uint32_t(k) * 2654435761u + 2654435769u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return double(h % 100000) / 100000;
}

Backdrop::Backdrop(Kit& kit) : kit_(kit) {
  kit_.ShowThrough([this] { return Blurred(); });
}

void Backdrop::Ahead(double scale, std::shared_future<image::Picture> picture) {
  aheadScale_ = std::llround((scale > 0 ? scale : 1) * 64);
  ahead_ = std::move(picture);
}

void Backdrop::Ahead(double scale, gfx::Image hero) {
  heroScale_ = std::llround((scale > 0 ? scale : 1) * 64);
  hero_ = std::move(hero);
  ahead_ = {};
}

const gfx::Image& Backdrop::Hero(double scale) {
  const int64_t key = std::llround((scale > 0 ? scale : 1) * 64);
  if (!hero_ || heroScale_ != key) {
    const bool ready = ahead_.valid() && aheadScale_ == key;
    hero_ = gfx::Image::FromPicture(ready ? ahead_.get() : PaintHero(double(key) / 64));
    heroScale_ = key;
    ahead_ = {};
  }
  return hero_;
}

gfx::Image Backdrop::Blurred() {
  if (!blurSeed_) {
    gfx::Image step = hero_ && heroScale_ == 64 ? hero_ : gfx::Image::FromPicture(PaintHero(1));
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

void Backdrop::Still(const render::Canvas& dst) {
  const double s = dst.LensOf() ? dst.LensOf()->Scale : 1;
  const gfx::Image& hero = Hero(s);
  const double k = 1024.0 * s / hero.Width();
  render::DrawImage(
      render::Canvas(dst.Target()), hero,
      {.Geo = gfx::Matrix::Scaling(k, k).Then(gfx::Matrix::Translation(
           dst.LensOf() ? -dst.LensOf()->Origin.X : 0, dst.LensOf() ? -dst.LensOf()->Origin.Y : 0)),
       .Mode = gfx::Blend::Copy,
       .Sampling = k == 1 ? gfx::Filter::Nearest : gfx::Filter::Linear});
}

void Backdrop::Scenery(const render::Canvas& dst, uint64_t frame) {
  Still(dst);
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
