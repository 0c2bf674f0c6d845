// The bots view of a watched recording that keeps the bots' notes: the latest snapshot of the
// notes, the switches (mind panel, ground zones), the list of bots and the ranking panel with its
// target ground. The spectator screen hands it, once a tick, what it knows of the game (the
// playback's time, who is watched, the map view); it answers with the `WatchBots` record for the
// kit screen, takes its keys, the filter's typing and its "bots:" actions, and asks the screen for
// the camera moves it cannot make itself (follow a character, go to a training ground).
//
// Pure logic: no window, no game state, no network. The screen owns one per recording watched.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/botmind/notes.h"
#include "platform/gfx/input.h"
#include "scripting/exchange/states.h"
#include "ui/spectator/bots/ranking.h"
#include "ui/spectator/bots/roster.h"

namespace tarvik::bots {

// The width and height of a map's grid, as the grid gives them (100 for one that records none).
struct MapSize {
  int64_t Width = 100;
  int64_t Height = 100;
};

// What the spectator screen knows this tick.
struct Seen {
  std::optional<recording::Span> Playback;  // the playback status's time; none before the first
  std::string Watched;                      // the watched character's name; empty: nobody
  int64_t OwnLevel = 0;                     // the level in the game's own character stats
  exchange::Box View{};                     // the map view: x, y, width, height
  int Zoom = 0;                             // the spectator map's zoom step
  // The grid size of a map of the shared content; none when the content has no grid for it.
  std::function<std::optional<MapSize>(int64_t map)> Grid;
};

// The camera moves the bots view asks for; the screen carries them out in order.
struct Follow {  // leave the free camera and follow this name (nothing more when it is empty)
  std::string Name;
  friend bool operator==(const Follow&, const Follow&) = default;
};
struct GoToGround {  // turn the free camera on when off (bringing the rebuilt world to the
                     // playback's time), put it on this map and tile, then take this zoom step
  int64_t Map = 0;
  int64_t X = 0;
  int64_t Y = 0;
  int Zoom = 0;
  friend bool operator==(const GoToGround&, const GoToGround&) = default;
};
using Request = std::variant<Follow, GoToGround>;
using Requests = std::vector<Request>;

// The keys of this tick: held counts and typed text from the input, and whether a key went down
// this tick without the scripts taking it.
struct Keys {
  const gfx::Input& Input;
  std::function<bool(gfx::Key)> Pressed;
};

using WallClock = std::function<std::chrono::steady_clock::time_point()>;

class BotsView {
 public:
  explicit BotsView(botmind::Notes notes, WallClock now = std::chrono::steady_clock::now);

  // The state for the kit screen; re-reads the notes first when the playback's time asks for it.
  exchange::WatchBots State(const Seen& seen);
  // The list window's state for a map view (only meaningful while the list is open).
  exchange::WatchList ListState(const exchange::Box& view, std::string_view watched);

  // Re-reads the notes at a playback time: at once after a jump back, else at most about five
  // times a second of wall time and only once the playback moved half a second.
  void Refresh(recording::Span t);

  // The list is open and its filter has the keyboard: every key of the tick goes to TypeIn.
  bool Typing() const { return list_.Open && list_.Focus; }
  void TypeIn(const Keys& keys);
  // The view's own keys, before the free camera's and the playback's; Escape closes the ranking
  // panel, else the list. True when a key was taken.
  bool TakeKeys(const Keys& keys, const Seen& seen, Requests& out);
  // An action pressed in the kit screen; every "bots:" action is taken, known or not.
  bool Press(std::string_view action, const Seen& seen, Requests& out);

  // The mind whose name is the watched name byte for byte (the lowest id among equal names).
  const botmind::Mind* Watched(std::string_view name) const;
  // The watched mind's level, else the game's own, else 0 when nobody is watched.
  int64_t FollowedLevel(const Seen& seen) const;

  bool MindOn() const { return mind_; }
  bool ZonesOn() const { return zones_; }
  // The training grounds by place (a later one of a place replacing an earlier), and as the notes
  // list them.
  const std::map<int64_t, botmind::Ground>& Grounds() const { return grounds_; }
  const std::vector<botmind::Ground>& NoteGrounds() const { return notes_.Grounds(); }
  const botmind::Snapshot& Snap() const { return snap_; }
  // The board of the last read (empty when absent) and the target ground's place, if any.
  std::vector<botmind::Occupancy> Board() const {
    return snap_.Board.value_or(std::vector<botmind::Occupancy>{});
  }
  std::optional<int64_t> TargetPlace() const {
    return rank_.Target != 0 ? std::optional<int64_t>(rank_.Target) : std::nullopt;
  }
  const Roster& List() const { return list_; }
  const Ranking& Rank() const { return rank_; }

 private:
  void toggleList();
  void scrollList(int64_t n, const exchange::Box& view);
  void toggleRanking(const Seen& seen);
  void rankPress(std::string_view verb, std::string_view arg, const Seen& seen, Requests& out);
  void goToGround(int64_t place, const Seen& seen, Requests& out);
  void followHunter(int64_t place, const Seen& seen, Requests& out);

  botmind::Notes notes_;
  std::map<int64_t, botmind::Ground> grounds_;
  botmind::Snapshot snap_;
  recording::Span at_{};
  bool read_ = false;
  std::chrono::steady_clock::time_point readAt_{};
  WallClock now_;
  bool mind_ = true;
  bool zones_ = false;
  Roster list_;
  Ranking rank_;
};

// The recording's bots view, or none when it keeps no notes.
std::optional<BotsView> NewBotsView(std::optional<botmind::Notes> notes);

// The list window over a map view (x, y, width, height) and how many rows fit in it (at least 1).
exchange::Box ListBox(const exchange::Box& view);
int64_t ListFit(const exchange::Box& view);

}  // namespace tarvik::bots
