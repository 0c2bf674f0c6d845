// What the play screen offers the modes that plug into it (the spectator views, the free camera,
// the studio), and the hooks it calls on them. The play screen knows none of them: the wiring
// hands it a list of PlayMode objects, and it calls each hook on every mode in list order at one
// fixed place of its tick, its input and its drawing. Play runs the same with an empty list.
//
// Per tick, after the game's own tick: every mode's Tick, the screen's sound upkeep, every
// mode's Resize, then every mode's Resized. Input: the screen's front windows (prompt, tip,
// server window) first, then each mode's Input until one takes the tick, then the screen's own
// windows and play. Drawing: the first mode whose DrawInstead paints answers how much it took;
// then every mode's DrawOver unless a mode took everything.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "game/clientcore/prefs.h"
#include "game/clientcore/tile.h"
#include "game/render/canvas.h"
#include "game/scene/build.h"
#include "game/scene/view.h"
#include "model/uilayout/layout.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/input.h"
#include "scripting/dmgui/draw.h"
#include "scripting/dmgui/gui.h"
#include "ui/app/app.h"
#include "ui/keys/key_map.h"
#include "ui/widgets/field.h"
#include "wire/protocol/codec.h"

namespace tarvik::play {

inline constexpr int kTile = 32;

// Where the world is drawn this frame: its rectangle on the screen, the world pixel (tile 1's
// top-left corner at 32, 32) shown at the rectangle's top-left corner, and the screen pixels per
// world pixel.
struct WorldView {
  gfx::Rect Screen;
  double OriginX = 0;
  double OriginY = 0;
  double Scale = 1;

  bool Contains(gfx::Point p) const { return Screen.Contains(p); }
  // The map tile under a screen point; none outside the rectangle.
  std::optional<clientcore::Tile> TileAt(gfx::Point p) const;
  // The same anywhere on the screen, as the view's tiles would go on beyond it.
  clientcore::Tile TileOf(gfx::Point p) const;
  // The screen rectangle a tile covers, for the overlays drawn over tiles.
  gfx::Rect TileRect(clientcore::Tile tile) const;
};

// What a mode keeps from the client scripts and the base interface this tick.
struct Capture {
  bool Keys = false;   // key and typed-text events (a focused text field, a pick in progress)
  bool Mouse = false;  // pointer events, and panel clicks (the mode shows its own world view)
};

// How much of the frame a mode's own drawing took.
enum class DrawTurn : uint8_t {
  None,        // the game screen is drawn as usual
  World,       // the mode drew in place of the game screen; the overlays are still drawn
  Everything,  // the mode drew the whole frame; nothing else is drawn, overlays neither
};

// The base interface's and the world map's named pictures, the six a draw list may name.
inline constexpr std::string_view kGuiViewNames[] = {"minimap", "radio",    "radio-on",
                                                     "dither",  "worldmap", "worldmap-marks"};

// The one point of the view where the weather's particles are drawn.
inline constexpr gfx::Point kWeatherSpot{250, 0};

class PlayHost {
 public:
  virtual ~PlayHost() = default;

  // The session.
  virtual app::App& App() = 0;
  virtual clientcore::Game& Game() = 0;
  virtual app::GameAssets& Assets() = 0;
  virtual const uilayout::Layout& Layout() const = 0;
  virtual int64_t Tick() const = 0;
  virtual double Lead() const = 0;  // 0 to 1: the part of a tick since the last update
  virtual const clientcore::Prefs& Prefs() const = 0;
  virtual void ChangePrefs(const std::function<void(clientcore::Prefs&)>& change) = 0;
  // Sends one message (none: nothing). A failed send ends the session at the end of the tick;
  // later sends of that tick are dropped.
  virtual void Send(std::optional<protocol::Message> message) = 0;
  // Ends the session with a message for the player (empty: none), at the end of the tick.
  virtual void Leave(std::string message) = 0;
  // The session's connection to the game server; none once it is closed.
  virtual clientcore::Link* Connection() = 0;
  // True once, on the first tick the game is ready, when the hand-off asked to open the studio at
  // start; the studio's Tick asks.
  virtual bool TakeStudioAtStart() = 0;

  // This tick's input.
  virtual const gfx::Input& Input() const = 0;
  virtual gfx::Point Cursor() const = 0;  // logical screen pixels
  virtual bool KeyTaken(gfx::Key key) const = 0;
  virtual bool ClickTaken() const = 0;
  // The key went down this tick (Enter not with Alt) and no script took it.
  virtual bool Pressed(gfx::Key key) const = 0;
  virtual keys::KeyMap& Bindings() = 0;
  // One walking step by the held walking keys, as play takes it.
  virtual void WalkStep() = 0;
  // The same step and nothing else of play's walking (an open sign stays open).
  virtual void StepOnly() = 0;
  // Where the world is drawn this frame: a mode's own view, else the classic game area.
  virtual WorldView View() const = 0;
  virtual widgets::Field& ChatLine() = 0;
  // Enter this tick: the first opens the chat line, the second sends it; true when it did.
  virtual bool TypeChat() = 0;
  virtual bool Typing() const = 0;
  virtual void EndTyping() = 0;

