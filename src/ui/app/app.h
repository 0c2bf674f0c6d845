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
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "foundation/log/log.h"
#include "game/audio/player.h"
#include "game/botmind/notes.h"
#include "game/clientcore/game.h"
#include "game/render/images.h"
#include "model/content/shared.h"
#include "model/schema/schema.h"
#include "model/texts/texts.h"
#include "model/uilayout/codec.h"
#include "model/uilayout/keys.h"
#include "model/uilayout/layout.h"
#include "platform/font/font.h"
#include "platform/gfx/window.h"
#include "platform/net/stream.h"
#include "scripting/dmgui/draw.h"
#include "scripting/exchange/engine.h"
#include "scripting/exchange/package.h"
#include "ui/app/kit_screen.h"
#include "ui/app/prefs_store.h"
#include "ui/app/screen.h"
#include "ui/keys/key_map.h"
#include "ui/painter/painter.h"
#include "ui/screen/fit.h"

namespace tarvik::app {

// What no picture covers, under every screen: the whole back of a layout without pictures, such
// as the built-in one, whose light and grey texts read well on it.
inline constexpr gfx::Color kScreenBack{26, 24, 32, 255};

// What an opened game draws and sounds from. The files outlive the image cache and the sound
// player that read them.
struct GameAssets {
  std::shared_ptr<const files::Tree> Files;
  content::Shared Shared;
  std::unique_ptr<render::Images> Images;
  std::unique_ptr<audio::Player> Sound;  // none when the game is muted
  texts::Texts Texts;
  schema::Schema Schema;
  std::shared_ptr<const font::Font> Text;  // the interface's text face; none draws no text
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
  // Character creation over a joined link; its first step asks the server to roll the dice.
  std::function<std::unique_ptr<Screen>(App&, std::unique_ptr<clientcore::Link>)> Create;
};

// The server's client scripts and the player's consent to them.
struct ScriptSet {
  std::vector<exchange::Package> Packages;  // the kit among them, marked
  std::string ID;                           // identity of the script set ("server:" and the id)
  files::Path Store;                        // the scripts' data store; empty: none read or saved
  bool Declined = false;                    // the player refused the server's scripts
  exchange::Starter Starter;                // runs packages in the script host; none: in process
};

// Pictures the engine draws itself where a draw list names "skarn://view/NAME".
using GuiViews = painter::Views;

// What the application does to its window.
struct WindowControl {
  std::function<void(bool on)> SetFullscreen;
  std::function<double()> DeviceScale;  // device pixels per window unit; none: 1
  std::function<void(int ticks)> SetTicksPerSecond;
  std::function<void(std::string title)> SetTitle;
  std::function<void()> Minimize;
  std::function<double()> FramesPerSecond;  // as the frame loop measures them
  // The window's size in window units, a new size for it, the size of its monitor, and whether it fills the
  // screen.
  std::function<gfx::Size()> Size;
  std::function<void(int width, int height)> SetSize;
  std::function<gfx::Size()> MonitorSize;
  std::function<bool()> IsFullscreen;
  std::function<bool()> IsMaximized;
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
  // Changes the preferences in force and applies them without saving: the game process takes the
  // sound settings the launcher hands it this way.
  void Adjust(const std::function<void(clientcore::Prefs&)>& change);
  // Uses the process's one store (the shell's), which must outlive this application.
  void UseStore(PrefsStore& store);
  const clientcore::Prefs& Prefs() const { return prefs_->Prefs(); }
  // The preferences are kept in a file.
  bool HasPrefsPath() const { return prefs_->Saves(); }
  const WindowControl& Window() const { return window_; }

  // A new session on the enter screen.
  void Start(JoinFunction join, LeaveFunction leave, std::string character, bool create);
  // An existing connection, straight on a play screen (the come-back after a server restart).
  void Resume(JoinFunction join, LeaveFunction leave, std::unique_ptr<clientcore::Link> link,
              std::unique_ptr<clientcore::Game> game, std::string character);
  // Watching a recording: a fresh game fed by the playback connection (which begins with the
  // followed character's EnterWorld) on a play screen, with no join or leave hook (leaving ends
  // the loop) and the server's scripts declined. The bots' notes and the recording wait for the
  // play screen's modes (TakeWatched). On error the current screen stays.
  Result<> Playback(std::unique_ptr<net::Stream> conn, std::optional<botmind::Notes> notes,
                    std::shared_ptr<const recording::Recorded> recording);
  struct Watched {
    std::optional<botmind::Notes> Notes;
    std::shared_ptr<const recording::Recorded> Recording;
  };
  // What the playback attached, once; empty afterwards and outside a playback.
  Watched TakeWatched() { return std::exchange(watched_, {}); }
  // A game state over this application's content, as a play session makes one.
  std::unique_ptr<clientcore::Game> NewGame();
  // The window's size for this game: the interface layout's screen.
  gfx::Size WindowSize() const;
  // Releases what the session holds: the current screen's teardown and the sound player. Each
  // end of the frame loop calls it; calling it again does nothing more.
  void Close();

