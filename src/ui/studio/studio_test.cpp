/*
 * Runs a whole Studio against a fake assistant and a fake server, both in memory, and checks what
 * reaches the panel, the console and the server. The fixture's session answers requests from a
 * lambda that records them, while the steps run on real threads. Results are applied only when the
 * studio settles, so the tests call until, which settles repeatedly, before they check anything a
 * step produces. A gate in the fake server can hold "entry_set" requests back to fill the setter's
 * queue. The last test needs no session and moves a manual clock by hand.
 */
#include "ui/studio/studio.h"
#include "ui/studio/panel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/json/json.h"
#include "ui/studio/settle_testing.h"

namespace tarvik::studiomode {
namespace {

using namespace std::chrono_literals;

// An assistant that hands out the events a test queues, and records what it was asked.
class FakeAgent final : public studio::StudioAgent {
 public:
  Result<void> Ask(std::string_view text, std::string_view) override {
    std::scoped_lock hold(mutex);
    asked.emplace_back(text);
    return {};
  }
  // Blocks until an event newer than after is queued or the token stops, and ignores the time
  // limit. Checking the last event is enough because push numbers them in rising order.
  Result<studio::Events> Events(const tasks::StopToken& stop, int64_t after, clock::Nanos) override {
    std::unique_lock hold(mutex);
    TRY_VOID(stop.Wait(changed, hold, [&] { return !queued.empty() && queued.back().Seq > after; }));
    studio::Events out{.Running = running};
    for (const studio::Event& e : queued)
      if (e.Seq > after) out.List.push_back(e);
    return out;
  }
  Result<void> Reset() override { return {}; }
  Result<void> SetToken(std::string_view token) override {
    std::scoped_lock hold(mutex);
    tokens.emplace_back(token);
    auth = "token";
    return {};
  }
  void SetTools(std::vector<studio::Tool> tools) override { toolCount = tools.size(); }
  Result<studio::Status> Status(const tasks::StopToken&) override {
    std::scoped_lock hold(mutex);
    return studio::Status{.Claude = true, .Auth = auth, .Running = running};
  }
  void Stop() override {}

  void push(studio::Event e) {
    {
      std::scoped_lock hold(mutex);
      // Numbers start at 1, so the pump's first poll, with after at 0, gets every event queued so
      // far.
      e.Seq = int64_t(queued.size()) + 1;
      queued.push_back(std::move(e));
    }
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable_any changed;
  std::vector<studio::Event> queued;
  std::vector<std::string> asked, tokens;
  std::string auth = "token";
  bool running = false;
  size_t toolCount = 0;
};

class StudioTest : public ::testing::Test {
 protected:
  StudioTest() {
    // Runs on the steps' threads, hence the lock. An "entry_set" is recorded only after the gate
    // lets it through, so requests_ shows what the server finished, in order.
    session_->Call = [this](const tasks::StopToken&, std::string_view request) -> Result<std::string> {
      auto r = json::Decode<studio::Request>(request);
      std::unique_lock hold(mutex_);
      if (r->Op == "entry_set") gate_.wait(hold, [&] { return open_; });
      requests_.push_back(*r);
      // "draft" is true, so entering the studio also sends "enter".
      if (r->Op == "hello") return std::string(R"({"ok":true,"draft":true,"server":"Ferrow"})");
      // The entry number is ten times the actor's id, which lets a test tell the two apart: actor
      // 3 answers 30.
      if (r->Op == "inspect")
        return std::string(R"({"ok":true,"num":)") + std::to_string(r->Actor * 10) + "}";
      return std::string(R"({"ok":true})");
    };
    session_->Agent = agent_;
    session_->Web = [] { return Result<std::string>("http://127.0.0.1:4321/#k=0123abcd"); };
    // Toggle only needs a link that is not null, and the fixture's opener ignores it.
    studio_.Bind(game_, reinterpret_cast<clientcore::Link*>(this));
  }
  // The gate opens first because the fake call does not watch its stop token, and a setter held
  // there could not finish. The explicit Close matters too: mutex_, gate_ and requests_ are
  // declared after studio_ and so are destroyed before it, while steps could still be using them.
  ~StudioTest() override {
    {
      std::scoped_lock hold(mutex_);
      open_ = true;
    }
    gate_.notify_all();
    studio_.Close();
  }

