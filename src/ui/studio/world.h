// The studio's world view: the whole window left of the side panel showing the map alone,
// zoomed with the wheel from about the classic view's size down to a wide overview, with the
// console's last lines and the chat being typed in a small overlay. It grows the window when it
// opens and gives the size back when it closes, and falls back to the classic view whenever a
// game window opens. The map is drawn at its own size into one kept image and scaled in one draw.
#pragma once

#include <optional>
#include <vector>

#include "game/render/canvas.h"
#include "game/scene/view.h"
#include "ui/play/play_host.h"
#include "ui/studio/tab.h"
#include "ui/studio/wide.h"

namespace tarvik::studiomode {

inline constexpr std::string_view kWindowFirst = "Cerrá primero la ventana del juego.";
inline constexpr std::string_view kBackToClassic = "Se abrió una ventana del juego: volví a la vista SKARN.";

class StudioWorld final : public WorldSlot {
 public:
  explicit StudioWorld(Studio& studio) : studio_(studio) {}

  bool On() const override { return world_; }
  // Leaving studio mode: the view goes back to the classic one and its zoom is chosen anew.
  void Off() override { world_ = false, zoom_ = 0; }
  void Switch(Studio& studio, bool on) override;
  gfx::Size Grow(const app::WindowControl& window, bool world, gfx::Size size) override;

  // Shown this frame: studio mode on, the view chosen, no recording watched.
  bool Shown(const play::PlayHost& host) const;
  // Every tick: a game window that opens sends the view back to the classic one.
  void Keep(play::PlayHost& host);
  bool Keyed(play::PlayHost& host) override;
  // The wheel over the world zooms by a step; true when it did.
  bool Wheel(play::PlayHost& host);
  void ZoomBy(const play::PlayHost& host, int64_t steps);
  // Studio mode closes: the view and the chosen zoom are forgotten.
  void Close() { world_ = false, zoom_ = 0; }

  // Where and how the world is drawn while shown.
  Wide Geometry(const play::PlayHost& host) const;
  std::optional<play::WorldView> View(const play::PlayHost& host) const;
  play::DrawTurn Draw(play::PlayHost& host, const render::Canvas& canvas);

 private:
  void drawChat(play::PlayHost& host, const render::Canvas& canvas, const gfx::Rect& area);

  Studio& studio_;
  bool world_ = false;
  int64_t zoom_ = 0;  // 0: not chosen, the highest
  bool wasWorld_ = false, grown_ = false;
  gfx::Size classic_;
  bool windowOpen_ = false;
  gfx::Image canvas_;
  std::vector<scene::Point> spots_;
};

}  // namespace tarvik::studiomode
