/*
 * Drives studio mode as a small state machine on the frame loop and leaves the exchanges that can
 * block to background steps. A step sends its requests through Call and returns a function that
 * Settle later runs on the Studio; session_ is atomic because steps read it from their own
 * threads. Toggle opens the session once, enter sets up the draft and the companion and starts the
 * event pump, and Leave goes back out but keeps the session for the next Toggle. The pump in
 * listen and the setter started by QueueSet are long-lived steps that pass results back with Hand.
 * Close is final.
 */
#include "ui/studio/studio.h"

#include <algorithm>
#include <stop_token>
#include <utility>

#include <fmt/format.h>

#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "foundation/text/unicode.h"
#include "foundation/text/words.h"
#include "ui/studio/chat.h"
#include "ui/studio/shaping.h"

namespace tarvik::studiomode {
namespace {

using studio::Reply;
using studio::Request;

constexpr std::string_view kEntered =
    "Estás en el borrador: lo que cambies lo ven solo los GM en Modo Estudio.";
constexpr std::string_view kLive =
    "Este servidor no tiene borrador: los cambios les llegan a los jugadores al momento.";

// Empty on success, so a step can carry the error as plain text into the function it returns.
std::string failure(const Result<Reply>& r) { return r ? std::string() : r.error().Text(); }

// A session the frame loop never took (the studio closed while the opener ran) is closed here.
struct Unclaimed {
  Unclaimed() = default;
  Unclaimed(const Unclaimed&) = delete;
  Unclaimed& operator=(const Unclaimed&) = delete;
  std::shared_ptr<StudioSession> Session;
  // Moving Session out leaves it null, so this does nothing once the frame loop has taken the
  // session.
  ~Unclaimed() {
    if (Session && Session->Close) Session->Close();
  }
};

// The page's address as shown: its key after "#" is the browser's alone.
std::string withoutFragment(std::string_view url) { return std::string(url.substr(0, url.find('#'))); }

}  // namespace

// The pointers are chosen from setup_, since setup has already been moved from. They may point at
// the clocks inside this object.
Studio::Studio(Setup setup)
    : setup_(std::move(setup)),
      clock_(setup_.Clock != nullptr ? setup_.Clock : &systemClock_),
      wall_(setup_.Wall != nullptr ? setup_.Wall : &systemWall_) {}

Studio::~Studio() { Close(); }

void Studio::Bind(clientcore::Game& game, clientcore::Link* link) {
  game_ = &game;
  link_ = link;
}

void Studio::console(std::string text) {
  if (game_ != nullptr) game_->Console.Write(clientcore::Tone::Script, std::move(text));
}

void Studio::Later(std::function<Done(const tasks::StopToken&)> step) { steps_.Later(std::move(step)); }

// Blocks its thread, so it belongs in a step or another task, not on the frame loop. Encoding,
// transport and decoding errors, and a reply with OK false, all come back as a failed Result, so
// callers have one thing to test.
Result<Reply> Studio::Call(const tasks::StopToken& stop, clock::Nanos limit, const Request& request) const {
  // Read on the step's own thread: the frame loop stores the session once, when it opens.
  const std::shared_ptr<StudioSession> session = session_.load();
  if (!session || !session->Call) return Fail("{}", kNoSession);
  TRY(const std::string body, json::Encode(request));
  // A call from a task that is not one of the studio's steps (an assistant's tool) ends with the
  // studio all the same.
  std::stop_source either;
  // either is declared before the two callbacks and so outlives them; they unregister before the
  // source they refer to is destroyed. A token that is already stopped fires its callback at once.
  const auto stopEither = [&either] { either.request_stop(); };
  const std::stop_callback byCaller(stop.Std(), stopEither);
  const std::stop_callback byStudio(steps_.Token().Std(), stopEither);
  tasks::StopToken joined(either.get_token());
  // The new source carries stop requests only, so the caller's deadline has to be copied over
  // before this call's own limit is added.
  if (const auto deadline = stop.Deadline()) joined = joined.WithDeadline(*clock_, *deadline);
  const tasks::StopToken context = joined.WithTimeout(*clock_, limit);
  Result<std::string> answer = session->Call(context, body);
  if (!answer) {
    // With the caller's token not done and no stop requested, a timeout can only be this call's
    // limit, and it gets the late text. Other errors pass through unchanged.
    if (answer.error().Is(kTimeout) && !stop.Done() && !joined.StopRequested())
      return Fail("{}", studio::kLateText);
    return Fail(answer.error());
  }
  TRY(Reply reply, json::Decode<Reply>(*answer));
  if (!reply.OK) return Fail("{}", reply.Error);
  return reply;
}

// True swallows the line, false lets it go on. "/Studio  WEB" gives the word "/studio" and the
// rest "WEB", which matches in any case. "/studio foo" and a bare "/a1" match no command and fall
// through to the test for an addressed question, which counts only while the studio is on.
bool Studio::Line(std::string_view line) {
  const std::string_view trimmed = text::TrimSpace(line);
  const size_t blank = trimmed.find_first_of(" \t");
  const std::string word = text::ToLower(trimmed.substr(0, blank));
  // substr throws when it starts at npos, so a line of one word needs its own branch.
  const std::string_view rest =
      blank == std::string_view::npos ? std::string_view() : text::TrimSpace(trimmed.substr(blank));
  if (word == "/studio") {
    if (rest.empty()) {
      Toggle();
      return true;
    }
    if (text::EqualFold(rest, "web")) {
      Web();
      return true;
    }
  } else if ((word == "/a1" || word == "/agente") && !rest.empty()) {
    // Only an open session is required, so this also works after Leave, while the studio is off.
    if (session())
      Send(rest);
    else
      console("Studio: abrilo primero con /studio.");
    return true;
  }
  if (!on_) return false;
  const auto question = Addressed(line);
  if (!question) return false;
  Send(*question);
  return true;
}

void Studio::Settle() {
  steps_.Settle(*this);
  if (!confirm_.empty() && clock_->Now() - confirmAt_ > kConfirmFor) confirm_.clear();
}

// opening_ keeps a second opener, or an enter overlapping an exit, from starting: Leave sets it
// too until its answer is applied. A session that is already open is entered again without calling
// the opener.
void Studio::Toggle() {
  if (closed_) return;
  if (opening_) {
    console("Studio: abriendo…");
  } else if (on_) {
    Leave();
  } else if (session()) {
    enter();
  } else if (setup_.Opener && link_ != nullptr) {
    console("Studio: preguntándole al servidor…");
    opening_ = true;
    Later([opener = setup_.Opener, link = link_](const tasks::StopToken& stop) -> Done {
      Result<std::shared_ptr<StudioSession>> opened = opener(*link, stop);
      if (!opened)
        return [text = opened.error().Text()](Studio& s) {
          s.opening_ = false;
          s.console("Studio: " + text);
        };
      // A std::function must be copyable. Its copies share this one holder, so the session is
      // either taken or closed once.
      auto held = std::make_shared<Unclaimed>();
      held->Session = std::move(*opened);
      return [held](Studio& s) {
        // Stored before enter, whose step fails in Call without a session.
        s.session_.store(std::move(held->Session));
        s.enter();
      };
    });
  } else {
    console("Studio: este cliente no lo tiene.");
  }
}

// Only a failed hello aborts, and the session stays, so the next Toggle tries enter again. A
// server without a draft skips the "enter" request, and a refused one still turns the studio on,
// with a bad notice.
void Studio::enter() {
  opening_ = true;
  if (game_ != nullptr) game_->Console.QuietTalk = std::string(kCompanion);
  Later([this](const tasks::StopToken& stop) -> Done {
    Result<Reply> hello = Call(stop, kCallLimit, {.Op = "hello"});
    if (!hello)
      return [text = hello.error().Text()](Studio& s) {
        s.opening_ = false;
        if (s.game_ != nullptr) s.game_->Console.QuietTalk.clear();
        s.console("Studio: " + text);
      };
    std::string message(kLive);
    bool bad = false;
    if (hello->Draft) {
      const Result<Reply> entered = Call(stop, kCallLimit, {.Op = "enter"});
      message = entered ? std::string(kEntered) : "No pude entrar al borrador: " + entered.error().Text();
      bad = !entered;
    }
    bool greeted = false;
    if (Call(stop, kCallLimit, {.Op = "companion", .Name = std::string(kCompanion)}))
      greeted = Call(stop, kCallLimit, {.Op = "say", .Text = std::string(kGreeting)}).has_value();
    return [reply = std::move(*hello), message, bad, greeted](Studio& s) {
      // on_ is set before Say, which would otherwise repeat the message on the console, and draft_
      // before Refresh, which copies it.
      s.on_ = true;
      s.opening_ = false;
      s.draft_ = reply.Draft;
      s.title_ = reply.Server.empty() ? reply.Name : reply.Server;
      s.base_ = reply.Base;
      s.license_ = reply.License;
      s.nonCommercial_ = reply.Noncommercial;
      // nullopt means the reply did not set Packs, which is different from an empty list.
      s.gamePrefabs_ = reply.Packs ? std::optional(reply.Prefabs) : std::nullopt;
      if (s.Tab.empty()) s.Tab = "agente";
      if (greeted && s.game_ != nullptr)
        Chat(s.game_->Console, std::string(kCompanion) + ": " + std::string(kGreeting));
      if (const auto& agent = s.session()->Agent) agent->SetTools(s.Tools ? s.Tools(s) : s.session()->Tools);
      s.Say(message, bad);
      s.Refresh();
      s.status();
      s.listen();
    };
  });
}

// on_ drops at once while the exit runs behind it. The session and the event pump stay alive for
// the next enter.
void Studio::Leave() {
  if (!on_) return;
  if (game_ != nullptr) game_->Console.QuietTalk.clear();
  on_ = false;
  confirm_.clear();
  opening_ = true;
  if (OnLeave) OnLeave(*this);
  Later([this](const tasks::StopToken& stop) -> Done {
    (void)Call(stop, kCallLimit, {.Op = "companion"});
    const Result<Reply> exited = Call(stop, kCallLimit, {.Op = "exit"});
    return [text = failure(exited), failed = !exited](Studio& s) {
      s.opening_ = false;
      // Without a draft there was nothing to come back from, so a failed exit is not reported.
      if (failed && s.draft_) s.console("Studio: no pude volver del borrador: " + text);
    };
  });
  console("Studio: cerrado. /studio lo abre de nuevo.");
}

// A second call returns at once, so the destructor may follow an explicit Close. OnLeave is
// skipped when on_ is already false, because Leave has run it. The queue is closed and the steps
// are told to stop before the session closes, and sets_ is released after steps_.Close. The
// pending count is zeroed because the remaining results will not be applied.
void Studio::Close() {
  if (closed_) return;
  closed_ = true;
  if (OnLeave && on_) OnLeave(*this);
  if (sets_) sets_->Close();
  steps_.Stop();
  if (session() && session()->Close) session()->Close();
  steps_.Close();
  sets_.reset();
  setsPending_ = 0;
  opening_ = on_ = false;
}

void Studio::Say(std::string text, bool bad) {
  // Must come before the move below, which takes the text away.
  if (!on_) console("Studio: " + text);
  notice_ = std::move(text);
  noticeBad_ = bad;
}

void Studio::Tell(std::string who, std::string_view text) {
  const std::string_view trimmed = text::TrimSpace(text);
  if (trimmed.empty()) return;
  messages_.push_back({std::move(who), std::string(trimmed)});
  while (messages_.size() > kMessages) messages_.pop_front();
}

void Studio::ScrollBy(int64_t steps) {
  // The saturating sum cannot overflow before the clamp: 1190 plus 50 gives 1200, and 10 minus 50
  // gives 0.
  scroll_ = std::clamp(text::SatAdd(scroll_, steps), int64_t{0}, kScrollMax);
}

void Studio::Refresh() {
  // draft_ is copied here, on the frame loop, because the step runs on another thread.
  Later([this, draft = draft_](const tasks::StopToken& stop) -> Done {
    std::optional<Result<Reply>> drafted;
    if (draft) drafted = Call(stop, kCallLimit, {.Op = "draft"});
    Result<Reply> history = Call(stop, kCallLimit, {.Op = "history", .Limit = kHistoryRows});
    return [drafted = std::move(drafted), history = std::move(history)](Studio& s) {
      // No draft clears the list, a failed request keeps the old one and a good one replaces it. A
      // failed history also keeps its old rows.
      if (!drafted)
        s.drafted_.clear();
      else if (*drafted)
        s.drafted_ = (*drafted)->Drafted;
      if (history) s.history_ = history->Changes;
    };
  });
}

void Studio::status() {
  if (!session() || !session()->Agent) return;
  Later([agent = session()->Agent, clock = clock_](const tasks::StopToken& stop) -> Done {
    Result<studio::Status> got = agent->Status(stop.WithTimeout(*clock, kCallLimit));
    // Returning no function leaves the last known values in place.
    if (!got) return {};
    return [got = std::move(*got)](Studio& s) {
      s.auth_ = got.Auth;
      s.claude_ = got.Claude;
      s.busy_ = got.Running;
    };
  });
}

void Studio::Web() {
  if (!session() || !session()->Web) {
    Say("Abrí el Modo Estudio primero con /studio.", true);
    return;
  }
  Later([web = session()->Web](const tasks::StopToken&) -> Done {
    Result<std::string> url = web();
    return [url = std::move(url)](Studio& s) {
      if (!url) {
        s.Say("El navegador: " + url.error().Text(), true);
        return;
      }
      // The browser gets the whole address, while the notice leaves out the part from "#" on.
      // Without OpenURL the address is only shown.
      if (s.setup_.OpenURL) {
        if (const Result<void> opened = s.setup_.OpenURL(*url); !opened) {
          s.Say("El navegador: " + opened.error().Text(), true);
          return;
        }
      }
      s.Say("Studio en el navegador: " + withoutFragment(*url), false);
    };
  });
}

void Studio::Send(std::string_view typed) {
  const std::string text(text::TrimSpace(typed));
  if (text.empty()) return;
  if (!session() || !session()->Agent) {
    Say("Este cliente no tiene agente.", true);
    return;
  }
  const std::shared_ptr<studio::StudioAgent> agent = session()->Agent;
  // The text is then the credential: it is neither asked nor added to the conversation. The status
  // call after it updates auth_, so that later texts go to Ask.
  if (auth_ == "none") {
    Later([agent, text](const tasks::StopToken&) -> Done {
      const Result<void> set = agent->SetToken(text);
      return [error = set ? std::string() : set.error().Text(), ok = set.has_value()](Studio& s) {
        if (!ok) return s.Say("El token: " + error, true);
        s.Say("Claude conectado: ya le podés pedir cosas a Diradi 1.", false);
        s.status();
      };
    });
    return;
  }
  scroll_ = 0;
  // Situation reads the Studio, so it runs here and the step gets only the finished string.
  std::string situation = Situation ? Situation(*this) : std::string();
  Later([agent, text, situation = std::move(situation)](const tasks::StopToken&) -> Done {
    const Result<void> asked = agent->Ask(text, situation);
    return [error = asked ? std::string() : asked.error().Text(), ok = asked.has_value()](Studio& s) {
      if (!ok) return s.Say(error, true);
      s.busy_ = true;
    };
  });
}

void Studio::listen() {
  // pumping_ stays set after Leave, so entering again does not start a second pump that would
  // handle the events twice.
  if (!session() || !session()->Agent || pumping_) return;
  pumping_ = true;
  Later([this, agent = session()->Agent](const tasks::StopToken& stop) -> Done {
    int64_t after = 0;
    while (!stop.Done()) {
      Result<studio::Events> got = agent->Events(stop, after, kPumpWait);
      if (!got) {
        // The pause keeps an agent that fails at once from making this loop spin.
        if (!stop.Sleep(clock::kSecond)) break;
        continue;
      }
      // Speech and casts are sent from this thread because Call blocks, and before the batch
      // reaches the frame loop. "Write" with a path casts; without one it does so only if Edits
      // accepts the tool's name.
      for (const studio::Event& e : got->List) {
        if (e.Kind == "assistant") {
          if (const std::string speech = Speech(e.Text); !speech.empty())
            (void)Call(stop, kCallLimit, {.Op = "say", .Text = speech});
        } else if (e.Kind == "tool" && ((!e.Path.empty() && (e.Tool == "Write" || e.Tool == "MultiEdit" ||
                                                             e.Tool == "NotebookEdit" || e.Tool == "Edit")) ||
                                        Edits(e.Tool))) {
          (void)Call(stop, kCallLimit, {.Op = "cast"});
        }
        // The next poll asks only for events after the highest Seq seen, so none is handled twice.
        after = std::max(after, e.Seq);
      }
      if (!steps_.Hand([events = std::move(got->List),
                        running = got->Running](Studio& s) { s.heard(events, running); },
                       stop))
        break;
    }
    return {};
  });
}

void Studio::heard(const std::vector<studio::Event>& events, bool running) {
  busy_ = running;
  // A sync, even a failed one, or the status "listo" asks for a reread. Collecting that in a flag
  // means five syncs in one batch cause one Refresh, not five.
  bool again = false;
  for (const studio::Event& e : events) {
    if (game_ != nullptr) ChatEvent(game_->Console, e, reading_);
    if (e.Kind == "sync") {
      if (e.Failed)
        Tell("error", FileLabel(e.Path) + ": " + e.Text);
      else
        Tell("accion", "Lo puse en el borrador: " + FileLabel(e.Path));
      again = true;
    } else if (e.Kind == "tool") {
      Tell("accion", ToolLabel(e.Tool, e.Path));
    } else if (e.Kind == "user") {
      Tell("tu", e.Text);
    } else if (e.Kind == "error") {
      Tell("error", e.Text);
    } else if (e.Kind == "status") {
      if (e.Text == "listo")
        again = true;
      else
        Tell("sistema", e.Text);
    } else if (e.Kind == "assistant") {
      Tell("agente", Plain(e.Text));
    }
  }
  if (!again) return;
  Refresh();
  if (Reread) Reread(*this);
}

void Studio::Undo(int64_t id) {
  Later([this, id](const tasks::StopToken& stop) -> Done {
    const Result<Reply> undone = Call(stop, kCallLimit, {.Op = "revert", .ID = id});
    return [error = failure(undone), ok = undone.has_value()](Studio& s) {
      if (!ok) return s.Say("No se deshizo: " + error, true);
      s.Say("Deshecho.", false);
      s.Refresh();
      if (s.Reread) s.Reread(s);
    };
  });
}

void Studio::Publish() {
  Later([this](const tasks::StopToken& stop) -> Done {
    Result<Reply> published = Call(stop, kLongCallLimit, {.Op = "publish"});
    std::string message;
    if (published) {
      message = published->Pending
                    ? "Lo que se descarga (mapas, gráficos, interfaz) les llega cuando el servidor reinicie."
                    : "Ya lo tienen los jugadores.";
      (void)Call(stop, kCallLimit, {.Op = "say", .Text = "¡Publicado! " + message});
    }
    return [published = std::move(published), message = std::move(message)](Studio& s) mutable {
      if (!published) return s.Say("No se publicó: " + published.error().Text(), true);
      // Three files with Commit "ab12", no Warning and no Next give "Publicado: 3 archivos. Ya lo
      // tienen los jugadores. Versión guardada: ab12." A Warning takes the commit's place and
      // marks the notice bad, although the publish succeeded.
      const Reply& r = *published;
      if (!r.Warning.empty())
        message += " " + r.Warning;
      else if (!r.Commit.empty())
        message += " Versión guardada: " + r.Commit + ".";
      if (!r.Next.empty()) message += " " + r.Next;
      s.Say(fmt::format("Publicado: {} {}. {}", r.Published, r.Published == 1 ? "archivo" : "archivos",
                        message),
            !r.Warning.empty());
      s.Refresh();
    };
  });
}

void Studio::Discard() {
  // The first press arms and the second sends. confirm_ is cleared before sending, so a third
  // press arms again.
  if (confirm_ != "discard") {
    confirm_ = "discard";
    confirmAt_ = clock_->Now();
    return;
  }
  confirm_.clear();
  Later([this](const tasks::StopToken& stop) -> Done {
    const Result<Reply> discarded = Call(stop, kLongCallLimit, {.Op = "discard"});
    return [error = failure(discarded), ok = discarded.has_value()](Studio& s) {
      if (!ok) return s.Say("No se descartó: " + error, true);
      s.Say("Descartado: el borrador es el juego de nuevo.", false);
      s.Refresh();
    };
  });
}

void Studio::InspectActor(uint32_t actor) {
  Later([this, actor](const tasks::StopToken& stop) -> Done {
    Result<Reply> inspected = Call(stop, kCallLimit, {.Op = "inspect", .Actor = actor});
    return [inspected = std::move(inspected)](Studio& s) {
      if (!inspected) return s.Say(inspected.error().Text(), true);
      if (s.OpenCreature) s.OpenCreature(s, inspected->Num);
    };
  });
}

// A failed return means the request was not queued and done will not run. The first call creates
// the queue and the one step that drains it; that step waits for each reply before taking the next
// request, which keeps the order.
Result<void> Studio::QueueSet(Request request, std::function<void(Studio&, Result<Reply>)> done) {
  if (closed_) return Fail("{}", kNoSession);
  if (!sets_) {
    sets_.emplace(kSetterSlots);
    Later([this, sets = *sets_](const tasks::StopToken& stop) mutable -> Done {
      for (;;) {
        Result<Set> next = sets.Receive(stop);
        if (!next) break;
        Result<Reply> reply = Call(stop, kCallLimit, next->Request);
        if (!steps_.Hand([done = std::move(next->Done),
                          reply = std::move(reply)](Studio& s) mutable { done(s, std::move(reply)); },
                         stop))
          break;
      }
      return {};
    });
  }
  // The count drops before done runs, so done sees only the other changes waiting.
  auto counted = [done = std::move(done)](Studio& s, Result<Reply> reply) {
    --s.setsPending_;
    done(s, std::move(reply));
  };
  if (!sets_->TrySend(Set{std::move(request), std::move(counted)})) return Fail("{}", kTooManySets);
  // Counting after TrySend is in time: the matching decrement runs on this same thread, when the
  // frame loop settles.
  ++setsPending_;
  return {};
}

}  // namespace tarvik::studiomode
