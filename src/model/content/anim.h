// The animation table of a game (shared/anim.json): every graphic, cut from a picture sheet or
// made of frames of other graphics, and the bodies, heads, equipment and effect animations that
// name them. In each list the entry at index n belongs to number n; number 0 is none.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/fields/fields.h"

namespace tarvik::content {

struct Graphic {
  int64_t Sheet = 0;  // the picture it is cut from; drawable only when above 0
  int64_t X = 0, Y = 0, W = 0, H = 0;
  std::vector<int64_t> Frames;  // when present, an animation of these graphics
  int64_t Speed = 0;            // frame counter steps per animation frame

  // The entry of Frames shown at frame counter t (below 0 counts as 0); 0 for no animation.
  int64_t FrameAt(int64_t t) const;

  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero, fields::kOmitEmpty;
    return f("sheet", &Graphic::Sheet, kOmitZero), f("x", &Graphic::X, kOmitZero),
           f("y", &Graphic::Y, kOmitZero), f("w", &Graphic::W, kOmitZero), f("h", &Graphic::H, kOmitZero),
           f("frames", &Graphic::Frames, kOmitEmpty), f("speed", &Graphic::Speed, kOmitZero);
  }
};

// One graphic per heading, north, east, south, west (index = heading - 1); written as a list of
// four numbers, missing ones reading as 0.
using Directional = std::array<int64_t, 4>;

struct Body {
  Directional Walk{};  // the walking animation per heading
  int64_t HeadX = 0;   // where the head is drawn, in pixels from the body
  int64_t HeadY = 0;
  static constexpr auto Fields(auto& f) {
    return f("walk", &Body::Walk), f("headX", &Body::HeadX, fields::kOmitZero),
           f("headY", &Body::HeadY, fields::kOmitZero);
  }
};

struct FX {
  int64_t Graphic = 0;
  int64_t OffX = 0, OffY = 0;  // pixel offsets
  bool Additive = false;       // drawn with additive blending
  float Opacity = 0;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero;
    return f("graphic", &FX::Graphic), f("offX", &FX::OffX, kOmitZero), f("offY", &FX::OffY, kOmitZero),
           f("additive", &FX::Additive, kOmitZero), f("opacity", &FX::Opacity, kOmitZero);
  }
};

struct Anim {
  std::map<int64_t, Graphic> Graphics;
  std::vector<Body> Bodies;
  std::vector<Directional> Heads;
  std::vector<Directional> Helmets;
  std::vector<Directional> Weapons;
  std::vector<Directional> Shields;
  std::vector<FX> FXs;
  static constexpr auto Fields(auto& f) {
    return f("graphics", &Anim::Graphics), f("bodies", &Anim::Bodies), f("heads", &Anim::Heads),
           f("helmets", &Anim::Helmets), f("weapons", &Anim::Weapons), f("shields", &Anim::Shields),
           f("fxs", &Anim::FXs);
  }
};

}  // namespace tarvik::content