  // Nothing a step returns takes effect without settling, so a plain wait on the condition would
  // not end.
  bool until(const std::function<bool()>& done) { return SettleUntil(studio_, done); }
  std::vector<studio::Request> requests() {
    std::scoped_lock hold(mutex_);
    return requests_;
  }
  std::vector<std::string> console() const {
    std::vector<std::string> out;
    for (const auto& line : game_.Console.Lines()) out.push_back(line.Text);
    return out;
  }

  std::shared_ptr<FakeAgent> agent_ = std::make_shared<FakeAgent>();
  std::shared_ptr<StudioSession> session_ = std::make_shared<StudioSession>();
  std::string opened_;
  std::string openFails_;  // the browser's error, when it cannot open
  Studio studio_{studiomode::Setup{.Opener = [this](clientcore::Link&, const tasks::StopToken&)
                                       -> Result<std::shared_ptr<StudioSession>> { return session_; },
                                   .OpenURL = [this](std::string url) -> Result<void> {
                                     if (!openFails_.empty()) return Fail("{}", openFails_);
                                     opened_ = std::move(url);
                                     return {};
                                   }}};
  clientcore::Game game_{clientcore::GameContent{}};
  std::mutex mutex_;
  std::condition_variable gate_;
  // Open by default; only the setter test closes it, under mutex_.
  bool open_ = true;
  std::vector<studio::Request> requests_;
};

TEST_F(StudioTest, HeardEventsReachThePanelTheConsoleAndTheCompanion) {
  studio_.Toggle();
  ASSERT_TRUE(until([&] { return studio_.On(); }));
  agent_->running = true;
  agent_->push({.Kind = "user", .Text = "subí el oro"});
  agent_->push({.Kind = "tool", .Tool = "Read", .Path = "server/data.json"});
  agent_->push({.Kind = "tool", .Tool = "Write", .Path = "server/data.json"});
  agent_->push({.Kind = "sync", .Path = "server/data.json"});
  agent_->push({.Kind = "status", .Text = "pensando"});
  agent_->push({.Kind = "assistant", .Text = "**Listo**: los lobos dan el doble.\n\nDetalle aparte."});
  // Six events make six messages, one each, in the order they were pushed.
  ASSERT_TRUE(until([&] { return studio_.Messages().size() == 6; }));
  const std::vector<std::pair<std::string, std::string>> want = {
      {"tu", "subí el oro"},
      {"accion", "Leyó Criaturas, objetos y hechizos"},
      {"accion", "Cambió Criaturas, objetos y hechizos"},
      {"accion", "Lo puse en el borrador: Criaturas, objetos y hechizos"},
      {"sistema", "pensando"},
      {"agente", "Listo: los lobos dan el doble.\n\nDetalle aparte."},
  };
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(studio_.Messages()[i].Who, want[i].first);
    EXPECT_EQ(studio_.Messages()[i].Text, want[i].second);
  }
  EXPECT_TRUE(studio_.Busy());
  // The console gets its own wording, and the assistant's two paragraphs arrive there as separate
  // lines.
  const auto lines = console();
  for (const char* line : {"Vos a Diradi 1: subí el oro", "* Diradi 1 lee los archivos del juego…",
                           "* Diradi 1 cambia Criaturas, objetos y hechizos",
                           "* Diradi 1 lo puso en el borrador: Criaturas, objetos y hechizos",
                           "Diradi 1: Listo: los lobos dan el doble.", "Detalle aparte."})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  // The companion says the first paragraph; the file written is cast.
  ASSERT_TRUE(until([&] {
    for (const auto& r : requests())
      if (r.Op == "say" && r.Text == "Listo: los lobos dan el doble.") return true;
    return false;
  }));
  const auto sent = requests();
  // Only the "Write" event casts; "Read" and "sync" do not. Counting now is sound because the pump
  // handles events in order, so the cast was sent before the speech awaited above.
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& r) { return r.Op == "cast"; }), 1);
}

