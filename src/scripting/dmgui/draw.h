// The records that leave the GUI: the draw list that a painter draws with no sight of the
// instance tree, the placed boxes that hit testing reads, and the text measurer that layout and
// painting ask for text extents. The measurer is injected, so the embedding side can install
// one that measures with its real fonts while tests and headless hosts use the default.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "scripting/dm/instance.h"
#include "scripting/dm/values.h"

namespace tarvik::dmgui {

enum class DrawKind : uint8_t {
  Box = 1,      // a GUI object without text or image (Frame, ScrollingFrame)
  Text = 2,     // an object with a Text property other than a TextBox
  Image = 3,    // an object with an Image property
  TextBox = 4,  // a TextBox
  Fill = 5,     // a plain fill of Color at Alpha: the thumb of a scroll bar
};

// One item of the draw list, painted in list order. Every item carries its background whatever
// its kind; a field that does not apply stays zero or empty, Caret -1.
struct Draw {
  int64_t ID = 0;  // the instance that produced the item
  DrawKind Kind = DrawKind::Box;
  dm::Vector2 Pos;     // top-left, screen pixels
  dm::Vector2 Size;    // pixels
  dm::Rect Clip;       // drawn only inside this screen rectangle
  uint32_t Color = 0;  // background, 0xRRGGBB
  double Alpha = 0;    // background transparency: 0 opaque, 1 invisible
  int64_t Border = 0;  // border width in pixels
  uint32_t BorderRGB = 0;
  double Radius = 0;  // corner radius in pixels
  double Stroke = 0;  // outline thickness in pixels
  uint32_t StrokeColor = 0;
  double StrokeAlpha = 0;
  std::string Text;  // UTF-8
  double TextSize = 0;
  uint32_t TextColor = 0;
  double TextAlpha = 0;
  int8_t XAlign = 0;  // -1 left, 0 centre, 1 right
  int8_t YAlign = 0;  // -1 top, 0 centre, 1 bottom
  bool Wrap = false;
  std::string Font;          // Font item name
  int64_t Caret = -1;        // caret in code points when this is the focused text box, else -1
  bool Placeholder = false;  // Text holds the placeholder
  std::string Image;
  uint32_t ImageColor = 0;
  double ImageAlpha = 0;
  dm::Rect ImageRect;  // source rectangle; all zero means the whole image
  dm::Rect Slice;      // SliceCenter as set
  std::string ScaleType;
  bool Hover = false;
  bool Pressed = false;
  int64_t Layer = 0;  // DisplayOrder of the screen GUI; never decreases along a list
  friend bool operator==(const Draw&, const Draw&) = default;
  static constexpr auto Fields(auto& f) {
    return f("ID", &Draw::ID), f("Kind", &Draw::Kind), f("Pos", &Draw::Pos), f("Size", &Draw::Size),
           f("Clip", &Draw::Clip), f("Color", &Draw::Color), f("Alpha", &Draw::Alpha),
           f("Border", &Draw::Border), f("BorderRGB", &Draw::BorderRGB), f("Radius", &Draw::Radius),
           f("Stroke", &Draw::Stroke), f("StrokeColor", &Draw::StrokeColor),
           f("StrokeAlpha", &Draw::StrokeAlpha), f("Text", &Draw::Text), f("TextSize", &Draw::TextSize),
           f("TextColor", &Draw::TextColor), f("TextAlpha", &Draw::TextAlpha), f("XAlign", &Draw::XAlign),
           f("YAlign", &Draw::YAlign), f("Wrap", &Draw::Wrap), f("Font", &Draw::Font),
           f("Caret", &Draw::Caret), f("Placeholder", &Draw::Placeholder), f("Image", &Draw::Image),
           f("ImageColor", &Draw::ImageColor), f("ImageAlpha", &Draw::ImageAlpha),
           f("ImageRect", &Draw::ImageRect), f("Slice", &Draw::Slice), f("ScaleType", &Draw::ScaleType),
           f("Hover", &Draw::Hover), f("Pressed", &Draw::Pressed), f("Layer", &Draw::Layer);
  }
};

// One laid-out box, for hit testing. The clip is the one the object was laid out under (its
// parent's), not its own box.
struct Placed {
  dm::InstanceRef In;
  dm::Rect Clip;
  dm::Vector2 Pos;
  dm::Vector2 Size;
};

// Text extents in pixels: (width, height) of a text at a size. Implementations must accept any
// text (invalid UTF-8 included) and any size, NaN and huge ones included.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual dm::Vector2 Measure(std::string_view text, std::string_view font, double size) const = 0;
};

// A rough estimate with no fonts: each code point (an invalid byte counts as one) is half the
// size wide, and a text is one size high. The font is ignored.
class DefaultMeasurer final : public TextMeasurer {
 public:
  dm::Vector2 Measure(std::string_view text, std::string_view font, double size) const override;
};

// The overlap of two rectangles; no overlap gives a rectangle of zero size, never an inverted one.
dm::Rect Intersect(const dm::Rect& a, const dm::Rect& b);

}  // namespace tarvik::dmgui
