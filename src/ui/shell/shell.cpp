#include "ui/shell/shell.h"

#include <algorithm>
#include <cstdio>

#include "platform/gfx/draw.h"
#include "ui/launcherkit/kit.h"
#include "ui/launcherkit/scenery.h"
#include "ui/screen/fit.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/launch.h"
#include "ui/shell/local_games.h"
#include "ui/shell/login.h"
#include "ui/shell/update_screen.h"

namespace tarvik::shell {
namespace {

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

}  // namespace

std::unique_ptr<WindowControl> ControlOf(gfx::Window& window) { return std::make_unique<SdlWindow>(window); }

Shell::Shell(ShellConfig config, font::Typefaces faces, log::Logger& log,
             std::unique_ptr<WindowControl> window, const clock::Wall* wall)
    : cfg_(std::move(config)),
      faces_(std::move(faces)),
      window_(std::move(window)),
      log_(log),
      wall_(wall ? wall : &ownWall_),
      originals_(cfg_.Originals) {
  LoadPrefs();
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
  crew_.StopAll();
  crew_.WaitIdle(5 * clock::kSecond);
}

void Shell::LoadPrefs() {
  if (cfg_.PrefsPath.empty()) return;
  auto opened = app::PrefsStore::Open(files::FromUtf8(cfg_.PrefsPath), cfg_.Box);
  if (opened.Problem) log_.Printf("preferences: {}", opened.Problem->Text());
  prefs_ = std::move(opened.Store);
}

void Shell::Change(const std::function<void(clientcore::Prefs&)>& edit) {
  auto saved = prefs_.Change(edit);
  if (!saved) log_.Printf("preferences: {}", saved.error().Text());
}

void Shell::Begin() {
  std::optional<clientcore::Comeback> record = Prefs().Resume;
  // Cleared and saved before it is used, so a crash during the come-back does not repeat it.
  if (record) Change([](clientcore::Prefs& p) { p.Resume.reset(); });
  const bool live = record && !Prefs().Session.empty() && wall_->Now().UnixNanos <= record->Until.UnixNanos();
  if (!live || !cfg_.Launch) {
    Home("");
    return;
  }
  Server server;
  server.ID = record->Server;
  server.Name = record->Name;
  server.Address = record->Address;
  server.Key = record->Key;
  server.Online = true;
  Home("");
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

void Shell::TrustScripts(const std::string& serverId, size_t packages, const std::string& hash) {
  if (packages == 0) return;
  const std::string key = "server:" + serverId;
  const auto found = Prefs().Scripts.find(key);
  if (found != Prefs().Scripts.end() && found->second == hash) return;
  Change([&](clientcore::Prefs& p) { p.Scripts[key] = hash; });
}

void Shell::Leave(const Departure& departure, const Server& server) {
  if (cfg_.Games && localgame::IsLocal(server.ID)) return LeaveLocal(departure, server);
  LoadPrefs();  // the game process may have changed the file
  if (window_) window_->SetSize(kScreen.Width, kScreen.Height);
  if (Prefs().Session.empty()) {
    Home(departure.Message);
    return;
  }
  std::string message = departure.Message;
  if (departure.FromGame && message.empty()) message = "Saliste de " + server.Name + ".";
  auto home = std::make_unique<HomeScreen>(*this, "");
  home->Model().CameBack(message, departure.Failed, server.ID, departure.Character, departure.FromGame);
  Show(std::move(home));
}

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
  ++frame_;
  const bool chord = (input.JustPressed(gfx::Key::Return) && altHeld(input)) ||
                     (input.JustPressed(gfx::Key::F11) && !altHeld(input));
  if (chord) SetFullscreenOn(!fullscreen_);
  Result<> out;
  if (screen_) {
    updating_ = true;
    const widgets::Pointer pointer = widgets::Pointer::Of(input, screen::CursorAt(input.Cursor, scale_));
    out = screen_->Update(input, pointer);
    updating_ = false;
  }
  // The swap waits for the end of the tick: the screen that asked for it has returned by now.
  if (next_) screen_ = std::move(next_);
  return out;
}

void Shell::Draw(gfx::Image& image) {
  // While a game process plays, the hidden launcher draws nothing.
  if (window_ && !window_->Visible()) return;
  gfx::Clear(image);
  if (!screen_) return;
  screen_->Draw(render::Canvas::Screen(image, std::max(scale_, 1.0)));
}

gfx::Size Shell::Layout(int outsideWidth, int outsideHeight) {
  const screen::Fitted fit =
      screen::FitScreen(kScreen, outsideWidth, outsideHeight, deviceScale_ ? deviceScale_() : 1);
  scale_ = fit.Scale;
  return {fit.Width, fit.Height};
}

void Shell::StopUpdate() {
  if (auto* update = dynamic_cast<UpdateScreen*>(screen_.get())) update->Stop();
}

launcherkit::Kit& Shell::Kit() {
  if (!kit_) kit_ = std::make_unique<launcherkit::Kit>(faces_);
  return *kit_;
}

launcherkit::Backdrop& Shell::Backdrop() {
  if (!backdrop_) backdrop_ = std::make_unique<launcherkit::Backdrop>(Kit());
  return *backdrop_;
}

}  // namespace tarvik::shell
