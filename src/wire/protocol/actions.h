// The messages of what the player does (talking, commands, clicks, fighting, items, shops, the
// bank, server-driven windows) and of what the client shows of the character: statistics,
// inventory, skills, spell book, trainers, shops and windows. Slots, skills and spells are
// numbered from 0 in the order and sizes of the welcome's Schema.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/protocol/codec.h"

namespace tarvik::protocol {

// Chat modes. The client sends only the first three in Say; any unknown mode shows as speech.
enum ChatMode : uint8_t {
  kSpeak = 0,
  kShout = 1,
  kWhisper = 2,
  kDeadSpeech = 3,
  kBubbleOnly = 4,
  kBubbleOnlyToo = 6
};

// Aim and target kinds, with the words the client uses for them. kAimSpell is the client's own
// aiming of a spell and never travels.
inline constexpr uint8_t kAimProjectile = 1;
inline constexpr uint8_t kAimSpell = 100;
struct AimKindWord {
  uint8_t Kind;
  std::string_view Word;
};
inline constexpr AimKindWord kAimKindWords[] = {
    {1, "projectile"}, {2, "steal"}, {3, "tame"},  {4, "fish"},          {5, "chop"},
    {6, "mine"},       {7, "smelt"}, {8, "smith"}, {kAimSpell, "spell"},
};

// Slot number that stands for gold in Drop.
inline constexpr uint8_t kGoldSlot = 255;
// The Button and Row of a WindowAction that closes its window without a button.
inline constexpr uint8_t kNoButton = 255;
inline constexpr int32_t kNoRow = -1;
// Shop kinds: 0 closes the shop, 2 is the bank, other values are shops.
inline constexpr uint8_t kShopClosed = 0;
inline constexpr uint8_t kShopBank = 2;
// Window kind of the crafting window.
inline constexpr uint8_t kWindowCrafting = 1;

struct Say {
  static constexpr Op kOp = 7;
  uint8_t Mode = 0;
  std::string To;  // the whispered-to character; empty otherwise
  std::string Text;
  static constexpr auto Fields(auto& f) {
    return f("mode", &Say::Mode), f("to", &Say::To), f("text", &Say::Text);
  }
};

struct PickUp {
  static constexpr Op kOp = 9;
  static constexpr auto Fields(auto&) {}
};

struct Drop {
  static constexpr Op kOp = 10;
  uint8_t Slot = 0;  // kGoldSlot drops gold
  uint32_t Amount = 0;
  static constexpr auto Fields(auto& f) { return f("slot", &Drop::Slot), f("amount", &Drop::Amount); }
};

struct Equip {
  static constexpr Op kOp = 11;
  uint8_t Slot = 0;
  static constexpr auto Fields(auto& f) { return f("slot", &Equip::Slot); }
};

struct Use {
  static constexpr Op kOp = 12;
  uint8_t Slot = 0;
  bool Click = false;  // used by clicking it rather than by key
  static constexpr auto Fields(auto& f) { return f("slot", &Use::Slot), f("click", &Use::Click); }
};

struct Click {
  static constexpr Op kOp = 13;
  uint16_t X = 0;
  uint16_t Y = 0;
  static constexpr auto Fields(auto& f) { return f("x", &Click::X), f("y", &Click::Y); }
};

struct Action {
  static constexpr Op kOp = 14;
  uint16_t X = 0;
  uint16_t Y = 0;
  static constexpr auto Fields(auto& f) { return f("x", &Action::X), f("y", &Action::Y); }
};

struct Command {
  static constexpr Op kOp = 15;
  std::string Text;  // without the slash and the white space around it
  static constexpr auto Fields(auto& f) { return f("text", &Command::Text); }
};

struct Attack {
  static constexpr Op kOp = 16;
  static constexpr auto Fields(auto&) {}
};

struct Shoot {
  static constexpr Op kOp = 17;
  uint16_t X = 0;
  uint16_t Y = 0;
  static constexpr auto Fields(auto& f) { return f("x", &Shoot::X), f("y", &Shoot::Y); }
};

struct AssignSkills {
  static constexpr Op kOp = 18;
  Bytes Add;  // per skill, the points given to it
  static constexpr auto Fields(auto& f) { return f("add", &AssignSkills::Add); }
};

struct Train {
  static constexpr Op kOp = 19;
  uint8_t Index = 0;  // the place in the Creatures list
  static constexpr auto Fields(auto& f) { return f("index", &Train::Index); }
};

struct Cast {
  static constexpr Op kOp = 20;
  uint8_t Slot = 0;
  uint16_t X = 0;
  uint16_t Y = 0;
  static constexpr auto Fields(auto& f) { return f("slot", &Cast::Slot), f("x", &Cast::X), f("y", &Cast::Y); }
};

struct SpellInfo {
  static constexpr Op kOp = 21;
  uint8_t Slot = 0;
  static constexpr auto Fields(auto& f) { return f("slot", &SpellInfo::Slot); }
};

struct MoveSpell {
  static constexpr Op kOp = 22;
  uint8_t Slot = 0;
  bool Up = false;  // towards slot 0
  static constexpr auto Fields(auto& f) { return f("slot", &MoveSpell::Slot), f("up", &MoveSpell::Up); }
};

struct TargetSkill {
  static constexpr Op kOp = 23;
  uint8_t Kind = 0;  // 2 to 8
  uint16_t X = 0;
  uint16_t Y = 0;
  static constexpr auto Fields(auto& f) {
    return f("kind", &TargetSkill::Kind), f("x", &TargetSkill::X), f("y", &TargetSkill::Y);
  }
};

struct Buy {
  static constexpr Op kOp = 24;
  uint8_t Slot = 0;
  uint32_t Amount = 0;
  static constexpr auto Fields(auto& f) { return f("slot", &Buy::Slot), f("amount", &Buy::Amount); }
};

struct Sell {
  static constexpr Op kOp = 25;
  uint8_t Slot = 0;
  uint32_t Amount = 0;
  static constexpr auto Fields(auto& f) { return f("slot", &Sell::Slot), f("amount", &Sell::Amount); }
};

struct Deposit {
  static constexpr Op kOp = 26;
  uint8_t Slot = 0;
  uint32_t Amount = 0;
  static constexpr auto Fields(auto& f) { return f("slot", &Deposit::Slot), f("amount", &Deposit::Amount); }
};

struct Withdraw {
  static constexpr Op kOp = 27;
  uint8_t Slot = 0;
  uint32_t Amount = 0;
  static constexpr auto Fields(auto& f) { return f("slot", &Withdraw::Slot), f("amount", &Withdraw::Amount); }
};

struct CloseShop {
  static constexpr Op kOp = 28;
  static constexpr auto Fields(auto&) {}
};

struct WindowAction {
  static constexpr Op kOp = 29;
  uint8_t Kind = 0;
  uint8_t Button = 0;               // its place in Buttons; kNoButton when closed without one
  int32_t Row = 0;                  // the Key of the chosen row, or kNoRow
  std::vector<std::string> Values;  // the fields' current texts in order
  static constexpr auto Fields(auto& f) {
    return f("kind", &WindowAction::Kind), f("button", &WindowAction::Button), f("row", &WindowAction::Row),
           f("values", &WindowAction::Values);
  }
};

struct CombatMode {
  static constexpr Op kOp = 38;
  bool On = false;
  static constexpr auto Fields(auto& f) { return f("on", &CombatMode::On); }
};

struct Chat {
  static constexpr Op kOp = 138;
  uint32_t ID = 0;   // the speaking actor
  uint8_t Mode = 0;  // ChatMode
  std::string From;
  std::string Text;
  static constexpr auto Fields(auto& f) {
    return f("id", &Chat::ID), f("mode", &Chat::Mode), f("from", &Chat::From), f("text", &Chat::Text);
  }
};

struct Notice {
  static constexpr Op kOp = 139;
  std::string Key;  // names the text: "{n}" stands for Name, "{a}" for A, "{b}" for B
  std::string Name;
  int32_t A = 0;
  int32_t B = 0;         // 1 to 6 name the body part of a hit
  uint32_t Speaker = 0;  // the actor over whom the text also shows
  static constexpr auto Fields(auto& f) {
    return f("key", &Notice::Key), f("name", &Notice::Name), f("a", &Notice::A), f("b", &Notice::B),
           f("speaker", &Notice::Speaker);
  }
};

// The body part that a Notice's B names, or empty.
std::string_view BodyPart(int32_t b);
// The built-in text of a notice key, for games whose texts lack it.
std::optional<std::string_view> BuiltinNoticeText(std::string_view key);
// The text with "{n}", "{a}" and "{b}" replaced by the notice's Name, A and B.
std::string FillNotice(std::string_view text, const Notice& notice);

struct Gauge {
  int32_t Cur = 0;
  int32_t Max = 0;
  friend bool operator==(const Gauge&, const Gauge&) = default;
  static constexpr auto Fields(auto& f) { return f("cur", &Gauge::Cur), f("max", &Gauge::Max); }
};

struct Stats {
  static constexpr Op kOp = 140;
  Gauge Health;
  Gauge Mana;
  Gauge Stamina;
  Gauge Hunger;
  Gauge Thirst;
  int32_t Gold = 0;
  int32_t Exp = 0;
  int32_t NextLevel = 0;
  uint8_t Level = 0;
  uint8_t Strength = 0;
  uint8_t Agility = 0;
  friend bool operator==(const Stats&, const Stats&) = default;
  static constexpr auto Fields(auto& f) {
    return f("health", &Stats::Health), f("mana", &Stats::Mana), f("stamina", &Stats::Stamina),
           f("hunger", &Stats::Hunger), f("thirst", &Stats::Thirst), f("gold", &Stats::Gold),
           f("exp", &Stats::Exp), f("next_level", &Stats::NextLevel), f("level", &Stats::Level),
           f("strength", &Stats::Strength), f("agility", &Stats::Agility);
  }
};

struct ItemSlot {
  uint8_t Slot = 0;
  uint16_t Item = 0;  // 0: an empty slot
  uint16_t Amount = 0;
  bool Equipped = false;
  uint32_t Graphic = 0;
  std::string Name;
  friend bool operator==(const ItemSlot&, const ItemSlot&) = default;
  static constexpr auto Fields(auto& f) {
    return f("slot", &ItemSlot::Slot), f("item", &ItemSlot::Item), f("amount", &ItemSlot::Amount),
           f("equipped", &ItemSlot::Equipped), f("graphic", &ItemSlot::Graphic), f("name", &ItemSlot::Name);
  }
};

struct Inventory {
  static constexpr Op kOp = 141;
  std::vector<ItemSlot> Slots;  // the slots that change
  static constexpr auto Fields(auto& f) { return f("slots", &Inventory::Slots); }
};

struct Aim {
  static constexpr Op kOp = 147;
  uint8_t Kind = 0;
  static constexpr auto Fields(auto& f) { return f("kind", &Aim::Kind); }
};

struct Skills {
  static constexpr Op kOp = 152;
  Bytes Values;         // one byte per skill in the schema's order
  uint16_t Points = 0;  // free skill points
  static constexpr auto Fields(auto& f) { return f("values", &Skills::Values), f("points", &Skills::Points); }
};

struct Creatures {
  static constexpr Op kOp = 153;
  std::vector<std::string> Names;
  static constexpr auto Fields(auto& f) { return f("names", &Creatures::Names); }
};

struct SpellEntry {
  uint8_t Slot = 0;
  std::string Name;
  static constexpr auto Fields(auto& f) { return f("slot", &SpellEntry::Slot), f("name", &SpellEntry::Name); }
};

struct Spells {
  static constexpr Op kOp = 154;
  std::vector<SpellEntry> List;  // the whole book; unlisted slots are empty
  static constexpr auto Fields(auto& f) { return f("list", &Spells::List); }
};

struct SpellDetails {
  static constexpr Op kOp = 155;
  std::string Name;
  std::string Description;
  uint16_t MinSkill = 0;
  uint16_t Mana = 0;
  uint16_t Stamina = 0;
  static constexpr auto Fields(auto& f) {
    return f("name", &SpellDetails::Name), f("description", &SpellDetails::Description),
           f("min_skill", &SpellDetails::MinSkill), f("mana", &SpellDetails::Mana),
           f("stamina", &SpellDetails::Stamina);
  }
};

struct ShopSlot {
  uint8_t Slot = 0;
  uint16_t Item = 0;
  uint16_t Amount = 0;
  int32_t Price = 0;
  uint32_t Graphic = 0;
  std::string Name;
  static constexpr auto Fields(auto& f) {
    return f("slot", &ShopSlot::Slot), f("item", &ShopSlot::Item), f("amount", &ShopSlot::Amount),
           f("price", &ShopSlot::Price), f("graphic", &ShopSlot::Graphic), f("name", &ShopSlot::Name);
  }
};

struct Shop {
  static constexpr Op kOp = 156;
  uint8_t Kind = 0;
  std::vector<ShopSlot> Slots;
  std::string Currency;  // empty: the client's own word for gold
  static constexpr auto Fields(auto& f) {
    return f("kind", &Shop::Kind), f("slots", &Shop::Slots), f("currency", &Shop::Currency);
  }
};

// The text form of a shop, field by field; an empty currency is left out.
std::string Format(const Shop& shop);

struct WindowRow {
  int32_t Key = 0;  // what the server knows the row by
  std::string Text;
  uint16_t Icon = 0;
  static constexpr auto Fields(auto& f) {
    return f("key", &WindowRow::Key), f("text", &WindowRow::Text), f("icon", &WindowRow::Icon);
  }
};

struct WindowField {
  std::string Label;
  std::string Value;  // the initial value
  uint16_t Max = 0;   // the most characters the player may type; also caps a number field
  static constexpr auto Fields(auto& f) {
    return f("label", &WindowField::Label), f("value", &WindowField::Value), f("max", &WindowField::Max);
  }
};

struct Window {
  static constexpr Op kOp = 157;
  uint8_t Kind = 0;
  bool Closed = false;  // closes the open window of this kind instead
  std::string Title;
  std::vector<std::string> Lines;
  std::vector<WindowRow> Rows;
  std::vector<WindowField> Inputs;  // the input fields
  std::vector<std::string> Buttons;
  static constexpr auto Fields(auto& f) {
    return f("kind", &Window::Kind), f("closed", &Window::Closed), f("title", &Window::Title),
           f("lines", &Window::Lines), f("rows", &Window::Rows), f("fields", &Window::Inputs),
           f("buttons", &Window::Buttons);
  }
};

}  // namespace tarvik::protocol
