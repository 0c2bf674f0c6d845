// The messages that open, keep and close a session: the greeting and the welcome with the
// character schema and the action pacing, signing in, choosing, creating and deleting
// characters, the keep-alive, refusals, the end of a session and the hand-over across a server
// restart. Opcodes below 128 are sent by the client, the others by the server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/protocol/codec.h"

namespace tarvik::protocol {

// The protocol version this client speaks in Hello.
inline constexpr uint16_t kProtocolVersion = 16;

struct Hello {
  static constexpr Op kOp = 1;
  uint16_t Version = 0;
  std::string Base;                // the identity of the mod stack the game was opened from
  std::string Hash;                // that stack's content hash
  std::vector<std::string> Langs;  // the client's language, then "+resume"
  static constexpr auto Fields(auto& f) {
    return f("version", &Hello::Version), f("base", &Hello::Base), f("hash", &Hello::Hash),
           f("langs", &Hello::Langs);
  }
};

struct Login {
  static constexpr Op kOp = 2;
  std::string Name;
  static constexpr auto Fields(auto& f) { return f("name", &Login::Name); }
};

struct RollDice {
  static constexpr Op kOp = 3;
  static constexpr auto Fields(auto&) {}
};

struct CreateCharacter {
  static constexpr Op kOp = 4;
  std::string Name;
  uint8_t Class = 0;  // places, from 0, in the welcome's Schema lists
  uint8_t Race = 0;
  uint8_t Gender = 0;
  uint8_t Home = 0;
  Bytes Skills;  // one byte per skill of the schema: the points given to it
  static constexpr auto Fields(auto& f) {
    return f("name", &CreateCharacter::Name), f("class", &CreateCharacter::Class),
           f("race", &CreateCharacter::Race), f("gender", &CreateCharacter::Gender),
           f("home", &CreateCharacter::Home), f("skills", &CreateCharacter::Skills);
  }
};

struct Ping {
  static constexpr Op kOp = 8;
  uint32_t Seq = 0;
  static constexpr auto Fields(auto& f) { return f("seq", &Ping::Seq); }
};

struct DeleteCharacter {
  static constexpr Op kOp = 31;
  std::string Name;
  static constexpr auto Fields(auto& f) { return f("name", &DeleteCharacter::Name); }
};

struct Authenticate {
  static constexpr Op kOp = 35;
  Bytes Token;  // the one-time ticket text as bytes
  static constexpr auto Fields(auto& f) { return f("token", &Authenticate::Token); }
};

struct Resume {
  static constexpr Op kOp = 40;
  Bytes Token;  // the token of an earlier Restarting
  static constexpr auto Fields(auto& f) { return f("token", &Resume::Token); }
};

// The character schema as the welcome carries it. A class or home that cannot be chosen at
// creation travels as an empty text, so that the places of the others stay.
struct Schema {
  std::vector<std::string> Classes;
  std::vector<std::string> Races;
  std::vector<std::string> Genders;
  std::vector<std::string> Homes;
  std::vector<std::string> Skills;  // their order numbers the skills everywhere on the wire
  uint16_t SkillPoints = 0;
  uint16_t MaxSkill = 0;
  uint16_t Inventory = 0;
  uint16_t Bank = 0;
  uint16_t Spells = 0;
  static constexpr auto Fields(auto& f) {
    return f("classes", &Schema::Classes), f("races", &Schema::Races), f("genders", &Schema::Genders),
           f("homes", &Schema::Homes), f("skills", &Schema::Skills), f("skill_points", &Schema::SkillPoints),
           f("max_skill", &Schema::MaxSkill), f("inventory", &Schema::Inventory), f("bank", &Schema::Bank),
           f("spells", &Schema::Spells);
  }
};

// The action pacing: intervals in milliseconds, 0 to 60000.
struct Pace {
  uint16_t Attack = 0;
  uint16_t Spell = 0;
  uint16_t Use = 0;
  uint16_t Arrow = 0;
  uint16_t AttackAfterSpell = 0;
  uint16_t AttackAfterArrow = 0;
  uint16_t SpellAfterAttack = 0;
  uint16_t SpellAfterArrow = 0;
  uint16_t ArrowAfterAttack = 0;
  uint16_t ArrowAfterSpell = 0;
  uint16_t ComboAttackAfterSpell = 0;
  uint16_t ComboAttackLeast = 0;
  uint16_t ComboSpellAfterAttack = 0;
  uint16_t ComboSpellLeast = 0;
  uint16_t CombatClock = 0;
  uint16_t UseKey = 0;
  uint16_t UseClick = 0;
  uint16_t UseClock = 0;
  static constexpr auto Fields(auto& f) {
    return f("attack", &Pace::Attack), f("spell", &Pace::Spell), f("use", &Pace::Use),
           f("arrow", &Pace::Arrow), f("attack_after_spell", &Pace::AttackAfterSpell),
           f("attack_after_arrow", &Pace::AttackAfterArrow), f("spell_after_attack", &Pace::SpellAfterAttack),
           f("spell_after_arrow", &Pace::SpellAfterArrow), f("arrow_after_attack", &Pace::ArrowAfterAttack),
           f("arrow_after_spell", &Pace::ArrowAfterSpell),
           f("combo_attack_after_spell", &Pace::ComboAttackAfterSpell),
           f("combo_attack_least", &Pace::ComboAttackLeast),
           f("combo_spell_after_attack", &Pace::ComboSpellAfterAttack),
           f("combo_spell_least", &Pace::ComboSpellLeast), f("combat_clock", &Pace::CombatClock),
           f("use_key", &Pace::UseKey), f("use_click", &Pace::UseClick), f("use_clock", &Pace::UseClock);
  }
};

struct Welcome {
  static constexpr Op kOp = 128;
  std::string Base;  // the base the server runs; kept, never acted on
  protocol::Schema Schema;
  std::string ServerID;  // the server's identity in the directory of servers
  Bytes ServerKey;       // its Ed25519 public key, 32 bytes
  Bytes Proof;           // its signature over its own TLS certificate's fingerprint, 64 bytes
  protocol::Pace Pace;
  static constexpr auto Fields(auto& f) {
    return f("base", &Welcome::Base), f("schema", &Welcome::Schema), f("server_id", &Welcome::ServerID),
           f("server_key", &Welcome::ServerKey), f("proof", &Welcome::Proof), f("pace", &Welcome::Pace);
  }
};

struct Failure {
  static constexpr Op kOp = 129;
  uint8_t Code = 0;  // the server's refusal code
  static constexpr auto Fields(auto& f) { return f("code", &Failure::Code); }
};

struct Dice {
  static constexpr Op kOp = 130;
  uint8_t Strength = 0;
  uint8_t Agility = 0;
  uint8_t Intelligence = 0;
  uint8_t Charisma = 0;
  uint8_t Constitution = 0;
  static constexpr auto Fields(auto& f) {
    return f("strength", &Dice::Strength), f("agility", &Dice::Agility),
           f("intelligence", &Dice::Intelligence), f("charisma", &Dice::Charisma),
           f("constitution", &Dice::Constitution);
  }
};

struct EnterWorld {
  static constexpr Op kOp = 131;
  uint32_t ID = 0;  // the actor number of the player's own character
  static constexpr auto Fields(auto& f) { return f("id", &EnterWorld::ID); }
};

struct Pong {
  static constexpr Op kOp = 142;
  uint32_t Seq = 0;
  static constexpr auto Fields(auto& f) { return f("seq", &Pong::Seq); }
};

struct Bye {
  static constexpr Op kOp = 149;
  static constexpr auto Fields(auto&) {}
};

struct Deleted {
  static constexpr Op kOp = 159;
  static constexpr auto Fields(auto&) {}
};

struct Account {
  static constexpr Op kOp = 166;
  std::string Name;
  std::vector<std::string> Characters;  // the account's characters on this server
  static constexpr auto Fields(auto& f) {
    return f("name", &Account::Name), f("characters", &Account::Characters);
  }
};

struct Restarting {
  static constexpr Op kOp = 176;
  Bytes Token;          // the key to come back with in Resume
  uint16_t Window = 0;  // seconds during which the token is accepted; 0 stands for 300
  std::string Reason;
  static constexpr auto Fields(auto& f) {
    return f("token", &Restarting::Token), f("window", &Restarting::Window), f("reason", &Restarting::Reason);
  }
};

// The seconds a Restarting gives the player to come back.
inline constexpr uint32_t ResumeWindowSeconds(const Restarting& restarting) {
  return restarting.Window == 0 ? 300 : restarting.Window;
}

}  // namespace tarvik::protocol
