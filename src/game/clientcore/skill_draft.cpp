/*
 * Keeps a tally of skill points that stays local until Command turns it into a message, and drives
 * a two-beat macro that aims on one due tick and clicks on the next. Free is worked out anew from
 * the game's current points at each call, so the tally needs no update when those change. Aim
 * belongs to the game and can change between the two beats, so Step checks it again before
 * clicking.
 */
#include "game/clientcore/skill_draft.h"

#include <algorithm>
#include <numeric>

namespace tarvik::clientcore {

int64_t SkillDraft::Free(const Game& game) const {
  return int64_t{game.Skills.Points} - std::accumulate(Add.begin(), Add.end(), int64_t{0});
}

void SkillDraft::Change(const Game& game, int64_t skill, int64_t delta) {
  const auto skills = static_cast<int64_t>(game.Schema.Skills.size());
  if (skill < 0 || skill >= skills) return;
  if (static_cast<int64_t>(Add.size()) < skills) Add.resize(skills, 0);
  const int64_t pending = Add[skill] + delta;
  const int64_t current =
      skill < static_cast<int64_t>(game.Skills.Values.size()) ? game.Skills.Values[skill] : 0;
  // The free points can fall below the draft when the server spends points meanwhile; taking
  // points back must still work then, one at a time.
  const bool affordable = delta <= 0 || Free(game) >= delta;
  // With a skill at 98 and a maximum of 100, 2 more points pass, while 3 would make 101 and leave
  // the draft as it was.
  if (pending < 0 || !affordable || current + pending > game.Schema.MaxSkill) return;
  Add[skill] = pending;
}

// Points travel as bytes: a draft above 255 (only a schema maximum above 255 allows one) goes as 255.
std::optional<protocol::Message> SkillDraft::Command() const {
  if (std::accumulate(Add.begin(), Add.end(), int64_t{0}) == 0) return std::nullopt;
  protocol::AssignSkills assign;
  for (const int64_t points : Add)
    assign.Add.push_back(static_cast<uint8_t>(std::clamp<int64_t>(points, 0, 255)));
  return protocol::Message(std::move(assign));
}

void AutoCast::Toggle(Game& game, int64_t tick) {
  if (on_) {
    Stop(game);
    return;
  }
  if (!game.SpellChosen()) {
    game.Console.Write(Tone::Info, "Debes tener seleccionado el hechizo para activar el auto-lanzar.");
    return;
  }
  on_ = true;
  // Makes the first aim due at once instead of a period later.
  next_ = tick;
  aiming_ = false;
  game.Console.Write(Tone::Party, "Auto lanzar hechizos activado.");
}

void AutoCast::Stop(Game& game) {
  if (!on_) return;
  on_ = false;
  next_ = 0;
  aiming_ = false;
  game.Aim = 0;
  game.Console.Write(Tone::Party, "Auto lanzar hechizos desactivado.");
}

std::optional<protocol::Message> AutoCast::Step(Game& game, int64_t tick, Tile pointer) {
  if (!on_ || tick < next_ || game.Shop || game.Dialog.Open()) return std::nullopt;
  next_ = tick + kPeriod;
  if (!aiming_) {
    game.AimChosenSpell();
    // A refused aim, as for a dead player, leaves this false, so the next due step aims again
    // rather than clicking.
    aiming_ = game.Aim == kAimSpell;
    return std::nullopt;
  }
  aiming_ = false;
  if (game.Aim != kAimSpell) return std::nullopt;
  return game.ClickTile(pointer);
}

}  // namespace tarvik::clientcore
