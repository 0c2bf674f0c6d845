/*
 * Takes the actors in the game's drawing order and writes each one's hit numbers, then its bubble,
 * so text of a later actor lies over that of an earlier one. An actor's tile on screen and its
 * walking offset are scaled together into the target, while letter size, line step and rise stay
 * in target pixels.
 */
#include "ui/worldview/overlays.h"

#include <string>

#include "game/clientcore/input.h"
#include "ui/worldview/colours.h"

namespace tarvik::worldview {

namespace {

constexpr double kSize = 11;
constexpr double kLineStep = 13;
constexpr int64_t kBubbleWidth = 18;  // characters a bubble line holds

}  // namespace

void Overlays(const render::Canvas& target, const widgets::Sans& sans, const clientcore::Game& game,
              const scene::View& scene, double lead, const Placing& at) {
  const double s = at.Scale;
  for (const uint32_t id : game.Actors.Order()) {
    const clientcore::Actor* a = game.Actors.Find(id);
    if (!a) continue;
    const clientcore::Offset off = a->Mover.OffsetAhead(lead);
    const scene::Point tile = scene.ScreenOf(a->Mover.X, a->Mover.Y);
    // The 16 is added before scaling: with a scale of 2, an origin of 100 and a tile at 64, x is
    // 100 + 2 * 80 = 260.
    const double x = at.X + s * static_cast<double>(off.X + tile.X + 16);
    const auto baseY = static_cast<double>(off.Y + tile.Y);
    for (const clientcore::Hit& hit : a->Hits) {
      // The number rises 20 pixels a second in whole pixels, whatever the scale.
      const int64_t rise = hit.Age * 20 / 60;
      const double y = at.Y + s * (baseY - 8) - static_cast<double>(rise);
      widgets::Write(target, sans, std::to_string(hit.Amount), x, y, HitColor(hit.Kind), gfx::Align::Center,
                     kSize);
    }
    if (a->Bubble.empty()) continue;
    const std::vector<std::string> lines = clientcore::Wrap(a->Bubble, kBubbleWidth);
    const auto n = static_cast<double>(lines.size());
    const gfx::Color colour = BubbleColor(a->BubbleMode);
    for (size_t j = 0; j < lines.size(); ++j) {
      // The bubble grows upward from its anchor: three lines start 39 pixels above it and the last
      // stands 13 above.
      const double y = at.Y + s * (baseY - 32) + kLineStep * static_cast<double>(j) - kLineStep * n;
      widgets::Write(target, sans, lines[j], x, y, colour, gfx::Align::Center, kSize);
    }
  }
}

}  // namespace tarvik::worldview
