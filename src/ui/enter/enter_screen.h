// The first screen of a session: it joins the server on a background job, then either hands the
// connection to the application's character creation or enters the world with the chosen character on a
// second job, and gives way to the play screen. While it waits it shows "Conectando..." and then
// "Entrando...", from half a second on, so that a quick join shows nothing. Escape gives up.
// A job abandoned on the way (Escape, the application closing) closes the connection it brings
// when it arrives; the screen never waits for one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/tasks/crew.h"
#include "foundation/tasks/job.h"
#include "ui/app/app.h"
#include "ui/widgets/text.h"

namespace tarvik::enter {

// Frames before the waiting text shows.
inline constexpr int kQuietFrames = 30;

class EnterScreen final : public app::Screen {
 public:
  // Starts the join at once. The crew counts the jobs for the program's way out.
  EnterScreen(app::App& app, tasks::Crew& crew, widgets::Sans sans, std::string character, bool create);
  ~EnterScreen() override;

  app::ScreenKind Kind() const override { return app::ScreenKind::Enter; }
  Result<> Update(const gfx::Input& input) override;
  void Draw(const render::Canvas& canvas) override;
  void Close() override { drop(); }

  // What the screen shows now: empty before kQuietFrames.
  std::string_view Showing() const;

 private:
  struct Entered {
    std::unique_ptr<clientcore::Link> Link;
    std::unique_ptr<clientcore::Game> Game;
  };
  void startEntering(app::Joined joined);
  void fail(const Error& error);
  void giveUp();
  void drop();

  app::App& app_;
  tasks::Crew& crew_;
  widgets::Sans sans_;
  std::string name_;
  bool create_;
  tasks::Job<app::Joined> joining_;
  tasks::Job<Entered> entering_;
  bool entered_ = false;  // the entering job has started
  int frames_ = 0;
};

}  // namespace tarvik::enter
