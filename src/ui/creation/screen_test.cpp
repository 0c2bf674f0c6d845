/*
 * Drives the creation screen against a server thread on an in-memory connection and an interface
 * that answers from a queue. A test queues an output with presses, ticks the screen once to have
 * them applied, then ticks on with until while the background tasks and the server thread finish.
 * Results are read from what the fakes record: the server's rolls and creations, the interface's
 * inputs, and the fixture's lists of departures and play screens. The test itself owns the screen,
 * outside the application, so it can still be ticked after it has left or handed over.
 */
#include "ui/creation/screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "foundation/clock/clock.h"
#include "foundation/files/memory_tree.h"
#include "foundation/files/stream.h"
#include "foundation/json/json.h"
#include "game/clientcore/refused.h"
#include "platform/net/pipe.h"

namespace tarvik::creation {
namespace {

using namespace std::chrono_literals;

constexpr clientcore::LinkTimes kTimes{.AwaitLimit = 5 * clock::kSecond, .PingEvery = clock::kSecond};

// Three skill points are to be given out, so tests that create a character queue three skill
// presses before or along with the create press.
protocol::Schema wireSchema() {
  protocol::Schema s;
  s.Classes = {"Guerrero", "Mago"};
  s.Races = {"Humano", "Elfo"};
  s.Genders = {"Hombre", "Mujer"};
  s.Homes = {"Nix"};
  s.Skills = {"Magia", "Robar"};
  s.SkillPoints = 3;
  return s;
}

// A game server over an in-memory connection: it welcomes, rolls the dice it is given and
// answers a creation with the world entry; told to hold, it answers neither until released.
class FakeServer {
 public:
  explicit FakeServer(protocol::Dice dice = {.Strength = 18}) : dice_(dice) {
    auto [client, server] = net::Pipe();
    client_ = transport::NewConn(std::move(client));
    server_ = transport::NewConn(std::move(server));
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: releasing the hold frees a thread stuck in waitReleased, closing the
  // connection makes its next Receive fail, and only then can the join return.
  ~FakeServer() {
    Hold(false);
    server_->Close();
    thread_.join();
  }
  // Moves the client end away, so a server can be joined only once.
  std::unique_ptr<clientcore::Link> Link() {
    auto link = clientcore::Link::Greet(std::move(client_), {"base", "hash"}, kTimes);
    EXPECT_TRUE(link) << link.error().Text();
    return link ? std::move(*link) : nullptr;
  }
  void Hangup() { server_->Close(); }
  void Hold(bool on) {
    std::lock_guard lock(mu_);
    hold_ = on;
    released_.notify_all();
  }
  // Later rolls are refused with the code; 0 rolls again.
  void RefuseRolls(uint8_t code) { refusal_ = code; }
  int Rolls() const { return rolls_; }
  std::vector<protocol::CreateCharacter> Created() {
    std::lock_guard lock(mu_);
    return created_;
  }

 private:
  // One thread answers everything in order, so while an answer is held no ping is answered either.
  // The loop ends when a receive or a send fails, which is how Hangup and the destructor stop it.
  void serve() {
    for (;;) {
      auto message = server_->Receive();
      if (!message) return;
      bool sent = true;
      if (message->Is<protocol::Hello>()) {
        protocol::Welcome welcome;
        welcome.Schema = wireSchema();
        sent = bool(server_->Send({welcome}));
      } else if (const auto* ping = message->As<protocol::Ping>()) {
        sent = bool(server_->Send({protocol::Pong{.Seq = ping->Seq}}));
      } else if (message->Is<protocol::RollDice>()) {
        waitReleased();
        // Counted before the answer goes out, and refused rolls count too. A test that waits for a
        // count therefore also waits until the screen is no longer rolling.
        ++rolls_;
        const uint8_t refusal = refusal_;
        sent = refusal != 0 ? bool(server_->Send({protocol::Failure{.Code = refusal}}))
                            : bool(server_->Send({dice_}));
      } else if (const auto* create = message->As<protocol::CreateCharacter>()) {
        {
          // Recorded before the wait, so a test can see that a creation has arrived while its
          // answer is still held back. The lock ends with this block because waitReleased takes
          // the same mutex.
          std::lock_guard lock(mu_);
          created_.push_back(*create);
        }
        waitReleased();
        sent = bool(server_->Send({protocol::EnterWorld{.ID = 7}}));
      }
      if (!sent) return;
    }
  }

  void waitReleased() {
    std::unique_lock lock(mu_);
    released_.wait(lock, [this] { return !hold_; });
  }

  protocol::Dice dice_;
  std::unique_ptr<transport::Conn> client_;
  std::unique_ptr<transport::Conn> server_;
  std::atomic<int> rolls_{0};
  std::atomic<uint8_t> refusal_{0};
  std::mutex mu_;
  std::condition_variable released_;
  bool hold_ = false;
  std::vector<protocol::CreateCharacter> created_;
  std::thread thread_;
};

// The base interface: it records what it is handed and answers with the outputs queued.
struct KitRecord {
  // Shared between the test and the engines it starts, so it can still be read after a screen has
  // destroyed its engine. Screens opened one after another in a test add to the same counts.
  std::vector<exchange::Input> inputs;
  std::deque<exchange::Output> outputs;
  bool off = false;
  int closes = 0;
};

class FakeKit final : public exchange::Engine {
 public:
  explicit FakeKit(std::shared_ptr<KitRecord> r) : r_(std::move(r)) {}
  exchange::Output Frame(const exchange::Input& in) override {
    r_->inputs.push_back(in);
    // With nothing queued the frame gets the exchange's own unanswered output, so a test queues
    // only the frames that matter to it.
    if (r_->outputs.empty()) return exchange::Unanswered(in);
    exchange::Output out = std::move(r_->outputs.front());
    r_->outputs.pop_front();
    return out;
  }
  bool Off() const override { return r_->off; }
  void SwitchOff() override { r_->off = true; }
  void Close() override {
    // Closing also turns the record off, so Kit::Running is false afterwards, as it is after
    // SwitchOff.
    r_->off = true;
    ++r_->closes;
  }

