/*
 * Paints the tile world in layers, each over the one before: sprites, the night tint, the rain
 * curtain, then projectiles. DrawWorld drives the others and fills the caller's scene, whose
 * sprites it hands back for drawing names. Rain asks RainFrameAt for a source rectangle and tiles
 * it, while Flights places each projectile between its two actors. Missing graphics, sheets or
 * actors leave that piece out instead of failing the frame.
 */
#include "ui/worldview/draw_world.h"

#include "foundation/text/numbers.h"
#include "game/render/blit.h"
#include "game/render/pens.h"
#include "game/stage/stage.h"

namespace tarvik::worldview {

namespace {

// The graphic to draw for a number: an animation's first frame, else the graphic itself; none
// when either is missing or has no sheet.
const content::Graphic* stillOf(const content::Anim& anim, int64_t number) {
  const auto found = anim.Graphics.find(number);
  if (found == anim.Graphics.end()) return nullptr;
  const content::Graphic* g = &found->second;
  if (!g->Frames.empty()) {
    // One step only: a first frame that is itself an animation is not followed further, so a cycle
    // in the data cannot loop here.
    const auto first = anim.Graphics.find(g->Frames.front());
    if (first == anim.Graphics.end()) return nullptr;
    g = &first->second;
  }
  return g->Sheet > 0 ? g : nullptr;
}

// The far edges are exclusive: X 32 with W 32 spans 32 to 64. Content numbers are 64-bit, so sums
// and casts saturate instead of wrapping into a wrong rectangle.
gfx::Rect rectOf(const content::Graphic& g) {
  return {text::SatCast<int>(g.X), text::SatCast<int>(g.Y), text::SatCast<int>(text::SatAdd(g.X, g.W)),
          text::SatCast<int>(text::SatAdd(g.Y, g.H))};
}

}  // namespace

std::optional<RainFrame> RainFrameAt(const Art& art, int64_t tick) {
  if (const auto& rain = art.Layout.Rain) {
    // The layout's check keeps these positive; a layout that skipped it shows no rain.
    if (rain->FrameMs <= 0 || rain->Frames <= 0 || rain->Columns <= 0 || rain->Width <= 0 ||
        rain->Height <= 0) {
      return std::nullopt;
    }
    // Ticks run at 60 a second, and multiplying before dividing keeps the fraction. With FrameMs
    // 50 and Frames 8, tick 30 is 500 ms, step 10, frame 2. Frames lie row by row: frame 5 in 4
    // columns is column 1, row 1.
    const int64_t frame = (text::SatMul(tick, 1000) / 60 / rain->FrameMs) % rain->Frames;
    const int64_t column = frame % rain->Columns, row = frame / rain->Columns;
    gfx::Image sheet = art.Images.Sheet(rain->Sheet);
    // A layout with its own rain ends here when the sheet does not load; the built-in animation is
    // not tried.
    if (!sheet) return std::nullopt;
    const int64_t x = text::SatMul(column, rain->Width), y = text::SatMul(row, rain->Height);
    return RainFrame{
        std::move(sheet),
        {text::SatCast<int>(x), text::SatCast<int>(y), text::SatCast<int>(text::SatAdd(x, rain->Width)),
         text::SatCast<int>(text::SatAdd(y, rain->Height))},
        rain->Width,
        rain->Height};
  }
  const content::Anim& anim = art.Shared.Animations;
  const auto found = anim.Graphics.find(kRainGraphic);
  if (found == anim.Graphics.end() || found->second.Frames.empty()) return std::nullopt;
  const std::vector<int64_t>& frames = found->second.Frames;
  // The empty list was turned away above, so the remainder has a nonzero divisor.
  const auto at = static_cast<size_t>(stage::AnimationTick(tick) % static_cast<int64_t>(frames.size()));
  const auto frame = anim.Graphics.find(frames[at]);
  if (frame == anim.Graphics.end()) return std::nullopt;
  gfx::Image sheet = art.Images.Sheet(frame->second.Sheet);
  if (!sheet) return std::nullopt;
  // The built-in rain repeats every 128 pixels, whatever the size of its source rectangle.
  return RainFrame{std::move(sheet), rectOf(frame->second), 128, 128};
}

void Night(const render::Canvas& view, uint8_t darkness) {
  if (darkness == 0) return;
  // Deep blue with every component scaled by the darkness: premultiplied, as drawing takes it.
  const auto blue = static_cast<uint8_t>(24 * darkness / 255);
  const gfx::Rect b = view.Bounds();
  render::FillRect(view, static_cast<float>(b.X0), static_cast<float>(b.Y0), static_cast<float>(b.Width()),
                   static_cast<float>(b.Height()), {0, 0, blue, darkness});
}

bool UnderRoof(uint8_t trigger) {
  switch (trigger) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 22:
      return true;
    default:
      return trigger >= 128;
  }
}