  // The panel.
  virtual void Press(std::string_view action) = 0;
  virtual std::map<std::string, std::string> Fields() const = 0;
  // Some game window is open: prompt, tip, server window, options, sheet, world map, skills,
  // creatures or shop.
  virtual bool WindowOpen() const = 0;

  // The world of any game (the session's, a watched recording's): the camera only, the whole
  // scene (valid until the next call), and one actor as the scene draws it.
  virtual scene::View SceneAt(const clientcore::Game& game) = 0;
  virtual const scene::View& Scene(const clientcore::Game& game) = 0;
  virtual scene::Actor SceneActor(const clientcore::Game& game, const clientcore::Actor& actor) = 0;
  // Draws the scene's world onto a view image (ground, actors, night, rain, projectiles); the
  // sprites drawn, for the names.
  virtual const scene::Scene& DrawWorld(const render::Canvas& view, const scene::View& scene) = 0;
  // The actors' names of the drawn sprites: filter 0 draws every name, shift moves them up.
  virtual void DrawNames(const render::Canvas& canvas, const scene::Scene& drawn, int filter, int shift,
                         double scale, gfx::Point origin) = 0;
  // Damage numbers and speech bubbles over the world.
  virtual void DrawOverlays(const render::Canvas& canvas, gfx::Point origin, double scale,
                            const scene::View& scene) = 0;
  // The colour of a console tone.
  virtual gfx::Color Tone(int tone) const = 0;
  // The six named pictures a draw list may place (kGuiViewNames).
  virtual const app::GuiViews& GuiViews() = 0;

  // A screen of the interface kit, and its painting by layers [lowest, end).
  virtual app::KitScreen StartKit(const fields::Bytes& layoutJSON, std::string screen) = 0;
  virtual void PaintKit(const render::Canvas& canvas, std::span<const dmgui::Draw> list, int64_t lowest,
                        int64_t end) = 0;
  // The failure box of an interface that stopped.
  virtual void DrawFailure(const render::Canvas& canvas, std::string_view text) = 0;
  // A game of this session's content with nobody in it (a spectator's second view).
  virtual std::unique_ptr<clientcore::Game> NewGame() = 0;
};

// A plug-in of the play screen. Every hook is optional.
class PlayMode {
 public:
  virtual ~PlayMode() = default;

  // Once a tick after the game's tick, before the screen's sound upkeep.
  virtual void Tick(PlayHost&) {}
  // After the sound upkeep: the window's size for this mode; then every mode's Resized.
  virtual void Resize(PlayHost&) {}
  virtual void Resized(PlayHost&) {}
  // How the screen frames the game view; none leaves it to the next mode (or the game's).
  virtual std::optional<app::Framing> Framing(const PlayHost&) const { return std::nullopt; }
  // The wheel this tick; true when the mode used it (the console does not scroll).
  virtual bool Wheel(PlayHost&) { return false; }
  // What the mode keeps from the scripts this tick.
  virtual Capture Captures(const PlayHost&) const { return {}; }
  // The mode's own interface frame, after the server's scripts and the base interface: the
  // tick's whole event list, and the taken flags, which it may set.
  virtual void Frame(PlayHost&, std::span<const dmgui::InputEvent> /*events*/, std::vector<bool>& /*taken*/) {
  }
  // The tick's input after the front windows; true takes it (nothing later reads it).
  virtual bool Input(PlayHost&) { return false; }
  // Before the bound actions; true ends the tick's key handling.
  virtual bool Key(PlayHost&) { return false; }
  // A typed chat line; true keeps it from the scripts and the server.
  virtual bool Line(PlayHost&, std::string_view /*line*/) { return false; }
  // A click on a world tile, before play acts on it.
  virtual void ClickWorld(PlayHost&, clientcore::Tile) {}
  // Where the world is drawn while the mode shows its own view; none leaves the classic view.
  virtual std::optional<WorldView> View(const PlayHost&) const { return std::nullopt; }
  // Drawing in place of the game screen.
  virtual DrawTurn DrawInstead(PlayHost&, const render::Canvas&) { return DrawTurn::None; }
  // Drawing over everything, last.
  virtual void DrawOver(PlayHost&, const render::Canvas&) {}
  // The session ends (left, or the server restarts) or the application closes; called again, it
  // does nothing.
  virtual void Close(PlayHost&) {}
};

using PlayModes = std::vector<std::unique_ptr<PlayMode>>;

}  // namespace tarvik::play