 private:
  std::shared_ptr<KitRecord> r_;
};

exchange::Output pressing(std::vector<std::string> presses) {
  exchange::Output out;
  out.Presses = std::move(presses);
  return out;
}

class Idle final : public app::Screen {
 public:
  app::ScreenKind Kind() const override { return app::ScreenKind::Enter; }
  Result<> Update(const gfx::Input&) override { return {}; }
  void Draw(const render::Canvas&) override {}
  void Close() override {}
};

class CreateScreenTest : public ::testing::Test {
 protected:
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};
  tasks::Crew crew;
  std::shared_ptr<KitRecord> kit = std::make_shared<KitRecord>();
  std::vector<app::Departure> departures;
  struct Played {
    clientcore::Link* link = nullptr;
    std::string name;
  };
  std::vector<Played> played;
  std::vector<std::string> failures;  // drawn in place of the interface
  std::unique_ptr<app::App> app;

  void SetUp() override {
    app::GameAssets assets;
    assets.Files = std::make_shared<files::MemoryTree>();
    app::ScreenFactories screens{
        .Enter = [](app::App&, const std::string&, bool) { return std::make_unique<Idle>(); },
        .Play =
            [this](app::App&, std::unique_ptr<clientcore::Link> link, std::unique_ptr<clientcore::Game>,
                   std::string name) {
              // The raw pointer lets a test compare connections, and kept holds the link itself so
              // that the pointer stays valid until TearDown.
              played.push_back({link.get(), std::move(name)});
              kept.push_back(std::move(link));
              return std::make_unique<Idle>();
            }};
    auto made = app::App::New(std::move(assets), std::move(screens), {}, log);
    ASSERT_TRUE(made) << made.error().Text();
    app = std::move(*made);
    app->Start({}, [this](app::Departure d) { departures.push_back(std::move(d)); }, "", true);
  }
  // The screen goes first, which closes its link and so ends a task waiting on it. The crew is
  // then waited for while the fixture still stands, because the rejoin task uses its second
  // server.
  void TearDown() override {
    screen.reset();
    kept.clear();
    crew.StopAll();
    crew.WaitIdle(5 * clock::kSecond);
  }

