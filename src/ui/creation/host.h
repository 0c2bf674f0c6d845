// What the character creation screen needs from the program around it beyond the application:
// starting and painting the base interface, reading its input, joining the server again and
// entering the world. Each is a plain function so that the screen runs the same against the
// real painter and joiner and against a test's stand-ins.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/tasks/crew.h"
#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "game/render/canvas.h"
#include "model/schema/schema.h"
#include "model/uilayout/create.h"
#include "platform/gfx/input.h"
#include "platform/gfx/window.h"
#include "scripting/dmgui/draw.h"
#include "scripting/dmgui/gui.h"
#include "scripting/exchange/engine.h"
#include "ui/creation/form.h"

namespace tarvik::creation {

class CreateScreen;

// The base interface as it was started for a screen: running, or why it is not.
struct KitStart {
  std::unique_ptr<exchange::Engine> Engine;  // none when it did not start
  std::string Failure;                       // the text shown in its place
};

struct Host {
  // Starts the stack's own interface package, or the built-in kit, for the screen "create"
  // with the creation layout as the screen's data.
  std::function<KitStart(const uilayout::Create& layout)> StartKit;
  // Paints the interface's draw list at the frame count.
  std::function<void(const render::Canvas&, const std::vector<dmgui::Draw>&, int64_t tick)> DrawGUI;
  // Shows a failure text in place of the interface.
  std::function<void(const render::Canvas&, std::string_view text)> DrawFailure;
  // The tick's input as the interface's events.
  std::function<std::vector<dmgui::InputEvent>(const gfx::Input&)> ReadGUI;
  // A new signed-in connection to the same server, on a background task. None where the join
  // cannot be repeated: the game process was handed one ticket, and it is spent.
  std::function<Result<std::unique_ptr<clientcore::Link>>()> Rejoin;
  // A fresh game state for the world entry, shaped by the link's welcome; on the frame loop.
  std::function<std::unique_ptr<clientcore::Game>(const protocol::Welcome&)> NewGame;
  // Sends the creation over the link and awaits the world entry into the game, on a background
  // task: the game as it entered.
  std::function<Result<std::unique_ptr<clientcore::Game>>(
      clientcore::Link&, std::unique_ptr<clientcore::Game>, const protocol::CreateCharacter&)>
      Enter;
  // The base's character schema (fixed attributes, bonuses, bodies, heads); none without one.
  std::shared_ptr<const schema::Schema> Schema;
  // Text widths for the help box's wrapping.
  MeasureAt Measure;
  // The window's size; zero while it is not known, and then the layout's screen counts.
  std::function<gfx::Size()> WindowSize;
  // Runs the screen's background tasks; outlives them.
  tasks::Crew* Crew = nullptr;
  // Sees each screen once it is built.
  std::function<void(CreateScreen&)> Built;
};

}  // namespace tarvik::creation
