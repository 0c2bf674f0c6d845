// The panel's meaning: the general presses that every interface, key binding and sheet ends in,
// the base interface's own presses (slots, spells), the label fields and the panel's state.
#include <fmt/format.h>

#include "foundation/text/numbers.h"
#include "model/widgetfeed/widgetfeed.h"
#include "ui/play/play_screen.h"

namespace tarvik::play {

namespace {

// A number of a press: the one strict integer reading; anything else is no number.
std::optional<int64_t> integer(std::string_view text) {
  auto n = text::ParseInt(text);
  return n ? std::optional(*n) : std::nullopt;
}

}  // namespace

void PlayScreen::Press(std::string_view action) {
  // The text after the prefix, or nothing if the action does not start with it; "type:" alone
  // gives an empty text, which still counts as a match.
  const auto rest = [&](std::string_view prefix) -> std::optional<std::string_view> {
    if (!action.starts_with(prefix)) return std::nullopt;
    return action.substr(prefix.size());
  };
  if (auto text = rest("line:")) {
    Send(protocol::Command{.Text = std::string(*text)});
  } else if (action == "quit") {
    Send(protocol::Command{.Text = "salir"});
  } else if (auto typed = rest("type:")) {
    // Only puts the text in the chat line for the player to finish, where "line:" sends it at
    // once.
    openChat(std::string(*typed));
  } else if (auto sheet = rest("sheet:")) {
    windows_->OpenSheet(*sheet);
  } else if (action == "options") {
    windows_->OpenOptions();
  } else if (action == "minimize") {
    if (app_.Window().Minimize) app_.Window().Minimize();
  } else if (action == "drop_gold") {
    askDrop(protocol::kGoldSlot);
  } else if (action == "inventory") {
    // Two flags stand for three tabs, with neither set meaning the inventory, so each tab press
    // writes both.
    spellTab_ = false, menuTab_ = false;
  } else if (action == "menu") {
    spellTab_ = false, menuTab_ = true;
  } else if (action == "skills") {
    windows_->OpenSkills();
  } else if (action == "spells") {
    spellTab_ = true, menuTab_ = false;
  } else if (action == "map") {
    toggleWorldMap();
  }
}

// Splits at the first colon only: "spells:scroll:1" gives the kind "spells" and the rest
// "scroll:1". Without a colon the whole press is the kind and the rest is empty.
void PlayScreen::CorePress(std::string_view press) {
  const size_t colon = press.find(':');
  const std::string_view kind = press.substr(0, colon);
  const std::string_view rest =
      colon == std::string_view::npos ? std::string_view{} : press.substr(colon + 1);
  clientcore::Game& game = *game_;
  // Slots and spell lines share one double-click detector, spells keyed from 100 on.
  const auto clickKey = [&](int64_t key) { return slotClicks_.Double(key, tick_); };
  if (kind == "ext") {
    if (auto call = widgetfeed::WidgetCall(app_.Layout().Widgets, rest)) {
      Send(protocol::ExtCall{.Name = std::move(call->Name), .Payload = std::move(call->Payload)});
    }
    return;
  }
  if (kind == "slot") {
    const auto n = integer(rest);
    const auto& inv = app_.Layout().Inventory;
    // A grid of 5 columns and 4 rows takes slots 0 to 19; anything else leaves the selection as it
    // was.
    if (!n || *n < 0 || *n >= text::SatMul(inv.Columns, inv.Rows)) return;
    game.Selected = *n;
    // The first click selects the slot, the second uses what is in it.
    if (clickKey(*n)) Send(game.UseSelected(true));
    return;
  }
  if (kind == "spell") {
    // The words are tried before the number; a negative number or any other text does nothing.
    if (rest == "up" || rest == "down") {
      Send(game.MoveChosenSpell(rest == "up"));
    } else if (rest == "cast") {
      game.AimChosenSpell();
    } else if (rest == "info") {
      Send(game.AskSpellInfo());
    } else if (const auto n = integer(rest); n && *n >= 0) {
      game.Spell = *n;
      if (clickKey(text::SatAdd(*n, 100))) game.AimChosenSpell();
    }
    return;
  }
  if (kind == "spells" && rest.starts_with("scroll:")) {
    if (const auto n = integer(rest.substr(7))) {
      // Moves one line whatever the size of the number: "scroll:40" goes down one, "scroll:-40" up
      // one, and 0 stays.
      spellScroll_ = text::SatAdd(spellScroll_, *n > 0 ? 1 : (*n < 0 ? -1 : 0));
      PanelState();  // clamps the scroll
    }
    return;
  }
  // The windows get the press first, and only what they refuse falls through to the general
  // presses, where an unknown one is ignored.
  if (!windows_->Press(press)) Press(press);
}

// Works before the player's own actor is known: the name is then empty and both coordinates are 0.
std::map<std::string, std::string> PlayScreen::Fields() const {
  const clientcore::Game& game = *game_;
  const uilayout::Numbers& numbers = app_.Layout().Numbers;
  const clientcore::Actor* self = game.Self();
  const protocol::Stats& s = game.Stats;
  const double fps = app_.Window().FramesPerSecond ? app_.Window().FramesPerSecond() : 0;
  // Stays when there is no next level, which also keeps the division below from a zero divisor; 50
  // of 200 gives 25, written with two decimals.
  std::string percent = "MAX";
  if (s.NextLevel > 0) {
    percent = numbers.Decimals(2, static_cast<double>(s.Exp) * 100 / static_cast<double>(s.NextLevel));
  }
  return {
      {"name", self ? self->Name : ""},
      {"level", std::to_string(s.Level)},
      {"exp", numbers.Int(s.Exp)},
      {"next_level", numbers.Int(s.NextLevel)},
      {"strength", std::to_string(s.Strength)},
      {"agility", std::to_string(s.Agility)},
      {"gold", numbers.Int(s.Gold)},
      {"map_name", game.MapName},
      {"map", std::to_string(game.MapID)},
      {"x", std::to_string(self ? self->Mover.X : 0)},
      {"y", std::to_string(self ? self->Mover.Y : 0)},
      {"fps", fmt::format("{:.0f}", fps)},
      {"exp_percent", percent},
  };
}

// Not only a reading: it writes the clamped scroll back to spellScroll_, and CorePress calls it
// for that alone. With 30 spells and 10 lines the furthest start is 20, so 25 becomes 20; with 6
// spells the limit is -4 and the list starts at 0.
exchange::Panel PlayScreen::PanelState() {
  const int64_t lines = app_.Layout().Spells.Lines;
  int64_t first = std::min(spellScroll_, text::SatSub(static_cast<int64_t>(game_->Spells.size()), lines));
  if (first < 1) first = 0;
  spellScroll_ = first;
  const uilayout::Layout& layout = app_.Layout();
  const auto& ext = game_->Watch.Ext;
  // The tab follows the flags with the spells tested first. The widget lookup hands out views into
  // the game's own Ext values, and a name not found there gives no value.
  exchange::Panel panel{
      .Tab = spellTab_ ? "spells" : (menuTab_ ? "menu" : "inventory"),
      .FirstSpell = first,
      .Placeholders = Fields(),
      .Console = consoleState(),
      .Clock = worldview::ClockPicture(layout, app_.LocalHour()),
      .Window = windows_->State(),
      .Widgets = widgetfeed::WidgetsState(layout.Widgets,
                                          [&](std::string_view name) -> std::optional<std::string_view> {
                                            const auto found = ext.find(name);
                                            if (found == ext.end()) return std::nullopt;
                                            return found->second;
                                          }),
  };
  // Copied only while the scripts run, so stopped scripts cannot keep parts of the base interface
  // switched off.
  if (scripts_ && scripts_->Running()) panel.CoreGuiOff = scripts_->Out().CoreGuiOff;
  return panel;
}

void PlayScreen::panelClick(gfx::Point p) {
  // The minimap is asked first, and a click it turns into a warp never toggles the world map.
  if (auto warp = minimap_.Warp(*game_, p.X, p.Y)) {
    Send(std::move(warp));
    return;
  }
  const uilayout::Layout& layout = app_.Layout();
  // The click opens or closes the world map only if the base interface runs and its layout has
  // both a minimap and a world map; the test also guards the access to the minimap's area below.
  if (!core_.Running() || !layout.Minimap || !layout.WorldMap) return;
  if (layout.Minimap->Area.Rect().Holds(p.X, p.Y)) toggleWorldMap();
}

}  // namespace tarvik::play
