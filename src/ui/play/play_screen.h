// The play screen: the in-game screen of one play session. It owns the connection and the game
// state, and once a tick drains what the server sent into the game, runs the server's client
// scripts and the base interface on the tick's input, routes the rest of the input to exactly
// one consumer in a fixed order, and sends what the player does. Once a frame it paints the
// interface layers below the world, the world, the names and overlays, and the layers above.
//
// The session ends in one place: whatever asks to leave during a tick (the server's goodbye, a
// lost connection, a failed send, Escape, a press) only records the ending, later sends of that
// tick are dropped, and the last act of the tick ends the session once: as a restart when the
// server announced one, else as a leave. Nothing of the screen or the application is touched
// after the departure is reported, since the departure may close both.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "game/clientcore/game.h"
#include "game/clientcore/input.h"
#include "game/clientcore/link.h"
#include "game/clientcore/skill_draft.h"
#include "game/scene/build.h"
#include "game/stage/stage.h"
#include "platform/gfx/image.h"
#include "ui/app/app.h"
#include "ui/app/kit_screen.h"
#include "ui/painter/input.h"
#include "ui/play/play_host.h"
#include "ui/play/server_scripts.h"
#include "ui/play/stats.h"
#include "ui/widgets/field.h"
#include "ui/widgets/text.h"
#include "ui/windows/windows.h"
#include "ui/worldview/console.h"
#include "ui/worldview/draw_world.h"
#include "ui/worldview/frame.h"
#include "ui/worldview/minimap.h"
#include "ui/worldview/names.h"
#include "ui/worldview/worldmap.h"

namespace tarvik::play {

inline constexpr std::string_view kConnectionLost = "Se perdió la conexión con el servidor.";
inline constexpr std::string_view kTitle = "Orvane Online";

// Where the tip and the random walk of a confused character draw from; tests fix it.
using Random = std::mt19937_64;

// What script lines (the scripts' prints, reports and the interface's) may add to the game's log
// in one session: the engine lets through two hundred lines of 2 KB a frame, and the log file
// is only rotated when it is opened.
inline constexpr size_t kScriptLogBytes = size_t{1} << 20;

class PlayScreen final : public app::Screen, public PlayHost {
 public:
  PlayScreen(app::App& app, std::unique_ptr<clientcore::Link> link, std::unique_ptr<clientcore::Game> game,
             PlayModes modes = {}, uint64_t seed = std::random_device{}());
  ~PlayScreen() override;

  // The screen.
  app::ScreenKind Kind() const override { return app::ScreenKind::Play; }
  Result<> Update(const gfx::Input& input) override;
  void Draw(const render::Canvas& canvas) override;
  void Close() override;
  app::Framing Frame() const override;
  void InterfaceChanged() override;
  void Resumed() override { windows_->CloseTip(); }

  // The host.
  app::App& App() override { return app_; }
  clientcore::Game& Game() override { return *game_; }
  app::GameAssets& Assets() override { return app_.Assets(); }
  const uilayout::Layout& Layout() const override { return app_.Layout(); }
  int64_t Tick() const override { return tick_; }
  double Lead() const override { return lead_; }
  const clientcore::Prefs& Prefs() const override { return app_.Prefs(); }
  void ChangePrefs(const std::function<void(clientcore::Prefs&)>& change) override { app_.Change(change); }
  void Send(std::optional<protocol::Message> message) override;
  void Leave(std::string message) override;
  clientcore::Link* Connection() override { return closed_ || ended_ ? nullptr : link_.get(); }
  bool TakeStudioAtStart() override { return game_->Ready() && app_.TakeStudioAtStart(); }
  const gfx::Input& Input() const override { return *input_; }
  gfx::Point Cursor() const override;
  bool KeyTaken(gfx::Key key) const override;
  bool ClickTaken() const override { return clickTaken_; }
  bool Pressed(gfx::Key key) const override;
  keys::KeyMap& Bindings() override { return app_.Keys(); }
  void WalkStep() override;
  void StepOnly() override;
  widgets::Field& ChatLine() override { return chat_; }
  bool TypeChat() override { return typeChat(); }
  bool Typing() const override { return typing_; }
  void EndTyping() override { typing_ = false; }
  void Press(std::string_view action) override;
  std::map<std::string, std::string> Fields() const override;
  bool WindowOpen() const override;
  scene::View SceneAt(const clientcore::Game& game) override;
  const scene::View& Scene(const clientcore::Game& game) override;
  scene::Actor SceneActor(const clientcore::Game& game, const clientcore::Actor& actor) override;
  const scene::Scene& DrawWorld(const render::Canvas& view, const scene::View& scene) override;
  void DrawNames(const render::Canvas& canvas, const scene::Scene& drawn, int filter, int shift, double scale,
                 gfx::Point origin) override;
  void DrawOverlays(const render::Canvas& canvas, gfx::Point origin, double scale,
                    const scene::View& scene) override;
  gfx::Color Tone(int tone) const override;
  const app::GuiViews& GuiViews() override;
  app::KitScreen StartKit(const fields::Bytes& layoutJSON, std::string screen) override {
    return app_.StartCore(layoutJSON, std::move(screen));
  }
  void PaintKit(const render::Canvas& canvas, std::span<const dmgui::Draw> list, int64_t lowest,
                int64_t end) override;
  void DrawFailure(const render::Canvas& canvas, std::string_view text) override;
  std::unique_ptr<clientcore::Game> NewGame() override;

