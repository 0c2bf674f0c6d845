// The pieces of a game's script engine, around the one frame context they share: the output
// being gathered, the log and report lines with their limits, the packages' permissions, the
// script store, the game as the scripts last saw it and the interface kit's state. Game (game.h)
// owns one of each and wires them to its runtime; each piece's methods live in its own file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/json/value.h"
#include "scripting/dm/instance.h"
#include "scripting/exchange/input.h"
#include "scripting/exchange/output.h"
#include "scripting/exchange/package.h"
#include "scripting/exchange/store.h"
#include "scripting/luau/state.h"
#include "scripting/script/runtime.h"

namespace tarvik::clientscript {

inline constexpr int64_t kStepBudget = 10'000'000;
inline constexpr int kOverrunLimit = 3;
inline constexpr size_t kLogLimit = 200;    // log lines and reports of one frame
inline constexpr size_t kLineLimit = 2048;  // bytes of one line
inline constexpr size_t kHistoryLimit = 200;

// The seven permissions, in the engine's order.
inline constexpr std::string_view kPermissions[] = {"ui",      "scene",   "keys", "channel",
                                                    "actions", "storage", "sound"};

// The owner's name as a module alias: every "/" and "@" becomes ".".
std::string AliasOf(std::string_view owner);

// Log and report lines of one frame, under the 200-line limit: what goes past it is counted and
// announced once at the end of the frame.
class LogSink {
 public:
  explicit LogSink(exchange::Output& out) : out_(out) {}
  // The runtime's print hook: "error" becomes a report, the rest a log line.
  void Print(std::string_view kind, std::string_view text);
  void Report(std::string_view text);
  // A report that goes out whatever the limit.
  void ReportAlways(std::string_view text) { reports_.push_back(Cut(text)); }
  // Moves the waiting reports into the output, then tellCut.
  void Flush();
  void Clear() {
    reports_.clear();
    cut_ = 0;
  }
  // A line of more than 2048 bytes: its first 2048 bytes less a split character, then "…".
  static std::string Cut(std::string_view text);

 private:
  bool full() const { return out_.Log.size() + reports_.size() >= kLogLimit; }
  exchange::Output& out_;
  std::vector<std::string> reports_;
  int64_t cut_ = 0;
};

// What each package may do, by the owner of the script that calls.
class Permissions {
 public:
  // Refuses a list whose aliases clash, or that names "pkg", "" or (outside the kit) "core".
  Result<void> Add(const exchange::Package& package, bool kit);
  bool May(std::string_view owner, std::string_view permission) const;
  // The owner of the calling script's package; "" when unknown.
  std::string Caller(script::Runtime& rt, luau::State& s) const;
  // The runtime's Guard: the generic operations that need a permission.
  Result<void> Guard(script::Runtime& rt, luau::State& s, std::string_view kind, std::string_view what) const;
  bool Any(std::string_view permission) const;

 private:
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> grants_;
  std::map<std::string, std::string, std::less<>> owners_;  // alias to owner
};

// The packages' kept texts, one map per base, each key behind its owner's prefix.
class ScriptStore {
 public:
  explicit ScriptStore(const exchange::Store& saved);
  Result<void> Set(const std::string& key, std::string value);
  void Remove(const std::string& key);
  const std::string* Get(const std::string& key) const;
  // A copy when something changed since the last one.
  std::optional<exchange::Store> TakeChange();

 private:
  exchange::Store data_;
  int64_t size_ = 0;
  bool dirty_ = false;
};

// The owner of the built-in interface kit's package.
inline constexpr std::string_view kKitOwner = "core";

// The character tables last handed to the built-in interface kit, by id, each with the record it
// was made from. The kit reads them in the handler that asked and keeps, compares and changes
// none of them, so a character that has not changed since gets the same table again and costs
// nothing; every other package's scripts get new tables on each call.
template <class Record>
class KeptTables {
 public:
  template <class Make>
  luau::Table List(const luau::State& s, std::span<const Record> records, Make make) {
    ++round_;
    std::vector<luau::Value> list;
    list.reserve(records.size());
    for (const Record& r : records) {
      Kept& k = kept_[r.ID];
      if (!k.Table || !(k.From == r)) {
        k.Table = make(s, r);
        k.From = r;
      }
      k.Round = round_;
      list.emplace_back(*k.Table);
    }
    std::erase_if(kept_, [&](const auto& entry) { return entry.second.Round != round_; });
    return s.NewList(list);
  }

