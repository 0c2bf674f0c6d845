// A screen of the interface kit as a screen of the game holds it: the engine that draws it (the
// built-in kit in this process, or a base's own copy of the kit started like the server's
// scripts), the watcher that remembers what that engine was already sent, the last draw list it
// returned, and the text to show in its place once it stopped. The play screen's base interface
// is one; character creation, the spectator views and the studio panel start their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/clientcore/script_watcher.h"
#include "scripting/dmgui/draw.h"
#include "scripting/exchange/engine.h"

namespace tarvik::app {

class KitScreen {
 public:
  KitScreen() = default;
  explicit KitScreen(std::unique_ptr<exchange::Engine> engine) : engine_(std::move(engine)) {}
  // A start that failed: no engine, and the text shown instead.
  static KitScreen Failed(std::string failure);

  KitScreen(KitScreen&&) = default;
  KitScreen& operator=(KitScreen&&) = default;
  // The engine is closed on the frame loop by Close, never by a destructor that may run on a
  // worker; dropping a screen that still runs closes it, as the engine owns no GPU resource.
  ~KitScreen() { Close(); }

  // An engine that has not switched itself off.
  bool Running() const { return engine_ && !engine_->Off(); }
  // What to show in its place: empty while it runs and when it was never started.
  std::string Failure() const;
  // Switches the engine off and keeps the lines, joined by line feeds, as the failure.
  void Stop(const std::vector<std::string>& lines);
  // Closes the engine; harmless when there is none or it is closed.
  void Close();

  exchange::Engine* Engine() const { return engine_.get(); }
  // The engine, for a screen that holds it itself; this screen is left without one.
  std::unique_ptr<exchange::Engine> Release() { return std::move(engine_); }
  clientcore::ScriptWatcher& Watcher() { return watcher_; }
  const std::vector<dmgui::Draw>& GUI() const { return gui_; }
  // The output's draw list when it replaces the last one.
  void TakeGUI(exchange::Output& out) {
    if (out.GUISet) gui_ = std::move(out.GUI);
  }

 private:
  std::unique_ptr<exchange::Engine> engine_;
  clientcore::ScriptWatcher watcher_;
  std::vector<dmgui::Draw> gui_;
  std::string failure_;
};

// The text of an interface whose scripts stopped without saying why.
inline constexpr std::string_view kKitStopped = "los scripts de la interfaz se detuvieron";

}  // namespace tarvik::app
