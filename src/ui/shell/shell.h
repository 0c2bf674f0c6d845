// The launcher's top-level game: it owns the player's preferences (one store for the process),
// the current launcher screen (update, log-in, home, launch), the drawing kit they share and the
// background crew their jobs run on. It gives each tick to the current screen, swaps screens at
// the end of the tick (never from inside a screen's own update), turns the end of a play into
// the next screen, and ends the frame loop with gfx::End().
//
//   shell::Shell sh(std::move(config), faces, &window);
//   window.Run(sh);
//   sh.StopUpdate();
//   if (sh.Restart()) ...start the new version...
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/log/log.h"
#include "foundation/tasks/crew.h"
#include "foundation/tasks/progress.h"
#include "foundation/tasks/stop.h"
#include "foundation/text/times.h"
#include "game/clientcore/prefs.h"
#include "game/render/canvas.h"
#include "online/idclient/client.h"
#include "platform/font/builtin.h"
#include "platform/gfx/window.h"
#include "platform/image/picture.h"
#include "ui/app/open_game.h"
#include "ui/app/prefs_store.h"
#include "ui/enter/joiner.h"
#include "ui/entry/handoff.h"
#include "ui/home/services.h"
#include "ui/widgets/pointer.h"

namespace tarvik::launcherkit {
class Kit;
class Backdrop;
}  // namespace tarvik::launcherkit

namespace tarvik::shell {

class LocalGames;
struct Readied;
using idclient::Server;
using Context = tasks::StopToken;

inline constexpr gfx::Size kScreen{1024, 600};
// Each identity-service request of the log-in screen and each ticket request runs this long.
inline constexpr clock::Nanos kIdLimit = 15 * clock::kSecond;

// The identity service as the screens use it.
class Directory {
 public:
  virtual ~Directory() = default;
  virtual Result<std::vector<idclient::Character>> Characters(const Context&, const std::string& session) = 0;
  virtual Result<std::string> CreateAccount(const Context&, const std::string& email, const std::string& name,
                                            const std::string& password) = 0;
  virtual Result<std::string> Entry(const Context&, const std::string& session,
                                    const std::string& server) = 0;
  virtual Result<void> Forgot(const Context&, const std::string& email) = 0;
  virtual Result<idclient::Session> LogIn(const Context&, const std::string& email,
                                          const std::string& password) = 0;
  virtual Result<void> LogOut(const Context&, const std::string& session) = 0;
  virtual Result<void> Reset(const Context&, const std::string& email, const std::string& code,
                             const std::string& password) = 0;
  virtual Result<Server> Lookup(const Context&, const std::string& code) = 0;
  virtual Result<std::vector<Server>> Servers(const Context&) = 0;
  virtual Result<void> Verify(const Context&, const std::string& email, const std::string& code) = 0;
};

// The identity client as the directory; it must outlive this.
std::unique_ptr<Directory> DirectoryOf(const idclient::Client& client);

// The build that plays a server: this program (both empty), or another engine build's program.
struct Engine {
  std::string Code;
  std::string Program;
  bool Own() const { return Program.empty(); }
  friend bool operator==(const Engine&, const Engine&) = default;
};

// One visit to a server, as start-up makes it: what it read, and its install.
class ServerVisit {
 public:
  virtual ~ServerVisit() = default;
  virtual std::string Licenses() const = 0;
  virtual int64_t Missing() const = 0;
  virtual size_t Scripts() const = 0;
  // The hash of the script packages, the consent recorded for them.
  virtual std::string ScriptsHash() const = 0;
  // Installs the server's base and mods into the library.
  virtual Result<void> Install(const Context&, const std::string& originals, tasks::ReportProgress) const = 0;
};

// The download cache's size limit and usage.
class Cache {
 public:
  virtual ~Cache() = default;
  virtual int64_t Limit() const = 0;
  virtual Result<void> SetLimit(int64_t bytes) = 0;
  virtual Result<int64_t> Usage() const = 0;
};

// What start-up hands over; every function value may be empty, which switches its feature off.
struct ShellConfig {
  using VisitFunction =
      std::function<Result<std::shared_ptr<const ServerVisit>>(const Context&, const Server&)>;
  // Opens the game the library holds for the server, in this process, ready to connect.
  using OpenFunction = std::function<Result<app::Opened>(const Server&)>;
  using UpdateFunction = std::function<Result<bool>(const Context&, tasks::ReportProgress)>;
  // Whether the server now needs another engine build, and its code.
  struct MovedTo {
    bool Elsewhere = false;
    std::string Engine;
  };
  using MovedFunction = std::function<Result<MovedTo>(const Context&, const Server&)>;

