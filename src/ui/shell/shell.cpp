/*
 * Runs either the launcher's screens or a game in one window, with a come-back drawn over both.
 * Each tick goes to one of them: the come-back if there is one, else the game, else the current
 * screen, and Draw chooses in the same order. Games end through Leave and come-backs through
 * Resumed or QuitComingBack. Since those calls come from the very objects they end, replaced
 * screens and closed games are parked and released later. BackdropFirst wraps the shell at
 * start-up, so that a picture is shown before the shell is built.
 */
#include "ui/shell/shell.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "model/scriptpkg/package.h"
#include "platform/gfx/draw.h"
#include "platform/os/memory.h"
#include "ui/launcherkit/kit.h"
#include "ui/launcherkit/scenery.h"
#include "ui/screen/fit.h"
#include "ui/shell/comeback.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/launch.h"
#include "ui/shell/local_games.h"
#include "ui/shell/login.h"
#include "ui/shell/resume_screen.h"
#include "ui/shell/update_screen.h"

namespace tarvik::shell {
namespace {

// Frames of the shell's own, about seven seconds at 60 Hz, after which start-up counts as over:
// the first screen has built its pictures and the first answers of the services have come.
constexpr int kSettledFrames = 420;

// Passes each call on to the window it refers to, which it does not own and which must outlive it.
class SdlWindow final : public WindowControl {
 public:
  explicit SdlWindow(gfx::Window& window) : w_(window) {}
  bool Fullscreen() const override { return w_.Fullscreen(); }
  void SetFullscreen(bool on) override { w_.SetFullscreen(on); }
  void Show() override { w_.Show(); }
  void Hide() override { w_.Hide(); }
  bool Visible() const override { return w_.Visible(); }
  gfx::Point Position() const override { return w_.Position(); }
  void SetPosition(int x, int y) override { w_.SetPosition(x, y); }
  gfx::Size GetSize() const override { return w_.GetSize(); }
  void SetSize(int w, int h) override { w_.SetSize(w, h); }

