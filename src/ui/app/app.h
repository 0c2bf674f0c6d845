// The in-game application: everything one opened game needs while it runs in the window (its
// assets, interface and key bindings, preferences), the current in-game screen, and the
// session's two ends (the join that starts it, the leave that reports how it ended). The
// application decides only the logical size of the screen, the drawing scale and the end of the
// loop; its screens do the rest. It lives on the frame loop and is used only there.
//
// The screens (enter, character creation, play) are made by factories the wiring hands in, so
// that the application knows none of them; a screen reaches back through the App it is given.
//
//   TRY(auto app, app::App::New(std::move(assets), screens, log));
//   app->UsePrefs(prefsPath, &box);
//   app->Start(join, leave, "Ana", false);
//   window->Run(*app);  // Update ends the loop when the session is over
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/log/log.h"
#include "game/audio/player.h"
#include "game/clientcore/game.h"
#include "game/render/images.h"
#include "model/content/shared.h"
#include "model/texts/texts.h"
#include "model/uilayout/keys.h"
#include "model/uilayout/layout.h"
#include "platform/gfx/window.h"
#include "ui/app/prefs_store.h"
#include "ui/app/screen.h"
#include "ui/keys/key_map.h"
#include "ui/screen/fit.h"

namespace tarvik::app {

// What an opened game draws and sounds from. The files outlive the image cache and the sound
// player that read them.
struct GameAssets {
  std::shared_ptr<const files::Tree> Files;
  content::Shared Shared;
  std::unique_ptr<render::Images> Images;
  std::unique_ptr<audio::Player> Sound;  // none when the game is muted
  texts::Texts Texts;
};

class App;

// The in-game screens, made on demand.
struct ScreenFactories {
  // The enter screen: joins (running the App's join on a background task), then picks or creates
  // the character.
  std::function<std::unique_ptr<Screen>(App&, std::string character, bool create)> Enter;
  // The play screen over a connection already in the world.
  std::function<std::unique_ptr<Screen>(App&, std::unique_ptr<clientcore::Link>,
                                        std::unique_ptr<clientcore::Game>, std::string character)>
      Play;
};

// What the application does to its window.
struct WindowControl {
  std::function<void(bool on)> SetFullscreen;
  std::function<double()> DeviceScale;  // device pixels per window unit; none: 1
};

class App final : public gfx::Game {
 public:
  // The built-in interface and key bindings are in force until UseInterface. A failure to read
  // them is a defect of the program, reported here.
  static Result<std::unique_ptr<App>> New(GameAssets assets, ScreenFactories screens, WindowControl window,
                                          log::Logger& log);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Checks and applies an interface layout with its key file; on error nothing changes.
  Result<> UseInterface(const uilayout::Layout& layout, const uilayout::Keys& keys);

  // Loads the preferences file (an empty path: nothing is saved); a file that cannot be read is
  // logged and replaced by empty preferences. Then applies them.
  void UsePrefs(const files::Path& path, const os::SecretBox* box);
  // Preferences held by someone else, saved nowhere by this application.
  void UsePrefsOf(clientcore::Prefs prefs);
  // Changes the preferences, applies them to the sound and the window and saves them.
  void Change(const std::function<void(clientcore::Prefs&)>& change);
  const clientcore::Prefs& Prefs() const { return prefs_.Prefs(); }

  // A new session on the enter screen.
  void Start(JoinFunction join, LeaveFunction leave, std::string character, bool create);
  // An existing connection, straight on a play screen (the come-back after a server restart).
  void Resume(JoinFunction join, LeaveFunction leave, std::unique_ptr<clientcore::Link> link,
              std::unique_ptr<clientcore::Game> game, std::string character);
  // Releases what the session holds: the current screen's teardown and the sound player. Each
  // end of the frame loop calls it; calling it again does nothing more.
  void Close();

  // For the screens.
  // The screen that takes over after the current update (a screen never swaps itself mid-update).
  void Show(std::unique_ptr<Screen> next);
  // Ends the session: the leave function hears the departure, or, without one, the next update
  // ends the frame loop.
  void Leave(Departure departure);
  const JoinFunction& Join() const { return join_; }
  const ScreenFactories& Screens() const { return screens_; }
  GameAssets& Assets() { return assets_; }
  const uilayout::Layout& Layout() const { return layout_; }
  keys::KeyMap& Keys() { return keys_; }
  log::Logger& Log() { return log_; }
  const std::string& Played() const { return played_; }
  void SetPlayed(std::string character) { played_ = std::move(character); }
  Screen* Current() const { return screen_.get(); }
  bool Over() const { return over_; }

  // The frame loop's calls.
  Result<> Update(const gfx::Input& input) override;
  void Draw(gfx::Image& screen) override;
  gfx::Size Layout(int outsideWidth, int outsideHeight) override;

  // The logical size of the whole screen for the window's size (see Framing), and of the game
  // view within it.
  gfx::Size LayoutScreen(int outsideWidth, int outsideHeight);
  gfx::Size GameView() const { return view_; }
  gfx::Size Outer() const { return outer_; }
  double Scale() const { return fit_.Scale(); }
  gfx::Point CursorAt(gfx::Point device) const { return fit_.CursorAt(device); }

 private:
  App(GameAssets assets, ScreenFactories screens, WindowControl window, log::Logger& log,
      uilayout::Layout layout, keys::KeyMap keys);
  void applyPrefs();
  // Ends the loop: everything is released first, then the ending goes up unchanged.
  Result<> finish(Error ending);

  GameAssets assets_;
  ScreenFactories screens_;
  WindowControl window_;
  log::Logger& log_;
  uilayout::Layout layout_;
  keys::KeyMap keys_;
  PrefsStore prefs_;

  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Screen> next_;
  JoinFunction join_;
  LeaveFunction leave_;
  bool over_ = false;
  std::string played_;

  gfx::Size view_;   // the game view, logical pixels
  gfx::Size outer_;  // the whole screen at the last layout
  screen::Fitter fit_;
};

// Runs the frame loop over the application and closes it however the loop ends: the session
// over, an error, or the window closed by the player (which ends the loop without an update).
// The normal end comes back as success.
Result<> Run(gfx::Window& window, App& app, const gfx::LoopOptions& options = {});

// The studio's side panel beside the game view, in logical pixels.
inline constexpr int kStudioPanelWidth = 380;

}  // namespace tarvik::app
