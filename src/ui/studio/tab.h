// The pieces the studio panel is made of besides the session: one object per tab, the text boxes
// that tabs own, the pointer tool that a tab or the assistant starts over the world, and the
// world view that may replace the classic one. The panel holds one slot for each and knows them
// only through these interfaces.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/clientcore/tile.h"
#include "game/render/canvas.h"
#include "platform/gfx/window.h"
#include "scripting/exchange/states.h"

namespace tarvik::play {
class PlayHost;
}
namespace tarvik::render {
class Canvas;
}
namespace tarvik::app {
struct WindowControl;
}

namespace tarvik::studiomode {

class Studio;

class Tab {
 public:
  virtual ~Tab() = default;
  virtual std::string_view Key() const = 0;
  // The tab is shown (pressed in the tab row).
  virtual void Open(Studio&) {}
  // Another tab is about to be shown instead.
  virtual void Leave(Studio&) {}
  // A press of the panel the dispatch did not take; true when the tab took it.
  virtual bool Press(Studio&, std::string_view /*action*/) { return false; }
  // Its part of the panel's state while it is shown.
  virtual void Fill(const Studio&, exchange::StudioState&) const {}
  // Once a frame while studio mode is on, before the panel's state is built.
  virtual void Tick(Studio&) {}
  // What it shows, as the assistant's hint names it; empty when nothing.
  virtual std::string Looking() const { return {}; }
};

// A text box of a tab: its text, and what Enter, Escape and a click elsewhere do to it.
class TextBox {
 public:
  virtual ~TextBox() = default;
  virtual std::string Text() const = 0;
  virtual void Set(Studio&, std::string text) = 0;
  virtual void Enter(Studio&) = 0;
  virtual void Escape(Studio&) = 0;
  // A click elsewhere closed the box (an open edit ends applied).
  virtual void Left(Studio&) {}
};

// The tool that follows the pointer over the world: a placing or a marking request. Its owner
// moves it out of the slot before ending it, so that what its end calls may start another.
class PointerTool {
 public:
  virtual ~PointerTool() = default;
  // Ends it: as its own input decided when it did (Ended), else as not done (the assistant's
  // request answered as not marked).
  virtual void End(Studio&) = 0;
  // This tick's input, before the panel's typing; true takes the tick's input.
  virtual bool Input(play::PlayHost&, Studio&) { return false; }
  // Its input ended it this tick: the owner takes it out and calls End.
  virtual bool Ended() const { return false; }
  // Drawn over the world, before the panel.
  virtual void Draw(play::PlayHost&, const Studio&, const render::Canvas&) {}
};

// The studio's own view of the world in place of the classic one.
class WorldSlot {
 public:
  virtual ~WorldSlot() = default;
  virtual bool On() const = 0;
  virtual void Off() = 0;
  // The panel's view button; a switch on that is refused says why in the notice.
  virtual void Switch(Studio&, bool on) = 0;
  // The window's size after the view's own growth or its restore, from the size it has now.
  virtual gfx::Size Grow(const app::WindowControl& window, bool world, gfx::Size size) = 0;
  // The view key pressed this tick switches the view; true when it did.
  virtual bool Keyed(play::PlayHost& host) = 0;
};

}  // namespace tarvik::studiomode
