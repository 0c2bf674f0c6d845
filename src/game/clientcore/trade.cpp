/*
 * Turns what the player does in shops, with spells, with a pending aim and in server dialogs into
 * protocol messages, returning none when the local state rules the act out. Trades leave the
 * inventory untouched here; only the request is built. A cast takes two steps: AimChosenSpell sets
 * the aim, and targeted later combines that aim with a tile. Paced acts go through the shared
 * clock, which a successful try also books.
 */
#include <algorithm>
#include <limits>

#include "game/clientcore/game.h"

namespace tarvik::clientcore {
namespace {

constexpr uint8_t kBank = 2;
constexpr uint8_t kAimShot = 1;
constexpr uint8_t kAimFirstSkill = 2;
constexpr uint8_t kAimLastSkill = 8;
constexpr int64_t kSpendAhead = 250;  // ms

// Caps only the upper end; a negative count would wrap in the cast, so Take and Give reject
// amounts of 0 or less first.
uint32_t AmountOf(int64_t n) { return static_cast<uint32_t>(std::min<int64_t>(n, UINT32_MAX)); }

}  // namespace

// Matches the entry's own slot number, not its place in the list, since a shop may list slot 4
// alone. The pointer leads into the current shop's slots and must not outlive them.
const protocol::ShopSlot* Game::ShopEntry(int64_t slot) const {
  if (!Shop) return nullptr;
  const auto found = std::ranges::find_if(Shop->Slots, [&](const auto& s) { return s.Slot == slot; });
  return found == Shop->Slots.end() ? nullptr : &*found;
}

std::optional<protocol::Message> Game::Take(int64_t slot, int64_t amount) const {
  const protocol::ShopSlot* entry = ShopEntry(slot);
  if (!entry || amount <= 0) return std::nullopt;
  if (Shop->Kind == kBank)
    return protocol::Message(protocol::Withdraw{.Slot = entry->Slot, .Amount = AmountOf(amount)});
  return protocol::Message(protocol::Buy{.Slot = entry->Slot, .Amount = AmountOf(amount)});
}

std::optional<protocol::Message> Game::Give(int64_t amount) const {
  if (Selected < 0 || Selected >= static_cast<int64_t>(Inventory.size()) || Inventory[Selected].Item == 0)
    return std::nullopt;
  if (!Shop || amount <= 0) return std::nullopt;
  // The server fills slots by byte numbers, so a slot that holds an item fits a byte.
  const auto slot = static_cast<uint8_t>(Selected);
  if (Shop->Kind == kBank)
    return protocol::Message(protocol::Deposit{.Slot = slot, .Amount = AmountOf(amount)});
  return protocol::Message(protocol::Sell{.Slot = slot, .Amount = AmountOf(amount)});
}

bool Game::SpellChosen() const {
  // An empty name marks an empty slot. The range is checked first, because Spell indexes the list
  // directly.
  return Spell >= 0 && Spell < static_cast<int64_t>(Spells.size()) && !Spells[Spell].empty();
}

std::string Game::SpellName(int64_t slot) const {
  return slot >= 0 && slot < static_cast<int64_t>(Spells.size()) ? Spells[slot] : std::string();
}

void Game::AimChosenSpell() {
  if (!SpellChosen()) {
    Console.Write(Tone::Info, "¡Primero selecciona el hechizo que quieres lanzar!");
  } else if (Is(kDead)) {
    Console.Write(Tone::Info, "¡¡Estas muerto!!.");
  } else {
    Aim = kAimSpell;
    Console.Write(Tone::Info, "Haz click sobre el objetivo...");
  }
}

std::optional<protocol::Message> Game::AskSpellInfo() const {
  if (!SpellChosen() || Spell > UINT8_MAX) return std::nullopt;
  return protocol::Message(protocol::SpellInfo{.Slot = static_cast<uint8_t>(Spell)});
}

// The names stay where they are: the server answers with the new list.
std::optional<protocol::Message> Game::MoveChosenSpell(bool up) {
  if (!SpellChosen() || Spell > UINT8_MAX) return std::nullopt;
  const int64_t next = up ? Spell - 1 : Spell + 1;
  if (next < 0 || next >= static_cast<int64_t>(Spells.size())) return std::nullopt;
  const auto old = static_cast<uint8_t>(Spell);
  // The selection follows the spell to its new place at once: moving slot 3 down sends slot 3 and
  // leaves 4 selected.
  Spell = next;
  return protocol::Message(protocol::MoveSpell{.Slot = old, .Up = up});
}

world::Heading Game::Stagger(world::Heading heading, int64_t random) const {
  if (!Is(kStupid)) return heading;
  // The remainder of a negative number can be negative, so 4 is added before the second remainder.
  // For -1 this gives 3, then heading 4; results stay within 1 to 4.
  return static_cast<world::Heading>((random % 4 + 4) % 4 + 1);
}

std::optional<protocol::Message> Game::targeted(uint8_t aim, Tile tile) {
  const auto x = static_cast<uint16_t>(tile.X), y = static_cast<uint16_t>(tile.Y);
  rules::Clock* clock = clock_ ? &*clock_ : nullptr;
  if (aim == kAimShot) {
    if (!rules::Try(clock, rules::Act::Arrow, NowMillis())) return std::nullopt;
    return protocol::Message(protocol::Shoot{.X = x, .Y = y});
  }
  if (aim >= kAimFirstSkill && aim <= kAimLastSkill)
    return protocol::Message(protocol::TargetSkill{.Kind = aim, .X = x, .Y = y});
  if (aim == kAimSpell) {
    // The slot is checked before the clock, so a spell that cannot be sent does not use up the
    // spell's pace.
    if (Spell < 0 || Spell > UINT8_MAX || !rules::Try(clock, rules::Act::Spell, NowMillis()))
      return std::nullopt;
    return protocol::Message(protocol::Cast{.Slot = static_cast<uint8_t>(Spell), .X = x, .Y = y});
  }
  return protocol::Message(protocol::Click{.X = x, .Y = y});
}

bool Game::Due(rules::Act act) const { return rules::Ready(ActClock(), act, NowMillis()); }

void Game::Spend(rules::Act act) {
  if (!clock_) return;
  const int64_t now = NowMillis();
  const int64_t due = clock_->Due(act);
  // An act due slightly later is booked at its due time, not now, so the early start does not
  // shorten the following wait. With now at 800, a due time of 1000 is booked at 1000, while 1100
  // lies past the 1050 limit and books nothing.
  if (due <= now + kSpendAhead) clock_->Try(act, std::max(now, due));
}

std::optional<protocol::Message> Game::Press(int64_t button) const {
  auto action = Dialog.Press(button);
  if (!action) return std::nullopt;
  return protocol::Message(std::move(*action));
}

std::optional<protocol::Message> Game::Dismiss() {
  auto action = Dialog.Dismiss();
  if (!action) return std::nullopt;
  return protocol::Message(std::move(*action));
}

}  // namespace tarvik::clientcore
