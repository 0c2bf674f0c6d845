/*
 * Turns an object's properties and its corner and stroke children into a single draw item. Paint
 * fills in the background and border first, then lets corners, strokes, text and image override
 * parts of it, and shades button colours at the end. That order matters, since later steps replace
 * values set by earlier ones. Hover, press and focus come from the Gui, which also supplies the
 * text measurer. Nothing is kept between calls.
 */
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
// Twelve halvings narrow the range of 99 sizes to about 0.02, fine enough for a result that is
// rounded down to a whole size.
constexpr int kScaleSteps = 12;

struct AlignRow {
  std::string_view name;
  int8_t value;
};
constexpr AlignRow kXAlign[] = {{"Left", -1}, {"Center", 0}, {"Right", 1}};
constexpr AlignRow kYAlign[] = {{"Top", -1}, {"Center", 0}, {"Bottom", 1}};

// A name not in the table gives 0, which is the centre.
template <size_t N>
int8_t align(const AlignRow (&rows)[N], std::string_view name) {
  for (const auto& row : rows)
    if (row.name == name) return row.value;
  return 0;
}

uint32_t rgb(const Instance& in, dm::Key name) { return rd::Get<dm::Color3>(in, name).RGB(); }

// The first UICorner wins. The scale applies to the shorter side: 0.5 on a 40x20 box gives radius
// 10. A corner also removes the plain border.
void corners(const Instance& in, Vector2 size, Draw& d) {
  for (const auto& child : in.ChildList()) {
    if (!child->IsA(dm::ClassKey::UICorner)) continue;
    dm::UDim r = rd::Get<dm::UDim>(*child, dm::Key::CornerRadius);
    d.Radius = r.Scale * std::min(size.X, size.Y) + r.Offset;
    d.Border = 0;
    return;
  }
}

// The loop does not stop at a match, so the last enabled stroke that applies wins. On an object
// with text, strokes in a mode other than "Border" are skipped here.
void strokes(const Instance& in, bool hasText, Draw& d) {
  for (const auto& child : in.ChildList()) {
    if (!child->IsA(dm::ClassKey::UIStroke) || !rd::Flag(*child, dm::Key::Enabled)) continue;
    if (hasText && rd::Item(*child, dm::Key::ApplyStrokeMode) != "Border") continue;
    d.Stroke = rd::Num(*child, dm::Key::Thickness);
    d.StrokeColor = rgb(*child, dm::Key::Color);
    d.StrokeAlpha = rd::Num(*child, dm::Key::Transparency);
    d.Border = 0;
  }
}

void text(Instance& in, Vector2 size, const Gui& gui, Draw& d) {
  d.Kind = DrawKind::Text;
  d.Text = rd::Str(in, dm::Key::Text);
  d.TextSize = rd::Num(in, dm::Key::TextSize);
  d.TextColor = rgb(in, dm::Key::TextColor3);
  d.TextAlpha = rd::Num(in, dm::Key::TextTransparency);
  d.XAlign = align(kXAlign, rd::Item(in, dm::Key::TextXAlignment));
  d.YAlign = align(kYAlign, rd::Item(in, dm::Key::TextYAlignment));
  d.Wrap = rd::Flag(in, dm::Key::TextWrapped);
  d.Font = rd::Item(in, dm::Key::Font);
  if (rd::Flag(in, dm::Key::TextScaled) && !d.Text.empty())
    d.TextSize = ScaledText(gui.Measurer(), d.Text, d.Wrap, d.Font, size.X, size.Y);
  Vector2 measured = gui.Measurer().Measure(d.Text, d.Font, d.TextSize);
  // Handlers of the write may change the object; the item is already filled from it.
  in.SetEngine(dm::Key::TextBounds, Vector2{std::min(measured.X, size.X), measured.Y});
  if (!in.IsA(dm::ClassKey::TextBox)) return;
  d.Kind = DrawKind::TextBox;
  bool focused = gui.Focused().get() == &in;
  if (focused) {
    int64_t cursor = dm::ToInt64(rd::Num(in, dm::Key::CursorPosition));
    // CursorPosition counts from 1 and the caret from 0, so 1 becomes 0. INT64_MIN is passed
    // through because subtracting from it would overflow.
    d.Caret = cursor == INT64_MIN ? cursor : cursor - 1;
  } else if (d.Text.empty()) {
    d.Text = rd::Str(in, dm::Key::PlaceholderText);
    d.Placeholder = true;
    d.TextColor = rgb(in, dm::Key::PlaceholderColor3);
  }
}

