/*
 * Turns what the player wants to do into a message for the server, or into nothing when it cannot
 * be done now. A step moves the player's own actor at once, without waiting for an answer. Attacks
 * and item use ask the pace clock last, so an act refused for another reason does not use up its
 * turn. Hold and TurnHold are counted down by ticks and space out steps and turns.
 */
#include <algorithm>
#include <utility>

#include "game/clientcore/game.h"

namespace tarvik::clientcore {
namespace {

constexpr int64_t kTurnHold = 12;
constexpr int64_t kMeditationHold = 12;
// This number asks for gold instead of an inventory slot, so Droppable tests it before the bounds.
constexpr int64_t kGoldSlot = 255;

}  // namespace

std::optional<protocol::Message> Game::Walk(world::Heading heading) {
  const grid::Grid* grid = Grid();
  Actor* self = Self();
  if (!grid || !self || Is(kParalyzed) || Hold > 0) return std::nullopt;
  const auto h = static_cast<uint8_t>(heading);
  // The Move is sent although the actor stays where it is; Hold then keeps a pressed key from
  // repeating it for 12 ticks.
  if (Is(kMeditating)) {
    Hold = kMeditationHold;
    return protocol::Message(protocol::Move{.Heading = h});
  }
  // TryStep has already changed the heading when it answers Turned. The old one is put back if the
  // turn may not be sent yet, or the actor would face a way the server was never told.
  const world::Heading before = self->Mover.Heading;
  const auto occupied = [this](int64_t x, int64_t y) { return Actors.StandsOn(x, y, self_); };
  switch (self->Mover.TryStep(*grid, heading, Is(kSailing), occupied)) {
    case StepResult::Moved:
      footstep(*self);
      return protocol::Message(protocol::Move{.Heading = h});
    case StepResult::Turned:
      if (TurnHold <= 0) {
        TurnHold = kTurnHold;
        return protocol::Message(protocol::Turn{.Heading = h});
      }
      self->Mover.Heading = before;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<protocol::Message> Game::Attack() {
  if (!Ready() || Is(kMeditating)) return std::nullopt;
  if (!CombatMode && !AlwaysInCombat) {
    WriteNotice(protocol::Notice{.Key = "combat_mode_needed"});
    return std::nullopt;
  }
  if (!rules::Try(clock_ ? &*clock_ : nullptr, rules::Act::Attack, NowMillis())) return std::nullopt;
  return protocol::Message(protocol::Attack{});
}

std::optional<protocol::Message> Game::UseSelected(bool click) {
  if (Selected < 0 || Selected >= static_cast<int64_t>(Inventory.size())) return std::nullopt;
  if (Inventory[Selected].Item == 0) return std::nullopt;
  const rules::Act act = click ? rules::Act::UseByClick : rules::Act::UseByKey;
  if (!rules::Try(clock_ ? &*clock_ : nullptr, act, NowMillis())) return std::nullopt;
  // The server fills slots by byte numbers, so a slot that holds an item fits the byte it travels in.
  return protocol::Message(protocol::Use{.Slot = static_cast<uint8_t>(Selected), .Click = click});
}

std::optional<protocol::Message> Game::EquipSelected() {
  if (Selected < 0 || Selected >= static_cast<int64_t>(Inventory.size())) return std::nullopt;
  if (Inventory[Selected].Item == 0) return std::nullopt;
  return protocol::Message(protocol::Equip{.Slot = static_cast<uint8_t>(Selected)});
}

std::optional<protocol::Message> Game::ClickTile(Tile tile) {
  const Actor* self = Self();
  // Coordinates start at 1 and travel in 16 bits, so anything larger would be cut by the casts
  // below.
  if (!Grid() || !self || tile.X <= 0 || tile.Y <= 0 || tile.X > 0xFFFF || tile.Y > 0xFFFF)
    return std::nullopt;
  if (!InView({self->Mover.X, self->Mover.Y}, tile)) return std::nullopt;
  if (Aim != 0) {
    // Aim is cleared before targeted runs and restored if no act comes of it, so a failed click
    // leaves the player still aiming.
    const uint8_t aim = std::exchange(Aim, 0);
    auto act = targeted(aim, tile);
    if (!act) Aim = aim;
    return act;
  }
  return protocol::Message(
      protocol::Click{.X = static_cast<uint16_t>(tile.X), .Y = static_cast<uint16_t>(tile.Y)});
}

protocol::CombatMode Game::ToggleCombat() {
  CombatMode = !CombatMode;
  Console.Write(Tone::Info,
                CombatMode ? "Has pasado al modo de combate." : "Has salido del modo de combate.");
  return {.On = CombatMode};
}

int64_t Game::Droppable(int64_t slot) const {
  if (slot == kGoldSlot) return Stats.Gold;
  if (slot >= 0 && slot < static_cast<int64_t>(Inventory.size())) return Inventory[slot].Amount;
  return 0;
}

void Game::countDown() {
  ++Elapsed;
  if (Hold > 0) --Hold;
  if (TurnHold > 0) --TurnHold;
}

void Game::Advance() {
  countDown();
  if (Actor* self = Self()) self->Mover.Tick();
}

double Game::Opacity(const Actor& actor) const {
  const double opacity = actor.Opacity();
  const grid::Grid* grid = Grid();
  if (actor.ID != self_ || (actor.Look.Flags & protocol::kLookHidden) == 0 || !grid || !grid->SharedShape()) {
    return opacity;
  }
  // A HiddenAlpha of 51 gives 51 / 255 = 0.2 as the least opacity of the player's own hidden
  // character. The cap at 1 covers values above 255.
  const double least = static_cast<double>(grid->WorldShape().Self.HiddenAlpha) / 255.0;
  return std::max(opacity, std::min(least, 1.0));
}

}  // namespace tarvik::clientcore
