// The launcher's drawing kit: the palette, the two typefaces, and the routines every launcher
// screen paints with (shadowed and letter-spaced text, shortening and wrapping, rounded shapes,
// gradients, glows, frosted glass over the blurred backdrop, buttons, text boxes, tags, chips,
// beacons and realm emblems). Coordinates are logical pixels of the 1024 by 600 launcher; the
// canvas maps them to the device. Expensive pictures (glass, gold, emblems, covers) are built
// once at the device resolution they are drawn at and kept for the rest of the run.
//
// A Kit lives on the frame loop only: its caches are plain maps without a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "game/render/canvas.h"
#include "platform/font/builtin.h"
#include "platform/font/font.h"
#include "platform/gfx/text.h"
#include "ui/painter/round_shapes.h"
#include "ui/widgets/field.h"
#include "ui/widgets/pointer.h"

namespace tarvik::launcherkit {

using gfx::Color;
using gfx::Point;

inline constexpr Color kGold{241, 201, 107, 255};
inline constexpr Color kDeepGold{200, 146, 60, 255};
inline constexpr Color kBright{244, 239, 230, 255};
inline constexpr Color kDim{185, 178, 166, 255};
inline constexpr Color kFaint{125, 119, 112, 255};
inline constexpr Color kGreen{88, 211, 107, 255};
inline constexpr Color kAmber{255, 205, 120, 255};
inline constexpr Color kRed{248, 113, 113, 255};
inline constexpr Color kShadow{0, 0, 0, 120};

// Every channel, alpha too, times the factor held to 0..1, truncated.
Color Fade(Color color, double factor);
// Each channel a + (b - a) t, truncated; t is not held.
Color Mix(Color a, Color b, double t);

// The way a colour ramp runs: left to right, or top to bottom.
enum class Across : uint8_t { Width, Height };

// Which of the two carried typefaces: the display serif of capitals or the text sans-serif.
enum class Type : uint8_t { Display, Text };

enum class Style : uint8_t { Primary, Secondary, Link };

// Realm of a stack id: its name, one-line description, two-letter monogram and two colours.
struct Realm {
  std::string_view Name;
  std::string_view Description;
  std::string Monogram;
  Color First;
  Color Second;
};
Realm RealmOf(std::string_view stackId);
// Up to two upper-case letters: the first character of each word ("-", ".", "@", "_" and
// blanks start a new word).
std::string Initials(std::string_view text);

// The frame that the ambient motion (the backdrop's windows, flag and embers, the beacons'
// pulse) shows at a frame counter: it steps every kAmbientStep frames, 30 times a second at the
// loop's 60, so that the frames between repeat the one before and the device neither draws nor
// presents them. Motion this slow looks the same at either rate.
inline constexpr uint64_t kAmbientStep = 2;
constexpr uint64_t Ambient(uint64_t frame) { return frame - frame % kAmbientStep; }

// Words at runs of white space filled greedily by the measured width; a word wider than the
// width stands alone. A blank text gives no lines.
std::vector<std::string> WrapWords(std::string_view text, double width,
                                   const std::function<double(std::string_view)>& measure);

class Kit {
 public:
  explicit Kit(font::Typefaces faces);

  const font::Typefaces& Faces() const { return faces_; }
  font::Face FaceOf(Type type, double size, float weight) const;

  // The blurred backdrop that glass panels show through, drawn at the screen's origin.
  void ShowThrough(std::function<gfx::Image()> blurred) { blurred_ = std::move(blurred); }

  // ---- text
  double Measure(std::string_view text, Type type, double size, float weight) const;
  // The text twice: in the shadow colour a pixel down, then in the colour; y is the line's top.
  void Letter(const render::Canvas& dst, std::string_view text, double x, double y, Type type, Color color,
              gfx::Align align, double size, float weight) const;
  // Letter-spaced text; the width returned counts the spacing between characters only.
  int Tracked(const render::Canvas& dst, std::string_view text, double x, double y, Type type, Color color,
              gfx::Align align, double size, float weight, double spacing) const;
  // The text when it fits the width; else its longest prefix in characters with "…" that does.
  std::string Fit(std::string_view text, Type type, double size, float weight, double width) const;
  std::vector<std::string> Wrap(std::string_view text, Type type, double size, float weight,
                                double width) const;

