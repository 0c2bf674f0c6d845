#include <array>
#include <string_view>
#include <utility>

#include "game/clientcore/game.h"

namespace tarvik::clientcore {
namespace {

struct EngineExt {
  std::string_view Name;
  void (*Use)(Game& game, const std::string& payload);
};

// The engine's own extensions; any other name with the engine's prefix is dropped.
constexpr std::array<EngineExt, 3> kEngineExts{{
    {protocol::kPlaybackExt,
     [](Game& game, const std::string& payload) {
       if (auto playback = protocol::ParsePlayback(payload)) game.Watch.Playback = *playback;
     }},
    {protocol::kCraftNeedsExt,
     [](Game& game, const std::string& payload) { game.Dialog.GatherNeeds(payload); }},
    {protocol::kWatchBankExt, [](Game& game, const std::string& payload) { game.Watch.SetBank(payload); }},
}};

}  // namespace

void Game::on(const protocol::Watch& m) {
  if (!Watch.Apply(m, Console)) return;
  // A new watched player: nothing of the player's own play stays open.
  CombatMode = false;
  Aim = 0;
  Shop.reset();
  Sign.reset();
  Creatures.clear();
}

void Game::on(const protocol::Ext& m) {
  if (!protocol::ReservedExt(m.Name)) {
    if (Watch.Ext.size() < kMaxExtNames || Watch.Ext.contains(m.Name))
      Watch.Ext.insert_or_assign(m.Name, m.Payload);
    return;
  }
  for (const EngineExt& ext : kEngineExts) {
    if (ext.Name == m.Name) ext.Use(*this, m.Payload);
  }
}

}  // namespace tarvik::clientcore
