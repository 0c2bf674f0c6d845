// Plays in a game process, never in the launcher's window. The game launcher runs one game
// process over a hand-off request and reads back its checked result; the launch screen readies
// the engine build when it is not known yet, asks for a one-time ticket, forms the request,
// runs the game launcher in a background job with the launcher's window hidden, and turns the
// result into the next step: home, quit, a relaunch, or a self-update for another engine.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/tasks/channel.h"
#include "foundation/tasks/job.h"
#include "ui/entry/handoff.h"
#include "ui/shell/comeback.h"
#include "ui/shell/shell.h"

namespace tarvik::shell {

// Runs one game process and waits for it; keeps nothing between calls.
struct GameLauncher {
  std::string Exe;  // this program
  entry::HandedDirs Dirs;
  bool Mute = false;
  std::vector<std::string> Args;  // appended to the child's command line
  std::string Tmp;                // where the hand-off folder is made; empty: the system's
  // Told of every play when it ends, whatever the outcome: server id and engine code.
  std::function<void(const std::string& server, const std::string& engine)> Played;
  log::Logger* Log = nullptr;

  // The validated result of the game process, or why there is none. The hand-off folder, which
  // holds the ticket, is gone when this returns.
  Result<entry::PlayResult> Launch(const Context& context, const Engine& engine,
                                   entry::Entrega request) const;
};

class LaunchScreen final : public Screen {
 public:
  struct Setup {
    idclient::Server Server;
    std::string Character;
    bool Create = false;
    std::optional<entry::HandedResume> Resume;
    std::optional<shell::Engine> Engine;  // absent: readied first
    std::string Hint;                     // the engine code the last game process asked for
    std::optional<shell::Engine> Ran;     // the engine of the game process that asked for another
    std::optional<entry::PlayResult> From;
    bool Studio = false;
  };

  // Makes a launch screen the shell's current screen and starts its work.
  static void Begin(Shell& shell, Setup setup);
  LaunchScreen(Shell& shell, Setup setup);

  Result<> Update(const gfx::Input& input, const widgets::Pointer& pointer) override;
  void Draw(const render::Canvas& dst) override;

  // The request for this screen's play with the ticket.
  entry::Entrega EntregaFor(const std::string& ticket) const;
  const Setup& Settings() const { return s_; }
  bool Readying() const { return readying_.Pending(); }
  bool PanelShown() const;

 private:
  void start();
  void askTicket();
  Result<> ended(Result<entry::PlayResult> result);
  Result<> otherEngine(const entry::PlayResult& from);
  void leave(bool played, std::string message, bool failed, std::string character);
  void show();

  Shell& sh_;
  Setup s_;
  tasks::Job<Engine> readying_;
  tasks::Channel<tasks::Progress> progress_{tasks::kProgressRoom};
  tasks::Progress shown_;
  int frames_ = 0;
  tasks::Job<std::string> ticket_;
  tasks::Job<entry::PlayResult> game_;
};

}  // namespace tarvik::shell
