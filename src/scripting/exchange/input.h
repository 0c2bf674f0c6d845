// What a script engine is handed once a frame: the View, the map tiles when they changed, the
// typed commands offered to scripts, the server's channel messages and the frame's GUI input.
// An Input may come from another process, so the helpers below are the receiver's checks of
// the sizes it carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/fields/fields.h"
#include "scripting/dmgui/gui.h"
#include "scripting/exchange/view.h"

namespace tarvik::exchange {

enum class EventKind : uint8_t {
  Command = 1,  // a command the player typed; the only kind engines act on
};

// A game event offered to the scripts.
struct Event {
  EventKind Kind = EventKind::Command;
  std::string Name;  // a command's word without the leading "/"
  std::string Args;  // the rest of the line after the first blank; empty when none
  friend bool operator==(const Event&, const Event&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Kind", &Event::Kind), f("Name", &Event::Name), f("Args", &Event::Args);
  }
};

// A channel message between client scripts and the game server's scripts.
struct Message {
  std::string Channel;
  Bytes Data;  // one value in the channel value encoding
  friend bool operator==(const Message&, const Message&) = default;
  static constexpr auto Fields(auto& f) { return f("Channel", &Message::Channel), f("Data", &Message::Data); }
};

// The side of the classic map, which a Grid with a GridArea of width 0 covers.
inline constexpr int64_t kClassicSide = 100;
// The largest window side the client sends; a receiver refuses anything larger.
inline constexpr int64_t kMaxGridSide = 128;

struct Input {
  exchange::View View;
  // The tiles of GridArea row after row (Y outer, X inner); empty: unchanged since the last
  // frame that carried tiles.
  std::vector<Tile> Grid;
  // The map rectangle Grid covers, 1-based tiles; width 0 is the whole classic map.
  Rect GridArea;
  std::vector<Event> Events;
  std::vector<exchange::Message> Messages;  // arrived since the last frame
  std::vector<dmgui::InputEvent> GUI;       // in the order they happened
  friend bool operator==(const Input&, const Input&) = default;
  static constexpr auto Fields(auto& f) {
    return f("View", &Input::View), f("Grid", &Input::Grid), f("GridArea", &Input::GridArea),
           f("Events", &Input::Events), f("Messages", &Input::Messages), f("GUI", &Input::GUI);
  }
};

// The map rectangle that the input's Grid covers: its GridArea, or X 1, Y 1, 100 by 100 when
// the area's width is 0.
Rect GridCover(const Input& in);
// Whether the Grid can be read by GridCover: an empty Grid (nothing new) always can; otherwise
// the cover starts on the map (X, Y at least 1), its sides are 1 to kMaxGridSide, and Grid holds
// exactly one tile for each of its places.
bool GridFits(const Input& in);

}  // namespace tarvik::exchange
