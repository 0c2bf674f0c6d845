// Studio mode's session: the world editor's life inside the play screen. It opens the studio
// session once over the game connection, enters and leaves the server's draft, runs every
// blocking request on a background step whose answer the frame loop applies when it settles,
// keeps the notice, the conversation with the assistant, the draft's changes and the history,
// and undoes, publishes and discards. Everything here is touched only on the frame loop; steps
// capture what they need and write their results in the function they hand back.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/request.h"
#include "creator/studio/workspace.h"
#include "foundation/clock/clock.h"
#include "foundation/tasks/channel.h"
#include "foundation/tasks/crew.h"
#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "scripting/exchange/package.h"
#include "scripting/exchange/states.h"
#include "ui/studio/prefab_index.h"
#include "ui/studio/session.h"
#include "ui/studio/steps.h"

namespace tarvik::studiomode {

inline constexpr size_t kMessages = 300;
inline constexpr int64_t kScrollMax = 1200;
// How long a press that asks "¿Seguro?" waits for the second one: a time, not a count of ticks,
// which run up to eight times as fast while a recording is replayed faster.
inline constexpr clock::Nanos kConfirmFor = 5 * clock::kSecond;
inline constexpr size_t kSetterSlots = 64;
inline constexpr clock::Nanos kCallLimit = 30 * clock::kSecond;
inline constexpr clock::Nanos kLongCallLimit = 120 * clock::kSecond;
inline constexpr clock::Nanos kPumpWait = 20 * clock::kSecond;
inline constexpr int64_t kHistoryRows = 40;

inline constexpr std::string_view kGreeting =
    "¡Hola! Soy Diradi 1. Pedime lo que quieras cambiar del juego y lo pruebo acá, en el borrador.";
inline constexpr std::string_view kNoSession = "Studio no está abierto";
inline constexpr std::string_view kTooManySets = "demasiados cambios seguidos: esperá un momento";

struct Message {
  std::string Who;  // "tu", "agente", "accion", "error" or "sistema"
  std::string Text;
};

// What the studio needs from outside the play screen.
struct Setup {
  StudioOpener Opener;  // absent: this client has no studio
  // The system browser; absent: nothing opens.
  std::function<Result<void>(std::string)> OpenURL;
  const clock::Monotonic* Clock = nullptr;  // the system's when absent
  const clock::Wall* Wall = nullptr;        // for history times in the local zone
  tasks::Crew* Crew = nullptr;              // counts the picture cache's task; its own when absent
  // The panel's kit; the built-in one when absent (tests hand one that fails).
  std::optional<exchange::Package> PanelKit;
};

class Studio {
 public:
  explicit Studio(Setup setup);
  ~Studio();
  Studio(const Studio&) = delete;
  Studio& operator=(const Studio&) = delete;

  // The play screen's game and connection for the calls that follow, on the frame loop.
  void Bind(clientcore::Game& game, clientcore::Link* link);

  // The chat line; true when studio mode took it.
  bool Line(std::string_view line);
  // Once a tick, also while off: runs the finished steps, forgets an old discard press.
  void Settle();
  void Toggle();
  void Leave();
  // The play screen ends: every step ends, nothing is sent.
  void Close();

  // Operations the panel presses.
  void Say(std::string text, bool bad);
  void Refresh();
  void Web();
  void Send(std::string_view text);
  void Undo(int64_t id);
  void Publish();
  void Discard();
  void InspectActor(uint32_t actor);
  void Tell(std::string who, std::string_view text);
  // Forgets an armed discard.
  void Disarm() { confirm_.clear(); }

  // A background step; its function runs when the frame loop settles.
  using Done = std::function<void(Studio&)>;
  void Later(std::function<Done(const tasks::StopToken&)> step);
  // A function for the frame loop from any task, waiting for room; fails once the studio closed.
  Result<void> Hand(Done done, const tasks::StopToken& stop) { return steps_.Hand(std::move(done), stop); }
  // One editor request under a time limit, from a step: the reply, or the failure's text.
  Result<studio::Reply> Call(const tasks::StopToken& stop, clock::Nanos limit,
                             const studio::Request& request) const;
  // The ordered setter: requests sent one at a time in queue order; a full queue refuses.
  Result<void> QueueSet(studio::Request request, std::function<void(Studio&, Result<studio::Reply>)> done);
  // The changes queued whose results the frame loop has not applied yet; inside a change's
  // result, the others.
  size_t SetsWaiting() const { return setsPending_; }

