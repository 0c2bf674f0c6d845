// The home screen as a screen of the shell: its model over the services the shell supplies
// (directory, visits, probe, install and engine choice, play, cache, preferences, problem
// texts), drawn by its view once a frame is drawn.
#pragma once

#include <memory>
#include <string>

#include "ui/home/home.h"
#include "ui/home/view.h"
#include "ui/shell/shell.h"

namespace tarvik::shell {

// The engine chosen for a server, and that this program installed what it plays.
struct ReadyGame final : home::Prepared {
  Engine Chosen;
};

// The shell's record of a visit, handed through the home screen and back.
struct VisitRecord final : home::Visited {
  std::shared_ptr<const ServerVisit> Visit;
};

// The engine for a server: this program when the shell has no chooser; every failure wrapped
// as an engine failure.
Result<Engine> ReadyEngine(const ShellConfig& cfg, const Context& context, const Server& server,
                           const std::string& hint, const tasks::ReportProgress& progress);

// The services the home screen is handed by this shell.
home::Services ServicesOf(Shell& shell);

class HomeScreen final : public Screen {
 public:
  HomeScreen(Shell& shell, std::string message);

  Result<> Update(const gfx::Input& input, const widgets::Pointer& pointer) override;
  void Draw(const render::Canvas& dst) override;
  home::Home& Model() { return home_; }

 private:
  Shell& sh_;
  home::Home home_;
  std::unique_ptr<home::View> view_;
  widgets::Pointer pointer_;
};

}  // namespace tarvik::shell
