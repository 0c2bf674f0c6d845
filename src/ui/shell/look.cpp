/*
 * Draws the notice as a pill whose width follows its text: a measured width of 160 gives a box 200
 * wide, from x 412 to 612, and the radius of 16 is half its height of 32.
 */
#include "ui/shell/look.h"

namespace tarvik::shell {

using launcherkit::Type;

void Notice(launcherkit::Kit& kit, const render::Canvas& dst, std::string_view text, double y,
            gfx::Color color) {
  const double w = kit.Measure(text, Type::Text, 13, 500) + 40;
  const gfx::Point min{int(512 - w / 2), int(y)}, max{int(512 + w / 2), int(y) + 32};
  kit.FillRound(dst, min, max, {10, 8, 18, 220}, 16);
  kit.StrokeRound(dst, min, max, launcherkit::Fade(color, 0.5), 16, 1);
  kit.Letter(dst, text, 512, y + 8, Type::Text, color, gfx::Align::Center, 13, 500);
}

}  // namespace tarvik::shell
