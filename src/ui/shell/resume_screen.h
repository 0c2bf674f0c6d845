// The come-back screen: "El servidor se está reiniciando" over the last picture of the game (or
// the launcher's background), the stage the come-back has reached, and a way out to the
// launcher. It owns the come-back's job and gives its end to the shell.
#pragma once

#include <memory>
#include <string>

#include "foundation/tasks/channel.h"
#include "foundation/tasks/job.h"
#include "ui/shell/comeback.h"
#include "ui/shell/shell.h"

namespace tarvik::shell {

inline constexpr gfx::Rect kResumeQuit{-90, -58, 90, -20};  // from the panel's centre and bottom

class ResumeScreen {
 public:
  // The deadline is now plus the notice's window, or 300 seconds for a window of 0.
  static std::unique_ptr<ResumeScreen> New(Shell& shell, std::shared_ptr<app::Opened> opened,
                                           const protocol::Restarting& notice, std::string character,
                                           Server server);
  static std::unique_ptr<ResumeScreen> Start(Shell& shell, std::shared_ptr<app::Opened> opened,
                                             fields::Bytes token, std::string character, Server server,
                                             text::Time until);
  ~ResumeScreen();

  Result<> Update(const gfx::Input& input, const widgets::Pointer& pointer);
  // Over what the shell drew beneath, on a screen of that size in logical pixels.
  void Draw(const render::Canvas& dst, gfx::Size screen);
  // Leaves for the launcher (the game process: a "volver" result); a connection the job still
  // brings is closed when it arrives.
  void Quit();
  std::string Words() const;

  const Server& ServerRecord() const { return server_; }
  const std::string& Character() const { return character_; }
  const fields::Bytes& Token() const { return token_; }
  const text::Time& Until() const { return until_; }
  // The button's rectangle on a screen of that size.
  static gfx::Rect QuitButton(gfx::Size screen);

 private:
  ResumeScreen(Shell& shell, fields::Bytes token, std::string character, Server server, text::Time until);

  Shell& sh_;
  Server server_;
  std::string character_;
  fields::Bytes token_;
  text::Time until_;
  tasks::Channel<ResumeStage> stages_{64};
  tasks::Job<Ended> work_;
  ResumeStage shown_{.Words = std::string(kWaiting)};
  int frames_ = 0;
  gfx::Size size_ = kScreen;  // as last drawn
  widgets::Pointer pointer_;
};

}  // namespace tarvik::shell
