// The game as a script engine sees it in one frame: the plain records of the View and of the map
// tiles that the client core's script watcher fills and the play screen completes. They carry no
// behaviour beyond two small geometric helpers; every field is listed once, so that the JSON
// form and the script host's stream follow from the list.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/fields/fields.h"
#include "wire/protocol/actions.h"

namespace tarvik::exchange {

using fields::Bytes;

// A rectangle, closed at X and Y and open at X + W and Y + H.
struct Rect {
  int64_t X = 0;
  int64_t Y = 0;
  int64_t W = 0;
  int64_t H = 0;
  bool Contains(int64_t x, int64_t y) const;
  friend bool operator==(const Rect&, const Rect&) = default;
  static constexpr auto Fields(auto& f) {
    return f("X", &Rect::X), f("Y", &Rect::Y), f("W", &Rect::W), f("H", &Rect::H);
  }
};

struct Point {
  int64_t X = 0;
  int64_t Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  static constexpr auto Fields(auto& f) { return f("X", &Point::X), f("Y", &Point::Y); }
};

// A character in sight.
struct Actor {
  uint32_t ID = 0;
  std::string Name;
  std::string Guild;
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Heading = 0;  // 1 north, 2 east, 3 south, 4 west
  int64_t Body = 0;
  int64_t Head = 0;
  int64_t Helmet = 0;
  int64_t Weapon = 0;
  int64_t Shield = 0;
  bool Invisible = false;
  bool Dead = false;
  std::string Kind;  // "creature", "citizen" or "criminal"
  Bytes Attrs;       // one table in the channel value encoding; empty when none
  friend bool operator==(const Actor&, const Actor&) = default;
  static constexpr auto Fields(auto& f) {
    return f("ID", &Actor::ID), f("Name", &Actor::Name), f("Guild", &Actor::Guild), f("X", &Actor::X),
           f("Y", &Actor::Y), f("Heading", &Actor::Heading), f("Body", &Actor::Body), f("Head", &Actor::Head),
           f("Helmet", &Actor::Helmet), f("Weapon", &Actor::Weapon), f("Shield", &Actor::Shield),
           f("Invisible", &Actor::Invisible), f("Dead", &Actor::Dead), f("Kind", &Actor::Kind),
           f("Attrs", &Actor::Attrs);
  }
};

// A character the server tracks beyond sight.
struct FarActor {
  uint32_t ID = 0;
  std::string Kind;
  int64_t X = 0;
  int64_t Y = 0;
  Bytes Attrs;
  friend bool operator==(const FarActor&, const FarActor&) = default;
  static constexpr auto Fields(auto& f) {
    return f("ID", &FarActor::ID), f("Kind", &FarActor::Kind), f("X", &FarActor::X), f("Y", &FarActor::Y),
           f("Attrs", &FarActor::Attrs);
  }
};

inline constexpr size_t kTileLayers = 6;

// One map tile.
struct Tile {
  bool Blocked = false;  // nobody may stand there
  uint8_t Trigger = 0;
  std::array<uint32_t, kTileLayers> Layers{};  // graphic of each drawing layer, layer 1 first
  friend bool operator==(const Tile&, const Tile&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Blocked", &Tile::Blocked), f("Trigger", &Tile::Trigger), f("Layers", &Tile::Layers);
  }
};

// Where the minimap was last drawn. Its tile-to-screen conversions belong to the minimap methods.
struct MinimapFrame {
  Rect Area;        // screen pixels
  double SrcX = 0;  // origin of the part shown, in minimap-picture pixels
  double SrcY = 0;
  double TileX = 0;  // minimap-picture pixels per map tile
  double TileY = 0;
  double ScaleX = 0;  // screen pixels per minimap-picture pixel
  double ScaleY = 0;
  int64_t Width = 0;  // the map's size in tiles
  int64_t Height = 0;
  friend bool operator==(const MinimapFrame&, const MinimapFrame&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Area", &MinimapFrame::Area), f("SrcX", &MinimapFrame::SrcX), f("SrcY", &MinimapFrame::SrcY),
           f("TileX", &MinimapFrame::TileX), f("TileY", &MinimapFrame::TileY),
           f("ScaleX", &MinimapFrame::ScaleX), f("ScaleY", &MinimapFrame::ScaleY),
           f("Width", &MinimapFrame::Width), f("Height", &MinimapFrame::Height);
  }
};

// The player's sound settings.
struct Audio {
  bool Music = false;
  bool Sounds = false;
  bool Ambient = false;     // ambient sounds of the zones
  bool Sound3D = false;     // effects fainter with distance
  int64_t MusicVolume = 0;  // 0 to 100
  int64_t SoundVolume = 0;
  friend bool operator==(const Audio&, const Audio&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Music", &Audio::Music), f("Sounds", &Audio::Sounds), f("Ambient", &Audio::Ambient),
           f("Sound3D", &Audio::Sound3D), f("MusicVolume", &Audio::MusicVolume),
           f("SoundVolume", &Audio::SoundVolume);
  }
};

// What the client keeps of its own interface, for the built-in interface kit.
struct Panel {
  std::string Tab;  // "inventory", "spells" or "menu"
  int64_t FirstSpell = 0;
  std::map<std::string, std::string> Placeholders;  // value of each {name} the labels write
  std::vector<std::string> CoreGuiOff;              // core interface parts the server's scripts switched off
  std::string State;    // JSON of a screen other than the game's; empty on the game's screen
  std::string Console;  // JSON of the console and chat box as they show
  std::string Clock;    // picture of the hour of the base's clock, or empty
  std::string Window;   // JSON list of the open windows in drawing order
  std::string Widgets;  // JSON of the layout's widgets with what the server's scripts sent them
  friend bool operator==(const Panel&, const Panel&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Tab", &Panel::Tab), f("FirstSpell", &Panel::FirstSpell), f("Fields", &Panel::Placeholders),
           f("CoreGuiOff", &Panel::CoreGuiOff), f("State", &Panel::State), f("Console", &Panel::Console),
           f("Clock", &Panel::Clock), f("Window", &Panel::Window), f("Widgets", &Panel::Widgets);
  }
};

// The game state of one frame.
struct View {
  int64_t Tick = 0;    // frames since the game started, 60 a second
  bool Ready = false;  // the character stands on a map the client has loaded
  int64_t MapID = 0;
  std::string MapName;
  Actor Self;  // all zero while the character is not in the world
  protocol::Stats Stats;
  std::vector<protocol::ItemSlot> Inventory;
  int64_t Selected = 0;
  std::vector<std::string> Spells;  // by slot, index 0 is slot 1; empty text: an empty slot
  int64_t Spell = 0;                // the chosen spell, from 0
  std::vector<Actor> Actors;        // every character in sight, in the client's order
  std::vector<FarActor> Far;
  std::optional<MinimapFrame> Minimap;  // absent when none was drawn
  std::vector<std::string> Console;     // console lines since the last frame, oldest first
  std::map<std::string, std::string> Ext;
  uint16_t State = 0;           // the character's state flags; bit 0 is "dead"
  Rect Screen;                  // the window, in pixels
  Rect Area;                    // where the world is drawn, in pixels
  std::string Aim;              // the kind of target to click; empty when none
  std::optional<Point> Cursor;  // map tile under the mouse; absent outside the world's area
  bool Combat = false;
  std::optional<exchange::Panel> Panel;  // absent leaves the last one in force
  exchange::Audio Audio;
  int64_t Ping = -1;  // milliseconds of the last round trip, at least 1; -1 before the first
  friend bool operator==(const View&, const View&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Tick", &View::Tick), f("Ready", &View::Ready), f("MapID", &View::MapID),
           f("MapName", &View::MapName), f("Self", &View::Self), f("Stats", &View::Stats),
           f("Inventory", &View::Inventory), f("Selected", &View::Selected), f("Spells", &View::Spells),
           f("Spell", &View::Spell), f("Actors", &View::Actors), f("Far", &View::Far),
           f("Minimap", &View::Minimap), f("Console", &View::Console), f("Ext", &View::Ext),
           f("State", &View::State), f("Screen", &View::Screen), f("Area", &View::Area), f("Aim", &View::Aim),
           f("Cursor", &View::Cursor), f("Combat", &View::Combat), f("Panel", &View::Panel),
           f("Audio", &View::Audio), f("Ping", &View::Ping);
  }
};

}  // namespace tarvik::exchange