  // What the panel shows.
  bool On() const { return on_; }
  bool Opening() const { return opening_; }
  bool HasSession() const { return session_.load() != nullptr; }
  const StudioSession* Session() const { return session_.load().get(); }
  bool Draft() const { return draft_; }
  const std::string& Title() const { return title_; }
  const std::string& Base() const { return base_; }
  const std::string& License() const { return license_; }
  bool NonCommercial() const { return nonCommercial_; }
  const std::optional<std::vector<std::string>>& GamePrefabs() const { return gamePrefabs_; }
  std::string Tab = "agente";
  // The prefab catalogue by id, shared with the picture cache's task.
  const std::shared_ptr<PrefabIndex> ByID = std::make_shared<PrefabIndex>();
  const std::string& Notice() const { return notice_; }
  bool NoticeBad() const { return noticeBad_; }
  void Dismiss() { notice_.clear(), noticeBad_ = false; }
  const std::deque<Message>& Messages() const { return messages_; }
  void ClearMessages() { messages_.clear(); }
  int64_t Scroll() const { return scroll_; }
  void ScrollBy(int64_t steps);
  bool Busy() const { return busy_; }
  const std::string& Auth() const { return auth_; }
  bool Claude() const { return claude_; }
  const std::vector<studio::DraftChange>& Drafted() const { return drafted_; }
  const std::vector<studio::Change>& History() const { return history_; }
  const std::string& Confirm() const { return confirm_; }
  const clock::Monotonic& Clock() const { return *clock_; }
  clientcore::Game* Game() const { return game_; }
  const clock::Wall& Wall() const { return *wall_; }
  tasks::Crew* Crew() const { return setup_.Crew; }
  const std::optional<exchange::Package>& PanelKit() const { return setup_.PanelKit; }
  // Hooks of the panel and the tabs, all run on the frame loop: the draft changed (the tab that
  // shows an entry reads it again); studio mode was left or closed; the situation block of a
  // question; a creature to open in the Game tab.
  std::function<void(Studio&)> Reread;
  std::function<void(Studio&)> OnLeave;
  std::function<std::string(const Studio&)> Situation;
  std::function<void(Studio&, int64_t num)> OpenCreature;
  std::function<void(Studio&, std::string_view clipboard)> Pasted;
  // The assistant's tools: the game's own, then the session's.
  std::function<std::vector<studio::Tool>(Studio&)> Tools;

 private:
  void console(std::string text);
  void enter();
  void status();
  void listen();
  void heard(const std::vector<studio::Event>& events, bool running);
  void startSetter();

  Setup setup_;
  clock::SystemMonotonic systemClock_;
  clock::SystemWall systemWall_;
  const clock::Monotonic* clock_;
  const clock::Wall* wall_;
  clientcore::Game* game_ = nullptr;
  clientcore::Link* link_ = nullptr;

  std::shared_ptr<StudioSession> session() const { return session_.load(); }
  std::atomic<std::shared_ptr<StudioSession>> session_;
  bool opening_ = false, on_ = false, draft_ = false, closed_ = false;
  std::string title_, base_, license_;
  bool nonCommercial_ = false;
  std::optional<std::vector<std::string>> gamePrefabs_;
  std::string notice_;
  bool noticeBad_ = false;
  std::deque<Message> messages_;
  int64_t scroll_ = 0;
  bool busy_ = false;
  std::string auth_;
  bool claude_ = false;
  std::vector<studio::DraftChange> drafted_;
  std::vector<studio::Change> history_;
  std::string confirm_;
  clock::Nanos confirmAt_ = 0;
  bool reading_ = false;
  bool pumping_ = false;

  struct Set {
    studio::Request Request;
    std::function<void(Studio&, Result<studio::Reply>)> Done;
  };
  std::optional<tasks::Channel<Set>> sets_;
  size_t setsPending_ = 0;
  Steps<Studio> steps_;  // last: its threads end before anything they reach
};

}  // namespace tarvik::studiomode
