// Where the game master is and what is near, as the frame loop sees it: the answer of the
// assistant's "donde_estoy", and the situation block, the short Spanish text about the place and
// the panel that goes with every message to the assistant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/request.h"
#include "game/clientcore/game.h"

namespace tarvik::studiomode {

inline constexpr size_t kNearMost = 12;    // things in a place
inline constexpr size_t kNearInBlock = 6;  // of them in the situation block
inline constexpr int64_t kNearTiles = 8;   // how far "near" reaches, in x and in y

// One thing near the game master.
struct Thing {
  std::string Kind;  // "criatura", "jugador", "objeto", or the server's own word
  int64_t Num = 0;
  std::string Name;
  int64_t X = 0, Y = 0, Amount = 0;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero;
    return f("tipo", &Thing::Kind), f("num", &Thing::Num, kOmitZero), f("nombre", &Thing::Name),
           f("x", &Thing::X), f("y", &Thing::Y), f("cantidad", &Thing::Amount, kOmitZero);
  }
};

struct Place {
  bool Studio = false;
  int64_t Map = 0;  // 0: not in the world
  std::string Name;
  int64_t X = 0, Y = 0;
  std::string Facing;
  bool Draft = false;
  std::string Tab, Looking;
  std::vector<Thing> Near;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty, fields::kOmitZero;
    return f("modo_estudio", &Place::Studio), f("mapa", &Place::Map),
           f("nombre_mapa", &Place::Name, kOmitZero), f("x", &Place::X), f("y", &Place::Y),
           f("mira", &Place::Facing, kOmitZero), f("borrador", &Place::Draft),
           f("pestana", &Place::Tab, kOmitZero), f("mirando", &Place::Looking, kOmitZero),
           f("cerca", &Place::Near, kOmitEmpty);
  }
};

// What the studio shows, for the place.
struct Showing {
  bool On = false, Draft = false;
  std::string_view Tab;
  std::string Looking;
};

// The panel's tab by its title; another tab by its key.
std::string TabTitle(std::string_view key);
// The place from the game: the game master's tile and the creatures and players near, nearest
// first, without the companion. No game, map or own character: the showing alone.
Place Here(const clientcore::Game* game, const Showing& showing);
// The server's things near, in its order, with the kinds in Spanish.
std::vector<Thing> FromServer(const std::vector<studio::Thing>& things);

// " (name)", or nothing for an empty name.
std::string Named(std::string_view name);
// "Lobo (criatura, 10 12)", or "una criatura (10 12)" without a name.
std::string NearText(const Thing& thing);
std::string Situation(const Place& place);

}  // namespace tarvik::studiomode
