/*
 * Runs the join, builds a game from the link's welcome and applies the entering message to it,
 * with NewGame reading the application while Enter touches only what it is passed.
 */
#include "ui/enter/enter.h"

#include <utility>

namespace tarvik::enter {

Result<app::Joined> JoinServer(app::App& app) {
  if (!app.Join()) return Fail("no hay un servidor al que conectarse");
  return app.Join()();
}

std::unique_ptr<clientcore::Game> NewGame(app::App& app, const protocol::Welcome& welcome) {
  app::GameAssets& assets = app.Assets();
  // Aliasing pointers that own nothing: see the header.
  const std::shared_ptr<const content::Shared> shared(std::shared_ptr<void>(), &assets.Shared);
  const std::shared_ptr<const texts::Texts> texts(std::shared_ptr<void>(), &assets.Texts);
  clientcore::GameContent content = clientcore::GameContent::Of(shared, texts);
  const auto* combat = app.Keys().Find("combat_mode");
  // An entry that is present but empty counts the same as a missing one.
  content.AlwaysInCombat = combat == nullptr || combat->empty();
  auto game = std::make_unique<clientcore::Game>(std::move(content));
  game->Use(welcome.Schema);
  game->UsePace(welcome.Pace);
  return game;
}

Result<std::unique_ptr<clientcore::Game>> Enter(clientcore::Link& link,
                                                std::unique_ptr<clientcore::Game> game,
                                                protocol::MessageRef message) {
  // On failure the game is destroyed with this call, while the link, taken by reference, stays the
  // caller's to close.
  TRY_VOID(link.Enter(message, *game));
  return game;
}

}  // namespace tarvik::enter
