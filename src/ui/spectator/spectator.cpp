/*
 * Runs the watching mode from the play screen's calls: the recorded world follows the playback's
 * time, a snapshot of the game goes out to the kit screen, and the action strings that come back
 * become messages, camera moves or calls to the bots' panels. The playback status in the host's
 * game steers much of this; it is absent during live watching, and the parts that need it then do
 * nothing. Camera moves asked for by the panels come back as requests and are carried out after
 * the panel call returns, changing the shared camera and zoom.
 */
#include "ui/spectator/spectator.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "ui/spectator/bots/texts.h"
#include "ui/spectator/texts.h"
#include "wire/protocol/extensions.h"

namespace tarvik::spectator {

namespace {

struct StateKey {
  uint16_t Bit;
  std::string_view Key;
};
// The table's order is the order of the output, not that of the bits: 0x3 gives "dead" first and
// "sailing" last.
constexpr StateKey kStateKeys[] = {{0x1, "dead"},      {0x10, "meditating"}, {0x4, "resting"},
                                   {0x8, "paralyzed"}, {0x100, "poisoned"},  {0x200, "hidden"},
                                   {0x20, "blind"},    {0x40, "stupid"},     {0x2, "sailing"}};

// Fractions of a millisecond are dropped: 1,999,999 ns gives 1.
int64_t millisOf(std::chrono::nanoseconds t) { return t.count() / 1'000'000; }

std::string clockOfDay(std::chrono::sys_seconds when, int32_t offset) {
  const clock::Civil c = clock::LocalCivil(
      {.UnixNanos = text::SatMul(when.time_since_epoch().count(), clock::kSecond), .OffsetSeconds = offset});
  return fmt::format("{:02}:{:02}:{:02}", c.Hour, c.Minute, c.Second);
}

}  // namespace

// Bits without a table entry are ignored, and 0 gives an empty list.
std::vector<std::string> StateKeys(uint16_t bits) {
  std::vector<std::string> out;
  for (const StateKey& k : kStateKeys) {
    if ((bits & k.Bit) != 0) out.emplace_back(k.Key);
  }
  return out;
}

std::vector<exchange::WatchItem> VaultItems(const std::vector<botmind::Stack>& vault) {
  std::vector<exchange::WatchItem> out;
  out.reserve(vault.size());
  for (const botmind::Stack& s : vault)
    out.push_back({.Name = s.Name, .Amount = s.Amount, .Equipped = false});
  return out;
}

std::vector<Zone> ZonesOn(const std::vector<botmind::Ground>& grounds,
                          const std::vector<botmind::Occupancy>& board, int64_t map, int64_t width,
                          int64_t height) {
  const int64_t w = MapSide(width), h = MapSide(height);
  std::vector<Zone> zones;
  for (const botmind::Ground& g : grounds) {
    if (g.Map != map) continue;
    Zone z{.Ground = g};
    const auto& [ax, ay, aw, ah] = g.Area;
    // The width alone decides whether the ground has its own area. An area of 10, 20, 5, 4 covers
    // tiles 10, 20 up to but not including 15, 24; min and max keep the corners in order if the
    // height is negative.
    if (aw > 0) {
      const int64_t x1 = text::SatAdd(ax, aw), y1 = text::SatAdd(ay, ah);
      z.Tiles = {std::min(ax, x1), std::min(ay, y1), std::max(ax, x1), std::max(ay, y1)};
    } else {
      // A ground without an area takes the whole map: sides of 100 give 1, 1 to 101, 101, the
      // maximum excluded.
      z.Tiles = {1, 1, w + 1, h + 1};
    }
    for (const botmind::Occupancy& o : board) {
      // The search does not stop at a match, so with several rows for one place the last one wins.
      if (o.Place == g.Place) z.At = o;
    }
    // Set again for a ground with no row on the board, whose occupancy is otherwise the default.
    z.At.Place = g.Place;
    zones.push_back(std::move(z));
  }
  const auto area = [](const Zone& z) {
    return text::SatMul(z.Tiles.X1 - z.Tiles.X0, z.Tiles.Y1 - z.Tiles.Y0);
  };
  // Larger zones come first so that DrawZones, which keeps this order, paints smaller ones over
  // them. The stable sort keeps equal areas from swapping between frames.
  std::ranges::stable_sort(zones, [&](const Zone& a, const Zone& b) { return area(a) > area(b); });
  return zones;
}

// With 3 hunters, 5 berths and 2 coming, the name is followed by "3/5 (+2 en camino)". A berth
// count of 0 or less shows as "?", and the last part is left out when nobody is coming.
std::string ZoneLabel(const Zone& zone) {
  std::string out = fmt::format("{}  {}/{}", zone.Ground.Name, zone.At.Hunters,
                                zone.At.Berths > 0 ? bots::Decimal(zone.At.Berths) : std::string("?"));
  if (zone.At.Coming > 0) out += fmt::format(" (+{} en camino)", zone.At.Coming);
  return out;
}

// Takes over the recording and the panels, either of which may be null; the clock is kept as a
// plain pointer and stays the caller's.
Spectator::Spectator(Attached attached, const clock::Monotonic* clock)
    : recording_(std::move(attached.Recording)), bots_(std::move(attached.Bots)), clock_(clock) {}

Spectator::~Spectator() = default;

// A width of 0 from the App means no usable window size, so the play screen's own layout stands
// in. State makes the same choice, which keeps its rectangles in step with this view.
gfx::Rect Spectator::MapView(const play::PlayHost& host) const {
  gfx::Size size = const_cast<play::PlayHost&>(host).App().Outer();
  if (size.Width == 0) {
    size = {text::SatCast<int>(host.Layout().Screen.Width), text::SatCast<int>(host.Layout().Screen.Height)};
  }
  return LayoutWatch(size.Width, size.Height).View;
}

void Spectator::Tick(play::PlayHost& host) {
  if (world_ == nullptr && recording_) {
    // Built on the first tick with a recording, as the host is needed to make games. The callback
    // holds the host by reference, so it must not be called once the host is gone.
    world_ = std::make_unique<playback::RecordedWorld>(recording_, [&host] { return host.NewGame(); });
  }
  // The free camera keeps the recorded world at the playback's time, ticking only its map.
  const auto& status = host.Game().Watch.Playback;
  // Without a status there is no time to sync to, so the world stays as it was.
  if (!cam_.On || !world_ || !status) return;
  world_->Sync(status->At);
  world_->Tick(cam_.Map);
}

void Spectator::Resize(play::PlayHost& host) {
  app::App& app = host.App();
  const bool watched = host.Game().Watching();
  if (watched != wasWatching_) {
    // Noted even when the window is left alone, so the resizing below runs just once per start or
    // end of watching; leaving fullscreen midway does not trigger it.
    wasWatching_ = watched;
    const app::WindowControl& window = app.Window();
    if (!host.Prefs().Fullscreen && window.SetSize) {
      if (watched) {
        // The size is read before SetSize changes it. A window that cannot tell its size leaves 0
        // here, and then nothing is restored when watching ends.
        saved_ = window.Size ? window.Size() : gfx::Size{};
        const gfx::Size monitor = window.MonitorSize ? window.MonitorSize() : gfx::Size{};
        const gfx::Size size = WatchWindow(monitor.Width, monitor.Height);
        window.SetSize(size.Width, size.Height);
      } else if (saved_.Width > 0) {
        window.SetSize(saved_.Width, saved_.Height);
      }
    }
  }
  // The kit screen ends with the watching; a later watch starts a fresh one.
  if (!watched && (kit_.Engine() || !kit_.Failure().empty())) {
    // A screen that failed to start is replaced too, so its failure does not carry over to the
    // next watch.
    kit_ = app::KitScreen();
    lastState_.clear();
  }
}

std::optional<app::Framing> Spectator::Framing(const play::PlayHost& host) const {
  if (!const_cast<play::PlayHost&>(host).Game().Watching()) return std::nullopt;
  return app::Framing::Watching;
}

bool Spectator::Wheel(play::PlayHost& host) { return host.Game().Watching(); }

void Spectator::Close(play::PlayHost&) {
  // A second call returns here, so the resources are released once.
  if (closed_) return;
  closed_ = true;
  kit_.Close();
  charts_.Close();
  wide_ = {};
}

void Spectator::command(play::PlayHost& host, std::string text) {
  host.Send(protocol::Message(protocol::Command{std::move(text)}));
}

// Gathers what the panels may know into one value, made anew for each call. A missing playback or
// watched character leaves its field at the default.
BotsSeen Spectator::seen(play::PlayHost& host) const {
  const clientcore::Game& game = host.Game();
  BotsSeen s;
  if (game.Watch.Playback) s.Playback = game.Watch.Playback->At;
  if (const clientcore::Watched* w = game.Watch.Watched()) s.Watched = w->Name;
  s.OwnLevel = game.Stats.Level;
  s.View = BoxOf(MapView(host));
  s.Zoom = zoom_;
  // The lookup refers to the host's maps instead of copying them, so a BotsSeen must not be kept
  // longer than they live.
  s.MapSize = [&maps = host.Assets().Shared.Maps](int64_t map) -> std::optional<std::pair<int64_t, int64_t>> {
    const auto at = maps.find(map);
    if (at == maps.end()) return std::nullopt;
    return std::pair{at->second.Width(), at->second.Height()};
  };
  return s;
}

// Builds the whole state from scratch on each call. Fields whose source is missing keep their
// defaults, which is how the kit screen can tell an absent bank, playback or chat from an empty
// one.
exchange::WatchState Spectator::State(play::PlayHost& host) {
  const clientcore::Game& game = host.Game();
  exchange::WatchState s;
  gfx::Size size = host.App().Outer();
  if (size.Width == 0) {
    size = {text::SatCast<int>(host.Layout().Screen.Width), text::SatCast<int>(host.Layout().Screen.Height)};
  }
  const WatchLayout layout = LayoutWatch(size.Width, size.Height);
  s.View = BoxOf(layout.View);
  s.Console = BoxOf(layout.Console);
  s.Side = BoxOf(layout.Side);
  const clientcore::Watched* watched = game.Watch.Watched();
  if (watched) {
    s.Name = watched->Name;
    s.About = watched->About;
    s.Doing = watched->Doing;
    // Set only when the bank is known, so that an unknown amount is not shown as 0.
    if (watched->HasBank) s.Bank = watched->Bank;
    const int32_t offset = clock::SystemWall().Now().OffsetSeconds;
    for (const clientcore::WatchedDeed& d : watched->Deeds) {
      s.Deeds.push_back({.When = clockOfDay(d.When, offset), .Text = d.Text, .Count = d.Count});
    }
  }
  // Place and position need the game's own actor; until it exists, Here keeps its default.
  if (const clientcore::Actor* self = game.Self()) {
    s.Map = game.MapName;
    s.MapID = game.MapID;
    s.X = self->Mover.X;
    s.Y = self->Mover.Y;
    s.Here = true;
  }
  const protocol::Stats& st = game.Stats;
  s.Level = st.Level;
  s.Gold = st.Gold;
  s.Gauges = {{"health", st.Health.Cur, st.Health.Max},    {"mana", st.Mana.Cur, st.Mana.Max},
              {"stamina", st.Stamina.Cur, st.Stamina.Max}, {"hunger", st.Hunger.Cur, st.Hunger.Max},
              {"thirst", st.Thirst.Cur, st.Thirst.Max},    {"exp", st.Exp, st.NextLevel}};
  s.States = StateKeys(game.State);
  for (const protocol::ItemSlot& slot : game.Inventory) {
    // Slots with item 0 are empty and skipped, so an index into Items is not a slot number.
    if (slot.Item != 0)
      s.Items.push_back({.Name = slot.Name, .Amount = slot.Amount, .Equipped = slot.Equipped});
  }
  for (const std::string& spell : game.Spells) {
    if (!spell.empty()) s.Spells.push_back(spell);
  }
  for (const clientcore::Line& line : game.Console.Lines()) {
    const gfx::Color c = host.Tone(static_cast<int>(line.Tone));
    // Packs the colour as red, green, blue in 24 bits: 255, 128, 0 gives 16744448. A fully
    // transparent tone gives 0.
    const int64_t rgb = c.A == 0 ? 0 : int64_t{c.R} * 65536 + int64_t{c.G} * 256 + c.B;
    s.Lines.push_back({.Text = line.Text, .Color = rgb});
  }
  if (host.Typing()) {
    const widgets::Field& chat = host.ChatLine();
    s.Chat = exchange::WatchChat{.Text = chat.Value + "_",
                                 .Rect = {chat.Rect.X0, chat.Rect.Y0, chat.Rect.X1, chat.Rect.Y1}};
  }
  if (const auto& p = game.Watch.Playback) {
    s.Playback = exchange::WatchPlayback{
        .At = millisOf(p->At), .Total = millisOf(p->Total), .Paused = p->Paused, .Speed = p->Speed};
  }
  if (bots_) s.Bots = bots_->State(seen(host));
  s.Free = freeState(host, layout.View);
  if (watched && bots_) {
    if (const botmind::Mind* mind = bots_->Watched(watched->Name)) {
      // A mind with no vault noted gives an empty list, while a name without a mind leaves Vault
      // unset.
      s.Vault = mind->Vault ? VaultItems(*mind->Vault) : std::vector<exchange::WatchItem>{};
    }
  }
  return s;
}

// An action is offered to the bots' panels, then to the free camera, and last to the time bar; the
// first to take it ends the call.
void Spectator::Press(play::PlayHost& host, std::string_view action) {
  if (bots_ && action.starts_with("bots:")) {
    std::vector<CameraRequest> requests;
    // The requests are carried out only if the panels took the action; otherwise they are dropped
    // and the action goes on to the handlers below.
    if (bots_->Press(action, seen(host), requests)) {
      carryOut(host, requests);
      return;
    }
  }
  if (freePress(host, action)) return;
  const auto& status = host.Game().Watch.Playback;
  if (!status) return;  // live watching: no time bar
  if (action == "watch:pause") {
    host.Send(protocol::Message(protocol::PlaybackPause(status->Paused)));
  } else if (action == "watch:speed") {
    host.Send(protocol::Message(protocol::PlaybackSpeed(CycleSpeed(status->Speed))));
  } else if (action.starts_with("watch:seek:")) {
    // 11 is the length of "watch:seek:"; the rest must be a whole number of milliseconds. Anything
    // else, or a negative number, is ignored.
    const auto ms = text::ParseInt(action.substr(11));
    if (!ms || *ms < 0) return;
    // Seeking past the end stops at the end: 120000 in a playback of 90000 goes to 90000.
    const int64_t at = std::min(*ms, millisOf(status->Total));
    command(host, fmt::format("{} {} {}", "reproducir", "ir", at));
  }
}

void Spectator::carryOut(play::PlayHost& host, const std::vector<CameraRequest>& requests) {
  for (const CameraRequest& r : requests) {
    if (const auto* f = std::get_if<FollowName>(&r)) {
      Follow(host, f->Name);
    } else if (const auto* g = std::get_if<GoToGround>(&r)) {
      // Starting the free camera can fail, so its state is tested again before the move; the
      // remaining requests still get their turn.
      if (!cam_.On) startFree(host);
      if (!cam_.On) continue;
      const grid::Grid* grid = nullptr;
      if (const auto m = host.Assets().Shared.Maps.find(g->Map); m != host.Assets().Shared.Maps.end()) {
        grid = &m->second;
      }
      // GoTo needs the map's sides, so a ground on a map the content lacks is skipped. The camera
      // may have been switched on by then and stays on.
      if (!grid) continue;
      cam_.GoTo(g->Map, static_cast<double>(g->X), static_cast<double>(g->Y), grid->Width(), grid->Height());
      cam_.Picking = false;
      // The request's zoom is not checked earlier; the clamp keeps zoom_ a valid step.
      zoom_ = std::clamp(g->Zoom, 0, kLastZoom);
    }
  }
}

void Spectator::Follow(play::PlayHost& host, std::string_view name) {
  // Comes before the checks, so an empty name or the one already watched still ends the free
  // camera, without sending a command.
  cam_.Leave();
  if (name.empty()) return;
  const clientcore::Watched* watched = host.Game().Watch.Watched();
  if (watched && watched->Name == name) return;
  std::string typed(name);
  // Spaces become plus signs so that the name stays one word of the command: "Ana Sol" is sent as
  // "espectar Ana+Sol".
  std::ranges::replace(typed, ' ', '+');
  command(host, "espectar " + typed);
}

}  // namespace tarvik::spectator