 private:
  struct Kept {
    Record From;
    std::optional<luau::Table> Table;
    uint64_t Round = 0;
  };
  std::unordered_map<uint32_t, Kept> kept_;
  uint64_t round_ = 0;
};

// The game as the scripts last saw it, kept to tell what changed.
struct Mirror {
  dm::InstanceRef Service, Player, Inventory, Spells, Panel;
  exchange::View View;
  std::vector<exchange::Tile> Grid;
  exchange::Rect GridArea;
  int64_t MapID = 0;
  exchange::Actor LastSelf;
  std::vector<exchange::Actor> LastActors;
  std::vector<exchange::FarActor> LastFar;
  std::map<std::string, std::string> Ext;
  std::vector<std::string> History;
  KeptTables<exchange::Actor> KitActors;
  KeptTables<exchange::FarActor> KitFar;
};

// The interface settings of the engine and the panel fields last set.
struct UIState {
  exchange::UI UI;
  std::optional<json::Value> Layout;
  std::map<std::string, std::string> Fields;
  std::optional<exchange::PictureSize> Size(std::string_view path) const { return UI.Size(path); }
};
Result<UIState> NewUIState(const std::optional<exchange::UI>& ui);

// What the host methods of one engine reach: everything above, and the runtime.
struct Context {
  explicit Context(const exchange::Store& saved) : Log(Out), Store(saved) {}
  script::Runtime* Rt = nullptr;
  exchange::Output Out;
  LogSink Log;
  Permissions Grants;
  ScriptStore Store;
  Mirror Game;
  UIState Ui;

  std::string Caller(luau::State& s) const { return Grants.Caller(*Rt, s); }
  bool May(luau::State& s, std::string_view permission) const { return Grants.May(Caller(s), permission); }
};

// The host methods, each set registering itself on the runtime.
void DefineClasses(dm::DataModel& model);
void GameMethods(Context& c);     // the service's read and act methods, FireServer, Sound:Play
void AudioMethods(Context& c);    // GetAudio, GetPing, SetAudio
void MinimapMethods(Context& c);  // SetMinimapMarkers, TileToMinimap, MinimapToTile
void StoreMethods(Context& c);    // DataStoreService and DataStore
void ScreenMethods(Context& c);   // the interface kit's GetLayout, GetImageSize, GetScreen, Press
// The frame's View into properties, attributes, folders, events and channel deliveries.
void Sync(Context& c, const exchange::Input& in);
void SyncPanel(Context& c, const std::optional<exchange::Panel>& panel);

// The number N of an address "skarn://" + kind + "/" + N, when N > 0.
std::optional<int64_t> AssetNumber(const dm::Value& value, std::string_view kind);

// Tables handed to scripts.
luau::Table ActorTable(const luau::State& s, const exchange::Actor& a);
luau::Table FarTable(const luau::State& s, const exchange::FarActor& a);
luau::Table AttrsTable(const luau::State& s, std::span<const std::byte> bytes);
luau::Value TileTable(const luau::State& s, const Mirror& m, int64_t x, int64_t y);

// The screen point of a tile's centre on the minimap, and the tile under a screen point.
std::pair<int64_t, int64_t> MinimapAt(const exchange::MinimapFrame& m, int64_t tx, int64_t ty);
std::optional<std::pair<int64_t, int64_t>> MinimapTileAt(const exchange::MinimapFrame& m, int64_t px,
                                                         int64_t py);

}  // namespace tarvik::clientscript
