// What a script engine gives back once a frame: the character's actions, channel messages for
// the server, console and log lines, sounds, minimap marks, the store when it changed and the
// scripts' draw list. An Output is always returned, also by an engine that is off, so that the
// client can index Claimed and Taken by the input's positions; Answers checks that an Output
// from elsewhere keeps that promise, and Clamp brings its ranged numbers into range.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/fields/fields.h"
#include "foundation/text/times.h"
#include "scripting/dmgui/draw.h"
#include "scripting/exchange/input.h"

namespace tarvik::exchange {

enum class ActionKind : uint8_t {
  Walk = 1,       // Heading: 1 north, 2 east, 3 south, 4 west
  Attack = 2,     //
  Select = 3,     // Slot
  Use = 4,        // Slot
  Equip = 5,      // Slot
  CastSpell = 6,  // Slot: the spell, from 0
  Target = 7,     // X, Y: a map tile
  Say = 8,        // Text: a line or a /command, as typed in the chat box
  PickUp = 9,     //
};

// Something the scripts ask the character to do. Fields a kind does not use are zero. The kind
// may hold any byte when the output came from elsewhere; unknown kinds do nothing.
struct Action {
  ActionKind Kind = ActionKind::Walk;
  int64_t Slot = 0;
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Heading = 0;
  std::string Text;
  friend bool operator==(const Action&, const Action&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Kind", &Action::Kind), f("Slot", &Action::Slot), f("X", &Action::X), f("Y", &Action::Y),
           f("Heading", &Action::Heading), f("Text", &Action::Text);
  }
};

struct Color {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 0;  // 255 when set
  friend bool operator==(const Color&, const Color&) = default;
  static constexpr auto Fields(auto& f) {
    return f("R", &Color::R), f("G", &Color::G), f("B", &Color::B), f("A", &Color::A);
  }
};

inline constexpr int64_t kMaxMarkerSize = 64;

// A minimap mark set by scripts.
struct Marker {
  int64_t X = 0;  // map tile
  int64_t Y = 0;
  std::string Image;  // a picture of the base drawn centred on the tile; empty for none
  exchange::Color Color;
  int64_t Size = 0;  // 0 to 64: the side in pixels of the square drawn when there is no picture
  friend bool operator==(const Marker&, const Marker&) = default;
  static constexpr auto Fields(auto& f) {
    return f("X", &Marker::X), f("Y", &Marker::Y), f("Image", &Marker::Image), f("Color", &Marker::Color),
           f("Size", &Marker::Size);
  }
};

inline constexpr int64_t kMaxVolume = 100;

// A change of sound settings: only the present fields change.
struct AudioSet {
  std::optional<bool> Music;
  std::optional<bool> Sounds;
  std::optional<bool> Ambient;
  std::optional<bool> Sound3D;
  std::optional<int64_t> MusicVolume;  // 0 to 100
  std::optional<int64_t> SoundVolume;
  friend bool operator==(const AudioSet&, const AudioSet&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Music", &AudioSet::Music, fields::kOmitEmpty),
           f("Sounds", &AudioSet::Sounds, fields::kOmitEmpty),
           f("Ambient", &AudioSet::Ambient, fields::kOmitEmpty),
           f("Sound3D", &AudioSet::Sound3D, fields::kOmitEmpty),
           f("MusicVolume", &AudioSet::MusicVolume, fields::kOmitEmpty),
           f("SoundVolume", &AudioSet::SoundVolume, fields::kOmitEmpty);
  }
  // The settings with the present fields applied.
  exchange::Audio Over(exchange::Audio audio) const;
};

struct Output {
  bool HideWorld = false;     // draw the scripts' interface instead of the world
  std::vector<bool> Claimed;  // per input event: a script command took it
  std::vector<Action> Actions;
  std::vector<Message> Send;
  std::vector<std::string> Console;  // lines in the scripts' colour
  std::vector<int64_t> Sounds;
  int64_t Music = 0;  // 0 for none
  std::optional<AudioSet> Audio;
  // The whole store, present exactly in a frame where it changed, also when it became empty.
  std::optional<std::map<std::string, std::string>> Store;
  std::vector<std::string> Reports;   // script errors, refusals and the engine's faults
  std::vector<std::string> Commands;  // words of the enabled script chat commands
  text::Duration Spent{};
  std::vector<dmgui::Draw> GUI;
  bool GUISet = false;           // GUI replaces the last draw list
  std::vector<bool> Taken;       // per input GUI event: the scripts' interface took it
  std::vector<std::string> Log;  // "kind: text"
  std::vector<Marker> Markers;
  bool MarkersSet = false;              // Markers replace the marks in force
  std::vector<std::string> CoreGuiOff;  // ascending
  std::vector<std::string> Presses;     // presses of the interface kit's controls, in order
  friend bool operator==(const Output&, const Output&) = default;
  static constexpr auto Fields(auto& f) {
    return f("HideWorld", &Output::HideWorld), f("Claimed", &Output::Claimed), f("Actions", &Output::Actions),
           f("Send", &Output::Send), f("Console", &Output::Console), f("Sounds", &Output::Sounds),
           f("Music", &Output::Music), f("Audio", &Output::Audio), f("Store", &Output::Store),
           f("Reports", &Output::Reports), f("Commands", &Output::Commands), f("Spent", &Output::Spent),
           f("GUI", &Output::GUI), f("GUISet", &Output::GUISet), f("Taken", &Output::Taken),
           f("Log", &Output::Log), f("Markers", &Output::Markers), f("MarkersSet", &Output::MarkersSet),
           f("CoreGuiOff", &Output::CoreGuiOff), f("Presses", &Output::Presses);
  }
};

// The answer of an engine that runs no script this frame: one false Claimed entry per event and
// one false Taken entry per GUI event, every other field empty.
Output Unanswered(const Input& in);
// Whether the output answers this input: as many Claimed entries as events and as many Taken
// entries as GUI events.
bool Answers(const Output& out, const Input& in);
// Brings ranged numbers into range: marker sizes to 0 to 64, volumes to 0 to 100.
void Clamp(Output& out);

}  // namespace tarvik::exchange