 private:
  gfx::Window& w_;
};

bool altHeld(const gfx::Input& input) {
  return input.Held(gfx::Key::LeftAlt) || input.Held(gfx::Key::RightAlt);
}

enter::Listed listedOf(const Server& server) {
  return {.ID = server.ID, .Address = server.Address, .Key = server.Key};
}

// The join functions of one shell, made from copies: a come-back's job calls them off the frame
// loop.
std::function<app::JoinFunction(const Server&, const enter::Greet&)> joinerOf(std::shared_ptr<Directory> dir,
                                                                              std::string session,
                                                                              enter::TicketSource handed,
                                                                              const clock::Monotonic* clock) {
  return [dir = std::move(dir), session = std::move(session), handed = std::move(handed), clock](
             const Server& server, const enter::Greet& greet) -> app::JoinFunction {
    // A ticket source handed to this process takes the place of the directory, which is then not
    // asked at all.
    if (handed) return enter::Joiner(listedOf(server), greet, handed);
    // The time limit is made inside the function, so it runs from the moment the entry is asked
    // for, not from when the joiner was built. The clock is the shell's own, so the shell must
    // outlive these functions.
    return enter::Joiner(listedOf(server), greet,
                         [dir, session, id = server.ID, clock]() -> Result<std::string> {
                           if (!dir) return Fail("no hay un servicio de cuentas configurado");
                           return dir->Entry(tasks::StopToken().WithTimeout(*clock, kIdLimit), session, id);
                         });
  };
}

}  // namespace

std::unique_ptr<WindowControl> ControlOf(gfx::Window& window) { return std::make_unique<SdlWindow>(window); }

// Shows no screen by itself; the constructor below, for a shell that was handed nothing, does
// that. A null wall means the shell's own clock.
Shell::Shell(std::optional<entry::Entrega> handed, ShellConfig config, font::Typefaces faces,
             log::Logger& log, std::unique_ptr<WindowControl> window, const clock::Wall* wall)
    : cfg_(std::move(config)),
      faces_(std::move(faces)),
      window_(std::move(window)),
      log_(log),
      wall_(wall ? wall : &ownWall_),
      originals_(cfg_.Originals),
      handed_(std::move(handed)) {
  if (handed_) handedTicket_ = enter::HandedTicket(handed_->Ticket);
  LoadPrefs();
}

Shell::Shell(ShellConfig config, font::Typefaces faces, log::Logger& log,
             std::unique_ptr<WindowControl> window, const clock::Wall* wall)
    : Shell(std::nullopt, std::move(config), std::move(faces), log, std::move(window), wall) {
  // With an updater its screen comes first, and Begin is not called here.
  if (cfg_.Update) {
    Show(std::make_unique<UpdateScreen>(*this));
  } else {
    Begin();
  }
}

Shell::~Shell() {
  // The screens' jobs hold copies of what they use, but their results may still be released
  // through this shell's directory and log: let them end first.
  screen_.reset();
  next_.reset();
  resuming_.reset();
  endedResumes_.clear();
  // CloseApp only parks the opened game. It is released by the last line, after the crew has been
  // told to stop and has had up to five seconds to go idle.
  CloseApp();
  crew_.StopAll();
  crew_.WaitIdle(5 * clock::kSecond);
  retired_.clear();
}

// Without a path the store stays as it is. A problem on opening is logged and the store that came
// with it is used all the same.
void Shell::LoadPrefs() {
  if (cfg_.PrefsPath.empty()) return;
  auto opened = app::PrefsStore::Open(files::FromUtf8(cfg_.PrefsPath), cfg_.Box);
  if (opened.Problem) log_.Printf("preferences: {}", opened.Problem->Text());
  prefs_ = std::move(opened.Store);
}

// A failed save is logged and goes no further: callers are not told.
void Shell::Change(const std::function<void(clientcore::Prefs&)>& edit) {
  auto saved = prefs_.Change(edit);
  if (!saved) log_.Printf("preferences: {}", saved.error().Text());
}

// Picks up a come-back left by an earlier run. It needs a record, a session and a deadline that
// has not passed (the exact moment still counts); otherwise the home or login screen opens as
// usual.
void Shell::Begin() {
  std::optional<clientcore::Comeback> record = Prefs().Resume;
  // Cleared and saved before it is used, so a crash during the come-back does not repeat it.
  if (record) Change([](clientcore::Prefs& p) { p.Resume.reset(); });
  const bool live = record && !Prefs().Session.empty() && wall_->Now().UnixNanos <= record->Until.UnixNanos();
  if (!live) {
    Home("");
    return;
  }
  Server server;
  server.ID = record->Server;
  server.Name = record->Name;
  server.Address = record->Address;
  server.Key = record->Key;
  // The record does not say whether the server is online, so it is taken to be.
  server.Online = true;
  // Home goes up first, so there is a screen to return to if the come-back ends without a game.
  Home("");
  // Without a launcher for game processes the come-back runs in this one; otherwise its token and
  // deadline travel with the launch.
  if (!cfg_.Launch) {
    StartResume(record->Token, record->Character, server, record->Until);
    return;
  }
  LaunchScreen::Setup setup{.Server = server, .Character = record->Character};
  setup.Resume = entry::HandedResume{.Token = record->Token, .Until = record->Until};
  LaunchScreen::Begin(*this, std::move(setup));
}

void Shell::Home(const std::string& message) {
  if (!Prefs().Session.empty()) {
    Show(std::make_unique<HomeScreen>(*this, message));
  } else {
    Show(std::make_unique<LoginScreen>(*this, message));
  }
}

void Shell::Play(const Engine& engine, const std::string& character, bool create, const Server& server) {
  LaunchScreen::Begin(*this, {.Server = server, .Character = character, .Create = create, .Engine = engine});
}

// Writes only when the hash differs from the stored one, which spares the file a save on every
// join. Ready looks the consent up under the same "server:" key.
void Shell::TrustScripts(const std::string& serverId, size_t packages, const std::string& hash) {
  if (packages == 0) return;
  const std::string key = "server:" + serverId;
  const auto found = Prefs().Scripts.find(key);
  if (found != Prefs().Scripts.end() && found->second == hash) return;
  Change([&](clientcore::Prefs& p) { p.Scripts[key] = hash; });
}

// Where every game or come-back that ends without a new session comes out. A restart is handled
// first and leaves the game open, so that the come-back can use it again and its last picture can
// stay beneath.
void Shell::Leave(const Departure& departure, const Server& server) {
  if (departure.Restart) {
    setResuming(ResumeScreen::New(*this, opened_, *departure.Restart, departure.Character, server));
    return;
  }
  // The character the app has played wins over the one in the departure. It has to be read here,
  // before CloseApp clears app_.
  std::string character = departure.Character;
  if (app_ && !app_->Played().empty()) character = app_->Played();
  // The game process has no home screen to go back to: it ends with a result that carries the
  // message and the character.
  if (handed_) {
    entry::PlayResult result{.Character = character, .Played = departure.FromGame};
    result.Kind = departure.Failed ? entry::kError : entry::kVolver;
    result.Message = departure.Message;
    if (departure.Failed && result.Message.empty()) result.Message = "Algo salió mal en el juego.";
    Finish(std::move(result));
    return;
  }
  CloseApp();
  if (cfg_.Games && localgame::IsLocal(server.ID)) return LeaveLocal(departure, server);
  LoadPrefs();  // the game process may have changed the file
  if (window_) window_->SetSize(kScreen.Width, kScreen.Height);
  if (Prefs().Session.empty()) {
    Home(departure.Message);
    return;
  }
  std::string message = departure.Message;
  // A departure from the game without words of its own gets some: from a server named Sur,
  // "Saliste de Sur."
  if (departure.FromGame && message.empty()) message = "Saliste de " + server.Name + ".";
  auto home = std::make_unique<HomeScreen>(*this, "");
  home->Model().CameBack(message, departure.Failed, server.ID, character, departure.FromGame);
  Show(std::move(home));
}

// The screen being replaced may be the one whose Update is running, so it is kept until Update
// clears endedResumes_.
void Shell::setResuming(std::unique_ptr<ResumeScreen> next) {
  if (resuming_) endedResumes_.push_back(std::move(resuming_));
  resuming_ = std::move(next);
}

void Shell::StartResume(fields::Bytes token, std::string character, const Server& server, text::Time until) {
  setResuming(ResumeScreen::Start(*this, nullptr, std::move(token), std::move(character), server, until));
}

// Readies an opened app for one server, before it starts or resumes. The hash and the emptiness
// are taken before the packages are moved into the app, as they could not be read from the moved
// list.
app::App& Shell::Ready(app::Opened& opened, const Server& server) {
  app::App& app = *opened.App;
  app.UseStore(prefs_);
  const app::ScriptSet& scripts = app.Scripts();
  std::vector<exchange::Package> packages = scripts.Packages;
  // The store path is made from the store's parent and the server's ID, so servers do not share
  // one; without a store it stays empty.
  const files::Path store =
      scripts.Store.empty() ? files::Path() : app::ServerStorePath(scripts.Store.parent_path(), server.ID);
  const std::string hash = scriptpkg::Hash(packages);
  const auto consent = Prefs().Scripts.find("server:" + server.ID);
  // Consent is for an exact set of packages: any change to them changes the hash and the old
  // consent no longer counts. The game process also accepts the hash it was handed.
  const bool trusted =
      (consent != Prefs().Scripts.end() && consent->second == hash) || (handed_ && handed_->Scripts == hash);
  const bool some = !packages.empty();
  app.UseScripts(std::move(packages), "server:" + server.ID, store);
  if (some && !trusted) app.DeclineScripts();
  if (handed_) {
    SoundAsHanded(app);
    app.SetStudioAtStart(handed_->Studio);
  }
  return app;
}

// The session is copied now, so a joiner already made keeps the session it was made with, whatever
// the preferences say later.
std::function<app::JoinFunction(const Server&, const enter::Greet&)> Shell::JoinerFactory() {
  return joinerOf(cfg_.Dir, Prefs().Session, handedTicket_, &clock_);
}

app::JoinFunction Shell::Joiner(const Server& server, const enter::Greet& greet) {
  return JoinerFactory()(server, greet);
}

void Shell::PlayHere(std::shared_ptr<app::Opened> opened, std::string character, bool create,
                     const Server& server) {
  // The same app may be played again without closing it; only a different one is closed.
  if (app_ && app_ != opened->App.get()) CloseApp();
  app::App& app = Ready(*opened, server);
  app.Start(Joiner(server, opened->Greet), leaveFor(server), std::move(character), create);
  // Moved only after its app and greeting have been used. The app stays where it is, and opened_
  // now keeps it alive for the bare pointer below.
  opened_ = std::move(opened);
  app_ = &app;
  server_ = server;
  // The game process shows no launcher screen while its game plays, and a come-back makes the
  // launcher's pictures again: they need not hold their memory meanwhile. (The launcher keeps
  // them, as its home screen draws with them.)
  if (InGameProcess()) {
    // The backdrop goes first because it was built over the kit. Both are made again on demand.
    backdrop_.reset();
    kit_.reset();
  }
  fitWindow();
}

// The server is copied into the function, so a departure names the server it was made for even if
// server_ has changed since.
app::LeaveFunction Shell::leaveFor(const Server& server) {
  return [this, server](app::Departure d) {
    Leave({.FromGame = d.FromGame,
           .Message = std::move(d.Message),
           .Failed = d.Failed,
           .Character = std::move(d.Character),
           .Restart = std::move(d.Restart)},
          server);
  };
}

void Shell::fitWindow() {
  // The game process keeps the window where the launcher's was.
  if (!window_ || (handed_ && handed_->Window.Width >= 1 && handed_->Window.Height >= 1)) return;
  const gfx::Size size = WindowSize();
  window_->SetSize(size.Width, size.Height);
}

gfx::Size Shell::WindowSize() const {
  if (!app_) return kScreen;
  const auto& screen = app_->Layout().Screen;
  return {text::SatCast<int>(screen.Width), text::SatCast<int>(screen.Height)};
}

void Shell::Record(const std::optional<Consent>& consent) {
  if (consent) TrustScripts(consent->Server, consent->Packages, consent->Hash);
}

// Takes the end of a come-back: a failure, a wish to restart the program, or a new link to play
// on. Consent is recorded first, so it is kept whichever of them follows.
Result<> Shell::Resumed(ResumeScreen& screen, Ended ended) {
  Record(ended.Trust);
  const Server server = screen.ServerRecord();
  const std::string character = screen.Character();
  // Parked instead of destroyed: this call comes from the screen's own Update, and its token and
  // deadline are still read below.
  if (resuming_.get() == &screen) endedResumes_.push_back(std::move(resuming_));
  // In the game process a failure or a restart is settled by EndComingBack; a success goes on
  // below as in the launcher.
  if (handed_ && (!ended.Outcome || ended.Outcome->Restart)) return EndComingBack(screen, ended.Outcome);
  if (!ended.Outcome) {
    Leave({.FromGame = true, .Message = GaveUp(server.Name, ended.Outcome.error()), .Failed = true}, server);
    return {};
  }
  Back& back = *ended.Outcome;
  if (back.Restart) {
    // Saves all that Begin needs to go on after the restart. The deadline is the one already
    // running, so restarting does not extend it.
    Change([&](clientcore::Prefs& p) {
      p.Resume = clientcore::Comeback{.Server = server.ID,
                                      .Name = server.Name,
                                      .Address = server.Address,
                                      .Key = server.Key,
                                      .Token = screen.Token(),
                                      .Character = character,
                                      .Until = screen.Until()};
    });
    restart_ = true;
    return Fail(gfx::End());
  }
  // The come-back may bring the app that was already open, which is then kept as it is. For
  // another one, CloseApp has to run before opened_ is replaced, or the old game would not be
  // parked.
  if (app_ != back.Opened->App.get()) {
    CloseApp();
    Ready(*back.Opened, server);
  }
  opened_ = back.Opened;
  app_ = opened_->App.get();
  server_ = server;
  // The link and the game are moved into the app, so back no longer holds them after this call.
  app_->Resume(Joiner(server, opened_->Greet), leaveFor(server), std::move(back.Link), std::move(back.Game),
               back.Name);
  fitWindow();
  return {};
}

void Shell::QuitComingBack(ResumeScreen& screen) {
  const Server server = screen.ServerRecord();
  const std::string character = screen.Character();
  if (resuming_.get() == &screen) endedResumes_.push_back(std::move(resuming_));
  Leave({.FromGame = true, .Character = character}, server);
}

// The app calls the leave function that leads here, so destroying it now would take it away under
// its own call. It is stopped and moved to retired_ instead.
void Shell::CloseApp() {
  if (app_) app_->Close();
  app_ = nullptr;
  if (opened_) retired_.push_back(std::move(opened_));
}

// Only a shell with no screen, outside a tick, takes the new one at once. Otherwise it waits in
// next_, where a later call replaces an earlier one.
void Shell::Show(std::unique_ptr<Screen> next) {
  if (updating_ || screen_) {
    next_ = std::move(next);
  } else {
    screen_ = std::move(next);
  }
}

void Shell::SetFullscreenOn(bool on) {
  fullscreen_ = on;
  if (window_) window_->SetFullscreen(on);
}

Result<> Shell::Update(const gfx::Input& input) {
  if (result_) return Fail(gfx::End());
  Result<> out;
  updating_ = true;
  if (resuming_) {
    ++frame_;
    // The pointer must be in the coordinates the come-back is drawn in: the app's when its picture
    // is beneath, else the launcher's.
    const gfx::Point at = app_ ? app_->CursorAt(input.Cursor) : screen::CursorAt(input.Cursor, scale_);
    out = resuming_->Update(input, widgets::Pointer::Of(input, at));
  } else if (app_) {
    out = app_->Update(input);
  } else {
    ++frame_;
    // Alt and Return or F11 alone switch full screen, but only here: in the other two branches the
    // shell ignores these keys.
    const bool chord = (input.JustPressed(gfx::Key::Return) && altHeld(input)) ||
                       (input.JustPressed(gfx::Key::F11) && !altHeld(input));
    if (chord) SetFullscreenOn(!fullscreen_);
    if (screen_) {
      const widgets::Pointer pointer = widgets::Pointer::Of(input, screen::CursorAt(input.Cursor, scale_));
      out = screen_->Update(input, pointer);
    }
  }
  // Cleared before the swaps, so a Show after this tick is not taken for one within it.
  updating_ = false;
  // The swaps wait for the end of the tick: whatever asked for them has returned by now.
  if (next_) screen_ = std::move(next_);
  endedResumes_.clear();
  return out;
}

void Shell::Draw(gfx::Image& image) {
  // While a game process plays, the hidden launcher draws nothing.
  if (window_ && !window_->Visible()) return;
  if (app_) {
    if (!resuming_) {
      // Dropping the kept picture whenever the game draws makes the next come-back keep a fresh
      // one.
      beneath_ = {};
      app_->Draw(image);
      return;
    }
    // The session's last picture stays beneath the come-back: the screen image still holds it
    // on the first frame (the play screen paints nothing once its session is over), kept then.
    if (!beneath_) {
      beneath_ = gfx::Image::New(image.Width(), image.Height());
      gfx::DrawImage(beneath_, image);
    } else {
      gfx::Clear(image);
      gfx::DrawImage(image, beneath_);
    }
    // Until the app has been laid out its outer size may be empty, and the window's size stands
    // in, so the panel is not centred on nothing.
    const gfx::Size outer = app_->Outer();
    resuming_->Draw(render::Canvas::Screen(image, std::max(app_->Scale(), 1.0)),
                    outer.Width > 0 && outer.Height > 0 ? outer : WindowSize());
    return;
  }
  const render::Canvas canvas = render::Canvas::Screen(image, std::max(scale_, 1.0));
  // Every launcher screen begins with the scenery, which replaces the whole picture: clearing
  // first would only cost a pass over every pixel.
  if (resuming_) {
    Backdrop().Scenery(canvas, frame_);
    resuming_->Draw(canvas, kScreen);
    return;
  }
  if (!screen_) {
    gfx::Clear(image);
    return;
  }
  screen_->Draw(canvas);
}

// The game lays itself out when there is one. For the launcher the scale is remembered here, and
// both the canvas and the cursor go by it.
gfx::Size Shell::Layout(int outsideWidth, int outsideHeight) {
  if (app_) return app_->Layout(outsideWidth, outsideHeight);
  const screen::Fitted fit =
      screen::FitScreen(kScreen, outsideWidth, outsideHeight, deviceScale_ ? deviceScale_() : 1);
  scale_ = fit.Scale;
  return {fit.Width, fit.Height};
}

// Does nothing when another screen, or none, is showing: the cast then gives null.
void Shell::StopUpdate() {
  if (auto* update = dynamic_cast<UpdateScreen*>(screen_.get())) update->Stop();
}

// Uses the hero picture if Draw has already taken it out of the future, else shares the future
// itself. On failure TRY returns before shell_ is used.
Result<> BackdropFirst::build() {
  TRY(shell_, build_());
  if (hero_) {
    shell_->Backdrop().Ahead(1, std::move(hero_));
  } else if (backdrop_.valid()) {
    shell_->Backdrop().Ahead(1, backdrop_.share());
  }
  return {};
}

Result<> BackdropFirst::Update(const gfx::Input& input) {
  // Draw cannot return an error, so it leaves one in built_. It is passed on here once, and the
  // exchange resets it.
  TRY_VOID(std::exchange(built_, Result<>{}));
  // The picture is up by now, so the slow building of the shell happens behind it rather than
  // before an empty window.
  if (!shell_ && drawn_) TRY_VOID(build());
  return shell_ ? shell_->Update(input) : Result<>{};
}

// The first frame has two ways. At scale 1 with a picture on its way, it waits for that picture
// and shows it without a shell; otherwise it builds the shell and draws only the still backdrop.
// Later frames are the shell's.
void BackdropFirst::Draw(gfx::Image& screen) {
  if (!shell_ && !drawn_ && scale_ == 1 && backdrop_.valid()) {
    drawn_ = true;
    hero_ = gfx::Image::FromPicture(backdrop_.get());  // the future is spent: valid() is now false
    gfx::DrawImage(screen, hero_, {.Mode = gfx::Blend::Copy});
    return;
  }
  if (!shell_) {
    // Also reached when a second frame is drawn before any Update has built the shell.
    built_ = build();
    if (!built_) return;
  }
  if (drawn_) {
    shell_->Draw(screen);
    // What start-up freed on the way (the painted backdrop, the blur's steps, the first
    // requests' buffers) goes back to the system.
    if (shellFrames_ < kSettledFrames && ++shellFrames_ == kSettledFrames) os::ReturnFreePages();
    return;
  }
  drawn_ = true;
  shell_->Backdrop().Still(render::Canvas::Screen(screen, std::max(scale_, 1.0)));
}

// Before the shell exists this fits the same screen by the same rule, so the picture does not jump
// when the shell takes over.
gfx::Size BackdropFirst::Layout(int outsideWidth, int outsideHeight) {
  if (shell_) return shell_->Layout(outsideWidth, outsideHeight);
  const screen::Fitted fit =
      screen::FitScreen(kScreen, outsideWidth, outsideHeight, deviceScale_ ? deviceScale_() : 1);
  scale_ = fit.Scale;
  return {fit.Width, fit.Height};
}

// Made on first use, and again after PlayHere has dropped it, so a reference should not be kept
// across that call.
launcherkit::Kit& Shell::Kit() {
  if (!kit_) kit_ = std::make_unique<launcherkit::Kit>(faces_);
  return *kit_;
}

launcherkit::Backdrop& Shell::Backdrop() {
  if (!backdrop_) {
    backdrop_ = std::make_unique<launcherkit::Backdrop>(Kit());
    if (cfg_.Backdrop.valid()) backdrop_->Ahead(1, cfg_.Backdrop);
    // The ready picture serves one backdrop only; letting go of it here frees the shell's hold,
    // and a backdrop made later does without it.
    cfg_.Backdrop = {};
  }
  return *backdrop_;
}

}  // namespace tarvik::shell