  // ---- shapes
  void FillRound(const render::Canvas& dst, Point min, Point max, Color color, double radius);
  void StrokeRound(const render::Canvas& dst, Point min, Point max, Color color, double radius, double width);
  // Bands of two pixels from the top colour to the bottom one.
  void Gradient(const render::Canvas& dst, Point min, Point max, Color top, Color bottom) const;
  // The glow sprite stretched to a disc of the radius, tinted by min(1, 0.45 strength).
  void Glow(const render::Canvas& dst, Color color, double cx, double cy, double radius,
            double strength) const;
  // A picture built for this canvas's scale, with its top left at the point, its channels
  // scaled by 1 + each offset.
  void Blit(const render::Canvas& dst, const gfx::Image& picture, double x, double y, double dr = 0,
            double dg = 0, double db = 0, double da = 0) const;
  const gfx::Image& GlowSprite() const { return glow_; }

  // ---- widgets
  void Glass(const render::Canvas& dst, Point min, Point max, double radius);
  gfx::Image Gilded(const render::Canvas& dst, int width, int height);
  void Knob(const render::Canvas& dst, Point min, Point max, std::string_view label, Style style, bool live,
            const widgets::Pointer& pointer);
  void Inset(const render::Canvas& dst, const widgets::Field& field, std::string_view placeholder,
             bool focused, uint64_t tick, bool secret = false);
  int Tag(const render::Canvas& dst, std::string_view text, double x, double y, Color color);
  gfx::Rect Chip(const render::Canvas& dst, std::string_view text, int x, int y, bool selected, bool accented,
                 const widgets::Pointer& pointer);
  gfx::Rect ChipRect(std::string_view text, int x, int y) const;
  void Beacon(const render::Canvas& dst, double x, double y, bool live, uint64_t tick);
  void Emblem(const render::Canvas& dst, Point min, Point max, std::string_view stackId, bool dim);

  // A kept picture: found by its kind (the pieces' text joined), logical size and place and the
  // canvas's scale, or built by `build` on a new picture of that size in device pixels.
  // The builder is wrapped (which may allocate) only when the picture is missing.
  using Build = std::function<void(const render::Canvas& picture)>;
  template <class Builder>
  gfx::Image Keep(const render::Canvas& dst, std::initializer_list<std::string_view> kind, int width,
                  int height, Point at, Builder&& build) {
    if (const gfx::Image* found = kept(dst, kind, width, height, at)) return *found;
    return keepNew(dst, kind, width, height, at, Build(std::forward<Builder>(build)));
  }
  size_t KeptPictures() const { return kept_.size(); }
  // A still shape drawn once in white (by `build`, w by h logical pixels from 0,0) and kept, then
  // drawn tinted with its top left at x, y: what would otherwise be a path filled every frame.
  template <class Builder>
  void Still(const render::Canvas& dst, std::initializer_list<std::string_view> kind, int width, int height,
             double x, double y, Color tint, Builder&& build) {
    tinted(dst, Keep(dst, kind, width, height, {0, 0}, std::forward<Builder>(build)), x, y, tint);
  }
  // A filled circle, kept by its radius.
  void Disc(const render::Canvas& dst, double cx, double cy, double radius, Color color);

 private:
  const gfx::Image* kept(const render::Canvas& dst, std::initializer_list<std::string_view> kind, int width,
                         int height, Point at) const;
  gfx::Image keepNew(const render::Canvas& dst, std::initializer_list<std::string_view> kind, int width,
                     int height, Point at, const Build& build);
  void tinted(const render::Canvas& dst, const gfx::Image& picture, double x, double y, Color tint) const;

  using Key = std::tuple<uint64_t, int, int, int, int, int64_t>;
  struct Entry {
    std::string kind;
    gfx::Image picture;
  };

  font::Typefaces faces_;
  gfx::Image glow_;
  std::function<gfx::Image()> blurred_;
  painter::RoundShapes shapes_;
  std::map<Key, Entry> kept_;
};

// The picture with its corners cut round: what lies outside the rounded rectangle of its bounds
// and the radius (in the picture's logical pixels at the scale) becomes transparent.
void Cut(const gfx::Image& picture, double radius, double scale);
// The glow sprite's pixels: premultiplied white with a smoothstep falloff, 0 outside the circle.
image::Picture GlowPixels();

}  // namespace tarvik::launcherkit
