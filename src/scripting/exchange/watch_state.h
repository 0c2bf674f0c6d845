// The record the interface kit draws the spectator screen from (see states.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scripting/exchange/box.h"

namespace tarvik::exchange {

// One gauge of the watched character.
struct WatchGauge {
  std::string Key;  // "health", "mana", "stamina", "hunger", "thirst" or "exp"
  int64_t Cur = 0;
  int64_t Max = 0;
  friend bool operator==(const WatchGauge&, const WatchGauge&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Key", &WatchGauge::Key), f("Cur", &WatchGauge::Cur), f("Max", &WatchGauge::Max);
  }
};

struct WatchItem {
  std::string Name;
  int64_t Amount = 0;
  bool Equipped = false;
  friend bool operator==(const WatchItem&, const WatchItem&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Name", &WatchItem::Name), f("Amount", &WatchItem::Amount), f("Equipped", &WatchItem::Equipped);
  }
};

// A deed of the watched character.
struct WatchDeed {
  std::string When;  // as shown
  std::string Text;
  int64_t Count = 0;  // times repeated in a row; above 1 the kit shows it
  friend bool operator==(const WatchDeed&, const WatchDeed&) = default;
  static constexpr auto Fields(auto& f) {
    return f("When", &WatchDeed::When), f("Text", &WatchDeed::Text), f("Count", &WatchDeed::Count);
  }
};

// A console line of the watched character.
struct WatchLine {
  std::string Text;
  int64_t Color = 0;  // 0xRRGGBB
  friend bool operator==(const WatchLine&, const WatchLine&) = default;
  static constexpr auto Fields(auto& f) { return f("Text", &WatchLine::Text), f("Color", &WatchLine::Color); }
};

// The time bar of a recording.
struct WatchPlayback {
  int64_t At = 0;     // milliseconds from the start
  int64_t Total = 0;  // milliseconds
  bool Paused = false;
  int64_t Speed = 0;  // times real time
  friend bool operator==(const WatchPlayback&, const WatchPlayback&) = default;
  static constexpr auto Fields(auto& f) {
    return f("At", &WatchPlayback::At), f("Total", &WatchPlayback::Total),
           f("Paused", &WatchPlayback::Paused), f("Speed", &WatchPlayback::Speed);
  }
};

// The box of what is typed.
struct WatchChat {
  std::string Text;
  exchange::Box Rect{};  // left, top, right, bottom
  friend bool operator==(const WatchChat&, const WatchChat&) = default;
  static constexpr auto Fields(auto& f) { return f("Text", &WatchChat::Text), f("Rect", &WatchChat::Rect); }
};

// A deal between two bots.
struct WatchDeal {
  std::string Pre;     // words before the other bot's name
  std::string With;    // the other bot
  std::string Post;    // words after it
  std::string Detail;  // what pays it and since when
  std::string Tone;    // "owes", "owed" or "promise"
  std::string Tag;     // a short tag, shown in capitals
  friend bool operator==(const WatchDeal&, const WatchDeal&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Pre", &WatchDeal::Pre), f("With", &WatchDeal::With), f("Post", &WatchDeal::Post),
           f("Detail", &WatchDeal::Detail), f("Tone", &WatchDeal::Tone), f("Tag", &WatchDeal::Tag);
  }
};

// One ground weighed when a bot chose where to hunt.
struct WatchPickRow {
  std::string Name;
  std::string ExpH;  // experience an hour
  std::string Learned;
  std::string Walk;
  std::string Worth;
  std::string Risk;
  std::string Crowd;  // hunters and places
  bool Good = false;
  bool Full = false;
  bool Chosen = false;
  friend bool operator==(const WatchPickRow&, const WatchPickRow&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Name", &WatchPickRow::Name), f("ExpH", &WatchPickRow::ExpH),
           f("Learned", &WatchPickRow::Learned), f("Walk", &WatchPickRow::Walk),
           f("Worth", &WatchPickRow::Worth), f("Risk", &WatchPickRow::Risk), f("Crowd", &WatchPickRow::Crowd),
           f("Good", &WatchPickRow::Good), f("Full", &WatchPickRow::Full), f("Chosen", &WatchPickRow::Chosen);
  }
};

struct WatchPick {
  std::string Ago;  // how long ago it chose
  std::string Why;
  std::string Weighs;
  std::vector<WatchPickRow> Rows;
  friend bool operator==(const WatchPick&, const WatchPick&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Ago", &WatchPick::Ago), f("Why", &WatchPick::Why), f("Weighs", &WatchPick::Weighs),
           f("Rows", &WatchPick::Rows);
  }
};

// The mind of the followed bot.
struct WatchMind {
  std::string Goal;
  std::string Dest;  // where it goes
  std::string Why;
  std::vector<std::string> Sheet;  // lines of who it is
  std::vector<std::string> Wood;   // lines on its trade's wood; empty for others
  std::string Partners;            // the label before its partners
  std::vector<std::string> With;   // partners' names, each followable
  std::vector<WatchDeal> Deals;
  std::optional<WatchPick> Pick;
  friend bool operator==(const WatchMind&, const WatchMind&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Goal", &WatchMind::Goal), f("Dest", &WatchMind::Dest), f("Why", &WatchMind::Why),
           f("Sheet", &WatchMind::Sheet), f("Wood", &WatchMind::Wood), f("Partners", &WatchMind::Partners),
           f("With", &WatchMind::With), f("Deals", &WatchMind::Deals), f("Pick", &WatchMind::Pick);
  }
};

struct WatchColumn {
  std::string Key;
  std::string Title;
  int64_t Width = 0;
  int64_t Sorted = 0;  // above 0 "▲", below 0 "▼", 0 nothing
  friend bool operator==(const WatchColumn&, const WatchColumn&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Key", &WatchColumn::Key), f("Title", &WatchColumn::Title), f("Width", &WatchColumn::Width),
           f("Sorted", &WatchColumn::Sorted);
  }
};

struct WatchRow {
  std::string Name;
  std::vector<std::string> Cells;  // one per column
  bool Followed = false;
  bool Dead = false;
  friend bool operator==(const WatchRow&, const WatchRow&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Name", &WatchRow::Name), f("Cells", &WatchRow::Cells), f("Followed", &WatchRow::Followed),
           f("Dead", &WatchRow::Dead);
  }
};

// The list of bots.
struct WatchList {
  exchange::Box Box{};  // x, y, width, height
  std::vector<WatchColumn> Columns;
  std::vector<WatchRow> Rows;
  int64_t RowsY = 0;  // top of the first row
  int64_t RowH = 0;   // row height
  int64_t First = 0;  // index of the first row shown
  int64_t Fit = 0;    // rows that fit
  int64_t Shown = 0;  // rows after the filter
  int64_t Total = 0;  // all bots
  std::string Filter;
  std::string Group;
  bool Focus = false;  // the filter box has the focus
  friend bool operator==(const WatchList&, const WatchList&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Box", &WatchList::Box), f("Columns", &WatchList::Columns), f("Rows", &WatchList::Rows),
           f("RowsY", &WatchList::RowsY), f("RowH", &WatchList::RowH), f("First", &WatchList::First),
           f("Fit", &WatchList::Fit), f("Shown", &WatchList::Shown), f("Total", &WatchList::Total),
           f("Filter", &WatchList::Filter), f("Group", &WatchList::Group), f("Focus", &WatchList::Focus);
  }
};

// One hunting ground of the ranking.
struct WatchRankRow {
  int64_t Place = 0;  // the ground's id for presses
  int64_t Rank = 0;
  std::string Name;
  std::string Where;
  std::string ExpH;
  std::string GoldH;
  std::string Risk;    // "0 %" when none
  std::string Prey;    // its creatures
  std::string Berths;  // places
  std::string Crowd;   // now: hunters and on the way / places
  int64_t Tone = 0;    // crowding colour index from 0
  bool Good = false;
  bool Target = false;  // the camera's ground
  int64_t Hunters = 0;  // bots hunting there
  friend bool operator==(const WatchRankRow&, const WatchRankRow&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Place", &WatchRankRow::Place), f("Rank", &WatchRankRow::Rank), f("Name", &WatchRankRow::Name),
           f("Where", &WatchRankRow::Where), f("ExpH", &WatchRankRow::ExpH), f("GoldH", &WatchRankRow::GoldH),
           f("Risk", &WatchRankRow::Risk), f("Prey", &WatchRankRow::Prey), f("Berths", &WatchRankRow::Berths),
           f("Crowd", &WatchRankRow::Crowd), f("Tone", &WatchRankRow::Tone), f("Good", &WatchRankRow::Good),
           f("Target", &WatchRankRow::Target), f("Hunters", &WatchRankRow::Hunters);
  }
};

struct WatchRanking {
  std::string Band;       // the band of levels
  bool Prev = false;      // a lower band exists
  bool Next = false;      // a higher band exists
  bool Followed = false;  // the band is the followed bot's
  std::string About;
  std::string Empty;  // what to say when there are no rows
  std::vector<WatchRankRow> Rows;
  friend bool operator==(const WatchRanking&, const WatchRanking&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Band", &WatchRanking::Band), f("Prev", &WatchRanking::Prev), f("Next", &WatchRanking::Next),
           f("Followed", &WatchRanking::Followed), f("About", &WatchRanking::About),
           f("Empty", &WatchRanking::Empty), f("Rows", &WatchRanking::Rows);
  }
};

// The ground the camera went to.
struct WatchTarget {
  int64_t Place = 0;
  int64_t Rank = 0;  // 0 when not ranked
  std::string Name;
  std::string Where;
  std::string Band;
  std::string ExpH;
  std::string Crowd;
  int64_t Tone = 0;
  int64_t Hunters = 0;
  friend bool operator==(const WatchTarget&, const WatchTarget&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Place", &WatchTarget::Place), f("Rank", &WatchTarget::Rank), f("Name", &WatchTarget::Name),
           f("Where", &WatchTarget::Where), f("Band", &WatchTarget::Band), f("ExpH", &WatchTarget::ExpH),
           f("Crowd", &WatchTarget::Crowd), f("Tone", &WatchTarget::Tone),
           f("Hunters", &WatchTarget::Hunters);
  }
};

// The minds of a recording of bots.
struct WatchBots {
  bool MindOn = false;  // the mind panel shows
  bool Zones = false;   // the layer of hunting grounds shows
  bool Listed = false;  // the list of bots shows
  bool Ranked = false;  // the ranking shows
  std::optional<WatchMind> Mind;
  std::optional<WatchList> List;
  std::optional<WatchRanking> Ranking;
  std::optional<WatchTarget> Target;
  friend bool operator==(const WatchBots&, const WatchBots&) = default;
  static constexpr auto Fields(auto& f) {
    return f("MindOn", &WatchBots::MindOn), f("Zones", &WatchBots::Zones), f("Listed", &WatchBots::Listed),
           f("Ranked", &WatchBots::Ranked), f("Mind", &WatchBots::Mind), f("List", &WatchBots::List),
           f("Ranking", &WatchBots::Ranking), f("Target", &WatchBots::Target);
  }
};

struct WatchMapRow {
  int64_t ID = 0;
  std::string Name;
  int64_t Bots = 0;    // bots on it
  bool Shown = false;  // the map shown now
  friend bool operator==(const WatchMapRow&, const WatchMapRow&) = default;
  static constexpr auto Fields(auto& f) {
    return f("ID", &WatchMapRow::ID), f("Name", &WatchMapRow::Name), f("Bots", &WatchMapRow::Bots),
           f("Shown", &WatchMapRow::Shown);
  }
};

// The map picker of the free camera.
struct WatchMaps {
  exchange::Box Box{};  // x, y, width, height
  std::vector<WatchMapRow> Rows;
  int64_t RowsY = 0;
  int64_t RowH = 0;
  int64_t First = 0;
  int64_t Fit = 0;
  int64_t Total = 0;
  friend bool operator==(const WatchMaps&, const WatchMaps&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Box", &WatchMaps::Box), f("Rows", &WatchMaps::Rows), f("RowsY", &WatchMaps::RowsY),
           f("RowH", &WatchMaps::RowH), f("First", &WatchMaps::First), f("Fit", &WatchMaps::Fit),
           f("Total", &WatchMaps::Total);
  }
};

// The free camera of a recording.
struct WatchFree {
  bool On = false;
  int64_t Map = 0;
  std::string MapName;
  int64_t X = 0;  // the tile in the middle of the view
  int64_t Y = 0;
  int64_t Seen = 0;               // characters seen
  bool Kept = false;              // the recording keeps that place
  exchange::Box Chart{};          // where the engine draws the map's chart
  std::optional<WatchMaps> Maps;  // the map picker, when open
  friend bool operator==(const WatchFree&, const WatchFree&) = default;
  static constexpr auto Fields(auto& f) {
    return f("On", &WatchFree::On), f("Map", &WatchFree::Map), f("MapName", &WatchFree::MapName),
           f("X", &WatchFree::X), f("Y", &WatchFree::Y), f("Seen", &WatchFree::Seen),
           f("Kept", &WatchFree::Kept), f("Chart", &WatchFree::Chart), f("Maps", &WatchFree::Maps);
  }
};

// The spectator screen.
struct WatchState {
  exchange::Box View{};     // where the map is drawn
  exchange::Box Console{};  // the console box
  exchange::Box Side{};     // the side panel
  std::string Name;         // the watched character's name
  std::string About;        // who it is
  std::string Doing;        // what it is doing; empty when nothing
  std::string Map;          // its map's name
  int64_t MapID = 0;
  int64_t X = 0;
  int64_t Y = 0;
  bool Here = false;  // its position is known
  int64_t Level = 0;
  int64_t Gold = 0;             // gold carried
  std::optional<int64_t> Bank;  // gold in the bank, when known
  std::vector<WatchGauge> Gauges;
  std::vector<std::string> States;  // state keys: "dead", "meditating", ...
  std::vector<WatchItem> Items;     // the inventory
  std::optional<std::vector<WatchItem>>
      Vault;  // what it keeps in the bank: absent when not known, empty when known to be empty
  std::vector<std::string> Spells;
  std::vector<WatchDeed> Deeds;           // oldest first
  std::vector<WatchLine> Lines;           // the watched character's console, oldest first
  std::optional<WatchPlayback> Playback;  // absent when watching live
  std::optional<WatchChat> Chat;          // while typing
  std::optional<WatchBots> Bots;
  std::optional<WatchFree> Free;
  friend bool operator==(const WatchState&, const WatchState&) = default;
  static constexpr auto Fields(auto& f) {
    return f("View", &WatchState::View), f("Console", &WatchState::Console), f("Side", &WatchState::Side),
           f("Name", &WatchState::Name), f("About", &WatchState::About), f("Doing", &WatchState::Doing),
           f("Map", &WatchState::Map), f("MapID", &WatchState::MapID), f("X", &WatchState::X),
           f("Y", &WatchState::Y), f("Here", &WatchState::Here), f("Level", &WatchState::Level),
           f("Gold", &WatchState::Gold), f("Bank", &WatchState::Bank), f("Gauges", &WatchState::Gauges),
           f("States", &WatchState::States), f("Items", &WatchState::Items), f("Vault", &WatchState::Vault),
           f("Spells", &WatchState::Spells), f("Deeds", &WatchState::Deeds), f("Lines", &WatchState::Lines),
           f("Playback", &WatchState::Playback), f("Chat", &WatchState::Chat), f("Bots", &WatchState::Bots),
           f("Free", &WatchState::Free);
  }
};

}  // namespace tarvik::exchange
