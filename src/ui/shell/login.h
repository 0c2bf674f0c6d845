// The log-in screen: one frosted panel with five modes (log in, create an account, confirm it
// with the mailed code, ask for a reset code, set a new password). Every request goes to the
// identity service in a background job under a 15-second limit; a log-in stores the session and
// the e-mail in the preferences and goes home with a greeting.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "foundation/tasks/job.h"
#include "ui/shell/shell.h"
#include "ui/widgets/field.h"

namespace tarvik::shell {

enum class LoginMode : int { LogIn = 0, Create = 1, Confirm = 2, Forgot = 3, Reset = 4 };

struct Button {
  gfx::Rect Rect;
  std::string Label;
};

class LoginScreen final : public Screen {
 public:
  LoginScreen(Shell& shell, std::string message);

  Result<> Update(const gfx::Input& input, const widgets::Pointer& pointer) override;
  void Draw(const render::Canvas& dst) override;

  // ---- read by the drawing and the tests
  enum Which : int { kEmail = 0, kName = 1, kPassword = 2, kCode = 3 };
  LoginMode Mode() const { return mode_; }
  // The fields of the mode, in their order.
  std::vector<Which> Fields() const;
  widgets::Field& FieldOf(Which which) { return fields_[which]; }
  size_t Focus() const { return focus_; }
  const std::string& Message() const { return message_; }
  bool Failed() const { return failed_; }
  bool Busy() const { return working_.Pending() || session_.Pending(); }
  const Button& Submit() const { return submit_; }
  const Button& SwitchMode() const { return switchMode_; }
  const Button& ForgotLink() const { return forgot_; }
  const Button& Quit() const { return quit_; }
  gfx::Rect Panel() const { return panel_; }

 private:
  void setMode(LoginMode mode);
  void act();
  void poll();
  std::string trimmed(Which which) const;

  Shell& sh_;
  LoginMode mode_ = LoginMode::LogIn;
  std::array<widgets::Field, 4> fields_;
  size_t focus_ = 0;
  std::string message_;
  bool failed_ = false;
  tasks::Job<std::string> working_;
  tasks::Job<idclient::Session> session_;
  std::string kept_;  // the password typed to log in or create, to log in after a confirmation
  Button submit_, switchMode_, forgot_, quit_;
  gfx::Rect panel_;
  widgets::Pointer pointer_;  // the last tick's, for the buttons' highlight
};

}  // namespace tarvik::shell