  std::shared_ptr<Directory> Dir;
  std::string PrefsPath;               // empty: preferences are neither loaded nor saved
  const os::SecretBox* Box = nullptr;  // keeps the secrets of the preferences; may be null
  VisitFunction Visit;
  // Where a game plays in this window (the game process, or a launcher without Launch).
  OpenFunction Open;
  std::string Originals;
  UpdateFunction Update;
  std::function<Result<entry::PlayResult>(const Context&, const Engine&, entry::Entrega)> Launch;
  std::function<Result<Engine>(const Context&, const Server&, const std::string& hint, tasks::ReportProgress)>
      ChooseEngine;
  shell::Cache* Cache = nullptr;
  std::function<Result<void>(const Context&, const Server&)> Reach;
  MovedFunction Moved;
  // The player's own games; absent in a launcher built without them.
  std::shared_ptr<LocalGames> Games;
  // Tips shown while an install runs (the play screen's).
  std::vector<std::string> Tips;
  // The backdrop's still picture at scale 1, painted on another thread while the window opened
  // (empty: painted when first drawn).
  std::shared_future<image::Picture> Backdrop;
};

// The window as the shell drives it; null in tests.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual bool Fullscreen() const = 0;
  virtual void SetFullscreen(bool on) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  virtual gfx::Point Position() const = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual gfx::Size GetSize() const = 0;
  virtual void SetSize(int w, int h) = 0;
};
std::unique_ptr<WindowControl> ControlOf(gfx::Window& window);

class Shell;
class ResumeScreen;
struct Ended;
struct Back;
struct Consent;

// A launcher screen: one tick, one frame.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual Result<> Update(const gfx::Input& input, const widgets::Pointer& pointer) = 0;
  virtual void Draw(const render::Canvas& dst) = 0;
};

// How a play ended, as the home screen is told.
struct Departure {
  bool FromGame = false;
  std::string Message;
  bool Failed = false;
  std::string Character;
  std::optional<protocol::Restarting> Restart;  // the server announced a restart
};

// The error that marks an engine failure, so the screens show it apart from an install's.
inline constexpr ErrorKind kEngineFailed{"engine"};
// The visit's install needs the folder of the player's original game.
inline constexpr ErrorKind kNeedsOriginals{
    "este servidor se arma con los archivos originales del juego, que cada jugador trae"};

class Shell final : public gfx::Game {
 public:
  Shell(ShellConfig config, font::Typefaces faces, log::Logger& log,
        std::unique_ptr<WindowControl> window = nullptr, const clock::Wall* wall = nullptr);
  // The game process's shell, over the launcher's hand-off request (see game_shell.h).
  struct Handed {
    entry::Entrega Request;
  };
  Shell(Handed handed, ShellConfig config, font::Typefaces faces, log::Logger& log,
        std::unique_ptr<WindowControl> window = nullptr, const clock::Wall* wall = nullptr);
  ~Shell() override;

  // gfx::Game
  Result<> Update(const gfx::Input& input) override;
  void Draw(gfx::Image& screen) override;
  gfx::Size Layout(int outsideWidth, int outsideHeight) override;
  // A come-back draws the last picture beneath it: never then.
  bool WholeFrames() const override { return app_ && !resuming_ && app_->WholeFrames(); }