  // WindowSize is left empty, so frames get the layout's own screen size. Without rejoinable,
  // Rejoin is empty too, and a closed link then ends the session instead of being renewed.
  Host host(bool rejoinable = false) {
    Host h;
    h.StartKit = [this](const uilayout::Create&) { return KitStart{std::make_unique<FakeKit>(kit), ""}; };
    h.DrawGUI = [](const render::Canvas&, const std::vector<dmgui::Draw>&, int64_t) {};
    h.DrawFailure = [this](const render::Canvas&, std::string_view text) { failures.emplace_back(text); };
    h.NewGame = [](const protocol::Welcome&) {
      return std::make_unique<clientcore::Game>(clientcore::GameContent{});
    };
    h.Enter = [](clientcore::Link& link, std::unique_ptr<clientcore::Game> game,
                 const protocol::CreateCharacter& m) -> Result<std::unique_ptr<clientcore::Game>> {
      TRY_VOID(link.Enter(m, *game));
      return game;
    };
    if (rejoinable) h.Rejoin = [this]() { return second.Link(); };
    h.Crew = &crew;
    return h;
  }

  void open(FakeServer& server, Host h) {
    auto link = server.Link();
    ASSERT_NE(link, nullptr);
    firstLink = link.get();
    auto opened = OpenCreateScreen(*app, std::move(link), std::move(h));
    // The cast holds because OpenCreateScreen builds a CreateScreen and returns it as its base. A
    // screen from an earlier call is destroyed here, after the new one has been built.
    screen.reset(static_cast<CreateScreen*>(opened.release()));
  }

  // Ticks until the condition holds, at most a few seconds.
  bool until(const std::function<bool()>& done, const gfx::Input& input = {}) {
    for (int i = 0; i < 2500; ++i) {
      if (done()) return true;
      EXPECT_TRUE(screen->Update(input));
      std::this_thread::sleep_for(2ms);
    }
    return done();
  }
  // Opens the screen and waits for the first dice.
  void opened(FakeServer& server, Host h) {
    open(server, std::move(h));
    ASSERT_TRUE(until([&] { return !screen->Rolling(); }));
  }
  // The server ends the connection, and the link sees it.
  void lose(FakeServer& server) {
    // Hanging up is seen by the link on another thread, so a press queued before Closed turns true
    // could still go out on the old connection.
    server.Hangup();
    ASSERT_TRUE(until([&] { return firstLink->Closed(); }));
  }
  void tick(const gfx::Input& input = {}) { ASSERT_TRUE(screen->Update(input)); }
  // Sets both the tick count of 1 and the pressed list, the picture of a key that went down this
  // very tick.
  static gfx::Input key(gfx::Key k) {
    gfx::Input in;
    in.KeyTicks[static_cast<size_t>(k)] = 1;
    in.Pressed.push_back(k);
    return in;
  }
  std::string lastState() const { return kit->inputs.empty() ? "" : kit->inputs.back().View.Panel->State; }

  FakeServer second{{.Strength = 5, .Agility = 6}};
  std::vector<std::unique_ptr<clientcore::Link>> kept;
  clientcore::Link* firstLink = nullptr;
  std::unique_ptr<CreateScreen> screen;
};

TEST_F(CreateScreenTest, RollsAndHandsTheInterfaceItsStateEachFrame) {
  FakeServer server;
  open(server, host());
  ASSERT_TRUE(until([&] { return screen->Choosing().Dice.has_value(); }));
  tick();
  EXPECT_EQ(server.Rolls(), 1);
  const exchange::Input& in = kit->inputs.back();
  // Each frame raises the tick by one before it is handed over, so the first input carries 1 and
  // the last one the number of inputs.
  EXPECT_EQ(in.View.Tick, static_cast<int64_t>(kit->inputs.size())) << "the frames handed to it, counted";
  EXPECT_EQ(in.View.Screen, (exchange::Rect{0, 0, 800, 600})) << "no window size yet: the layout's screen";
  EXPECT_NE(lastState().find(R"("dice":[18,0,0,0,0])"), std::string::npos) << lastState();
  EXPECT_EQ(in.View.Self.ID, 0u) << "nothing but the tick, the screen, the state and the events";

  kit->outputs.push_back(pressing({"roll"}));
  tick();
  EXPECT_TRUE(screen->Rolling());
  ASSERT_TRUE(until([&] { return server.Rolls() == 2 && !screen->Rolling(); }));
}

TEST_F(CreateScreenTest, CreatesAsChosenAndHandsOverToThePlayScreen) {
  FakeServer server;
  opened(server, host());
  gfx::Input typing;
  typing.Typed = "Ána";
  // Two presses on skill 1 and one on skill 0 spend the 3 points and give the bytes 1, 2. Gender
  // is not pressed and stays 0.
  kit->outputs.push_back(pressing({"step:Class:1", "step:Race:1", "skill:1:1", "skill:1:1", "skill:0:1"}));
  tick(typing);
  kit->outputs.push_back(pressing({"create"}));
  tick();
  EXPECT_EQ(screen->Choosing().Said, kCreating);
  ASSERT_TRUE(until([&] { return !played.empty(); }));
  const auto created = server.Created();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].Name, "Ána");
  EXPECT_EQ(created[0].Class, 1);
  EXPECT_EQ(created[0].Race, 1);
  EXPECT_EQ(created[0].Gender, 0);
  EXPECT_EQ(created[0].Skills, (protocol::Bytes{1, 2}));
  EXPECT_EQ(played[0].name, "Ána");
  EXPECT_EQ(played[0].link, firstLink) << "the play screen goes on over the same connection";
  EXPECT_EQ(app->Played(), "Ána");
  EXPECT_EQ(kit->closes, 1) << "the interface is closed";
  EXPECT_TRUE(departures.empty());
  EXPECT_FALSE(firstLink->Closed());
}

