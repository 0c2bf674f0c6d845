// Watching a recording through the ordinary play screen.
#include "foundation/text/numbers.h"
#include "ui/app/app.h"
#include "wire/ruleswire/ruleswire.h"

namespace tarvik::app {

std::unique_ptr<clientcore::Game> App::NewGame() {
  // Aliasing pointers that own nothing: the assets outlive every game of this application.
  const std::shared_ptr<const content::Shared> shared(std::shared_ptr<void>(), &assets_.Shared);
  const std::shared_ptr<const texts::Texts> texts(std::shared_ptr<void>(), &assets_.Texts);
  clientcore::GameContent content = clientcore::GameContent::Of(shared, texts);
  const auto* combat = keys_.Find("combat_mode");
  // With combat_mode missing from the keys, or bound to nothing, the game counts as always in
  // combat.
  content.AlwaysInCombat = combat == nullptr || combat->empty();
  auto game = std::make_unique<clientcore::Game>(std::move(content));
  game->Use(ruleswire::WireSchema(assets_.Schema));
  return game;
}

gfx::Size App::WindowSize() const {
  return {text::SatCast<int>(layout_.Screen.Width), text::SatCast<int>(layout_.Screen.Height)};
}

Result<> App::Playback(std::unique_ptr<net::Stream> conn, std::optional<botmind::Notes> notes,
                       std::shared_ptr<const recording::Recorded> recording) {
  // Made first because the link resumes into this game by reference; link and game are then handed
  // on together.
  std::unique_ptr<clientcore::Game> game = NewGame();
  // A failure returns here, before any script is declined and with watched_ still holding its old
  // value.
  TRY(auto link, clientcore::Link::Resume(std::move(conn), *game));
  DeclineScripts();
  // Replaces the whole record, so a playback without notes does not keep those of an earlier one.
  watched_ = {.Notes = std::move(notes), .Recording = std::move(recording)};
  Resume({}, {}, std::move(link), std::move(game), "");
  return {};
}

}  // namespace tarvik::app