  // The application's layout screen while a game plays here, else the launcher's.
  gfx::Size WindowSize() const;
  bool Restart() const { return restart_; }
  void SetRestart() { restart_ = true; }
  // After the loop: cancels a running update and waits for it.
  void StopUpdate();
  void SetDeviceScale(std::function<double()> source) { deviceScale_ = std::move(source); }

  // ---- used by the screens
  void Begin();
  void LoadPrefs();
  void Change(const std::function<void(clientcore::Prefs&)>& edit);
  const clientcore::Prefs& Prefs() const { return prefs_.Prefs(); }
  // The home screen when signed in, else the log-in screen, showing the message.
  void Home(const std::string& message);
  // Starts a play of the server with the engine: the launch screen.
  void Play(const Engine& engine, const std::string& character, bool create, const Server& server);
  // Records the player's consent to a server's scripts by their hash; nothing for no packages.
  void TrustScripts(const std::string& serverId, size_t packages, const std::string& hash);
  // A play has ended: the home screen with the notice, or the log-in screen.
  void Leave(const Departure& departure, const Server& server);
  // Plays an own game made ready (ReadyLocal), in studio mode when asked.
  void PlayLocal(bool studio, const Readied& readied);
  // An own game was left: its character recorded, its server stopped, back on the own-games tab.
  void LeaveLocal(const Departure& departure, const Server& server);
  // Replaces the current screen at the end of the tick.
  void Show(std::unique_ptr<Screen> next);

  // ---- a game in this window
  // Plays the opened game here: its enter screen first.
  void PlayHere(std::shared_ptr<app::Opened> opened, std::string character, bool create,
                const Server& server);
  // Readies an opened game's application for the server: the shell's preferences, the server's
  // scripts and their store, and in the game process the handed sound and studio flag.
  app::App& Ready(app::Opened& opened, const Server& server);
  // The join function for a server: a ticket from the directory in the launcher, the handed one
  // in the game process.
  app::JoinFunction Joiner(const Server& server, const enter::Greet& greet);
  std::function<app::JoinFunction(const Server&, const enter::Greet&)> JoinerFactory();
  // The come-back's end, on the frame loop.
  Result<> Resumed(ResumeScreen& screen, Ended ended);
  // The player left the come-back: home (the launcher) or a "volver" result (the game process).
  void QuitComingBack(ResumeScreen& screen);
  // Records the consent a background install met.
  void Record(const std::optional<Consent>& consent);
  // Starts a come-back without an opened game (a stored record, a handed token).
  void StartResume(fields::Bytes token, std::string character, const Server& server, text::Time until);
  app::App* App() const { return app_; }
  ResumeScreen* Resuming() const { return resuming_.get(); }

  // ---- the game process
  bool InGameProcess() const { return handed_.has_value(); }
  const entry::Entrega* HandedRequest() const { return handed_ ? &*handed_ : nullptr; }
  // Starts the connecting job and its screen.
  void Prepare();
  // Records the play's result and closes the application; the next tick ends the loop.
  void Finish(entry::PlayResult result);
  // The result to write once the loop has ended.
  entry::PlayResult PlayOutcome() const;
  // The end of a come-back in the game process.
  Result<> EndComingBack(ResumeScreen& screen, const Result<Back>& outcome);
  // The handed sound settings, in force without being saved.
  void SoundAsHanded(app::App& app) const;
  // Closes the application of this window, if any (the way out).
  void CloseApp();

  const ShellConfig& Config() const { return cfg_; }
  Directory* Dir() const { return cfg_.Dir.get(); }
  uint64_t Frame() const { return frame_; }
  tasks::Crew& Crew() { return crew_; }
  const clock::Monotonic& Clock() const { return clock_; }
  log::Logger& Log() const { return log_; }
  const clock::Wall& Wall() const { return *wall_; }
  WindowControl* Window() const { return window_.get(); }
  bool FullscreenOn() const { return fullscreen_; }
  void SetFullscreenOn(bool on);
  launcherkit::Kit& Kit();
  launcherkit::Backdrop& Backdrop();
  const font::Typefaces& Faces() const { return faces_; }
  // The current screen, for the tests.
  Screen* Current() const { return screen_.get(); }
  // The originals folder, kept for the run once the player names it.
  const std::string& Originals() const { return originals_; }
  void KeepOriginals(std::string folder) { originals_ = std::move(folder); }

