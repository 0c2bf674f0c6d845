// The home screen's model: the server list and the account's characters as last read, the
// chosen server and character, one visit per server, the reachability probe, the play flow up
// to the hand-over, and the state of each tab and dialog. It draws nothing (view.h does) and
// runs nothing slow on the frame loop: every directory call, visit, install and probe is a
// background job whose one result is taken, without waiting, in the frame it arrives.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/tasks/channel.h"
#include "foundation/tasks/crew.h"
#include "foundation/tasks/job.h"
#include "platform/gfx/input.h"
#include "ui/home/own_games.h"
#include "ui/home/services.h"
#include "ui/widgets/field.h"
#include "ui/widgets/pointer.h"

namespace tarvik::home {

enum Tab : int { kPlay = 0, kExplore = 1, kCharacters = 2, kOwnGames = 3 };
enum class Dialog : int { None = 0, Install, Originals, Menu, Credits, Cache, Settings };

inline constexpr int kRailShown = 7;
inline constexpr int kNoticeFrames = 360;
inline constexpr gfx::Rect kPlayButton{762, 482, 994, 548};
inline constexpr gfx::Rect kBeforePanel{742, 112, 994, 421};
inline constexpr gfx::Rect kRetryButton{760, 242, 852, 264};

struct Notice {
  std::string Message;
  bool Failed = false;
  uint64_t Said = 0;
};

struct Reaching {
  std::string Id;
  tasks::Job<bool> Task;
  bool Known = false;
  bool Up = false;
  int Wait = 0;
};

struct Visiting {
  tasks::Job<Visit> Task;
  std::optional<Visit> Done;
  std::optional<Error> Failed;
  bool InFlight() const { return !Done && !Failed; }
};

// The explore tab: search box, filter chip, rows scrolled.
struct Explore {
  widgets::Field Search{.Rect = {742, 72, 994, 112}, .Max = 40};
  int Filter = 0;
  int Scroll = 0;
};

// The install that play started, with what it was started for.
struct Install {
  tasks::Job<std::unique_ptr<Prepared>> Task;
  tasks::StopSource Cancel;
  std::optional<tasks::Channel<tasks::Progress>> Progress;
  tasks::Progress Shown;
  Entry For;  // captured when it starts: a list read may change the selection meanwhile
  Visit Visited;
};

struct CacheState {
  int64_t Used = 0;
  int64_t Limit = 0;
  bool Measured = false;
  std::optional<Error> Err;
  tasks::Job<int64_t> Work;
};

// A filter chip of the explore tab.
struct Chip {
  std::string_view Label;
  bool (*Passes)(const Server&);
};
std::span<const Chip> Chips();

inline constexpr int64_t kGiB = int64_t{1} << 30;
inline constexpr int64_t kLimitSteps[] = {1 * kGiB, 2 * kGiB, 5 * kGiB, 10 * kGiB, 20 * kGiB, 50 * kGiB};

class Home {
 public:
  enum class Step { Go, Quit };

  // Reads the server list, the characters, and (when the shell has them) the own games.
  Home(Services services, tasks::Crew& crew, const clock::Monotonic& clock, std::string message,
       uint64_t frame = 0);

  // One frame: takes the jobs' results, then the input.
  Step Update(const gfx::Input& input, const widgets::Pointer& pointer, uint64_t frame);
  // Back from a game: the notice, and the server and character to choose again; `played`
  // reads the characters again two seconds later.
  void CameBack(const std::string& message, bool failed, const std::string& server,
                const std::string& character, bool played);

  // ---- used by the tabs and the dialogs
  void Choose(const std::string& id);
  void Play();
  void Read(const std::string& id, bool force);
  void LookUp();
  void LeaveAccount();
  void Say(std::string message, bool failed);