TEST_F(StudioTest, WithoutCredentialsTheTextIsTheToken) {
  agent_->auth = "none";
  studio_.Toggle();
  // Auth arrives from a separate status step, later than On, so both are awaited. Sending earlier
  // would find auth_ still empty and treat the text as a question.
  ASSERT_TRUE(until([&] { return studio_.On() && studio_.Auth() == "none"; }));
  studio_.Send("  sk-secreto  ");
  ASSERT_TRUE(
      until([&] { return studio_.Notice() == "Claude conectado: ya le podés pedir cosas a Diradi 1."; }));
  EXPECT_EQ(agent_->tokens, std::vector<std::string>{"sk-secreto"});
  // The credential must not be passed on as a question or show up in the conversation.
  EXPECT_TRUE(agent_->asked.empty());
  EXPECT_TRUE(studio_.Messages().empty());
  // The second status call has to be applied before the next Send, or "hola" would be taken as
  // another token.
  ASSERT_TRUE(until([&] { return studio_.Auth() == "token"; }));
  studio_.Send("hola");
  // Busy is set only after Ask has succeeded, so the question is already recorded here.
  ASSERT_TRUE(until([&] { return studio_.Busy(); }));
  EXPECT_EQ(agent_->asked, std::vector<std::string>{"hola"});
}

TEST_F(StudioTest, TheWebPagesKeyStaysOutOfTheNotice) {
  // With no session the notice is set at once, without a step, so there is nothing to wait for.
  studio_.Web();
  EXPECT_EQ(studio_.Notice(), "Abrí el Modo Estudio primero con /studio.");
  studio_.Toggle();
  ASSERT_TRUE(until([&] { return studio_.On(); }));
  studio_.Leave();
  // Opening stays true until the exit is answered. The session outlives Leave, which is why Web
  // still works below.
  ASSERT_TRUE(until([&] { return !studio_.Opening(); }));
  studio_.Web();  // off: the notice also goes to the console
  ASSERT_TRUE(until([&] { return !opened_.empty(); }));
  EXPECT_EQ(opened_, "http://127.0.0.1:4321/#k=0123abcd");
  EXPECT_EQ(studio_.Notice(), "Studio en el navegador: http://127.0.0.1:4321/");
  for (const std::string& line : console()) EXPECT_EQ(line.find("#k="), std::string::npos) << line;
  EXPECT_EQ(console().back(), "Studio: Studio en el navegador: http://127.0.0.1:4321/");

  // A browser that could not be opened is told as such, never as the page being open.
  openFails_ = "no pude escribir la página que abre el navegador";
  // Clears the earlier notice; otherwise the wait below would end at once on the old text.
  studio_.Dismiss();
  studio_.Web();
  ASSERT_TRUE(until([&] { return !studio_.Notice().empty(); }));
  EXPECT_EQ(studio_.Notice(), "El navegador: no pude escribir la página que abre el navegador");
  EXPECT_TRUE(studio_.NoticeBad());
}

