// The spectator screen: one play mode that takes over the play screen while its game holds a
// watched record, for a game master following someone live and for a recording played back.
// It enlarges the window while watching, runs the kit screen "watch" with the state of the
// followed character, carries out its presses, draws the big zoomable map with the zones of the
// training grounds, and, during a playback, offers the time bar's commands, the free camera over
// the world rebuilt from the recording (with its chart) and the bots' panels.
//
// The bots' panels are a unit of their own behind `BotsPanels`; the controller hands them what
// it knows each tick, gives them the keys and the "bots:" presses first, and carries out the
// camera moves they ask for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/clock/clock.h"
#include "game/botmind/notes.h"
#include "game/playback/world.h"
#include "game/recording/recording.h"
#include "platform/gfx/image.h"
#include "scripting/exchange/states.h"
#include "ui/app/kit_screen.h"
#include "ui/painter/input.h"
#include "ui/play/play_host.h"
#include "ui/spectator/chart.h"
#include "ui/spectator/free_cam.h"
#include "ui/spectator/layout.h"
#include "ui/spectator/overlay.h"

namespace tarvik::spectator {

// What the bots' panels are told each tick.
struct BotsSeen {
  std::optional<recording::Span> Playback;  // the playback's time; none before the first status
  std::string Watched;                      // the watched character's name; empty: nobody
  int64_t OwnLevel = 0;                     // the level in the game's own stats
  exchange::Box View{};                     // the map view
  int Zoom = 0;
  // The width and height of a map of the game's content; none when it has no such map.
  std::function<std::optional<std::pair<int64_t, int64_t>>(int64_t map)> MapSize;
};

// Camera moves the panels ask for, carried out in order.
struct FollowName {
  std::string Name;
};
struct GoToGround {
  int64_t Map = 0, X = 0, Y = 0;
  int Zoom = 0;
};
using CameraRequest = std::variant<FollowName, GoToGround>;

class BotsPanels {
 public:
  virtual ~BotsPanels() = default;
  virtual std::optional<exchange::WatchBots> State(const BotsSeen& seen) = 0;
  // The list's filter has the keyboard: every key of the tick goes to TypeIn.
  virtual bool Typing() const = 0;
  virtual void TypeIn(play::PlayHost& host) = 0;
  virtual bool Keys(play::PlayHost& host, const BotsSeen& seen, std::vector<CameraRequest>& out) = 0;
  // Takes every "bots:" action.
  virtual bool Press(std::string_view action, const BotsSeen& seen, std::vector<CameraRequest>& out) = 0;
  // The mind of the watched name, byte for byte; null when none.
  virtual const botmind::Mind* Watched(std::string_view name) const = 0;
  // The zones layer: whether it shows, the grounds, the board, and the ranking's target place.
  virtual bool ZonesOn() const = 0;
  virtual std::vector<botmind::Ground> Grounds() const = 0;
  virtual std::vector<botmind::Occupancy> Board() const = 0;
  virtual std::optional<int64_t> TargetPlace() const = 0;
};

// The bots' panels over a recording's notes; none when it keeps none.
std::unique_ptr<BotsPanels> BotsOf(std::optional<botmind::Notes> notes);

// What a playback attaches to its play screen.
struct Attached {
  std::shared_ptr<const recording::Recorded> Recording;  // none: no free camera
  std::unique_ptr<BotsPanels> Bots;                      // none: the recording keeps no notes
};

// One training ground on the shown map.
struct Zone {
  botmind::Ground Ground;
  botmind::Occupancy At;
  scene::TileRect Tiles;  // 1-based, maximum excluded
};
// The zones of a map, largest first (equal sizes keep the notes' order).
std::vector<Zone> ZonesOn(const std::vector<botmind::Ground>& grounds,
                          const std::vector<botmind::Occupancy>& board, int64_t map, int64_t width,
                          int64_t height);
std::string ZoneLabel(const Zone& zone);

// The "bank contents" of a mind, as the side panel lists them.
std::vector<exchange::WatchItem> VaultItems(const std::vector<botmind::Stack>& vault);

// The state keys of the game's state bits, in the order the panel lists them.
std::vector<std::string> StateKeys(uint16_t bits);

class Spectator final : public play::PlayMode {
 public:
  explicit Spectator(Attached attached = {}, const clock::Monotonic* clock = nullptr);
  ~Spectator() override;

