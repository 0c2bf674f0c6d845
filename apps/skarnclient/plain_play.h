// A plain play screen for the game process while the full one (its interface kit, windows and
// scripts) is not wired in: the world around the character, the console's last lines and the
// chat line, walking with the arrow keys, talking after Enter, and Escape to leave. It ends the
// session in the full screen's way: a server that said goodbye leaves quietly, a lost connection
// or a failed send leaves with "Se perdió la conexión con el servidor.", and a leave asked for
// during a tick is only recorded, the departure being the tick's last act.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "game/scene/build.h"
#include "ui/app/app.h"
#include "ui/widgets/text.h"

namespace tarvik::skarnclient {

inline constexpr std::string_view kConnectionLost = "Se perdió la conexión con el servidor.";

class PlainPlay final : public app::Screen {
 public:
  PlainPlay(app::App& app, widgets::Sans sans, std::unique_ptr<clientcore::Link> link,
            std::unique_ptr<clientcore::Game> game);
  ~PlainPlay() override;

  app::ScreenKind Kind() const override { return app::ScreenKind::Play; }
  Result<> Update(const gfx::Input& input) override;
  void Draw(const render::Canvas& canvas) override;
  void Close() override;

 private:
  void input(const gfx::Input& input);
  void send(const std::optional<protocol::Message>& message);
  // Records the ending; the first one holds.
  void leave(std::string message);
  void end();
  void drawWorld();

  app::App& app_;
  widgets::Sans sans_;
  std::unique_ptr<clientcore::Link> link_;
  std::unique_ptr<clientcore::Game> game_;
  gfx::Image view_;
  scene::Scene scene_;
  std::string chat_;
  bool typing_ = false;
  std::optional<app::Departure> ending_;
  bool closed_ = false;
};

}  // namespace tarvik::skarnclient
