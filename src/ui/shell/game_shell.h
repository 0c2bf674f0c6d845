// The game process's shell: the launcher's shell built over the hand-off request. It connects to
// the handed server in the background behind a small connecting screen (or comes back with a
// handed token), plays the opened game in its own window, and records the result that the
// process writes back for the launcher.
//
//   auto sh = shell::NewGameShell(std::move(cfg), request, faces, log, shell::ControlOf(*window));
//   window->Run(*sh);
//   sh->CloseApp();
//   entry::EmitResult(out, request, sh->PlayOutcome());
#pragma once

#include <memory>

#include "foundation/tasks/channel.h"
#include "foundation/tasks/job.h"
#include "ui/shell/comeback.h"
#include "ui/shell/shell.h"

namespace tarvik::shell {

// No launch function (this process starts no other game process), the update of a process that
// cannot update itself, and the request's originals folder when the configuration names none.
std::unique_ptr<Shell> NewGameShell(ShellConfig config, entry::Entrega request, font::Typefaces faces,
                                    log::Logger& log, std::unique_ptr<WindowControl> window = nullptr,
                                    const clock::Wall* wall = nullptr);

// The game process's stand-in for a self-update: "updated" at once, so that a server that wants
// another client becomes a relaunch with another engine build.
Result<bool> AnotherEngine(const Context& context, const tasks::ReportProgress& progress);

// The player's text for a connection that did not get as far as the game.
std::string PreparedProblem(const Error& error);

// The server record of a request.
Server ServerOf(const entry::Entrega& request);

// Connecting to the handed server: a visit, the install of what changed, the opening of the game.
// Escape while it runs ends the play with "Cancelaste la entrada al servidor.".
class PrepareScreen final : public Screen {
 public:
  explicit PrepareScreen(Shell& shell);
  Result<> Update(const gfx::Input& input, const widgets::Pointer& pointer) override;
  void Draw(const render::Canvas& dst) override;
  bool PanelShown() const { return frames_ >= 30 || shown_.Progress.Total > 0; }
  bool Working() const { return work_.Pending(); }

 private:
  Shell& sh_;
  tasks::Channel<ResumeStage> stages_{64};
  tasks::Job<Ended> work_;
  ResumeStage shown_;
  int frames_ = 0;
};

}  // namespace tarvik::shell