  // The play mode.
  void Tick(play::PlayHost& host) override;
  void Resize(play::PlayHost& host) override;
  std::optional<app::Framing> Framing(const play::PlayHost& host) const override;
  bool Wheel(play::PlayHost& host) override;
  bool Input(play::PlayHost& host) override;
  play::DrawTurn DrawInstead(play::PlayHost& host, const render::Canvas& canvas) override;
  void Close(play::PlayHost& host) override;

  // The state handed to the kit screen this frame, and its JSON.
  exchange::WatchState State(play::PlayHost& host);
  // One action pressed by the kit screen.
  void Press(play::PlayHost& host, std::string_view action);
  // Follows a character: leaves the free camera and asks to spectate the name unless it is
  // empty or already the watched one.
  void Follow(play::PlayHost& host, std::string_view name);

  // For tests and the drawing.
  int Zoom() const { return zoom_; }
  const FreeCam& Cam() const { return cam_; }
  const app::KitScreen& Kit() const { return kit_; }
  const std::string& LastState() const { return lastState_; }
  const MapCharts& Charts() const { return charts_; }
  bool HasRecordedWorld() const { return world_ != nullptr; }
  // The map view for the App's size.
  gfx::Rect MapView(const play::PlayHost& host) const;
  // The character under a screen point of the map view, with its game; none when none.
  std::optional<playback::SeenActor> ActorUnder(play::PlayHost& host, gfx::Point p);

 private:
  // input
  void watchInput(play::PlayHost& host);
  struct FrameRun {
    bool Ran = false;
    bool Took = false;
  };
  FrameRun watchFrame(play::PlayHost& host);
  bool playbackKeys(play::PlayHost& host);
  bool freeKeys(play::PlayHost& host);
  void freeMove(play::PlayHost& host);
  void freeMouse(play::PlayHost& host, const gfx::Rect& view, bool took);
  bool freePress(play::PlayHost& host, std::string_view action);
  void command(play::PlayHost& host, std::string text);
  void carryOut(play::PlayHost& host, const std::vector<CameraRequest>& requests);
  BotsSeen seen(play::PlayHost& host) const;

  // the free camera
  void startFree(play::PlayHost& host);
  void showMap(play::PlayHost& host, int64_t map);
  std::vector<int64_t> mapIDs(const play::PlayHost& host) const;
  const grid::Grid* freeGrid(play::PlayHost& host) const;
  std::vector<const clientcore::Game*> freeGames(play::PlayHost& host) const;
  std::vector<playback::SeenActor> shownActors(play::PlayHost& host) const;
  bool overPicker(play::PlayHost& host, const gfx::Rect& view) const;
  std::optional<exchange::WatchFree> freeState(play::PlayHost& host, const gfx::Rect& view);
  gfx::Rect chartBox(play::PlayHost& host, const gfx::Rect& view) const;

  // drawing
  struct Framed {
    double Scale = 1;
    scene::View View;
  };
  Framed watchScene(play::PlayHost& host, const gfx::Rect& view);
  scene::View freeScene(play::PlayHost& host);
  void drawMap(play::PlayHost& host, const render::Canvas& canvas, const gfx::Rect& view);
  void drawWeather(play::PlayHost& host, const render::Canvas& canvas, const scene::Aura& weather,
                   double scale, gfx::PointF origin, const scene::View& view);
  void drawZones(play::PlayHost& host, const render::Canvas& canvas, double scale, gfx::PointF origin,
                 const scene::View& view);
  void drawBubbles(play::PlayHost& host, const render::Canvas& canvas, double scale, gfx::PointF origin,
                   const scene::View& view);
  void drawChart(play::PlayHost& host, const render::Canvas& canvas, const gfx::Rect& view, double scale);

  std::shared_ptr<const recording::Recorded> recording_;
  std::unique_ptr<BotsPanels> bots_;
  std::unique_ptr<playback::RecordedWorld> world_;
  const clock::Monotonic* clock_;

  bool wasWatching_ = false;
  gfx::Size saved_{};
  int zoom_ = 0;
  FreeCam cam_;
  MapCharts charts_;
  app::KitScreen kit_;
  painter::GuiInput guiIn_;
  std::string lastState_;
  gfx::Image wide_;
  std::vector<scene::Sprite> weather_;
  Rects rects_;
  // The free camera's scene storage, kept between frames.
  std::vector<scene::Actor> camActors_;
  std::vector<scene::Item> camItems_;
  bool closed_ = false;
};

}  // namespace tarvik::spectator
