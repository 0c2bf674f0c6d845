// The assistant's tools that need the running game: where the game master is ("donde_estoy"),
// asking them to mark a place ("pedir_seleccion") and taking them somewhere ("ir_a"). A tool runs
// on a task of the tool bridge, never on the frame loop: whatever it reads or changes of the game
// goes through a step that the frame loop runs when it settles (OnLoop); its editor requests go
// from its own task. Here too: the marking requests of the studio (asking, picking, ending,
// withdrawing), the place and the situation block.
#pragma once

#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/tool.h"
#include "foundation/clock/clock.h"
#include "foundation/tasks/channel.h"
#include "ui/studio/marking.h"
#include "ui/studio/place.h"
#include "ui/studio/studio.h"

namespace tarvik::play {
class PlayHost;
}

namespace tarvik::studiomode {

class Panel;

inline constexpr std::string_view kNotInStudio =
    "el GM no está en el Modo Estudio: pedile que lo abra con /studio";
inline constexpr clock::Nanos kMarkWait = 300 * clock::kSecond;
inline constexpr clock::Nanos kMoveWatch = 3 * clock::kSecond;

// Runs `f` on the frame loop and waits for its result, or for the context's end (its error). A
// step still queued when the wait gives up runs later and its result is dropped with the answer
// queue, which it shares; a step dropped unrun (the studio closing) ends the wait at once.
template <class T>
Result<T> OnLoop(const tasks::StopToken& context, Studio& studio, std::function<T(Studio&)> f) {
  tasks::Channel<T> answer(1);
  struct Closer {
    tasks::Channel<T> queue;
    ~Closer() { queue.Close(); }
  };
  auto closer = std::make_shared<Closer>(answer);
  TRY_VOID(
      studio.Hand([closer, f = std::move(f)](Studio& s) { (void)closer->queue.TrySend(f(s)); }, context));
  closer.reset();
  Result<T> got = answer.Receive(context);
  if (!got && got.error().Is(kClosed)) return Fail("{}", kNoSession);
  return got;
}

class GameTools {
 public:
  // Both outlive this; the panel holds the pointer slot and the focus.
  GameTools(Studio& studio, Panel& panel);
  ~GameTools();
  GameTools(const GameTools&) = delete;
  GameTools& operator=(const GameTools&) = delete;

  // The play screen of this tick, on the frame loop.
  void Bind(play::PlayHost& host) { host_ = &host; }

  // The three tools, then the session's. Their run functions may outlive the play screen on the
  // bridge's tasks: each call holds the tools open, and after Close a call fails at once.
  std::vector<studio::Tool> List();
  // After the studio closed (every wait of a call then ends promptly): waits for the calls
  // running, and refuses later ones.
  void Close();

  // On the frame loop.
  Place Here() const;
  std::string Situation() const { return studiomode::Situation(Here()); }
  std::string LookingShown() const;
  // Opens an assistant's request to mark; its answer comes on the queue.
  Result<AnswerQueue> Ask(std::string_view text, bool area);
  // Opens another piece's request; `done` gets the answer.
  void Pick(std::string title, std::string_view text, bool area,
            std::function<void(Studio&, const Selection&)> done);
  // Ends the open request as not confirmed.
  void EndSelect();
  // Withdraws the open request when it is the one answering on `queue`: nothing is said.
  bool DropSelect(const AnswerQueue& queue);

  // The tools' run functions, on a tool's task.
  Result<std::string> Where(const tasks::StopToken& context, std::string_view input);
  Result<std::string> Select(const tasks::StopToken& context, std::string_view input);
  Result<std::string> Goto(const tasks::StopToken& context, std::string_view input);
  // What the server has near the game master; none when it cannot say.
  std::optional<std::vector<Thing>> NearOnServer(const tasks::StopToken& context) const;

 private:
  void open(std::unique_ptr<Picker> picker);
  using Run = Result<std::string> (GameTools::*)(const tasks::StopToken&, std::string_view);
  std::function<Result<std::string>(const tasks::StopToken&, std::string_view)> held(Run run);

  struct Gate {
    std::shared_mutex mutex;
    bool closed = false;
  };
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  Studio& studio_;
  Panel& panel_;
  play::PlayHost* host_ = nullptr;
};

}  // namespace tarvik::studiomode
