/*
 * Paints a title screen from logical coordinates and turns key presses into leaving or switching
 * fullscreen. Layout derives the scale from the window's size and keeps it in scale_; Draw and
 * tracked multiply places and sizes by it, so Layout has to run before Draw for a frame to fit its
 * window. Update advances tick_, which Draw reads to animate the glow.
 */
#include "title_screen.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/draw.h"
#include "platform/gfx/text.h"

namespace tarvik::skarnclient {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;

constexpr gfx::Color kGold{241, 201, 107, 255};
constexpr gfx::Color kBright{244, 239, 230, 255};
constexpr gfx::Color kFaint{125, 119, 112, 255};

// Gives a at t = 0 and b at t = 1, dropping fractions: red 22 towards 5 at 0.5 is 13.5, stored as
// 13. t is not clamped, so callers keep it within 0..1.
gfx::Color mix(gfx::Color a, gfx::Color b, double t) {
  auto ch = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(p + (q - p) * t); };
  return {ch(a.R, b.R), ch(a.G, b.G), ch(a.B, b.B), ch(a.A, b.A)};
}

// Alpha shrinks with the colour channels, as premultiplied colour requires: kGold at 0.5 becomes
// 120, 100, 53, 127.
gfx::Color fade(gfx::Color c, double k) {
  auto ch = [k](uint8_t v) { return static_cast<uint8_t>(v * std::clamp(k, 0.0, 1.0)); };
  return {ch(c.R), ch(c.G), ch(c.B), ch(c.A)};
}

// A soft disc of premultiplied white, brightest in the middle.
gfx::Image makeGlow() {
  constexpr int kSize = 128;
  image::Picture p(kSize, kSize);
  for (int i = 0; i < kSize; ++i) {
    for (int j = 0; j < kSize; ++j) {
      const double u = (j + 0.5) / kSize * 2 - 1, v = (i + 0.5) / kSize * 2 - 1;
      // t falls from 1 at the centre to 0 at the rim; max keeps the corners, further than 1 away,
      // transparent.
      const double t = std::max(0.0, 1 - std::hypot(u, v));
      // Smoothstep levels off at both ends, so the rim shows no hard edge; t = 0.5 gives 127.
      const auto a = static_cast<uint8_t>((3 - 2 * t) * t * t * 255);
      p.Set(j, i, {a, a, a, a});
    }
  }
  return gfx::Image::FromPicture(p);
}

// The largest scale at which the logical screen fits, snapped to a whole number near one and
// never below 1.
double fit(int w, int h, double device) {
  // A 1920 x 1080 window at device scale 1 gives 1.875 and 1.8; the smaller fits both ways.
  double raw = std::min(w * device / kWidth, h * device / kHeight);
  if (std::abs(raw - std::round(raw)) < 0.01) raw = std::round(raw);
  return std::max(raw, 1.0);
}

}  // namespace

TitleScreen::TitleScreen(font::Typefaces faces, gfx::Window* window, std::string version)
    : faces_(std::move(faces)), window_(window), version_(std::move(version)), glow_(makeGlow()) {}

Result<> TitleScreen::Update(const gfx::Input& input) {
  ++tick_;
  if (input.JustPressed(gfx::Key::Escape)) return Fail(gfx::End());
  const bool alt = input.Held(gfx::Key::LeftAlt) || input.Held(gfx::Key::RightAlt);
  const bool toggle =
      (input.JustPressed(gfx::Key::F11) && !alt) || (input.JustPressed(gfx::Key::Return) && alt);
  if (window_ && toggle) {
    window_->SetFullscreen(!window_->Fullscreen());
  }
  return {};
}

gfx::Size TitleScreen::Layout(int outsideWidth, int outsideHeight) {
  scale_ = fit(outsideWidth, outsideHeight, window_ ? window_->DeviceScale() : 1);
  return {static_cast<int>(std::lround(kWidth * scale_)), static_cast<int>(std::lround(kHeight * scale_))};
}

void TitleScreen::tracked(gfx::Image& screen, std::string_view text, const font::Face& face, double x,
                          double y, double spacing, gfx::Color color) {
  const double s = scale_;
  font::Face device = face;
  device.Size = face.Size * s;
  // Measure each character at device size so the spacing holds at every scale.
  std::vector<std::pair<std::string_view, double>> parts;
  double total = 0;
  for (size_t i = 0; i < text.size();) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the two bytes of "í" stay
    // together.
    size_t n = 1;
    while (i + n < text.size() && (static_cast<uint8_t>(text[i + n]) & 0xC0) == 0x80) ++n;
    const std::string_view ch = text.substr(i, n);
    const double w = font::Measure(device, ch);
    parts.emplace_back(ch, w);
    total += w;
    i += n;
  }
  // Spacing goes between characters: TARVIK's six letters take five gaps. The empty test is needed
  // because size() - 1 would wrap round on an unsigned zero.
  total += spacing * s * (parts.empty() ? 0 : parts.size() - 1);
  double pen = x * s - total / 2;
  for (const auto& [ch, w] : parts) {
    // The drawn place is rounded but pen keeps its fraction, so rounding errors do not add up
    // along the line.
    gfx::DrawText(screen, ch, device, color,
                  {.Geo = gfx::Matrix::Translation(std::round(pen), std::round(y * s))});
    pen += w + spacing * s;
  }
}

