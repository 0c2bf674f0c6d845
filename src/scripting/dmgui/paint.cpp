#include "scripting/dmgui/paint.h"

#include <algorithm>
#include <cmath>

#include "scripting/dm/numbers.h"
#include "scripting/dmgui/read.h"

namespace tarvik::dmgui {

using dm::Instance;
using dm::Vector2;
namespace rd = read;

namespace {

constexpr double kPressedShade = 0.7;
constexpr double kHoverShade = 0.85;
constexpr double kMinTextSize = 1, kMaxTextSize = 100;
constexpr int kScaleSteps = 12;

struct AlignRow {
  std::string_view name;
  int8_t value;
};
constexpr AlignRow kXAlign[] = {{"Left", -1}, {"Center", 0}, {"Right", 1}};
constexpr AlignRow kYAlign[] = {{"Top", -1}, {"Center", 0}, {"Bottom", 1}};

template <size_t N>
int8_t align(const AlignRow (&rows)[N], std::string_view name) {
  for (const auto& row : rows)
    if (row.name == name) return row.value;
  return 0;
}

uint32_t rgb(const Instance& in, std::string_view name) { return rd::Get<dm::Color3>(in, name).RGB(); }

void corners(const Instance& in, Vector2 size, Draw& d) {
  for (const auto& child : in.ChildList()) {
    if (!child->IsA("UICorner")) continue;
    dm::UDim r = rd::Get<dm::UDim>(*child, "CornerRadius");
    d.Radius = r.Scale * std::min(size.X, size.Y) + r.Offset;
    d.Border = 0;
    return;
  }
}

void strokes(const Instance& in, bool hasText, Draw& d) {
  for (const auto& child : in.ChildList()) {
    if (!child->IsA("UIStroke") || !rd::Flag(*child, "Enabled")) continue;
    if (hasText && rd::Item(*child, "ApplyStrokeMode") != "Border") continue;
    d.Stroke = rd::Num(*child, "Thickness");
    d.StrokeColor = rgb(*child, "Color");
    d.StrokeAlpha = rd::Num(*child, "Transparency");
    d.Border = 0;
  }
}

void text(Instance& in, Vector2 size, const Gui& gui, Draw& d) {
  d.Kind = DrawKind::Text;
  d.Text = rd::Str(in, "Text");
  d.TextSize = rd::Num(in, "TextSize");
  d.TextColor = rgb(in, "TextColor3");
  d.TextAlpha = rd::Num(in, "TextTransparency");
  d.XAlign = align(kXAlign, rd::Item(in, "TextXAlignment"));
  d.YAlign = align(kYAlign, rd::Item(in, "TextYAlignment"));
  d.Wrap = rd::Flag(in, "TextWrapped");
  d.Font = rd::Item(in, "Font");
  if (rd::Flag(in, "TextScaled") && !d.Text.empty())
    d.TextSize = ScaledText(gui.Measurer(), d.Text, d.Wrap, d.Font, size.X, size.Y);
  Vector2 measured = gui.Measurer().Measure(d.Text, d.Font, d.TextSize);
  // Handlers of the write may change the object; the item is already filled from it.
  in.SetEngine("TextBounds", Vector2{std::min(measured.X, size.X), measured.Y});
  if (!in.IsA("TextBox")) return;
  d.Kind = DrawKind::TextBox;
  bool focused = gui.Focused().get() == &in;
  if (focused) {
    int64_t cursor = dm::ToInt64(rd::Num(in, "CursorPosition"));
    d.Caret = cursor == INT64_MIN ? cursor : cursor - 1;
  } else if (d.Text.empty()) {
    d.Text = rd::Str(in, "PlaceholderText");
    d.Placeholder = true;
    d.TextColor = rgb(in, "PlaceholderColor3");
  }
}

void image(const Instance& in, const Gui& gui, Draw& d) {
  d.Kind = DrawKind::Image;
  d.Image = rd::Str(in, "Image");
  if (in.IsA("ImageButton")) {
    std::string_view pressed = rd::Str(in, "PressedImage"), hover = rd::Str(in, "HoverImage");
    if (!pressed.empty() && gui.Pressed().get() == &in)
      d.Image = pressed;
    else if (!hover.empty() && gui.Hover().get() == &in)
      d.Image = hover;
  }
  d.ImageColor = rgb(in, "ImageColor3");
  d.ImageAlpha = rd::Num(in, "ImageTransparency");
  Vector2 offset = rd::Get<Vector2>(in, "ImageRectOffset"), rect = rd::Get<Vector2>(in, "ImageRectSize");
  if (rect.X > 0 && rect.Y > 0) d.ImageRect = {offset, {offset.X + rect.X, offset.Y + rect.Y}};
  d.ScaleType = rd::Item(in, "ScaleType");
  d.Slice = rd::Get<dm::Rect>(in, "SliceCenter");
}

}  // namespace

uint32_t Shade(uint32_t color, double factor) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    double channel = std::round(static_cast<double>((color >> shift) & 0xFF) * factor);
    if (!(channel >= 0)) channel = 0;  // NaN too
    out |= static_cast<uint32_t>(std::min(channel, 255.0)) << shift;
  }
  return out;
}

double ScaledText(const TextMeasurer& measurer, std::string_view text, bool wrap, std::string_view font,
                  double w, double h) {
  double low = kMinTextSize, high = kMaxTextSize;
  for (int i = 0; i < kScaleSteps; ++i) {
    double mid = (low + high) / 2;
    Vector2 t = measurer.Measure(text, font, mid);
    if (wrap && t.X > w && w > 0) {
      t.Y *= std::ceil(t.X / w);
      t.X = w;
    }
    if (t.X <= w && t.Y <= h)
      low = mid;
    else
      high = mid;
  }
  return std::floor(low);
}

Draw Paint(Instance& in, Vector2 pos, Vector2 size, const dm::Rect& clip, const Gui& gui) {
  Draw d;
  d.ID = in.Id();
  d.Pos = pos;
  d.Size = size;
  d.Clip = clip;
  d.Color = rgb(in, "BackgroundColor3");
  d.Alpha = rd::Num(in, "BackgroundTransparency");
  d.Border = dm::ToInt64(rd::Num(in, "BorderSizePixel"));
  d.BorderRGB = rgb(in, "BorderColor3");
  bool hasText = rd::Has(in, "Text");
  corners(in, size, d);
  strokes(in, hasText, d);
  if (hasText) text(in, size, gui, d);
  if (rd::Has(in, "Image")) image(in, gui, d);
  d.Hover = gui.Hover().get() == &in;
  d.Pressed = gui.Pressed().get() == &in;
  if (in.IsA("GuiButton") && rd::Flag(in, "AutoButtonColor") && d.Alpha < 1) {
    if (d.Pressed)
      d.Color = Shade(d.Color, kPressedShade);
    else if (d.Hover)
      d.Color = Shade(d.Color, kHoverShade);
  }
  return d;
}

}  // namespace tarvik::dmgui
