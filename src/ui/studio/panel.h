// The studio's side panel: the built-in kit's "studio" screen in an engine of its own, fed the
// panel's whole state as JSON once a frame with the frame's input, giving back a draw list and
// the actions it pressed. Here: the state, the dispatch of pressed actions, the keyboard (through
// the one focus owner), a click on a creature in the world, the window widened for the panel and
// narrowed again, and the panel's painting.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/clientcore/game.h"
#include "game/clientcore/tile.h"
#include "platform/gfx/input.h"
#include "scripting/dmgui/draw.h"
#include "scripting/dmgui/gui.h"
#include "scripting/exchange/states.h"
#include "ui/app/kit_screen.h"
#include "ui/keys/key_map.h"
#include "ui/play/play_host.h"
#include "ui/studio/focus.h"
#include "ui/studio/studio.h"
#include "ui/studio/tab.h"

namespace tarvik::studiomode {

inline constexpr std::string_view kPanelFailed = "El panel de Studio no cargó: ";

// The key that switches the world view: the first of F9, F10, F8, F12 and F3 no binding uses;
// F9 when every one is bound.
gfx::Key ViewKeyCode(const keys::KeyMap& keys);
std::string ViewKey(const keys::KeyMap& keys);
// The side panel's place (left, top, width, height): with the world view shown, the column at the
// window's right edge; otherwise right of the game screen.
exchange::Box StudioSide(const play::PlayHost& host, bool world);
// The history time "hh:mm" in the zone of `offsetSeconds`; the text itself when it does not read.
std::string LocalClock(std::string_view rfc3339, int32_t offsetSeconds);

class Panel {
 public:
  explicit Panel(Studio& studio);
  // The studio's hooks into the panel go with it.
  ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  Focus& Keyboard() { return focus_; }
  const Focus& Keyboard() const { return focus_; }
  void AddTab(std::unique_ptr<Tab> tab);
  Tab* Shown() const;

  // The state of this frame for a panel at `side` (left, top, width, height).
  exchange::StudioState State(exchange::Box side, const std::string& viewKey, bool spectating) const;
  void Press(std::string_view action);
  bool TypeIn(const gfx::Input& input) { return focus_.TypeIn(studio_, studio_.On(), input); }
  void ClickWorld(const clientcore::Game& game, clientcore::Tile tile);

  // The play screen's calls.
  void Frame(play::PlayHost& host, std::span<const dmgui::InputEvent> events, std::vector<bool>& taken);
  void Resize(play::PlayHost& host);
  void Draw(play::PlayHost& host, const render::Canvas& canvas);
  // The engine closes and the window gets its width back.
  void Close(play::PlayHost& host);

  exchange::Box Side(const play::PlayHost& host) const;
  const app::KitScreen& Core() const { return core_; }

  // The slots the later pieces fill.
  std::unique_ptr<PointerTool> Pointer;
  std::unique_ptr<WorldSlot> World;

 private:
  bool worldOn() const { return World && World->On(); }

  Studio& studio_;
  Focus focus_;
  std::vector<std::unique_ptr<Tab>> tabs_;
  std::unique_ptr<dmgui::TextMeasurer> measurer_;  // outlives the engine that measures with it
  app::KitScreen core_;
  bool started_ = false;
  std::string sent_;  // the state last handed to the kit
  bool resize_ = false, wasOn_ = false, wasWorld_ = false;
};

}  // namespace tarvik::studiomode
