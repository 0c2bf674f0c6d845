/*
 * Runs the studio's side panel. Once a frame, Frame ticks the tabs, gathers the studio, the focus
 * and the shown tab into one state, hands it as JSON to the kit's engine with the input events,
 * and sends the presses that come back through Press. Press changes the studio, the focus or a
 * tab, and the next frame's state shows the result. Draw paints the engine's last output, or the
 * wrapped failure text when the engine is not running. Resize works apart from this and touches
 * the window only when the studio or its world view goes on or off.
 */
#include "ui/studio/panel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ranges>

#include <fmt/ranges.h>

#include "foundation/buildinfo/buildinfo.h"
#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "foundation/text/times.h"
#include "foundation/text/utf8.h"
#include "scripting/clientscript/game.h"
#include "scripting/hostproc/measurer.h"
#include "ui/studio/marking.h"
#include "ui/studio/shaping.h"
#include "ui/widgets/text.h"
#include "ui/widgets/wrap.h"

namespace tarvik::studiomode {
namespace {

// Server texts may be broken UTF-8; the panel shows them with substitutes.
std::string valid(std::string_view text) { return text::ToValidUtf8(text); }

// Reads the whole text as a decimal number or gives nothing: "-5" reads, while "", "x", "5a", "+5"
// and a value past 64 bits do not. Press then ignores the action, so "scroll:x" leaves the scroll
// where it was.
std::optional<int64_t> number(std::string_view text) {
  int64_t n = 0;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (failed != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// The tabs drawn above the ask box; any other shows the conversation.
constexpr std::array<std::string_view, 6> kTabsWithAsk{"juego",  "biblioteca", "prefabs",
                                                       "reglas", "bots",       "cambios"};

// The letter size and line step of the failure text. failureLines measures and counts with them
// and Draw writes with them, so both must keep using the same values or the text leaves the
// column.
constexpr double kFailureSize = 11;
constexpr int64_t kFailureLine = 15;

// The failure text in the panel's column: each of its lines wrapped to the column's width less 12
// units on each side, and only as many as fit above the panel's foot, the last of them then "…".
// A report of the kit is several lines long, and one line would run off the window.
std::vector<std::string> failureLines(std::string_view text, exchange::Box side, const widgets::Sans& sans) {
  const font::Face face = widgets::BoldFace(sans, kFailureSize);
  const double width = double(side[2] - 24);
  const auto measure = [&](std::string_view piece) { return font::Measure(face, piece); };
  std::vector<std::string> lines;
  for (const std::string& wrapped : widgets::WrapWidth(text, width, measure)) {
    // A word wider than the column (a module's path) is cut between characters.
    size_t start = 0;
    // `start` is where the piece being filled begins and `at` is how far it is known to fit. A
    // piece is cut just before the character that would make it too wide. The test `at > start`
    // leaves at least one character in each piece, so a column narrower than a single letter gives
    // no empty lines.
    for (size_t at = 0; at < wrapped.size();) {
      // The minimum of one byte keeps the loop moving even if the decoder reports a size of 0.
      const size_t next = at + std::max<size_t>(text::DecodeAt(wrapped, at).Size, 1);
      if (at > start && measure(std::string_view(wrapped).substr(start, next - start)) > width) {
        lines.push_back(wrapped.substr(start, at - start));
        start = at;
      }
      at = next;
    }
    // The rest after the last cut; a line that needed no cut goes in whole, and an empty one stays
    // as a blank line.
    lines.push_back(wrapped.substr(start));
  }
  // The 40 units are the 20 that Draw leaves above the first line and as many at the foot. A panel
  // 600 high holds 560 / 15 = 37 lines; one too low for any still gets one, so `back()` below has
  // a line to replace.
  const size_t fit = size_t(std::max<int64_t>(1, (side[3] - 40) / kFailureLine));
  if (lines.size() > fit) {
    lines.resize(fit);
    lines.back() = "…";
  }
  return lines;
}

}  // namespace

gfx::Key ViewKeyCode(const keys::KeyMap& keys) {
  // The order is the preference: the loop returns at the first free key.
  static constexpr std::array<gfx::Key, 5> kCandidates{gfx::Key::F9, gfx::Key::F10, gfx::Key::F8,
                                                       gfx::Key::F12, gfx::Key::F3};
  for (const gfx::Key candidate : kCandidates) {
    bool used = false;
    // Every chord of every action counts, not only an action's first, and a candidate is used if
    // it appears anywhere in a chord.
    for (const auto& [name, chords] : keys.All())
      for (const keys::KeyChord& chord : chords)
        chord.Key.ForEach([&](gfx::Key k) { used |= k == candidate; });
    if (!used) return candidate;
  }
  return gfx::Key::F9;
}

std::string ViewKey(const keys::KeyMap& keys) { return std::string(gfx::KeyName(ViewKeyCode(keys))); }

exchange::Box StudioSide(const play::PlayHost& host, bool world) {
  app::App& app = const_cast<play::PlayHost&>(host).App();
  const gfx::Size outer = app.Outer();
  // A window no wider than the panel has no room for a column beside the world, as its left edge
  // would be at 0 or less, so it gets the place right of the game screen.
  if (world && outer.Width > app::kStudioPanelWidth)
    return {outer.Width - app::kStudioPanelWidth, 0, app::kStudioPanelWidth, outer.Height};
  gfx::Size view = app.GameView();
  // Without a game view width yet, the layout's own screen width says where the panel begins.
  if (view.Width <= 0) view.Width = text::SatCast<int>(host.Layout().Screen.Width);
  return {view.Width, 0, app::kStudioPanelWidth, view.Height};
}

// Only the time of day is kept: 01:30 UTC at an offset of -10800 seconds reads "22:30", with no
// sign that it is the day before.
std::string LocalClock(std::string_view rfc3339, int32_t offsetSeconds) {
  const Result<text::Time> time = text::ParseRfc3339(rfc3339);
  if (!time) return std::string(rfc3339);
  const text::Time::Civil c = time->In(offsetSeconds).Local();
  return fmt::format("{:02}:{:02}", c.Hour, c.Minute);
}

// Both hooks capture `this`, so the panel must stay at one address and the studio must outlive it.
Panel::Panel(Studio& studio) : studio_(studio) {
  studio_.Pasted = [this](Studio& s, std::string_view clipboard) { focus_.Paste(s, clipboard); };
  studio_.OnLeave = [this](Studio& s) {
    focus_.Drop();
    // The slot is emptied before End runs, so End finds no tool in it; the temporary keeps the
    // tool alive until End returns.
    if (Pointer) std::exchange(Pointer, nullptr)->End(s);
    if (World) World->Off();
  };
}

Panel::~Panel() {
  studio_.Pasted = nullptr;
  studio_.OnLeave = nullptr;
}

void Panel::AddTab(std::unique_ptr<Tab> tab) { tabs_.push_back(std::move(tab)); }

// Null when no added tab has the studio's current key, as with the conversation when no tab was
// added for it. Callers have to check.
Tab* Panel::Shown() const {
  for (const auto& tab : tabs_)
    if (tab->Key() == studio_.Tab) return tab.get();
  return nullptr;
}

// Builds the state from scratch and changes nothing. The order matters: later steps overwrite the
// hint set by earlier ones, and the shown tab's Fill runs once the shared fields are in place.
exchange::StudioState Panel::State(exchange::Box side, const std::string& viewKey, bool spectating) const {
  const Studio& s = studio_;
  exchange::StudioState state{.Side = side,
                              .Title = valid(s.Title()),
                              .Draft = s.Draft(),
                              .Tab = s.Tab,
                              .Notice = valid(s.Notice()),
                              .Error = s.NoticeBad(),
                              .View = s.On() && worldOn() && !spectating ? "mundo" : "skarn",
                              .ViewKey = viewKey,
                              .Scroll = s.Scroll(),
                              .Busy = s.Busy(),
                              .Auth = s.Auth(),
                              .Claude = s.Claude()};
  // The conversation and the history go only with the tab that lists them: a frame of another
  // tab neither encodes nor decodes 300 messages.
  const bool talking = std::ranges::find(kTabsWithAsk, std::string_view(s.Tab)) == kTabsWithAsk.end();
  // A key missing from the list counts as the conversation, so an unknown tab still shows the
  // messages.
  if (talking)
    for (const Message& m : s.Messages()) state.Messages.push_back({.Who = m.Who, .Text = valid(m.Text)});
  // The newest message from "agente" goes with every tab, since the tabs above the ask box do not
  // get the conversation itself.
  for (const Message& m : s.Messages() | std::views::reverse) {
    if (m.Who != "agente") continue;
    state.Last = valid(m.Text);
    break;
  }
  state.Input = {.Text = focus_.Input(), .Focus = focus_.Asking(), .Hint = "Pedile algo a Diradi 1…"};
  if (const Tab* shown = Shown()) {
    if (const std::string looking = shown->Looking(); !looking.empty())
      state.Input.Hint = "Pedile a Diradi 1 sobre " + looking + "…";
  }
  const StudioSession* session = s.Session();
  // Clearing Auth also keeps the "none" branch below from running, so a client without an agent is
  // never asked for a token.
  if (session == nullptr || !session->Agent) {
    state.Auth.clear();
    state.Input.Hint = "Este cliente no tiene agente";
  }
  // This hint replaces the shown tab's, because the box now takes a token; Secret marks it as such
  // for the kit.
  if (state.Auth == "none") {
    if (!state.Claude) state.Install = std::string(buildinfo::AssistantPage());
    state.Input.Secret = true;
    state.Input.Hint = "Pegá acá el token de Claude";
  }
  for (const studio::DraftChange& d : s.Drafted())
    state.Drafted.push_back(
        {.Label = valid(d.Label.empty() ? FileLabel(d.Path) : d.Label), .Action = valid(d.Action)});
  const int32_t offset = s.Wall().Now().OffsetSeconds;
  if (s.Tab == "cambios") {
    for (const studio::Change& c : s.History()) {
      // A change is undone when another entry names its ID in Reverts. If entry 9 reverts 7, then
      // 7 goes out as undone and 9 as the revert. Each entry searches the whole history, which is
      // why this is done only for its own tab.
      const bool undone =
          std::ranges::any_of(s.History(), [&](const studio::Change& o) { return o.Reverts == c.ID; });
      state.History.push_back({.ID = c.ID,
                               .When = LocalClock(c.Time, offset),
                               .Who = valid(c.Who),
                               .Label = valid(FileLabel(c.Path)),
                               .Action = valid(c.Action),
                               .Undone = undone,
                               .Revert = c.Action == "revert"});
    }
  }
  state.Confirm = s.Confirm();
  // The cast gives null for an empty slot and for any other tool, and a Picker that is not asking
  // sets no prompt either.
  if (const auto* picker = dynamic_cast<const Picker*>(Pointer.get()); picker != nullptr && picker->Asking())
    state.Selecting = valid(picker->Prompt());
  if (const Tab* shown = Shown()) shown->Fill(s, state);
  if (s.NonCommercial()) {
    state.License =
        "Gráficos: " + valid(s.License()) + ". No comercial: este juego se juega y se comparte gratis.";
    state.Paid =
        "Un servidor que cobre no puede usar estos gráficos: su licencia no lo permite. Haría falta "
        "cambiarlos por "
        "gráficos con licencia comercial.";
  }
  return state;
}

// An action is an optional "studio:", a verb up to the first colon, and an argument that keeps any
// further colons: "studio:opt:edit:reglas|x" gives "opt" and "edit:reglas|x". A verb not handled
// here is offered to the tabs in the order they were added, with the prefix gone, until one takes
// it.
void Panel::Press(std::string_view action) {
  if (action.starts_with("studio:")) action.remove_prefix(7);
  const size_t colon = action.find(':');
  const std::string_view verb = action.substr(0, colon);
  const std::string_view arg =
      colon == std::string_view::npos ? std::string_view() : action.substr(colon + 1);
  Studio& s = studio_;
  // Any other press, even a scroll, disarms the studio, so a pending discard does not outlast it.
  if (verb != "discard") s.Disarm();
  if (verb == "tab") {
    // Text still being typed in one of these boxes is entered as if by Enter. This has to come
    // before Leave and before the tab changes, while the box still has the focus.
    if (focus_.Has() && (focus_.Box() == "bots" || focus_.Box() == "edit" || focus_.Box() == "option"))
      focus_.PressEnter(s);
    // Shown() is asked twice on purpose: here it is the tab being left, and after `s.Tab` changes
    // it is the one being opened.
    if (Tab* shown = Shown()) shown->Leave(s);
    s.Tab = std::string(arg);
    focus_.Drop();
    if (arg == "cambios") s.Refresh();
    if (Tab* shown = Shown()) shown->Open(s);
  } else if (verb == "web") {
    s.Web();
  } else if (verb == "undo") {
    if (const auto id = number(arg)) s.Undo(*id);
  } else if (verb == "send") {
    // The box is emptied before Send sees the text, so it stays empty even if nothing could be
    // sent.
    s.Send(std::exchange(focus_.Input(), {}));
  } else if (verb == "stop") {
    if (s.Session() != nullptr && s.Session()->Agent) s.Session()->Agent->Stop();
  } else if (verb == "close") {
    s.Leave();
  } else if (verb == "focus") {
    focus_.Give("");
  } else if (verb == "reset") {
    if (s.Session() == nullptr || !s.Session()->Agent) return;
    // The messages are cleared only after the agent has reset. On failure the conversation stays
    // and the notice gives the error.
    if (const Result<void> reset = s.Session()->Agent->Reset(); !reset)
      return s.Say(reset.error().Text(), true);
    s.ClearMessages();
    s.Say("Conversación nueva.", false);
  } else if (verb == "scroll") {
    if (const auto steps = number(arg)) s.ScrollBy(*steps);
  } else if (verb == "select") {
    // The banner's "Cancelar" is drawn only for the assistant's marking: a press left from it
    // ends no other tool that took the slot since.
    if (const auto* picker = dynamic_cast<const Picker*>(Pointer.get());
        arg == "cancel" && picker != nullptr && picker->Asking())
      std::exchange(Pointer, nullptr)->End(s);
  } else if (verb == "publish") {
    s.Publish();
  } else if (verb == "suggest") {
    // The suggestion replaces what was in the box and waits there with the focus; it is not sent.
    focus_.Input() = std::string(arg);
    focus_.Give("");
  } else if (verb == "discard") {
    s.Discard();
  } else if (verb == "dismiss") {
    s.Dismiss();
  } else if (verb == "view") {
    // "mundo" turns the world view on, no argument flips it, and any other argument turns it off.
    if (World) World->Switch(s, arg == "mundo" || (arg.empty() && !World->On()));
  } else {
    // The tabs' own actions ("pf", "lib", "bots", "dec", "inc", "toggle" and the rest).
    for (const auto& tab : tabs_)
      if (tab->Press(s, action)) return;
  }
}

// Inspects the first actor on the tile that passes the flag test and is not the companion. A tile
// without one leaves the studio as it was.
void Panel::ClickWorld(const clientcore::Game& game, clientcore::Tile tile) {
  if (!studio_.On()) return;
  for (const auto& [id, actor] : game.Actors.All()) {
    if ((actor.Look.Flags & 8) == 0 || actor.Name == kCompanion) continue;
    if (actor.Mover.X != tile.X || actor.Mover.Y != tile.Y) continue;
    studio_.InspectActor(id);
    return;
  }
}

exchange::Box Panel::Side(const play::PlayHost& host) const {
  // A spectator never gets the world column, the same condition State uses for View.
  return StudioSide(host, studio_.On() && worldOn() && !const_cast<play::PlayHost&>(host).Game().Watching());
}

// Flags in `taken` are only ever set here, never cleared, so events that others took stay taken.
void Panel::Frame(play::PlayHost& host, std::span<const dmgui::InputEvent> events, std::vector<bool>& taken) {
  if (!studio_.On()) return;
  for (const auto& tab : tabs_) tab->Tick(studio_);
  app::App& app = host.App();
  if (!started_) {
    // Set before the attempt, so a kit that fails to load is not tried again each frame; its
    // failure stays for Draw to show.
    started_ = true;
    // The built-in kit, never a base's own copy, with the interface's faces measuring its texts
    // (the rough estimate when they do not load).
    auto core = [&]() -> Result<std::unique_ptr<exchange::Engine>> {
      if (auto loaded = hostproc::FaceMeasurer::Load()) measurer_ = std::move(*loaded);
      exchange::UI ui = app.ScreenUI(app::App::EncodeLayout(host.Layout()), "studio", true);
      const exchange::Package kit = studio_.PanelKit().value_or(clientscript::KitPackage());
      if (!measurer_) {
        TRY(auto game, clientscript::NewKit(ui.Layout, ui.SizeOf, "studio", kit));
        return std::unique_ptr<exchange::Engine>(std::move(game));
      }
      return clientscript::InProcessMeasuring(*measurer_)({kit}, {}, ui);
    }();
    if (!core) {
      app.Log().Printf("studio panel: {}", core.error().Text());
      core_ = app::KitScreen::Failed(core.error().Text());
    } else {
      core_ = app::KitScreen(std::move(*core));
    }
  }
  // The tabs have already ticked by now, so they go on working under a panel whose kit has
  // stopped.
  if (!core_.Running()) return;
  const exchange::Box side = Side(host);
  const Result<std::string> json =
      json::Encode(State(side, ViewKey(host.Bindings()), host.Game().Watching()));
  if (!json) {
    app.Log().Printf("studio panel: {}", json.error().Text());
    return;
  }
  exchange::Input in;
  in.View.Tick = host.Tick();
  // The screen reaches from the window's origin to the panel's far corner: a panel at {800, 0,
  // 380, 600} gives 1180 by 600. The kit thus works in the same coordinates as `side`.
  in.View.Screen = {0, 0, text::SatAdd(side[0], side[2]), text::SatAdd(side[1], side[3])};
  // The same state twice is not handed again: the kit redraws only when it changes.
  if (*json != sent_) {
    sent_ = *json;
    in.View.Panel = exchange::Panel{.State = sent_};
  }
  in.GUI.assign(events.begin(), events.end());
  exchange::Output out = core_.Engine()->Frame(in);
  core_.TakeGUI(out);
  for (const std::string& line : out.Log) app.Log().Printf("studio panel: {}", line);
  // A report ends the engine for good. The presses and taken events of this frame are dropped, and
  // Draw shows the failure from now on.
  if (!out.Reports.empty()) {
    app.Log().Printf("studio panel: {}", fmt::join(out.Reports, "\n"));
    core_.Stop(out.Reports);
    return;
  }
  for (size_t i = 0; i < out.Taken.size() && i < taken.size(); ++i)
    if (out.Taken[i]) taken[i] = true;
  bool focusing = false;
  for (const std::string& press : out.Presses) {
    // Noted before the press runs, so that the click which gives a box the focus is not counted
    // below as a click away from it.
    focusing = focusing || Focuses(press);
    Press(press);
  }
  if (focusing || !focus_.Has()) return;
  for (size_t i = 0; i < events.size(); ++i) {
    const dmgui::InputEvent& e = events[i];
    if (e.Kind != 2) continue;
    const bool inside = e.Pos.X >= double(side[0]) && e.Pos.X < double(side[0] + side[2]) &&
                        e.Pos.Y >= double(side[1]) && e.Pos.Y < double(side[1] + side[3]);
    // A click keeps the focus only if the kit took it and it lies inside the panel. One on the
    // panel's bare ground, or anywhere outside, takes the focus away.
    if (i < out.Taken.size() && out.Taken[i] && inside) continue;
    focus_.ClickedAway(studio_);
    return;
  }
}

void Panel::Resize(play::PlayHost& host) {
  if (host.Game().Watching()) return;
  const bool on = studio_.On();
  const bool world = on && worldOn();
  // Safe to call repeatedly: without a change in either state there is nothing to do.
  if (on == wasOn_ && world == wasWorld_) return;
  wasWorld_ = world;
  const app::WindowControl& window = host.App().Window();
  // The world view grows the window, or gives it back, before the panel's own width counts.
  gfx::Size size = window.Size ? window.Size() : gfx::Size{};
  if (World) size = World->Grow(window, world, size);
  // A switch of the world view alone ends here, as World->Grow has already dealt with the window.
  if (on == wasOn_) return;
  wasOn_ = on;
  if (!window.Size || !window.SetSize) return;
  if (window.IsFullscreen && window.IsFullscreen()) return;
  const int64_t layoutW = host.Layout().Screen.Width;
  if (layoutW <= 0 || size.Width <= 0) return;
  if (on) {
    // The panel is widened at the window's own scale. With a layout 800 wide and a panel of 400, a
    // window of 1600 becomes 1600 * 1200 / 800 = 2400. Multiplying first, in 64 bits, keeps the
    // division from losing the fraction.
    window.SetSize(text::SatCast<int>(int64_t(size.Width) * (layoutW + app::kStudioPanelWidth) / layoutW),
                   size.Height);
    // Remembers that the window was widened here; one that was fullscreen or could not be sized on
    // entry is not narrowed on leaving.
    resize_ = true;
  } else if (resize_) {
    // The inverse ratio applied to the present width, so 2400 goes back to 1600 and a size the
    // player chose meanwhile is scaled rather than lost.
    window.SetSize(text::SatCast<int>(int64_t(size.Width) * layoutW / (layoutW + app::kStudioPanelWidth)),
                   size.Height);
    resize_ = false;
  }
}

void Panel::Draw(play::PlayHost& host, const render::Canvas& canvas) {
  if (!studio_.On() || host.Game().Watching()) return;
  const exchange::Box side = Side(host);
  if (!core_.Running()) {
    std::string failure = core_.Failure();
    if (failure.empty()) failure = app::kKitStopped;
    const widgets::Sans& sans = host.Assets().Text;
    if (!sans) return;
    const std::vector<std::string> lines = failureLines(std::string(kPanelFailed) + failure, side, sans);
    // The margin of 12 and the first line at 20 are the ones failureLines allowed for when it
    // wrapped and counted.
    for (size_t i = 0; i < lines.size(); ++i)
      widgets::Write(canvas, sans, lines[i], double(side[0] + 12),
                     double(side[1] + 20 + kFailureLine * int64_t(i)), gfx::Color{235, 235, 235, 255},
                     gfx::Align::Start, kFailureSize);
    return;
  }
  host.PaintKit(canvas, core_.GUI(), INT64_MIN, INT64_MAX);
}

// Resize acts only on a change, so the width comes back only if the studio is already off.
// `started_` stays set, so Frame builds no second engine.
void Panel::Close(play::PlayHost& host) {
  core_.Close();
  Resize(host);
}

}  // namespace tarvik::studiomode