void TitleScreen::Draw(gfx::Image& screen) {
  const double s = scale_;
  const auto S = [s](double v) { return static_cast<float>(v * s); };
  gfx::Clear(screen);

  // A night sky: deep violet at the top to near black at the foot, in bands.
  const gfx::Color top{22, 18, 32, 255}, bottom{5, 4, 8, 255};
  constexpr int kBands = 150;
  for (int i = 0; i < kBands; ++i) {
    const double y0 = kHeight * i / double(kBands), y1 = kHeight * (i + 1) / double(kBands);
    gfx::FillRect(screen, 0, S(y0), S(kWidth), S(y1) - S(y0), mix(top, bottom, i / double(kBands - 1)));
  }

  // Warm light behind the name, breathing slowly.
  const double breath = 0.5 + 0.5 * std::sin(tick_ / 90.0);
  const double r = 430;
  // The 128 is the side of makeGlow's picture, so the two must change together.
  gfx::DrawImage(screen, glow_,
                 {.Geo = gfx::Matrix::Scaling(2 * r * s / 128, 1.1 * r * s / 128)
                             .Then(gfx::Matrix::Translation(S(512 - r), S(215 - 0.55 * r))),
                  .Scale = gfx::ColorScale::Of(fade(kGold, 0.16 + 0.03 * breath)),
                  .Sampling = gfx::Filter::Linear});

  // Faint stars, placed by a fixed pattern so every frame is the same sky.
  uint32_t seed = 0x9e3779b9u;
  auto next = [&seed] {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    return seed;
  };
  for (int i = 0; i < 90; ++i) {
    // Each star takes four numbers in turn: x, y, brightness and radius. One call more or less
    // would move the stars after it.
    const double x = next() % kWidth, y = next() % 330;
    const double bright = 0.15 + (next() % 100) / 100.0 * 0.35 * (1 - y / 400);
    gfx::FillCircle(screen, S(x + 0.5), S(y + 0.5), S(0.5 + (next() % 3) * 0.3), fade(kBright, bright));
  }

  const font::Face title{faces_.Display, 104, 700};
  const font::Face line{faces_.Text, 19, 300};
  const font::Face small{faces_.Text, 12, 500};

  tracked(screen, "TARVIK", title, 512, 168 + 3, 16, {0, 0, 0, 140});  // shadow
  tracked(screen, "TARVIK", title, 512, 168, 16, kGold);

  // An ornament under the name: two rules fading outward and a small diamond.
  const double oy = 322;
  for (int side : {-1, 1}) {
    for (int i = 0; i < 60; ++i) {
      // For side -1 the pieces run left from 490, so min below finds each one's left edge; for
      // side 1 they start at 534.
      const double x0 = 512 + side * (22 + i * 3.2);
      gfx::FillRect(screen, S(std::min(x0, x0 + side * 3.2)), S(oy - 0.5), S(3.2), S(1),
                    fade(kGold, 0.85 * (1 - i / 60.0)), true);
    }
  }
  gfx::Path diamond;
  diamond.MoveTo(S(512), S(oy - 7));
  diamond.LineTo(S(519), S(oy));
  diamond.LineTo(S(512), S(oy + 7));
  diamond.LineTo(S(505), S(oy));
  diamond.Close();
  gfx::FillPath(screen, diamond, kGold);
  gfx::StrokeCircle(screen, S(512), S(oy), S(11), S(1), fade(kGold, 0.5));

  tracked(screen, "Mundos de rol en línea, baldosa a baldosa", line, 512, 352, 0.6, fade(kBright, 0.9));

  tracked(screen, "PULSÁ ESCAPE PARA SALIR", small, 512, 548, 2.4, kFaint);
  // Drawn without tracked, so the font size is scaled here. Align::End makes x = 1004 the text's
  // right end.
  gfx::DrawText(screen, version_, font::Face{faces_.Text, 11 * s, 400}, fade(kFaint, 0.8),
                {.Geo = gfx::Matrix::Translation(S(1004), S(572)), .Primary = gfx::Align::End});
}

}  // namespace tarvik::skarnclient