TEST_F(StudioTest, TheSetterSendsInOrderAndRefusesPast64) {
  studio_.Toggle();
  ASSERT_TRUE(until([&] { return studio_.On(); }));
  {
    std::scoped_lock hold(mutex_);
    open_ = false;  // the server is slow: the queue fills
  }
  std::vector<int64_t> done;
  size_t refused = 0;
  // Nothing settles inside this loop, so no result is applied while the requests are being queued.
  for (int64_t i = 1; i <= 200; ++i) {
    auto queued =
        studio_.QueueSet({.Op = "entry_set", .Num = i}, [&done, i](Studio&, const Result<studio::Reply>& r) {
          if (r) done.push_back(i);
        });
    if (!queued) {
      EXPECT_EQ(queued.error().Text(), kTooManySets);
      ++refused;
    }
  }
  // One in the setter's hands, 64 waiting, the rest refused.
  EXPECT_GE(refused, 200u - 65u);
  EXPECT_LE(refused, 200u - 64u);
  {
    std::scoped_lock hold(mutex_);
    open_ = true;
  }
  gate_.notify_all();
  // A refused request never runs its callback, so callbacks and refusals together add up to 200.
  ASSERT_TRUE(until([&] { return done.size() + refused == 200; }));
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  std::vector<int64_t> nums;
  for (const auto& r : requests())
    if (r.Op == "entry_set") nums.push_back(r.Num);
  // The server saw the changes in the same order in which their results were applied.
  EXPECT_EQ(nums, done);
}

TEST_F(StudioTest, AClickOnACreatureOpensItsEntry) {
  Panel panel(studio_);
  std::vector<int64_t> opened;
  studio_.OpenCreature = [&](Studio&, int64_t num) { opened.push_back(num); };
  // The companion and the creature carry the same flags value, 8, so the flags alone do not tell
  // them apart.
  const auto put = [&](uint32_t id, std::string name, uint8_t flags, int64_t x, int64_t y) {
    clientcore::Actor a{
        .Mover = clientcore::Mover(x, y, world::Heading::South), .ID = id, .Name = std::move(name)};
    a.Look.Flags = flags;
    game_.Actors.Put(std::move(a));
  };
  put(1, "Ana", 0, 10, 10);           // a player
  put(2, "Diradi 1", 8, 11, 10);      // the companion
  put(3, "Lobo", 8, 12, 10);          // a creature
  panel.ClickWorld(game_, {12, 10});  // off: nothing
  studio_.Toggle();
  ASSERT_TRUE(until([&] { return studio_.On(); }));
  // A player, the companion and an empty tile: none of these clicks may ask the server for
  // anything.
  for (const clientcore::Tile t : {clientcore::Tile{10, 10}, {11, 10}, {13, 10}}) panel.ClickWorld(game_, t);
  panel.ClickWorld(game_, {12, 10});
  ASSERT_TRUE(until([&] { return !opened.empty(); }));
  // Actor 3 is inspected and the fake server answers 3 * 10, the number handed to OpenCreature.
  EXPECT_EQ(opened, std::vector<int64_t>{30});
  int inspected = 0;
  for (const auto& r : requests()) inspected += r.Op == "inspect";
  // One "inspect" in all, so only the creature's click while the studio was on counted.
  EXPECT_EQ(inspected, 1);
}

// "¿Seguro?" stays for a time of the clock, however many ticks pass meanwhile: a recording
// replayed eight times as fast runs eight times the ticks.
TEST(StudioConfirm, DisarmsAfterATimeNotACountOfTicks) {
  clock::ManualMonotonic clock;
  clientcore::Game game{clientcore::GameContent{}};
  Studio studio{studiomode::Setup{.Clock = &clock}};
  studio.Bind(game, nullptr);
  // The first press only arms, so this test needs neither a session nor a link.
  studio.Discard();
  ASSERT_EQ(studio.Confirm(), "discard");
  // A thousand ticks with the clock standing still must not use up the time.
  for (int i = 0; i < 1000; ++i) studio.Settle();
  EXPECT_EQ(studio.Confirm(), "discard");
  // At exactly kConfirmFor the press still holds, because Settle clears it only when more time
  // than that has passed.
  clock.Advance(kConfirmFor);
  studio.Settle();
  EXPECT_EQ(studio.Confirm(), "discard");
  // One nanosecond past the limit is enough to disarm it.
  clock.Advance(1);
  studio.Settle();
  EXPECT_EQ(studio.Confirm(), "");
}

}  // namespace
}  // namespace tarvik::studiomode