TEST_F(CreateScreenTest, UnspentPointsKeepTheCreationFromBeingSent) {
  FakeServer server;
  opened(server, host());
  // The skill press is applied before create looks at the points, so 1 of 3 is spent and 2 are
  // still free. The next two presses spend those and clear the line.
  kit->outputs.push_back(pressing({"skill:0:1", "create"}));
  tick();
  EXPECT_EQ(screen->Choosing().Said, kUnspentDefault);
  EXPECT_FALSE(screen->Creating());
  kit->outputs.push_back(pressing({"skill:0:1", "skill:1:1"}));
  tick();
  EXPECT_EQ(screen->Choosing().Said, "") << "every point given: the line is gone";
  // One more tick is needed because a frame's state is encoded before its presses are applied; the
  // cleared message shows only in the following input.
  tick();
  EXPECT_NE(lastState().find(R"("message":[])"), std::string::npos);
  EXPECT_TRUE(server.Created().empty());
}

TEST_F(CreateScreenTest, EscapeLeavesButNotWhileCreating) {
  FakeServer server;
  opened(server, host());
  server.Hold(true);
  kit->outputs.push_back(pressing({"skill:0:1", "skill:0:1", "skill:0:1", "create"}));
  tick();
  // The creation has reached the server but its answer is held, so the Escape and the back press
  // below surely fall while it is in flight.
  ASSERT_TRUE(until([&] { return !server.Created().empty(); }));
  tick(key(gfx::Key::Escape));
  kit->outputs.push_back(pressing({"back"}));
  tick();
  EXPECT_TRUE(departures.empty()) << "no leaving while the creation is in flight";
  EXPECT_EQ(screen->Choosing().Said, kCreating);
  server.Hold(false);
  ASSERT_TRUE(until([&] { return !played.empty(); }));

  // On another screen, Escape leaves at once, closing the connection.
  FakeServer other;
  played.clear();
  open(other, host());
  tick(key(gfx::Key::Escape));
  ASSERT_EQ(departures.size(), 1u);
  EXPECT_FALSE(departures[0].Failed);
  EXPECT_EQ(departures[0].Message, "");
  EXPECT_EQ(departures[0].Character, "");
  EXPECT_FALSE(departures[0].Restart);
  EXPECT_TRUE(firstLink->Closed());
  // One close comes from the first screen's handover and one from this screen's leaving.
  // Destroying the first screen added none, since it was already closed.
  EXPECT_EQ(kit->closes, 2);
  tick(key(gfx::Key::Escape));
  EXPECT_EQ(departures.size(), 1u) << "it leaves once";
}

TEST_F(CreateScreenTest, AClosedConnectionIsJoinedAgainWhereTheJoinCanBeRepeated) {
  FakeServer server;
  opened(server, host(true));
  lose(server);
  kit->outputs.push_back(pressing({"roll"}));
  tick();
  EXPECT_TRUE(screen->Renewing());
  EXPECT_EQ(screen->Choosing().Said, kRenewing);
  ASSERT_TRUE(until([&] { return !screen->Renewing(); }));
  // Without fixed attributes the renewal stops here: the dice have changed, so the player has to
  // press create again.
  EXPECT_EQ(screen->Choosing().Said, kRenewed);
  EXPECT_EQ(screen->Choosing().Dice->Agility, 6) << "the dice of the new connection";
  EXPECT_EQ(second.Rolls(), 1);
  kit->outputs.push_back(pressing({"skill:0:1", "skill:0:1", "skill:0:1", "create"}));
  tick();
  ASSERT_TRUE(until([&] { return !played.empty(); }));
  EXPECT_EQ(second.Created().size(), 1u);
  // The new link was made while the screen still held the old one, so the two addresses cannot be
  // the same.
  EXPECT_NE(played[0].link, firstLink);
}

