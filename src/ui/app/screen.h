// What an in-game screen is to the application that holds it, and the records that pass between
// the application, its screens and whoever runs the session: joining a server, and the departure
// a screen reports when the session ends.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/error/error.h"
#include "game/clientcore/link.h"
#include "game/render/canvas.h"
#include "platform/gfx/input.h"
#include "wire/protocol/session.h"

namespace tarvik::app {

enum class ScreenKind : uint8_t { Enter, Creation, Play };

// How a screen frames the game view, which decides the logical size of the whole screen.
enum class Framing : uint8_t {
  Game,         // the layout's screen
  Watching,     // a spectator view filling the window, at least 1024 x 640
  Studio,       // the game view with the studio's side panel to its right
  StudioWorld,  // the studio's zoomed-out world view, growing with the window
};

class Screen {
 public:
  virtual ~Screen() = default;
  virtual ScreenKind Kind() const = 0;
  // One tick. An error ends the frame loop with it (gfx::End() ends it normally).
  virtual Result<> Update(const gfx::Input& input) = 0;
  // One frame, in logical pixels of the application's screen.
  virtual void Draw(const render::Canvas& canvas) = 0;
  // Releases what the screen holds when the application closes while it is current, without
  // reporting a departure: the play screen runs the teardown steps of its leaving (studio, link,
  // script engines, ambient sounds, the free camera's pictures), the creation screen closes its
  // link and drops its tasks, the enter screen hands a join still running to a waiter that closes
  // it. Called again, or after the screen left by itself, it does nothing.
  virtual void Close() = 0;
  virtual Framing Frame() const { return Framing::Game; }
  // The application took a new interface layout and key bindings while this screen is current;
  // the play screen restarts its base interface over the new layout.
  virtual void InterfaceChanged() {}
  // The screen continues a session after the server came back (no entry tip then).
  virtual void Resumed() {}
};

// A signed-in connection: what the join function gives.
struct Joined {
  std::unique_ptr<clientcore::Link> Link;
  clientcore::Account Account;
};
// Connects to the server and signs in; runs on a background task.
using JoinFunction = std::function<Result<Joined>()>;

// Why and how a session ended, for whoever runs the session (the launcher's shell, the game
// process, the come-back).
struct Departure {
  bool FromGame = false;  // the player was in the world
  std::string Message;    // for the player; empty for none
  bool Failed = false;
  std::optional<protocol::Restarting> Restart;  // the server's restart notice, when it restarts
  std::string Character;
};
using LeaveFunction = std::function<void(Departure)>;

}  // namespace tarvik::app
