// Client scripts never touch the game state. Once a frame, and once for each script engine, a
// ScriptWatcher turns the Game into the engine's Input: a fresh View, the console lines that are
// new to this engine, the server's channel messages, and the map tiles only when the engine does
// not have them yet. What the engine asks back comes in through ScriptAction, which turns each
// action into the game's own act; ScriptLine and StudioLine write to the console. Everything
// here runs on the frame loop and reads only the Game's public state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/clientcore/game.h"
#include "model/grid/grid.h"
#include "scripting/exchange/input.h"
#include "scripting/exchange/output.h"
#include "wire/protocol/codec.h"

namespace tarvik::clientcore {

class ScriptWatcher {
 public:
  // The engine's Input for this frame. The minimap, cursor, panel, audio, ping and GUI events
  // are the caller's to fill. Empties the game's queue of script messages: with two engines, a
  // message reaches the one whose frame is built first after it arrived.
  exchange::Input Frame(Game& game, int64_t tick, const exchange::Rect& screen, const exchange::Rect& area,
                        std::vector<exchange::Event> events);

 private:
  void sendGrid(const Game& game, exchange::Input& in);

  uint64_t logged_ = 0;    // the console's count when the last frame was built
  uint64_t grid_ = 0;      // identity of the grid object last sent; 0 none
  exchange::Rect area_{};  // window last sent; zero at first and after a whole grid
};

// The window of a grid that an engine gets around the player's tile, given the one it has:
// zero for a classic map (the whole grid), else at most 128 by 128 tiles, kept while the player
// stays 24 tiles inside it.
exchange::Rect GridWindow(const grid::Grid& grid, int64_t x, int64_t y, const exchange::Rect& last);
// The tiles of the window row by row; the zero window is the whole classic map. Places outside
// the map read as blocked tiles with no graphics.
std::vector<exchange::Tile> ScriptGrid(const grid::Grid& grid, const exchange::Rect& window);

// The name scripts see for the kind of target the server asked for; empty for none or unknown.
std::string_view AimName(uint8_t kind);
// "creature", "criminal" or "citizen", from an actor's look flags.
std::string_view ActorKind(uint8_t lookFlags);

// Carries out one action that scripts asked for, as the player's own act would; the message to
// send, if any. Unknown kinds and slots out of range change nothing.
std::optional<protocol::Message> ScriptAction(Game& game, const exchange::Action& action);

// A console line of the client scripts' tone, and of the studio's.
void ScriptLine(Game& game, std::string text);
void StudioLine(Game& game, std::string text);

}  // namespace tarvik::clientcore
