#include "model/uilayout/panel.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "model/uilayout/blocks.h"

namespace tarvik::uilayout {

Rectangle Inventory::SlotArea(int64_t slot) const {
  return Grid{.X = X, .Y = Y, .Columns = Columns, .Rows = Rows, .Slot = Slot}.Area(slot);
}

std::string Bar::Numbers(int64_t current, int64_t maximum) const {
  if (!Percent) return fmt::format("{}/{}", current, maximum);
  if (maximum <= 0) return "0%";
  // In 128 bits, so that a huge current value cannot overflow the product; the quotient of a
  // maximum of 1 may still pass 64 bits, and then stops at the limit.
  const __int128 percent = static_cast<__int128>(current) * 100 / maximum;
  return fmt::format("{}%", static_cast<int64_t>(std::clamp<__int128>(percent, INT64_MIN, INT64_MAX)));
}

Point Button::Corner() const {
  if (At) return *At;
  const Rectangle r = Area.Rect();
  return {r.Left, r.Top};
}

Rectangle SpellButton::Rect() const {
  return Ordered(X, Y, SatAdd(X, Width), SatAdd(Y, Height == 0 ? 24 : Height));
}

Rectangle SpellPanel::List() const {
  return Ordered(X, Y, SatAdd(X, Width), SatAdd(Y, SatMul(Lines, LineHeight)));
}

bool SpellPanel::Holds(Point p) const {
  if (Area.Rect().Holds(p.X, p.Y)) return true;
  for (const SpellButton& button : Buttons)
    if (button.Rect().Holds(p.X, p.Y)) return true;
  return false;
}

std::string Clock::Picture(int hour) const { return ReplaceFirst(Path, "%d", std::to_string(hour)); }

Rectangle Rain::Frame(int64_t ms) const {
  // The checks refuse zeros; here they only must not divide by zero.
  if (FrameMs <= 0 || Frames <= 0 || Columns <= 0) return Ordered(0, 0, Width, Height);
  int64_t index = (ms / FrameMs) % Frames;
  if (index < 0) index += Frames;
  const int64_t x = SatMul(index % Columns, Width), y = SatMul(index / Columns, Height);
  return Ordered(x, y, SatAdd(x, Width), SatAdd(y, Height));
}

}  // namespace tarvik::uilayout