  // What tests and the wiring read.
  bool TipShown() const { return windows_->TipOpen(); }
  windows::Set& Windows() { return *windows_; }
  const worldview::WorldMap& WorldMap() const { return worldMap_; }
  bool Ended() const { return ended_; }
  const app::KitScreen& Core() const { return core_; }
  const ServerScripts* Scripts() const { return scripts_ ? &*scripts_ : nullptr; }
  bool SpellTab() const { return spellTab_; }
  bool MenuTab() const { return menuTab_; }
  int64_t SpellScroll() const { return spellScroll_; }
  const std::vector<exchange::Marker>& CoreMarks() const { return coreMarks_; }
  const std::vector<exchange::Marker>& ScriptMarks() const { return scriptMarks_; }
  const std::string& Weather() const { return weather_; }
  bool ShowFPS() const { return showFPS_; }
  // The world view of this frame (a mode's, else the classic game area) and the tile under a
  // point in it.
  WorldView View() const override;
  std::optional<clientcore::Tile> TileUnder(gfx::Point p) const;

  // The base interface's presses, as its draw list and the server's scripts give them.
  void CorePress(std::string_view press);
  // The panel's state handed to the base interface each frame.
  exchange::Panel PanelState();

 private:
  // update
  void tickGame();
  void listen();
  void stats();
  void replaySpeed();
  void wheel();
  void endOnce();
  void teardown();

  // scripts and the base interface
  void scriptsUpdate();
  void scriptsFrame(const std::vector<dmgui::InputEvent>& events, std::vector<bool>& taken);
  void coreFrame(const std::vector<dmgui::InputEvent>& events, std::vector<bool>& taken);
  // A script's line in the game's log, within the session's allowance of kScriptLogBytes.
  void scriptLog(std::string_view from, std::string_view line);
  std::vector<dmgui::InputEvent> readGui(bool typing);
  std::optional<gfx::Key> keyOfEvent(size_t index) const;
  exchange::Rect screenRect() const;
  exchange::Rect areaRect() const;
  Capture captures() const;

  // input
  void input();
  bool typeChat();
  std::optional<world::Heading> heading();
  void keys();
  void askDrop(int64_t slot);
  void mouse();
  const clientcore::Actor* clickedActor(int64_t x, int64_t y) const;
  void panelClick(gfx::Point p);
  void openChat(std::string text);
  void toggleWorldMap();

  // drawing
  void drawGame(const render::Canvas& canvas);
  stage::Moment moment() const;
  void drawLayer(const render::Canvas& canvas, std::span<const dmgui::Draw> list, bool under);
  void drawScripts(const render::Canvas& canvas, bool under);

  // The game windows and the world.
  windows::Context windowsContext();
  std::optional<worldview::Art> art();
  void makeViews();
  std::string consoleState();
  bool worldMapKeys();
  int64_t viewWidth() const;

  app::App& app_;
  std::unique_ptr<clientcore::Link> link_;
  std::unique_ptr<clientcore::Game> game_;
  PlayModes modes_;
  Random random_;

  std::unique_ptr<windows::Set> windows_;
  worldview::WorldFrame frame_;
  worldview::ConsoleView console_;
  worldview::Minimap minimap_;
  worldview::WorldMap worldMap_;
  worldview::NameLayer names_;  // for the modes' own views
  stage::Stage stage_;
  scene::Scene sprites_;
  scene::View scene_;

  int64_t tick_ = 0;
  clock::Nanos updated_ = 0;
  double lead_ = 0;
  const gfx::Input* input_ = nullptr;
  gfx::Input noInput_;

  widgets::Field chat_;
  bool typing_ = false;
  bool spellTab_ = false, menuTab_ = false;
  int64_t spellScroll_ = 0;
  std::string weather_;
  clientcore::AutoCast macro_;
  bool showFPS_ = false;
  clientcore::Clicker mapClicks_, slotClicks_, rowClicks_;
  uint32_t lastActor_ = 0;

  std::optional<ServerScripts> scripts_;
  app::KitScreen core_;
  std::vector<exchange::Marker> coreMarks_, scriptMarks_;
  bool clickTaken_ = false;
  size_t scriptLogged_ = 0;  // bytes of script lines logged this session
  int64_t tps_ = 0;
  Stats stats_;
  app::GuiViews views_;
  std::optional<worldview::Art> art_;  // what the views draw from this frame
  painter::GuiInput guiIn_;

  std::optional<std::string> ending_;  // the leave asked for during this tick
  bool ended_ = false;
  bool closed_ = false;
};

// The gain of a sound the player hears: full within 4 tiles, fainter with distance down to a
// fifth from 20 tiles on; full without a place, a character or with 3D sound off.
double HeardGain(const clientcore::Heard& heard, const clientcore::Actor* self,
                 const clientcore::Prefs& prefs);

// The lines of a failure box: wrapped at 70 characters, at most 8, the eighth "..." when more.
std::vector<std::string> FailureLines(std::string_view failure);
// The box of an interface that failed, around the canvas's centre, with "Esc: salir" at its foot.
void DrawFailureBox(const render::Canvas& canvas, const widgets::Sans& sans, std::string_view failure);

// The application's factory of play screens, each with the modes the wiring makes for it.
using PlayFactory = std::function<std::unique_ptr<app::Screen>(
    app::App&, std::unique_ptr<clientcore::Link>, std::unique_ptr<clientcore::Game>, std::string)>;
PlayFactory PlayScreens(std::function<PlayModes(app::App&)> modes = {});

// The play screen as the application's factory makes it, with the wiring's modes.
std::unique_ptr<app::Screen> NewPlayScreen(app::App& app, std::unique_ptr<clientcore::Link> link,
                                           std::unique_ptr<clientcore::Game> game,
                                           const std::string& character, PlayModes modes = {});

}  // namespace tarvik::play
