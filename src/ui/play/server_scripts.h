// The server's client scripts on the play screen: every package the game carries except its copy
// of the interface kit, run in one engine (in the script host when the application has a host
// starter, else in this process) with the player's saved store. They see each tick's input first,
// take the chat commands they registered, and their output is applied in one fixed order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/log/log.h"
#include "game/clientcore/script_watcher.h"
#include "scripting/dmgui/draw.h"
#include "scripting/exchange/engine.h"
#include "ui/app/app.h"

namespace tarvik::play {

inline constexpr std::string_view kScriptsFailed = "Los scripts del servidor no cargaron: ";

class ServerScripts {
 public:
  // Reads the store and starts the engine; a start that fails leaves no engine and comes back
  // as the player's text.
  std::optional<std::string> Start(app::App& app);
  void Close();
  bool Running() const { return engine_ && !engine_->Off(); }

  // A typed line that is one of the scripts' registered commands ("reporte" never is) is queued
  // for their next frame; true then.
  bool Command(std::string_view line);
  // The queued commands, emptied.
  std::vector<exchange::Event> TakePending() { return std::exchange(pending_, {}); }

  exchange::Engine* Engine() const { return engine_.get(); }
  clientcore::ScriptWatcher& Watcher() { return watcher_; }
  const exchange::Output& Out() const { return out_; }
  void Keep(exchange::Output out);
  const std::vector<dmgui::Draw>& GUI() const { return gui_; }

 private:
  std::unique_ptr<exchange::Engine> engine_;
  clientcore::ScriptWatcher watcher_;
  std::vector<exchange::Event> pending_;
  exchange::Output out_;
  std::vector<dmgui::Draw> gui_;
};

}  // namespace tarvik::play
