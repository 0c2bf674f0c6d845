// What scene building hands to drawing: one drawable piece of the world each, in drawing order.
// A sprite is cut from a graphics sheet, or stands for a text label drawn by the name layer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvik::scene {

// A straight (not premultiplied) colour.
struct Rgba {
  uint8_t R = 0, G = 0, B = 0, A = 255;
  friend bool operator==(Rgba, Rgba) = default;
};

struct Label {
  std::string Text;
  Rgba Color;
  int Line = 0;  // 0: the first line under the actor, 1: the second
};

struct Sprite {
  // A frame holds thousands: the fields are ordered so that none leaves a gap.
  int64_t Sheet = 0;                         // graphics sheet number; 0 for a label
  int32_t SrcX = 0, SrcY = 0, W = 0, H = 0;  // rectangle on the sheet
  int32_t X = 0, Y = 0;                      // top-left corner in the view
  bool Translucent = false;                  // half strength when Opacity is not set
  bool Tinted = false;
  bool Additive = false;
  float Opacity = 0;                // 0: not set; above 0 the alpha
  std::array<uint32_t, 4> Tints{};  // 0xRRGGBB per corner
  int32_t DW = 0, DH = 0;           // drawn size when stretched; 0 keeps the source size
  int32_t Label = -1;               // index of the label in its scene, -1 for a picture
  float Angle = 0;                  // degrees

  bool IsLabel() const { return Label >= 0; }
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

}  // namespace tarvik::scene