 private:
  Shell(std::optional<entry::Entrega> handed, ShellConfig config, font::Typefaces faces, log::Logger& log,
        std::unique_ptr<WindowControl> window, const clock::Wall* wall);
  void setResuming(std::unique_ptr<ResumeScreen> next);
  app::LeaveFunction leaveFor(const Server& server);
  void fitWindow();

  ShellConfig cfg_;
  font::Typefaces faces_;
  std::unique_ptr<WindowControl> window_;
  log::Logger& log_;
  clock::SystemMonotonic clock_;
  clock::SystemWall ownWall_;
  const clock::Wall* wall_;
  bool updating_ = false;
  app::PrefsStore prefs_;
  std::string originals_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Screen> next_;
  bool fullscreen_ = false;
  uint64_t frame_ = 0;
  bool restart_ = false;
  double scale_ = 1;
  std::function<double()> deviceScale_;
  std::unique_ptr<launcherkit::Kit> kit_;
  std::unique_ptr<launcherkit::Backdrop> backdrop_;

  // A game in this window: its opened game and application, the server it plays, the come-back
  // screen while one runs. Applications that ended stay until the background jobs are gone,
  // since an abandoned job may still point into one's content.
  std::shared_ptr<app::Opened> opened_;
  app::App* app_ = nullptr;
  Server server_;
  std::unique_ptr<ResumeScreen> resuming_;
  gfx::Image beneath_;  // the game's last picture while the come-back runs over it
  std::vector<std::unique_ptr<ResumeScreen>> endedResumes_;  // dropped at the end of the tick
  std::vector<std::shared_ptr<app::Opened>> retired_;
  // The game process: the request, and its result once known.
  std::optional<entry::Entrega> handed_;
  enter::TicketSource handedTicket_;  // given out once over every join
  std::optional<entry::PlayResult> result_;
  tasks::Crew crew_;  // last: its jobs may still hold pointers into what comes before
};

// A launcher's window loop over a shell that is built after the window's first frame. That
// frame shows the backdrop alone, one upload and a copy of the picture painted ahead, so the
// window has a picture as soon as it can draw at all; the shell (its configuration, faces and
// first screen) is built on the next tick, and the screen's own first frame, which builds its
// text, kit pictures and glass, follows. Away from scale 1, or with nothing painted ahead, the
// shell is built for the first frame and draws its own backdrop there. Once the shell has drawn
// for a few seconds, the pages that start-up freed go back to the system.
class BackdropFirst final : public gfx::Game {
 public:
  // Makes the shell, which must outlive this loop.
  using Build = std::function<Result<Shell*>()>;
  BackdropFirst(std::future<image::Picture> backdrop, std::function<double()> deviceScale, Build build)
      : backdrop_(std::move(backdrop)), deviceScale_(std::move(deviceScale)), build_(std::move(build)) {}
  // A failed build ends the loop with its error.
  Result<> Update(const gfx::Input& input) override;
  void Draw(gfx::Image& screen) override;
  gfx::Size Layout(int outsideWidth, int outsideHeight) override;
  bool WholeFrames() const override { return shell_ && drawn_ && shell_->WholeFrames(); }

 private:
  Result<> build();

  std::future<image::Picture> backdrop_;
  std::function<double()> deviceScale_;
  Build build_;
  Shell* shell_ = nullptr;
  Result<> built_;       // a build's failure, for the next tick to report
  gfx::Image hero_;      // the first frame's picture, handed to the shell's backdrop
  double scale_ = 1;     // of the last layout
  bool drawn_ = false;   // the first frame
  int shellFrames_ = 0;  // drawn by the shell, counted until start-up's pages are handed back
};

}  // namespace tarvik::shell