TEST_F(CreateScreenTest, WithFixedAttributesARenewalCreatesAtOnce) {
  auto content = std::make_shared<schema::Schema>();
  content->Classes = {{.ID = "guerrero", .Attributes = schema::Bonus{18, 18, 18, 18, 18}}};
  content->Races = {{.ID = "humano"}};
  Host h = host(true);
  h.Schema = content;
  FakeServer server;
  opened(server, std::move(h));
  // The points are spent before the connection is lost, because create checks them before it looks
  // at the link. With points left it would show the message and never join again.
  kit->outputs.push_back(pressing({"skill:0:1", "skill:0:1", "skill:0:1"}));
  tick();
  lose(server);
  kit->outputs.push_back(pressing({"create"}));
  tick();
  EXPECT_TRUE(screen->Renewing());
  ASSERT_TRUE(until([&] { return !played.empty(); }));
  EXPECT_EQ(second.Created().size(), 1u) << "created without showing the new dice";
  EXPECT_TRUE(server.Created().empty());
}

TEST_F(CreateScreenTest, WhereTheTicketIsSpentAClosedConnectionEndsTheSession) {
  FakeServer server;
  opened(server, host(false));
  lose(server);
  kit->outputs.push_back(pressing({"skill:0:1", "skill:0:1", "skill:0:1", "create"}));
  tick();
  // The departure is delivered in the same tick as the press: create finds the link closed, renew
  // cannot join, and Update passes the stored departure on at its end.
  ASSERT_EQ(departures.size(), 1u);
  EXPECT_TRUE(departures[0].Failed);
  EXPECT_EQ(departures[0].Message, kConnectionLost);
  EXPECT_EQ(second.Rolls(), 0) << "no second join was tried";
  EXPECT_FALSE(screen->Renewing());
  tick();
  EXPECT_EQ(departures.size(), 1u);
}

TEST_F(CreateScreenTest, AFailedRollShowsItsReasonAndTheScreenStaysUsable) {
  FakeServer server;
  opened(server, host());
  server.RefuseRolls(9);
  kit->outputs.push_back(pressing({"roll"}));
  tick();
  ASSERT_TRUE(until([&] { return !screen->Rolling(); }));
  EXPECT_EQ(screen->Choosing().Said, clientcore::RefusalText(9));
  // A refused roll sets only the message, so the 18 from the first roll is still there. The link
  // stays open, and the next roll goes over it.
  EXPECT_EQ(screen->Choosing().Dice->Strength, 18) << "the last dice stay";
  server.RefuseRolls(0);
  kit->outputs.push_back(pressing({"roll"}));
  tick();
  // Three rolls: the first on opening, the refused one and this one.
  ASSERT_TRUE(until([&] { return server.Rolls() == 3 && !screen->Rolling(); }));
  EXPECT_TRUE(departures.empty());
}

TEST_F(CreateScreenTest, AFailedJoinAgainShowsWhyAndTheScreenStays) {
  FakeServer server;
  Host h = host();
  // The join fails at once, so the closed link stays in place and the reason takes the place of
  // the renewing text.
  h.Rejoin = []() -> Result<std::unique_ptr<clientcore::Link>> { return Fail("dial: connection refused"); };
  opened(server, std::move(h));
  lose(server);
  kit->outputs.push_back(pressing({"roll"}));
  tick();
  ASSERT_TRUE(until([&] { return !screen->Renewing(); }));
  EXPECT_EQ(screen->Choosing().Said, "No se pudo conectar: dial: connection refused");
  EXPECT_TRUE(departures.empty());
  tick(key(gfx::Key::Escape));
  EXPECT_EQ(departures.size(), 1u);
}

TEST_F(CreateScreenTest, TheScreenMayGoWhileARollWaits) {
  FakeServer server;
  // Hold is set before opening. The greeting does not wait on it, but the first roll does, so the
  // roll is certain to be pending when the screen is destroyed.
  server.Hold(true);
  open(server, host());
  ASSERT_TRUE(screen->Rolling());
  screen.reset();
  EXPECT_EQ(crew.WaitIdle(5 * clock::kSecond), 0u) << "the waiting roll ends with the closed link";
}

