// The messages that keep the client's picture of the world: the player's walking and position,
// the map shown, actors in view and far away, tiles, items on the ground, sounds, music, zones,
// weather, daylight, state flags, effects, projectiles, hit numbers and particle emissions.
// Tiles are 1-based; headings are 1 north, 2 east, 3 south, 4 west (any other byte reads as 3).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/protocol/codec.h"

namespace tarvik::protocol {

// How an actor looks: 13 bytes on the wire.
struct Look {
  uint16_t Body = 0;
  uint16_t Head = 0;
  uint16_t Helmet = 0;
  uint16_t Weapon = 0;
  uint16_t Shield = 0;
  uint8_t Flags = 0;  // LookFlag bits
  uint16_t Aura = 0;
  static constexpr auto Fields(auto& f) {
    return f("body", &Look::Body), f("head", &Look::Head), f("helmet", &Look::Helmet),
           f("weapon", &Look::Weapon), f("shield", &Look::Shield), f("flags", &Look::Flags),
           f("aura", &Look::Aura);
  }
};

// The bits of Look's Flags. FarActor's Flags use kCriminal and kCreature (kCreature wins;
// neither means a citizen).
enum LookFlag : uint8_t {
  kLookCriminal = 1,
  kLookHidden = 2,  // drawn fully transparent
  kLookDead = 4,
  kLookCreature = 8,
  kLookFixedStepSound = 16,
  kLookFaint = 32,         // while hidden, still shows faintly now and then
  kLookAuraParticle = 64,  // Aura names a particle system, not an animated effect
  kLookMayWarp = 128,
};

// The bits of State's Flags; bit 128 and bits from 1024 up mean nothing.
enum StateFlag : uint16_t {
  kStateDead = 1,
  kStateSailing = 2,
  kStateResting = 4,
  kStateParalyzed = 8,
  kStateMeditating = 16,
  kStateBlind = 32,
  kStateStupid = 64,
  kStatePoisoned = 256,
  kStateHidden = 512,
};

// The names under which spectators see the state flags, in bit order.
struct StateFlagName {
  StateFlag Flag;
  std::string_view Name;
};
inline constexpr StateFlagName kStateFlagNames[] = {
    {kStateDead, "dead"},           {kStateSailing, "sailing"},       {kStateResting, "resting"},
    {kStateParalyzed, "paralyzed"}, {kStateMeditating, "meditating"}, {kStateBlind, "blind"},
    {kStateStupid, "stupid"},       {kStatePoisoned, "poisoned"},     {kStateHidden, "hidden"},
};

struct Move {
  static constexpr Op kOp = 5;
  uint8_t Heading = 0;
  static constexpr auto Fields(auto& f) { return f("heading", &Move::Heading); }
};

struct Turn {
  static constexpr Op kOp = 6;
  uint8_t Heading = 0;
  static constexpr auto Fields(auto& f) { return f("heading", &Turn::Heading); }
};

struct ChangeMap {
  static constexpr Op kOp = 132;
  uint16_t Map = 0;
  uint16_t X = 0;
  uint16_t Y = 0;
  uint8_t Heading = 0;
  std::string Name;
  uint16_t Music = 0;
  static constexpr auto Fields(auto& f) {
    return f("map", &ChangeMap::Map), f("x", &ChangeMap::X), f("y", &ChangeMap::Y),
           f("heading", &ChangeMap::Heading), f("name", &ChangeMap::Name), f("music", &ChangeMap::Music);
  }
};

struct Spawn {
  static constexpr Op kOp = 133;
  uint32_t ID = 0;
  std::string Name;
  uint16_t X = 0;
  uint16_t Y = 0;
  uint8_t Heading = 0;
  protocol::Look Look;
  std::string Guild;
  static constexpr auto Fields(auto& f) {
    return f("id", &Spawn::ID), f("name", &Spawn::Name), f("x", &Spawn::X), f("y", &Spawn::Y),
           f("heading", &Spawn::Heading), f("look", &Spawn::Look), f("guild", &Spawn::Guild);
  }
};

struct Despawn {
  static constexpr Op kOp = 134;
  uint32_t ID = 0;
  static constexpr auto Fields(auto& f) { return f("id", &Despawn::ID); }
};

struct CharacterMove {
  static constexpr Op kOp = 135;
  uint32_t ID = 0;
  uint16_t X = 0;
  uint16_t Y = 0;
  static constexpr auto Fields(auto& f) {
    return f("id", &CharacterMove::ID), f("x", &CharacterMove::X), f("y", &CharacterMove::Y);
  }
};

struct CharacterLook {
  static constexpr Op kOp = 136;
  uint32_t ID = 0;
  uint8_t Heading = 0;
  protocol::Look Look;
  static constexpr auto Fields(auto& f) {
    return f("id", &CharacterLook::ID), f("heading", &CharacterLook::Heading),
           f("look", &CharacterLook::Look);
  }
};

struct Position {
  static constexpr Op kOp = 137;
  uint16_t X = 0;
  uint16_t Y = 0;
  uint8_t Heading = 0;
  static constexpr auto Fields(auto& f) {
    return f("x", &Position::X), f("y", &Position::Y), f("heading", &Position::Heading);
  }
};

struct GroundItem {
  uint16_t X = 0;
  uint16_t Y = 0;
  uint32_t Graphic = 0;  // 0: the tile's item is gone
  bool Campfire = false;
  uint16_t Particle = 0;  // 0: none
  static constexpr auto Fields(auto& f) {
    return f("x", &GroundItem::X), f("y", &GroundItem::Y), f("graphic", &GroundItem::Graphic),
           f("campfire", &GroundItem::Campfire), f("particle", &GroundItem::Particle);
  }
};

struct Ground {
  static constexpr Op kOp = 143;
  std::vector<GroundItem> Items;
  static constexpr auto Fields(auto& f) { return f("items", &Ground::Items); }
};

struct TileState {
  uint16_t X = 0;
  uint16_t Y = 0;
  bool Blocked = false;
  static constexpr auto Fields(auto& f) {
    return f("x", &TileState::X), f("y", &TileState::Y), f("blocked", &TileState::Blocked);
  }
};

struct Tiles {
  static constexpr Op kOp = 144;
  std::vector<TileState> Tiles;
  static constexpr auto Fields(auto& f) { return f("tiles", &Tiles::Tiles); }
};

struct Sound {
  static constexpr Op kOp = 145;
  uint16_t ID = 0;  // see the kSound masks
  uint16_t X = 0;
  uint16_t Y = 0;
  static constexpr auto Fields(auto& f) { return f("id", &Sound::ID), f("x", &Sound::X), f("y", &Sound::Y); }
};

// Sound's ID: the low 14 bits are the sound's number; an ambient sound (bit 15) plays only while
// the rain state equals bit 14.
inline constexpr uint16_t kSoundNumber = 0x3FFF;
inline constexpr uint16_t kSoundRaining = 1u << 14;
inline constexpr uint16_t kSoundAmbient = 1u << 15;

struct Sign {
  static constexpr Op kOp = 146;
  std::string Text;
  uint32_t Graphic = 0;
  static constexpr auto Fields(auto& f) { return f("text", &Sign::Text), f("graphic", &Sign::Graphic); }
};

struct State {
  static constexpr Op kOp = 148;
  uint16_t Flags = 0;  // StateFlag bits
  static constexpr auto Fields(auto& f) { return f("flags", &State::Flags); }
};

struct Rain {
  static constexpr Op kOp = 150;
  bool On = false;
  uint16_t Particle = 0;  // the particle system that draws the rain; 0 none
  static constexpr auto Fields(auto& f) { return f("on", &Rain::On), f("particle", &Rain::Particle); }
};

struct Effect {
  static constexpr Op kOp = 151;
  uint32_t ID = 0;
  uint16_t FX = 0;     // 0 ends the effect
  uint16_t Loops = 0;  // kEffectForever or more: until replaced
  static constexpr auto Fields(auto& f) {
    return f("id", &Effect::ID), f("fx", &Effect::FX), f("loops", &Effect::Loops);
  }
};

inline constexpr uint16_t kEffectForever = 999;

struct CharacterTag {
  static constexpr Op kOp = 158;
  uint32_t ID = 0;
  std::string Guild;
  static constexpr auto Fields(auto& f) {
    return f("id", &CharacterTag::ID), f("guild", &CharacterTag::Guild);
  }
};

struct Music {
  static constexpr Op kOp = 160;
  uint16_t ID = 0;
  static constexpr auto Fields(auto& f) { return f("id", &Music::ID); }
};

struct Projectile {
  static constexpr Op kOp = 167;
  uint32_t From = 0;
  uint32_t To = 0;
  uint32_t Graphic = 0;
  static constexpr auto Fields(auto& f) {
    return f("from", &Projectile::From), f("to", &Projectile::To), f("graphic", &Projectile::Graphic);
  }
};

struct Damage {
  static constexpr Op kOp = 168;
  uint32_t ID = 0;
  uint32_t Amount = 0;
  uint8_t Kind = 0;  // how the number is shown
  static constexpr auto Fields(auto& f) {
    return f("id", &Damage::ID), f("amount", &Damage::Amount), f("kind", &Damage::Kind);
  }
};

struct Daylight {
  static constexpr Op kOp = 169;
  uint8_t Darkness = 0;  // 0 is full daylight
  static constexpr auto Fields(auto& f) { return f("darkness", &Daylight::Darkness); }
};

struct CharacterSpeed {
  static constexpr Op kOp = 171;
  uint32_t ID = 0;
  uint16_t Permille = 0;  // of the map's normal walking speed
  static constexpr auto Fields(auto& f) {
    return f("id", &CharacterSpeed::ID), f("permille", &CharacterSpeed::Permille);
  }
};

struct CharacterParticle {
  static constexpr Op kOp = 172;
  uint32_t ID = 0;
  uint16_t Particle = 0;
  int32_t Life = 0;  // 0 takes the system's own life
  bool Remove = false;
  static constexpr auto Fields(auto& f) {
    return f("id", &CharacterParticle::ID), f("particle", &CharacterParticle::Particle),
           f("life", &CharacterParticle::Life), f("remove", &CharacterParticle::Remove);
  }
};

struct GroundParticle {
  static constexpr Op kOp = 173;
  uint16_t X = 0;
  uint16_t Y = 0;
  uint16_t Particle = 0;
  int32_t Life = 0;
  bool Remove = false;
  static constexpr auto Fields(auto& f) {
    return f("x", &GroundParticle::X), f("y", &GroundParticle::Y), f("particle", &GroundParticle::Particle),
           f("life", &GroundParticle::Life), f("remove", &GroundParticle::Remove);
  }
};

struct Zone {
  static constexpr Op kOp = 174;
  std::string Name;
  uint16_t Music = 0;  // 0 keeps the current music
  static constexpr auto Fields(auto& f) { return f("name", &Zone::Name), f("music", &Zone::Music); }
};

struct CharacterAttrs {
  static constexpr Op kOp = 177;
  uint32_t ID = 0;
  Bytes Data;  // one script value (a table of attributes); empty: none
  static constexpr auto Fields(auto& f) {
    return f("id", &CharacterAttrs::ID), f("data", &CharacterAttrs::Data);
  }
};

struct FarActor {
  uint32_t ID = 0;
  uint16_t X = 0;
  uint16_t Y = 0;
  uint8_t Flags = 0;  // kLookCriminal, kLookCreature
  Bytes Data;
  static constexpr auto Fields(auto& f) {
    return f("id", &FarActor::ID), f("x", &FarActor::X), f("y", &FarActor::Y), f("flags", &FarActor::Flags),
           f("data", &FarActor::Data);
  }
};

struct FarActors {
  static constexpr Op kOp = 178;
  std::vector<FarActor> Actors;
  static constexpr auto Fields(auto& f) { return f("actors", &FarActors::Actors); }
};

struct FarMove {
  uint32_t ID = 0;
  uint16_t X = 0;
  uint16_t Y = 0;
  static constexpr auto Fields(auto& f) {
    return f("id", &FarMove::ID), f("x", &FarMove::X), f("y", &FarMove::Y);
  }
};

struct FarMoves {
  static constexpr Op kOp = 179;
  std::vector<FarMove> Moves;
  static constexpr auto Fields(auto& f) { return f("moves", &FarMoves::Moves); }
};

struct FarGone {
  static constexpr Op kOp = 180;
  std::vector<uint32_t> IDs;
  static constexpr auto Fields(auto& f) { return f("ids", &FarGone::IDs); }
};

struct MapTile {
  uint16_t X = 0;
  uint16_t Y = 0;
  bool Blocked = false;
  uint8_t Sides = 0;  // the blocked-entry sides
  uint8_t Trigger = 0;
  std::vector<uint32_t> Layers;  // up to 6; a shorter list leaves the other layers 0
  static constexpr auto Fields(auto& f) {
    return f("x", &MapTile::X), f("y", &MapTile::Y), f("blocked", &MapTile::Blocked),
           f("sides", &MapTile::Sides), f("trigger", &MapTile::Trigger), f("layers", &MapTile::Layers);
  }
};

struct MapTiles {
  static constexpr Op kOp = 182;
  uint16_t Map = 0;  // ignored unless it is the map shown
  std::vector<MapTile> Tiles;
  static constexpr auto Fields(auto& f) { return f("map", &MapTiles::Map), f("tiles", &MapTiles::Tiles); }
};

}  // namespace tarvik::protocol
