// The game windows of the play screen, without drawing: the server's windows (the classic layout
// or a base's form), the shop and the bank, the skills window, the trainer's creatures, the sign,
// the tip, the amount prompt, the options window (classic, or the base's own dialog) and the
// layout's sheets. Each frame the play screen hands the base interface the JSON list of what is
// open (State), passes its window presses to Press, and calls the keyboard steps in its fixed
// order. Everything the set needs of the play screen comes in through a Context.
//
//   windows::Set set(context);
//   panel.Window = set.State();              // "" when nothing is open
//   if (!set.Press(press)) play.press(press);
//   if (set.PromptKeys()) return;            // front of the input order
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/clientcore/game.h"
#include "game/clientcore/input.h"
#include "game/clientcore/prefs.h"
#include "game/render/canvas.h"
#include "model/uilayout/layout.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/input.h"
#include "ui/painter/painter.h"
#include "ui/widgets/pointer.h"
#include "wire/protocol/codec.h"

namespace tarvik::windows {

// Engine-drawn pictures that a draw list names by address, as the painter draws them.
using painter::View;
using painter::Views;

// The width of a text on one line in the interface's regular face at a size.
using MeasureText = std::function<double(std::string_view text, double size)>;

// What the windows use of the play screen and the application. Every function must be set
// unless it says otherwise; the game, the layout and the clicker must outlive the set.
struct Context {
  clientcore::Game* Game = nullptr;
  const uilayout::Layout* Layout = nullptr;
  clientcore::Clicker* RowClicks = nullptr;  // double clicks on server-window rows

  std::function<const clientcore::Prefs&()> Prefs;
  // Applies a change to the preferences and saves them.
  std::function<void(const std::function<void(clientcore::Prefs&)>&)> ChangePrefs;
  MeasureText Measure;
  // Sends one message; a failed send makes the play screen leave the game.
  std::function<void(protocol::Message)> Send;
  // The play screen's general presses ("line:TEXT", "type:TEXT", ...).
  std::function<void(std::string_view)> Press;
  std::function<void()> ToggleWorldMap;
  // The frame tick, 60 a second.
  std::function<int64_t()> Tick;
  // The base interface runs, so it shows the server's window (optional: absent means it runs).
  std::function<bool()> InterfaceRuns;
  // This frame's input, the pointer in interface coordinates, and whether a key went down this
  // frame (Enter not while Alt is held, keys the scripts took not at all).
  std::function<const gfx::Input&()> Input;
  std::function<widgets::Pointer()> Pointer;
  std::function<bool(gfx::Key)> Pressed;
  // The interface's current screen size; zero while not yet known.
  std::function<gfx::Point()> ScreenSize;
  // Whether a picture of the base loads (optional: absent means none does).
  std::function<bool(std::string_view path)> Loads;
  // The world map window (optional): whether it is open, its record while open, and its presses.
  std::function<bool()> WorldMapOpen;
  std::function<std::string()> WorldMapState;
  std::function<void(std::string_view rest)> WorldMapPress;
};

class Set {
 public:
  explicit Set(Context context);
  ~Set();
  Set(const Set&) = delete;
  Set& operator=(const Set&) = delete;

  // The JSON array of the open windows, in stacking order; "" when none is open.
  std::string State();
  // A press of the base interface, "kind:rest"; false when it names no window kind, so that
  // the play screen's own presses get it.
  bool Press(std::string_view press);
  // Some game window is open: prompt, tip, server window, options, sheet, world map, skills,
  // creatures or shop.
  bool AnyOpen() const;

  // The keyboard steps, each true when it took the frame's input. The play screen calls them in
  // this order, stopping at the first that takes the frame: PromptKeys, TipOpen (its own),
  // DialogKeys, then OptionsKeys, SheetKeys, its world map, WindowKeys and ShopKeys.
  bool PromptKeys();
  bool DialogKeys();
  bool OptionsKeys();
  bool SheetKeys();
  bool WindowKeys();
  bool ShopKeys();

  // Openers.
  void OpenSheet(std::string_view name);
  void OpenOptions();
  void OpenSkills();
  // Asks how much of an inventory slot (protocol::kGoldSlot for gold) to drop, then sends Drop.
  void AskDrop(int64_t slot, int64_t amount, std::string item);
  void ShowTip(std::string tip);
  // Flips option row 0 "Música", 1 "Sonidos", 2 "Pantalla completa", 3 "Nombres" or 4 "Consejos
  // al entrar" through the change of preferences, as the keys for music, sounds and names do.
  void FlipOption(int64_t row);

  bool PromptOpen() const;
  bool TipOpen() const;
  bool DialogShown() const;  // the game holds a server window and the base interface runs
  bool OptionsOpen() const;
  bool SheetOpen() const;
  bool SkillsOpen() const;
  void CloseTip();

  // The views "radio", "radio-on" and "dither".
  const Views& ClassicViews() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> s_;
};

}  // namespace tarvik::windows
