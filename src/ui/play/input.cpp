// The play screen's input: each tick exactly one consumer reads the keys, in a fixed order.
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "foundation/text/numbers.h"
#include "game/clientcore/chat.h"
#include "ui/play/play_screen.h"

namespace tarvik::play {

namespace {

// The bound actions after the line and sheet bindings, in the order they win.
constexpr std::string_view kActions[] = {"attack", "combat_mode", "clan_chat", "skills",  "pick_up",
                                         "fps",    "auto_cast",   "use",       "equip",   "drop",
                                         "music",  "sound",       "names",     "options", "world_map"};

// The tick's strokes that came after the first press of `key`: its typed text and presses.
gfx::Input after(const gfx::Input& in, gfx::Key key) {
  // Strokes "a", Return, "b" leave just "b"; if the key was never pressed the result is empty.
  gfx::Input rest;
  bool seen = false;
  gfx::ForEachStroke(in, [&](std::string_view text, std::optional<gfx::Key> pressed) {
    if (!seen) {
      // The stroke that carries the key is dropped with its text, and so is everything before it.
      seen = pressed == key;
      return;
    }
    rest.Typed += text;
    if (!pressed) return;
    rest.Pressed.push_back(*pressed);
    // Positions count from the start of the kept text, not of the tick's whole text, so they stay
    // valid indexes into rest.Typed.
    rest.PressedAt.push_back(rest.Typed.size());
  });
  return rest;
}

}  // namespace

void PlayScreen::input() {
  clientcore::Game& game = *game_;
  // With the base interface stopped and nobody being watched, Escape is the one key that works.
  if (!core_.Running() && !game.Watching()) {
    if (Pressed(gfx::Key::Escape)) Leave("");
    return;
  }
  windows::Set& windows = *windows_;
  if (windows.PromptKeys()) return;
  if (windows.TipOpen()) {
    if (Pressed(gfx::Key::Return) || Pressed(gfx::Key::Escape)) windows.CloseTip();
    return;
  }
  if (windows.DialogKeys()) return;
  for (auto& mode : modes_) {
    if (mode->Input(*this)) return;
  }
  if (windows.OptionsKeys() || windows.SheetKeys()) return;
  if (worldMapKeys() || windows.WindowKeys()) return;
  // An open shop ends the tick whatever its keys did, so the character neither walks nor chats
  // meanwhile.
  if (game.Shop) {
    windows.ShopKeys();
    return;
  }
  // Walking comes before the chat and does not look at typing_, so opening a line does not by
  // itself stop the steps.
  WalkStep();
  if (typeChat()) return;
  // While a line is open keys() is not run, so typed letters cannot fire bound actions; the mouse
  // is still read.
  if (typing_) {
    chat_.Update(*input_);
  } else {
    keys();
  }
  mouse();
}

// A step by the walking keys also closes the sign and stops the macro; StepOnly takes the same
// step and leaves both alone. With no heading held, neither is touched.
void PlayScreen::WalkStep() {
  if (!heading()) return;
  game_->Sign.reset();
  macro_.Stop(*game_);
  StepOnly();
}

void PlayScreen::StepOnly() {
  const auto chosen = heading();
  if (!chosen) return;
  clientcore::Game& game = *game_;
  Send(game.Walk(game.Stagger(*chosen, std::uniform_int_distribution<int>(0, 3)(random_))));
}

std::optional<world::Heading> PlayScreen::heading() {
  keys::KeyMap& map = app_.Keys();
  const gfx::Input& in = *input_;
  return map.Walk().Choose(map.Held(in, "walk_north"), map.Held(in, "walk_east"), map.Held(in, "walk_south"),
                           map.Held(in, "walk_west"));
}

// Return both opens and sends the line. The answer is true on any tick with Return, even for an
// empty line, so input() stops there and the same tick reaches neither keys() nor mouse().
bool PlayScreen::typeChat() {
  if (!Pressed(gfx::Key::Return)) return false;
  if (typing_) {
    // The line's last characters may come on the Return's own tick when a frame is slow; the
    // tick does not say which came first, and text after the Return would go nowhere.
    chat_.Update(*input_);
    // Emptied as it is taken, so the next line starts blank.
    const std::string line = std::exchange(chat_.Value, {});
    bool taken = false;
    for (auto& mode : modes_) {
      // The line goes to the modes, then the scripts, then the game's own parser, and the first to
      // take it keeps it from the rest. A line the parser turns into nothing is dropped.
      if (mode->Line(*this, line)) {
        taken = true;
        break;
      }
    }
    if (!taken && scripts_) taken = scripts_->Command(line);
    if (!taken) {
      if (auto typed = clientcore::ParseInput(line)) {
        std::visit([&](auto& message) { Send(protocol::Message(std::move(message))); }, *typed);
      }
    }
  }
  typing_ = !typing_;
  // A line opened on a slow frame may have had its first characters typed on the Return's own
  // tick, after it: they begin the line.
  if (typing_) chat_.Update(after(*input_, gfx::Key::Return));
  return true;
}

// Replaces whatever was typed and not yet sent.
void PlayScreen::openChat(std::string text) {
  typing_ = true;
  chat_.Value = std::move(text);
}

void PlayScreen::keys() {
  keys::KeyMap& map = app_.Keys();
  // Scanned before the modes and the Fired questions below, which depend on this tick's input.
  map.Scan(tick_, *input_, app_.Taken());
  for (auto& mode : modes_) {
    if (mode->Key(*this)) return;
  }
  clientcore::Game& game = *game_;
  // Each press undoes one thing: with a sign open and a spell aimed, the first closes the sign,
  // the second drops the aim and the third leaves.
  if (Pressed(gfx::Key::Escape)) {
    if (game.Sign) {
      game.Sign.reset();
    } else if (game.Aim != 0) {
      game.Aim = 0;
    } else {
      Leave("");
    }
    return;
  }
  for (const std::string& name : map.NamesStartingWith("line:")) {
    if (map.Fired(name)) {
      // Cuts off the five characters of "line:", so a binding "line:salir" sends "salir".
      Send(protocol::Command{.Text = name.substr(5)});
      return;
    }
  }
  for (const std::string& name : map.NamesStartingWith("sheet:")) {
    if (map.Fired(name)) {
      Press(name);
      return;
    }
  }
  // One action a tick at most: if "attack" and "drop" fire together, only the attack is sent.
  for (std::string_view action : kActions) {
    if (!map.Fired(action)) continue;
    if (action == "attack") {
      Send(game.Attack());
    } else if (action == "combat_mode") {
      Send(protocol::Message(game.ToggleCombat()));
    } else if (action == "clan_chat") {
      openChat("/cmsg ");
    } else if (action == "skills") {
      windows_->OpenSkills();
    } else if (action == "pick_up") {
      Send(protocol::PickUp{});
    } else if (action == "fps") {
      showFPS_ = !showFPS_;
      if (!showFPS_ && app_.Window().SetTitle) app_.Window().SetTitle(std::string(kTitle));
    } else if (action == "auto_cast") {
      spellTab_ = true, menuTab_ = false;
      macro_.Toggle(game, tick_);
    } else if (action == "use") {
      macro_.Stop(game);
      Send(game.UseSelected(false));
    } else if (action == "equip") {
      Send(game.EquipSelected());
    } else if (action == "drop") {
      askDrop(game.Selected);
    } else if (action == "music") {
      windows_->FlipOption(0);  // the options rows "Música", "Sonidos" and "Nombres"
    } else if (action == "sound") {
      windows_->FlipOption(1);
    } else if (action == "names") {
      windows_->FlipOption(3);
    } else if (action == "options") {
      windows_->OpenOptions();
    } else if (action == "world_map") {
      toggleWorldMap();
    }
    return;
  }
}

// Nothing to drop ends here, a single piece is dropped at once, and a larger amount opens the
// window that asks how many.
void PlayScreen::askDrop(int64_t slot) {
  const int64_t amount = game_->Droppable(slot);
  if (amount < 1) return;
  // The message holds the slot in a byte; saturating keeps a larger number from wrapping round to
  // another slot.
  const uint8_t byte = text::SatCast<uint8_t>(slot);
  if (amount == 1) {
    Send(protocol::Drop{.Slot = byte, .Amount = 1});
    return;
  }
  std::string item = "Oro";
  if (slot != protocol::kGoldSlot) {
    item.clear();
    if (slot >= 0 && static_cast<size_t>(slot) < game_->Inventory.size()) item = game_->Inventory[slot].Name;
  }
  windows_->AskDrop(slot, amount, std::move(item));
}

void PlayScreen::mouse() {
  if (!input_->JustPressed(gfx::Button::Left)) return;
  clientcore::Game& game = *game_;
  if (!game.Ready() || clickTaken_) return;
  // A click on an open sign is spent on closing it: it does not reach the world or the panel, and
  // the macro keeps running.
  if (game.Sign) {
    game.Sign.reset();
    return;
  }
  macro_.Stop(game);
  const gfx::Point p = Cursor();
  const WorldView view = View();
  if (view.Contains(p)) {
    const auto tile = view.TileAt(p);
    if (!tile) return;
    if (input_->Held(gfx::Key::LeftShift) > 0 || input_->Held(gfx::Key::RightShift) > 0) {
      Send(protocol::Command{.Text = fmt::format("telep {} {} {}", game.MapID, tile->X, tile->Y)});
      return;
    }
    // The modes are told of the click but cannot stop it.
    for (auto& mode : modes_) mode->ClickWorld(*this, *tile);
    clientcore::Tile target = *tile;
    int64_t key = 0;
    if (const clientcore::Actor* actor = clickedActor(tile->X, tile->Y)) {
      lastActor_ = actor->ID;
      // The found actor may stand one tile from the click, so a double click acts on the tile
      // where it is now.
      target = {actor->Mover.X, actor->Mover.Y};
      // Negative IDs keep actors apart from tiles and let a double click follow a moving actor:
      // actor 7 gives -7, tile (50, 20) gives 20050.
      key = -static_cast<int64_t>(actor->ID);
    } else {
      lastActor_ = 0;
      key = text::SatAdd(tile->X, text::SatMul(tile->Y, 1000));
    }
    // While aiming, the detector is not fed at all, so the click goes to ClickTile. Otherwise the
    // first click has already been sent there and the second sends an Action instead.
    if (game.Aim == 0 && mapClicks_.Double(key, tick_)) {
      Send(protocol::Action{.X = text::SatCast<uint16_t>(target.X), .Y = text::SatCast<uint16_t>(target.Y)});
      return;
    }
    Send(game.ClickTile(*tile));
    return;
  }
  if (!captures().Mouse) panelClick(p);
}

const clientcore::Actor* PlayScreen::clickedActor(int64_t x, int64_t y) const {
  const clientcore::Game& game = *game_;
  for (const uint32_t id : game.Actors.Order()) {
    const clientcore::Actor* actor = game.Actors.Find(id);
    if (actor && id != game.SelfID() && actor->Mover.X == x && actor->Mover.Y == y) return actor;
  }
  // An actor may step away between two clicks: if the last one clicked was at (50, 20) and is now
  // at (51, 20), a click on the old tile still finds it. An actor standing exactly on the tile
  // wins over it.
  if (lastActor_ != 0) {
    const clientcore::Actor* last = game.Actors.Find(lastActor_);
    if (last && std::abs(last->Mover.X - x) <= 1 && std::abs(last->Mover.Y - y) <= 1) return last;
  }
  return nullptr;
}

}  // namespace tarvik::play
