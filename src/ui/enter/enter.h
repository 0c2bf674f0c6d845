// The two steps that bring a session from a signed-in connection into the world, shared by the
// enter screen, character creation and the come-back after a server restart: running the
// application's join, and entering with a message (Login with the character's name, Resume with
// a come-back token, or CreateCharacter) over a fresh game state.
#pragma once

#include <memory>

#include "foundation/error/error.h"
#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "ui/app/app.h"
#include "wire/protocol/codec.h"

namespace tarvik::enter {

// Runs the application's join function; without one, "no hay un servidor al que conectarse".
Result<app::Joined> JoinServer(app::App& app);

// A fresh game state over the application's content, shaped by the link's welcome: its schema
// sizes the inventory, spells and skills, its pace the act clock, and a key map without a
// "combat_mode" key leaves the character always in combat. The game points into the
// application's content without owning it: the application outlives it, and the program's way
// out waits for the background jobs that may hold one.
std::unique_ptr<clientcore::Game> NewGame(app::App& app, const protocol::Welcome& welcome);

// Sends the entering message and waits for EnterWorld, applied to a game from NewGame. May run on
// a background task: it touches only the link and the game.
Result<std::unique_ptr<clientcore::Game>> Enter(clientcore::Link& link,
                                                std::unique_ptr<clientcore::Game> game,
                                                protocol::MessageRef message);

}  // namespace tarvik::enter
