// The tick's two script frames: the server's client scripts see the GUI input first, the base
// interface gets what they left (and every pointer move), then the modes' own frames; what was
// taken is kept from the screen's own keys and clicks.
#include <algorithm>

#include "foundation/text/numbers.h"
#include "game/audio/player.h"
#include "ui/play/play_screen.h"

namespace tarvik::play {

namespace {

using painter::kButtonDown, painter::kKeyDown, painter::kMoved, painter::kWheel;

// A view with either side below 1 is replaced whole by the default one: a width of 0 also discards
// a valid height.
grid::ViewSize viewTiles(const content::Shared& shared) {
  const grid::ViewSize size = shared.WorldShape ? shared.WorldShape->View : grid::ViewSize{};
  if (size.Width >= 1 && size.Height >= 1) return size;
  return grid::DefaultShape().View;
}

// The preferences keep mutes and quietness while the scripts see switches and volumes, so each
// value is turned round: a quietness of 30 is a volume of 70, and 130 is clamped to 100 and gives
// 0. The scripts' own audio changes are turned back the same way in scriptsFrame.
exchange::Audio audioOf(const clientcore::Prefs& prefs) {
  return {.Music = !prefs.MuteMusic,
          .Sounds = !prefs.MuteSound,
          .Ambient = !prefs.NoAmbient,
          .Sound3D = !prefs.No3D,
          .MusicVolume = 100 - std::clamp<int64_t>(prefs.QuietMusic, 0, 100),
          .SoundVolume = 100 - std::clamp<int64_t>(prefs.QuietSound, 0, 100)};
}

}  // namespace

// One mode is enough to claim the keys or the mouse for the tick. While watching, the modes are
// not asked and nothing is claimed.
Capture PlayScreen::captures() const {
  Capture all;
  if (game_->Watching()) return all;
  for (const auto& mode : modes_) {
    const Capture c = mode->Captures(*this);
    all.Keys = all.Keys || c.Keys;
    all.Mouse = all.Mouse || c.Mouse;
  }
  return all;
}

exchange::Rect PlayScreen::screenRect() const {
  gfx::Size size = app_.GameView();
  if (size.Width == 0 || size.Height == 0) {
    size = {text::SatCast<int>(app_.Layout().Screen.Width), text::SatCast<int>(app_.Layout().Screen.Height)};
  }
  return {.X = 0, .Y = 0, .W = size.Width, .H = size.Height};
}

// The multiplication saturates, so a huge view from the content gives a capped rectangle and not
// an overflowed one.
exchange::Rect PlayScreen::areaRect() const {
  const grid::ViewSize size = viewTiles(app_.Assets().Shared);
  return {.X = app_.Layout().View.X,
          .Y = app_.Layout().View.Y,
          .W = text::SatMul(size.Width, kTile),
          .H = text::SatMul(size.Height, kTile)};
}

std::vector<dmgui::InputEvent> PlayScreen::readGui(bool typing) {
  return guiIn_.Read(*input_, Cursor(), typing);
}

// The index counts in the full list that readGui returned, not in the shorter lists handed to the
// engines.
std::optional<gfx::Key> PlayScreen::keyOfEvent(size_t index) const { return guiIn_.KeyOf(index); }

void PlayScreen::scriptsUpdate() {
  std::vector<gfx::Key>& taken = app_.Taken();
  // What was taken holds for one tick only, so both records are reset before any input is read.
  taken.clear();
  clickTaken_ = false;
  const Capture capture = captures();
  std::vector<dmgui::InputEvent> events;
  // While watching or before the game is ready the list stays empty, but the engines and the modes
  // still get their frames.
  if (!game_->Watching() && game_->Ready()) events = readGui(typing_ || capture.Keys);
  std::vector<bool> flags(events.size(), false);

  // With the mouse kept by a mode, the engines see only the other events; their places in the
  // whole list carry the taken flags back.
  std::vector<dmgui::InputEvent> seen;
  std::vector<size_t> places;
  const bool dropMouse = capture.Mouse;
  for (size_t i = 0; i < events.size(); ++i) {
    // This is a range test, so it relies on the mouse kinds lying together between kMoved and
    // kWheel in the numbering.
    if (dropMouse && events[i].Kind >= kMoved && events[i].Kind <= kWheel) continue;
    seen.push_back(events[i]);
    places.push_back(i);
  }
  std::vector<bool> seenFlags(seen.size(), false);
  if (scripts_ && scripts_->Running()) scriptsFrame(seen, seenFlags);
  coreFrame(seen, seenFlags);
  // For example, with a pointer move and then a key press while a mode holds the mouse, the
  // engines see only the key, at place 0; places[0] is 1, so its flag lands on the second event.
  for (size_t i = 0; i < seen.size(); ++i) flags[places[i]] = seenFlags[i];

  // The modes get the whole list, including the mouse events held back from the engines, and may
  // add to the flags before these are read below.
  for (auto& mode : modes_) mode->Frame(*this, events, flags);

  for (size_t i = 0; i < events.size(); ++i) {
    if (!flags[i]) continue;
    if (events[i].Kind == kKeyDown) {
      if (const auto key = keyOfEvent(i)) taken.push_back(*key);
    }
    if (events[i].Kind == kButtonDown) clickTaken_ = true;
  }
}

void PlayScreen::scriptLog(std::string_view from, std::string_view line) {
  // Both engines share this one budget. The line that crosses it is replaced by the notice, and
  // since the total then stays above the limit, this return silences all later lines and the
  // notice appears once.
  if (scriptLogged_ > kScriptLogBytes) return;
  scriptLogged_ += from.size() + line.size();
  if (scriptLogged_ <= kScriptLogBytes) {
    app_.Log().Printf("{}: {}", from, line);
  } else {
    app_.Log().Printf(
        "client scripts: more than {} MiB of script lines this session; later ones are not logged",
        kScriptLogBytes >> 20);
  }
}

void PlayScreen::scriptsFrame(const std::vector<dmgui::InputEvent>& events, std::vector<bool>& taken) {
  ServerScripts& scripts = *scripts_;
  clientcore::Game& game = *game_;
  // Taking the queued commands empties the queue, so each command reaches the scripts in one frame
  // only.
  exchange::Input in = scripts.Watcher().Frame(game, tick_, screenRect(), areaRect(), scripts.TakePending());
  in.GUI = events;
  const gfx::Point cursor = Cursor();
  const WorldView view = View();
  if (view.Contains(cursor)) {
    if (const auto tile = view.TileAt(cursor)) in.View.Cursor = exchange::Point{.X = tile->X, .Y = tile->Y};
  }
  in.View.Panel = PanelState();
  in.View.Minimap = minimap_.View(game);
  in.View.Audio = audioOf(app_.Prefs());
  if (link_) {
    if (const auto rtt = link_->Ping(); rtt.Measured) {
      // The division rounds down, so a measured 400,000 would become 0; the floor of 1 keeps a
      // very fast link distinct from zero.
      in.View.Ping = std::max<int64_t>(1, rtt.Time / 1'000'000);
    }
  }
  exchange::Output out = scripts.Engine()->Frame(in);
  // A frame that sets no markers leaves the earlier ones in place.
  if (out.MarkersSet) scriptMarks_ = out.Markers;
  if (windows_->TipOpen() && std::ranges::find(out.CoreGuiOff, "Panel") != out.CoreGuiOff.end()) {
    windows_->CloseTip();
  }
  // The engine's list may differ in length from ours, so both ends are checked. Flags are only
  // ever raised here, never lowered.
  for (size_t i = 0; i < out.Taken.size() && i < taken.size(); ++i) {
    if (out.Taken[i]) taken[i] = true;
  }
  for (const std::string& line : out.Log) scriptLog("client script", line);
  for (const exchange::Action& action : out.Actions) Send(clientcore::ScriptAction(game, action));
  if (out.Audio) {
    const exchange::AudioSet set = *out.Audio;
    // Each field is optional, and an absent one leaves the player's preference as it was. A volume
    // of 70 is stored as a quietness of 30, the reverse of audioOf.
    app_.Change([&](clientcore::Prefs& p) {
      if (set.Music) p.MuteMusic = !*set.Music;
      if (set.Sounds) p.MuteSound = !*set.Sounds;
      if (set.Ambient) p.NoAmbient = !*set.Ambient;
      if (set.Sound3D) p.No3D = !*set.Sound3D;
      if (set.MusicVolume) p.QuietMusic = 100 - std::clamp<int64_t>(*set.MusicVolume, 0, 100);
      if (set.SoundVolume) p.QuietSound = 100 - std::clamp<int64_t>(*set.SoundVolume, 0, 100);
    });
  }
  // Presses may leave the game or close windows; the output is kept whole first.
  scripts.Keep(out);
  for (const std::string& press : out.Presses) CorePress(press);
  for (const exchange::Message& message : out.Send) {
    const auto* p = reinterpret_cast<const uint8_t*>(message.Data.data());
    Send(protocol::ScriptCall{.Channel = message.Channel,
                              .Data = protocol::Bytes(p, p + message.Data.size())});
  }
  for (const std::string& line : out.Console) game.Console.Write(clientcore::Tone::Info, line);
  for (const std::string& line : out.Reports) {
    scriptLog("client script report", line);
    game.Console.Write(clientcore::Tone::Info, "Script: " + line);
  }
  if (audio::Player* sound = app_.Assets().Sound.get()) {
    for (const int64_t n : out.Sounds) sound->SoundGain(n, 1);
  }
  // Zero stands for no request, so the current music goes on.
  if (out.Music != 0) game.Music = out.Music;
  const files::Path& storePath = app_.Scripts().Store;
  if (out.Store && !storePath.empty()) {
    // The size check comes before the save, so a store that does not fit is logged and never
    // reaches SaveStore.
    if (auto fits = exchange::StoreFits(*out.Store); !fits) {
      app_.Log().Printf("client scripts: store refused: {}", fits.error().Text());
    } else if (auto saved = clientcore::SaveStore(storePath, *out.Store); !saved) {
      app_.Log().Printf("client scripts: store: {}", saved.error().Text());
    }
  }
}

void PlayScreen::coreFrame(const std::vector<dmgui::InputEvent>& events, std::vector<bool>& taken) {
  if (!core_.Running()) return;
  std::vector<dmgui::InputEvent> picked;
  std::vector<size_t> places;
  for (size_t i = 0; i < events.size(); ++i) {
    // Events the server's scripts took are left out, except pointer moves, which pass even when
    // taken. The places list maps the picked events back to the caller's flags.
    if (taken[i] && events[i].Kind != kMoved) continue;
    picked.push_back(events[i]);
    places.push_back(i);
  }
  // No commands are passed in: the queued ones belong to the server's scripts.
  exchange::Input in = core_.Watcher().Frame(*game_, tick_, screenRect(), areaRect(), {});
  // The watcher fills a complete input; the grid, the messages and the console lines are removed
  // again, so the base interface runs without them.
  in.Grid.clear();
  in.Messages.clear();
  in.View.Console.clear();
  in.GUI = std::move(picked);
  in.View.Panel = PanelState();
  in.View.Minimap = minimap_.View(*game_);
  exchange::Output out = core_.Engine()->Frame(in);
  core_.TakeGUI(out);
  if (out.MarkersSet) coreMarks_ = out.Markers;
  for (size_t i = 0; i < out.Taken.size() && i < places.size(); ++i) {
    if (out.Taken[i]) taken[places[i]] = true;
  }
  for (const std::string& line : out.Log) scriptLog("client GUI", line);
  for (const std::string& line : out.Reports) scriptLog("client GUI", line);
  // Any report stops the base interface for good as far as this function goes: later ticks return
  // at the top. The drawing, markers and taken flags of this frame have already been applied, but
  // its presses are dropped.
  if (!out.Reports.empty()) {
    core_.Stop(out.Reports);
    return;
  }
  for (const std::string& press : out.Presses) CorePress(press);
}

}  // namespace tarvik::play