  // The server's client scripts: the opening of a game sets them, the shell replaces the
  // identity and store when it readies the game for a server.
  void UseScriptHost(exchange::Starter starter) { scripts_.Starter = std::move(starter); }
  void UseScripts(std::vector<exchange::Package> packages, std::string id, files::Path store);
  void DeclineScripts() { scripts_.Declined = true; }
  const ScriptSet& Scripts() const { return scripts_; }

  // A screen of the interface kit over a layout (the game's, or character creation's) for a
  // screen name ("" the game's, "create", "watch", "studio"): the base's own copy of the kit
  // when the game carries one and the player accepted the server's scripts, else the built-in
  // kit in this process. A start that fails comes back failed, with its text.
  KitScreen StartCore(const fields::Bytes& layoutJSON, std::string screen);
  template <class LayoutRecord>
  KitScreen StartCore(const LayoutRecord& layout, std::string screen) {
    return StartCore(EncodeLayout(layout), std::move(screen));
  }
  // The interface settings of an engine started from packages: the layout, the screen name, the
  // sizes of the pictures the layout names, and the lookup for the others.
  exchange::UI ScreenUI(const fields::Bytes& layoutJSON, std::string screen, bool kit);
  // A layout record as JSON under its field names.
  template <class LayoutRecord>
  static fields::Bytes EncodeLayout(const LayoutRecord& layout) {
    const std::string text = uilayout::codec::ToJson(layout);
    const auto* p = reinterpret_cast<const std::byte*>(text.data());
    return fields::Bytes(p, p + text.size());
  }
  // The size of a picture of the game's files as the image cache loads it.
  std::optional<exchange::PictureSize> ImageSize(std::string_view path);

  // Painting script draw lists, game graphics as icons, and a character alone, on the frame
  // loop: the painter is made at its first use there.
  painter::Painter& Painter();
  void DrawGUI(const render::Canvas& canvas, std::span<const dmgui::Draw> list, int64_t tick,
               const GuiViews* views);
  void Icon(const render::Canvas& canvas, int64_t graphic, int x, int y);
  void DrawCharacter(const render::Canvas& canvas, int64_t body, int64_t head, double x, double y);

  // Character creation over a joined link, current after this update.
  void OpenCreate(std::unique_ptr<clientcore::Link> link);

  // The keys the client scripts took this frame; key scanning ignores them until let go.
  std::vector<gfx::Key>& Taken() { return taken_; }
  const std::vector<gfx::Key>& Taken() const { return taken_; }

  // Open the studio once the play screen has the game ready (from the hand-off request).
  void SetStudioAtStart(bool on) { studioAtStart_ = on; }
  bool StudioAtStart() const { return studioAtStart_; }
  // True once: the flag was set; it is cleared.
  bool TakeStudioAtStart() { return std::exchange(studioAtStart_, false); }

  // The clock screens read the time from (the system's unless a test sets one).
  void UseClock(const clock::Monotonic* clock) { clock_ = clock; }
  clock::Nanos Now() const;
  // The local hour, 0 to 23, for the base's clock picture.
  void UseWall(const clock::Wall* wall) { wall_ = wall; }
  int LocalHour() const;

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
  // The play screen draws all of every frame, its world through a view of its own, so that no
  // frame of it could be sent in parts.
  bool WholeFrames() const override { return screen_ && screen_->Kind() == ScreenKind::Play; }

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
  exchange::UI::SizeLookup sizeLookup();
  // Ends the loop: everything is released first, then the ending goes up unchanged.
  Result<> finish(Error ending);

  GameAssets assets_;
  ScreenFactories screens_;
  WindowControl window_;
  log::Logger& log_;
  uilayout::Layout layout_;
  keys::KeyMap keys_;
  PrefsStore own_;
  PrefsStore* prefs_ = &own_;  // own_, or the shell's

  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Screen> next_;
  int screenFrames_ = 0;  // drawn since the current screen came, counted until it has settled
  JoinFunction join_;
  LeaveFunction leave_;
  bool over_ = false;
  std::string played_;

  ScriptSet scripts_;
  std::unique_ptr<painter::Painter> painter_;
  std::vector<gfx::Key> taken_;
  bool studioAtStart_ = false;
  Watched watched_;
  const clock::Monotonic* clock_ = nullptr;
  clock::SystemMonotonic systemClock_;
  const clock::Wall* wall_ = nullptr;
  clock::SystemWall systemWall_;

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