void image(const Instance& in, const Gui& gui, Draw& d) {
  d.Kind = DrawKind::Image;
  d.Image = rd::Str(in, dm::Key::Image);
  if (in.IsA(dm::ClassKey::ImageButton)) {
    std::string_view pressed = rd::Str(in, dm::Key::PressedImage), hover = rd::Str(in, dm::Key::HoverImage);
    // Pressed goes before hover, but an empty PressedImage falls through to the hover image, and
    // an empty HoverImage to the normal one.
    if (!pressed.empty() && gui.Pressed().get() == &in)
      d.Image = pressed;
    else if (!hover.empty() && gui.Hover().get() == &in)
      d.Image = hover;
  }
  d.ImageColor = rgb(in, dm::Key::ImageColor3);
  d.ImageAlpha = rd::Num(in, dm::Key::ImageTransparency);
  Vector2 offset = rd::Get<Vector2>(in, dm::Key::ImageRectOffset),
          rect = rd::Get<Vector2>(in, dm::Key::ImageRectSize);
  // Both extents must be positive, otherwise the rectangle keeps its default. Offset {1, 2} with
  // size {3, 4} gives corners {1, 2} and {4, 6}.
  if (rect.X > 0 && rect.Y > 0) d.ImageRect = {offset, {offset.X + rect.X, offset.Y + rect.Y}};
  d.ScaleType = rd::Item(in, dm::Key::ScaleType);
  d.Slice = rd::Get<dm::Rect>(in, dm::Key::SliceCenter);
}

}  // namespace

uint32_t Shade(uint32_t color, double factor) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    double channel = std::round(static_cast<double>((color >> shift) & 0xFF) * factor);
    // Converting a negative or NaN double to an unsigned integer is undefined, so both become 0
    // before the cast.
    if (!(channel >= 0)) channel = 0;  // NaN too
    out |= static_cast<uint32_t>(std::min(channel, 255.0)) << shift;
  }
  return out;
}

// Binary search in which low is the largest size found to fit and high the smallest found not to.
// If nothing fits, low stays at the minimum and 1 is returned; high itself is never tried, so the
// largest result is 99.
double ScaledText(const TextMeasurer& measurer, std::string_view text, bool wrap, std::string_view font,
                  double w, double h) {
  double low = kMinTextSize, high = kMaxTextSize;
  for (int i = 0; i < kScaleSteps; ++i) {
    double mid = (low + high) / 2;
    Vector2 t = measurer.Measure(text, font, mid);
    // Wrapping is estimated from the total width, not from word breaks: 150 wide in a 100 box
    // counts as two lines. The w > 0 test keeps the division from a zero width.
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
  d.Color = rgb(in, dm::Key::BackgroundColor3);
  d.Alpha = rd::Num(in, dm::Key::BackgroundTransparency);
  // Set before corners and strokes run, because both may reset it to 0.
  d.Border = dm::ToInt64(rd::Num(in, dm::Key::BorderSizePixel));
  d.BorderRGB = rgb(in, dm::Key::BorderColor3);
  bool hasText = rd::Has(in, dm::Key::Text);
  corners(in, size, d);
  strokes(in, hasText, d);
  if (hasText) text(in, size, gui, d);
  if (rd::Has(in, dm::Key::Image)) image(in, gui, d);
  d.Hover = gui.Hover().get() == &in;
  d.Pressed = gui.Pressed().get() == &in;
  // A fully transparent button keeps its colour. Pressed is tested first, as a pressed button is
  // usually hovered as well.
  if (in.IsA(dm::ClassKey::GuiButton) && rd::Flag(in, dm::Key::AutoButtonColor) && d.Alpha < 1) {
    if (d.Pressed)
      d.Color = Shade(d.Color, kPressedShade);
    else if (d.Hover)
      d.Color = Shade(d.Color, kHoverShade);
  }
  return d;
}

}  // namespace tarvik::dmgui