void Rain(const render::Canvas& view, const Art& art, const clientcore::Game& game, const scene::View& scene,
          int64_t tick) {
  if (!game.Raining || !scene.Grid || !scene.Grid->Rain() || scene.Weather) return;
  if (UnderRoof(scene.Grid->At(scene.X, scene.Y).Trigger)) return;
  const std::optional<RainFrame> frame = RainFrameAt(art, tick);
  // A zero step would keep the loops below from ending.
  if (!frame || frame->StepW <= 0 || frame->StepH <= 0) return;
  const gfx::Rect b = view.Bounds();
  // Tiles start at the view's top left corner and may overhang the far edges. A 544 x 416 view
  // with steps of 128 takes 5 columns and 4 rows.
  for (int64_t x = 0; x < b.Width(); x += frame->StepW) {
    for (int64_t y = 0; y < b.Height(); y += frame->StepH) {
      render::Blit(view, frame->Sheet, frame->Src, static_cast<double>(b.X0 + x),
                   static_cast<double>(b.Y0 + y), false, 1);
    }
  }
}

void Flights(const render::Canvas& view, const Art& art, const clientcore::Game& game,
             const scene::View& scene) {
  for (const clientcore::Flight& f : game.Flights) {
    const clientcore::Actor* from = game.Actors.Find(f.From);
    const clientcore::Actor* to = game.Actors.Find(f.To);
    // Both ends are looked up anew in every frame, so the path follows actors that move, and a
    // flight with either one gone is not drawn.
    if (!from || !to) continue;
    const content::Graphic* g = stillOf(art.Shared.Animations, f.Graphic);
    if (!g) continue;
    const gfx::Image sheet = art.Images.Sheet(g->Sheet);
    if (!sheet) continue;
    const scene::Point a = scene.ScreenOf(from->Mover.X, from->Mover.Y);
    const scene::Point b = scene.ScreenOf(to->Mover.X, to->Mover.Y);
    // Age 0 is the source and 20 the target: from 100 to 260 at Age 5 gives 140. Subtracting half
    // the graphic and adding 16, half a tile, centres it, so a graphic 64 wide starts at 124.
    const int64_t x = a.X + (b.X - a.X) * f.Age / 20 - g->W / 2 + 16;
    const int64_t y = a.Y + (b.Y - a.Y) * f.Age / 20 - g->H / 2 + 16;
    render::Blit(view, sheet, rectOf(*g), static_cast<double>(x), static_cast<double>(y), false, 1);
  }
}

std::span<const scene::Sprite> DrawWorld(const render::Canvas& view, const Art& art,
                                         const clientcore::Game& game, const scene::View& scene, int64_t tick,
                                         scene::Scene& out) {
  scene::Build(scene, out);
  art.Images.Sprites(view, out.Sprites(), 0, 0);
  // Night tints what is already in the view, so it has to follow the sprites and precede rain and
  // flights, which keep their full brightness.
  Night(view, game.Darkness);
  Rain(view, art, game, scene, tick);
  Flights(view, art, game, scene);
  return out.Sprites();
}

}  // namespace tarvik::worldview