TEST_F(CreateScreenTest, ReportsStopTheInterfaceForGood) {
  FakeServer server;
  opened(server, host());
  // The same output carries a back press and two reports. The reports win: they are logged and
  // become the failure text, and the press is dropped.
  exchange::Output out = pressing({"back"});
  out.Reports = {"kit: boom", "kit: again"};
  out.Log = {"info: hola"};
  kit->outputs.push_back(out);
  tick();
  EXPECT_TRUE(departures.empty()) << "the presses of a failing frame are not taken";
  EXPECT_FALSE(screen->Interface().Running());
  EXPECT_EQ(screen->Interface().Failed(), "kit: boom\nkit: again");
  const std::string logged = console.Text();
  for (std::string_view line : {"client GUI: info: hola", "client GUI: kit: boom", "client GUI: kit: again"})
    EXPECT_NE(logged.find(line), std::string::npos) << logged;
  const size_t frames = kit->inputs.size();
  tick();
  EXPECT_EQ(kit->inputs.size(), frames) << "a stopped interface gets no more frames";
  screen->Draw(render::Canvas{});
  EXPECT_EQ(failures, (std::vector<std::string>{"kit: boom\nkit: again"}));
  tick(key(gfx::Key::Escape));
  EXPECT_EQ(departures.size(), 1u) << "Escape still leaves";
}

TEST_F(CreateScreenTest, AnInterfaceThatDidNotStartShowsWhyAndEscapeLeaves) {
  FakeServer server;
  Host h = host();
  // With no engine the kit does not run, so Draw shows the start's own failure text and a tick
  // does nothing but look for Escape.
  h.StartKit = [](const uilayout::Create&) { return KitStart{nullptr, "La interfaz de Orvane no cargó: x"}; };
  open(server, std::move(h));
  screen->Draw(render::Canvas{});
  EXPECT_EQ(failures, (std::vector<std::string>{"La interfaz de Orvane no cargó: x"}));
  tick();
  EXPECT_TRUE(departures.empty());
  tick(key(gfx::Key::Escape));
  EXPECT_EQ(departures.size(), 1u);
}

TEST_F(CreateScreenTest, ATwoPageLayoutTakesTheNameOnItsSecondPage) {
  uilayout::Layout layout = app->Layout();
  uilayout::Create form = layout.CreateScreen();
  form.Details = uilayout::Details{.Name = {.Area = {{10, 10, 200, 30}}},
                                   .Create = {.Area = {{10, 40, 100, 60}}},
                                   .Back = {.Area = {{110, 40, 200, 60}}}};
  layout.Create = form;
  // The layout must be in use before the screen is opened, since the form takes it in the screen's
  // constructor.
  ASSERT_TRUE(app->UseInterface(layout, uilayout::BuiltinKeys()));
  FakeServer server;
  opened(server, host());
  gfx::Input typing;
  typing.Typed = "Bo";
  // On the first page create only turns the page. The name typed in this tick goes nowhere,
  // because the name field is updated on the second page alone.
  kit->outputs.push_back(pressing({"skill:0:1", "skill:0:1", "skill:0:1", "create"}));
  tick(typing);
  EXPECT_TRUE(screen->Choosing().Details);
  EXPECT_EQ(screen->Choosing().Name.Value, "") << "the first page takes no name";
  EXPECT_EQ(screen->Choosing().Name.Rect, (gfx::Rect{10, 10, 200, 30}));
  tick(key(gfx::Key::Escape));
  EXPECT_FALSE(screen->Choosing().Details) << "Escape goes back a page";
  EXPECT_TRUE(departures.empty());
  kit->outputs.push_back(pressing({"create"}));
  tick();
  tick(typing);
  EXPECT_EQ(screen->Choosing().Name.Value, "Bo");
  gfx::Input altEnter = key(gfx::Key::Return);
  // A count of 3 makes Alt a key already held when Return goes down. The plain Return after it
  // creates, the three points having been given on the first page.
  altEnter.KeyTicks[static_cast<size_t>(gfx::Key::LeftAlt)] = 3;
  tick(altEnter);
  EXPECT_FALSE(screen->Creating()) << "Alt+Enter is the full-screen key";
  tick(key(gfx::Key::Return));
  EXPECT_TRUE(screen->Creating());
  ASSERT_TRUE(until([&] { return !played.empty(); }));
  EXPECT_EQ(played[0].name, "Bo");
}

}  // namespace
}  // namespace tarvik::creation