  // ---- what the drawing reads
  std::vector<const Server*> Rail() const;
  // The same into a list the caller keeps (a frame that repeats the last allocates nothing).
  void Rail(std::vector<const Server*>& out) const;
  const Server* Selected() const;
  const Server* ServerById(std::string_view id) const;
  int CharactersOn(std::string_view server) const;
  std::vector<const Character*> SelectedCharacters() const;
  void SelectedCharacters(std::vector<const Character*>& out) const;
  const Visiting* VisitOf(std::string_view id) const;
  std::vector<const Server*> Found() const;
  gfx::Rect TabRect(int tab) const;
  gfx::Rect AccountRect() const;
  gfx::Rect AddRect() const;
  // Below a rail of that many servers.
  static gfx::Rect AddRectFor(size_t railSize);
  gfx::Rect GearRect() const;
  std::vector<gfx::Rect> ChipRects() const;
  gfx::Rect MenuBox() const;
  struct Item {
    std::string_view Label;
    gfx::Rect Rect;
  };
  std::vector<Item> MenuItems() const;
  bool ListingServers() const { return listing_.Pending(); }
  bool ListingCharacters() const { return listingCh_.Pending(); }
  bool Waiting() const { return pending_; }
  const clientcore::Prefs& Prefs() const;
  const Services& Shell() const { return services_; }

  // The state, read by the drawing and the tests.
  Notice notice;
  int tab = kPlay;
  std::vector<Server> servers;
  std::vector<Character> characters;
  int again = 0;
  int relist = 0;
  Reaching reach;
  std::string selected;
  bool automatic = false;
  int chosen = -1;
  int scroll = 0;
  std::string want;
  std::string wantCharacter;
  std::map<std::string, Visiting, std::less<>> visits;
  Dialog dialog = Dialog::None;
  Install install;
  widgets::Field originals{.Max = 400};
  CacheState cache;
  int sliding = 0;
  Explore explore;
  int charsScroll = 0;
  std::string lastClick;
  uint64_t lastClickFrame = 0;
  uint64_t frame = 0;
  bool creditsPress = false;  // the press that opened the credits is still held
  OwnGamesTab own{*this};

 private:
  friend class OwnGamesTab;
  void loadServers();
  void loadCharacters();
  void poll();
  void settle();
  void pickCharacter();
  void start();
  void foundByCode(Server server);
  void updateReach();
  void updatePlay(const gfx::Input& input, const widgets::Pointer& pointer);
  void updateExplore(const gfx::Input& input, const widgets::Pointer& pointer);
  void updateCharacters(const gfx::Input& input, const widgets::Pointer& pointer);
  Step updateDialog(const gfx::Input& input, const widgets::Pointer& pointer);
  void updateSettings(const gfx::Input& input, const widgets::Pointer& pointer, bool escape);
  void openCache();
  void changeLimit(bool up);
  void clampScrolls();
  bool doubleClick(std::string key);
  void movedChoice();
  std::string idProblem(const Error& error) const;
  void change(const std::function<void(clientcore::Prefs&)>& edit);
  Context limited(clock::Nanos timeout) const;

  Services services_;
  tasks::Crew& crew_;
  const clock::Monotonic& clock_;
  tasks::Job<std::vector<Server>> listing_;
  tasks::Job<Server> lookup_;
  tasks::Job<std::vector<Character>> listingCh_;
  bool pending_ = false;
  bool gone_ = false;  // handed over or sent home: this screen does nothing more
  clientcore::Prefs blank_;
  // The rail's scratch, kept so that a frame like the last allocates nothing: the servers by
  // id, and which of them are on the rail already.
  mutable std::vector<const Server*> byId_;
  mutable std::vector<bool> onRail_;
};

// Ordinal rules shared by the tabs.
int RowsOf(size_t count);
// The card of a three-column grid: 279 wide, 16 apart, starting at x 124.
gfx::Rect GridRect(int index, int rowsScrolled, int top, int height);
// "recién", "hace %d min", "hace %d h", "ayer", "hace %d días".
std::string Ago(int64_t seconds);
// Decimal MB, or KB rounded up below a megabyte.
std::string DownloadSize(int64_t bytes);
// Binary units with a decimal comma: "500 MB", "1,5 GB".
std::string SizeWords(int64_t bytes);
std::string CacheWords(int64_t used, int64_t limit, bool measured, const std::optional<Error>& error);
// Settings slider: the stored quietness for a pointer x over the slider (0 full, 100 silent).
int QuietAt(const gfx::Rect& slider, int x);
// Chosen card kept across a character re-read of one server.
int Rechosen(const std::vector<Character>& before, const std::vector<Character>& after,
             std::string_view server, int index);

}  // namespace tarvik::home
