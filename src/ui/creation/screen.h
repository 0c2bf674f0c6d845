// The character creation screen of the game process: after the join, the player names the
// character, picks class, race, gender and home town from the server's lists, rolls the dice (or
// sees the class's fixed attributes), gives out the skill points and creates the character; the
// server's world entry hands over to the play screen. The base interface draws all of it: each
// frame the screen hands it the form's state and applies the presses it gives back.
//
// Rolling, joining again and creating run as background tasks polled once a tick. A connection
// found closed is joined again where the join can be repeated; in the game process, whose one
// ticket is spent, the session ends with the reason instead.
//
//   app.Show(creation::OpenCreateScreen(app, std::move(link), host));  // rolls the first dice
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/tasks/job.h"
#include "ui/app/app.h"
#include "ui/creation/form.h"
#include "ui/creation/host.h"

namespace tarvik::creation {

inline constexpr std::string_view kScreenName = "create";
inline constexpr std::string_view kCreating = "Creando...";
inline constexpr std::string_view kRenewing = "Reconectando...";
inline constexpr std::string_view kRenewed =
    "Se renovó la conexión con el servidor y los dados se tiraron de nuevo: revisalos y creá el personaje.";
inline constexpr std::string_view kConnectionLost =
    "Se cortó la conexión con el servidor antes de crear el personaje. Volvé a entrar para crearlo.";
inline constexpr std::string_view kInterfaceStopped = "los scripts de la interfaz se detuvieron";

// The running base interface, its last picture and, when it is not running, why.
struct Kit {
  std::unique_ptr<exchange::Engine> Engine;
  std::vector<dmgui::Draw> GUI;
  std::string Failure;
  bool Running() const { return Engine && !Engine->Off(); }
  // The text shown in place of the interface.
  std::string Failed() const { return Failure.empty() ? std::string(kInterfaceStopped) : Failure; }
  // Switches it off for good with the lines as the failure.
  void Stop(const std::vector<std::string>& lines);
  void Close();
};

class CreateScreen final : public app::Screen {
 public:
  CreateScreen(app::App& app, std::unique_ptr<clientcore::Link> link, Host host);
  ~CreateScreen() override;

  app::ScreenKind Kind() const override { return app::ScreenKind::Creation; }
  Result<> Update(const gfx::Input& input) override;
  void Draw(const render::Canvas& canvas) override;
  void Close() override;

  // Rolls the dice on the link, or joins again when it is closed.
  void Roll();
  // The state the interface gets this frame.
  CreationState State() const;

  Form& Choosing() { return form_; }
  const Form& Choosing() const { return form_; }
  const Kit& Interface() const { return kit_; }
  int64_t Tick() const { return tick_; }
  bool Rolling() const { return rolling_.Pending(); }
  bool Creating() const { return creating_.Pending(); }
  bool Renewing() const { return renewing_.Pending(); }

 private:
  // The link is shared with the task that uses it, so that the screen may go while a roll
  // or a creation still waits on it.
  struct Held {
    std::unique_ptr<clientcore::Link> Link;
  };
  struct Renewed {
    std::shared_ptr<Held> Link;
    protocol::Dice Dice;
  };

  void step(const gfx::Input& input);
  void takeResults();
  // Ends the frame early when the screen is gone (replaced or left).
  void coreFrame(std::vector<dmgui::InputEvent> events);
  void chooseCore(const gfx::Input& input);
  void detailsUpdate(const gfx::Input& input);
  void create();
  void renew();
  // Closes everything and leaves the session at the end of the tick, as the last thing the
  // screen does: the departure may end the application.
  void leave(app::Departure departure);
  bool linkClosed() const;
  bool pressed(std::string_view press) const;

  app::App& app_;
  Host host_;
  std::shared_ptr<Held> link_;
  Form form_;
  Kit kit_;
  std::vector<std::string> presses_;
  int64_t tick_ = 0;
  std::string creatingName_;
  tasks::Job<protocol::Dice> rolling_;
  tasks::Job<std::unique_ptr<clientcore::Game>> creating_;
  tasks::Job<Renewed> renewing_;
  bool closed_ = false;
  std::optional<app::Departure> ending_;
};

std::unique_ptr<CreateScreen> NewCreateScreen(app::App& app, std::unique_ptr<clientcore::Link> link,
                                              Host host);
// The screen as the application opens it over a joined link: built, its first roll on the way.
std::unique_ptr<app::Screen> OpenCreateScreen(app::App& app, std::unique_ptr<clientcore::Link> link,
                                              Host host);

}  // namespace tarvik::creation
