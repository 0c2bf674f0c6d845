/*
 * Drives the Bots tab through a Studio whose session is a function in the fixture that plays the
 * server. The tab sends its requests from a background step; the function logs them, may hold them
 * at a gate, and answers from bots_ or refuse_, and the result shows in the tab's state once the
 * test settles the studio. Holding an answer lets a test look at the state while something is
 * under way. The function runs on another thread than the test, so the log and the gate are used
 * under mutex_. Time comes from a manual clock.
 */
#include "ui/studio/bots.h"
#include "ui/studio/bots_plan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "foundation/json/json.h"
#include "ui/studio/settle_testing.h"
#include "ui/studio/studio.h"

namespace tarvik::studiomode {
namespace {

using namespace std::chrono_literals;
using studio::Bots;

// The plan in force wants no bots while the defaults ask for 20, so a form taken from one can be
// told from the other. The default weights 2, 1, 1 come out as 50, 25 and 25 percent.
Bots server() {
  return Bots{.Draft = true,
              .Plan = {.Count = 0, .LevelLow = 1, .LevelHigh = 1, .Pvp = "off", .ArenaLevel = 1},
              .Defaults = {.Count = 20,
                           .LevelLow = 1,
                           .LevelHigh = 15,
                           .Classes = {{"guerrero", 2}, {"mago", 1}, {"cazador", 1}},
                           .Pvp = "low",
                           .ArenaLevel = 5},
              .MaxCount = 100,
              .MaxLevel = 40,
              .Classes = {{"guerrero", "Guerrero"}, {"mago", "Mago"}, {"cazador", "Cazador"}},
              .Trades = {{"pesca", "Pesca"}},
              .Kept = 3,
              .Speed = 1};
}

// A server whose answers to "bots" the test sets, and which can hold one answer back.
class BotsTabTest : public ::testing::Test {
 protected:
  BotsTabTest() {
    session_->Call = [this](const tasks::StopToken&, std::string_view text) -> Result<std::string> {
      const auto r = json::Decode<studio::Request>(text);
      // Held until the answer is built, because the gate, refuse_ and bots_ are read below as well
      // as the log.
      std::unique_lock hold(mutex_);
      // Logged before the gate, so sent() counts a request whose answer is still held.
      requests_.push_back(*r);
      // The prefix takes in bots_set and bots_speed too, so hold(1) stops whichever of these comes
      // next.
      if (r->Op.starts_with("bots") && hold_ > 0) {
        --hold_;
        // Waiting gives the mutex up, so later requests get through and the test can change
        // refuse_ meanwhile.
        gate_.wait(hold, [&] { return open_; });
      }
      // Looked at after the gate: a held request is answered by what refuse_ says when it is let
      // go, not when it was sent.
      if (r->Op.starts_with("bots") && !refuse_.empty())
        return fmt::format(R"({{"ok":false,"error":"{}"}})", refuse_);
      // The change is stored before the reply is built, so the reply already carries the new plan
      // or speed.
      if (r->Op == "bots_set") bots_.Plan = *r->Plan;
      if (r->Op == "bots_speed") bots_.Speed = r->Speed;
      if (r->Op.starts_with("bots")) return json::Encode(studio::Reply{.OK = true, .Bots = bots_});
      // Other operations, such as goto, get a bare success.
      return std::string(R"({"ok":true,"draft":true})");
    };
    studio_.Bind(game_, reinterpret_cast<clientcore::Link*>(this));
    studio_.Toggle();
    // The tests press the tab straight away, so the studio has to be on before the constructor
    // ends.
    EXPECT_TRUE(until([&] { return studio_.On(); }));
    studio_.Tab = "bots";
  }
  ~BotsTabTest() override {
    // Members declared after studio_, the gate and its mutex among them, are destroyed before it,
    // so a held call is let go and the studio closed here, while they still exist.
    release();
    studio_.Close();
  }

  bool until(const std::function<bool()>& done) { return SettleUntil(studio_, done); }
  // Settles for the whole span instead of stopping at a condition, for checks that something does
  // not happen.
  void settle(std::chrono::milliseconds span) {
    const auto limit = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < limit) {
      studio_.Settle();
      std::this_thread::sleep_for(1ms);
    }
  }
  void release() {
    {
      std::scoped_lock hold(mutex_);
      // Changed under the mutex so that a call about to wait can't miss the wake-up.
      open_ = true;
    }
    gate_.notify_all();
  }
  // Closes the gate for the next n bots requests; later ones pass even while it is closed, which
  // lets a newer answer overtake an older one.
  void hold(int n) {
    std::scoped_lock hold(mutex_);
    hold_ = n;
    open_ = false;
  }
  // Compares the whole operation name, so "bots" counts readings and not changes.
  size_t sent(std::string_view op) {
    std::scoped_lock hold(mutex_);
    return size_t(std::ranges::count(requests_, op, &studio::Request::Op));
  }
  std::vector<studio::Request> requests() {
    std::scoped_lock hold(mutex_);
    return requests_;
  }
  // Press also returns true for bots actions that do nothing, so this shows that the tab took the
  // action, not that it had an effect.
  void press(std::string_view action) { ASSERT_TRUE(tab_.Press(studio_, action)); }
  // Opens the tab and waits for its first reading.
  void opened() {
    tab_.Open(studio_);
    ASSERT_TRUE(until([&] { return tab_.State().Classes.size() == 3; }));
  }

  Bots bots_ = server();
  std::string refuse_;
  std::shared_ptr<StudioSession> session_ = std::make_shared<StudioSession>();
  // Stands still until a test advances it, so no reading falls due by itself.
  clock::ManualMonotonic clock_{100 * clock::kSecond};
  Studio studio_{studiomode::Setup{.Opener = [this](clientcore::Link&, const tasks::StopToken&)
                                       -> Result<std::shared_ptr<StudioSession>> { return session_; },
                                   .Clock = &clock_}};
  // Declared before tab_, which keeps a reference to it.
  Focus focus_;
  BotsTab tab_{focus_};
  clientcore::Game game_{clientcore::GameContent{}};
  std::mutex mutex_;
  std::condition_variable gate_;
  bool open_ = true;
  int hold_ = 0;
  std::vector<studio::Request> requests_;
};

TEST_F(BotsTabTest, AFormFollowsReadingsUntilChangedAndShowsTheDefaultsForNoBots) {
  EXPECT_FALSE(tab_.State().Draft);  // nothing read: only the flags
  opened();
  exchange::StudioBots state = tab_.State();
  // No bots wanted: the form shows the base's defaults, the head still says 0.
  EXPECT_EQ(state.Wanted, 0);
  EXPECT_EQ(state.Count, 20);
  EXPECT_EQ(state.High, 15);
  EXPECT_EQ(state.Classes[0].Percent, 50);
  EXPECT_EQ(state.Classes[1].Percent, 25);
  EXPECT_FALSE(state.Edited);  // taken from the server, not changed by hand
  EXPECT_EQ(state.Speed, 1);
  EXPECT_EQ(state.Speeds, (std::vector<int64_t>{1, 2, 5, 10}));
  EXPECT_EQ(state.Trades[0].Label, "Pesca");
  EXPECT_FALSE(state.Trades[0].On);

  // Nobody has changed the form yet, so the next reading replaces the defaults it shows with this
  // plan.
  bots_.Plan = NormalPlan(bots_.Defaults, bots_);
  bots_.Plan.Count = 30;
  clock_.Advance(kBotsReread);
  tab_.Tick(studio_);
  ASSERT_TRUE(until([&] { return tab_.State().Wanted == 30; }));
  EXPECT_EQ(tab_.State().Count, 30);
  EXPECT_FALSE(tab_.State().Edited);

  press("bots:inc:count");  // 30 steps by 5
  EXPECT_EQ(tab_.State().Count, 35);
  EXPECT_TRUE(tab_.State().Edited);
  bots_.Plan.Count = 40;
  bots_.Playing = {{.Name = "Bot1", .Class = "Mago", .Level = 3, .Map = 1, .X = 5, .Y = 6}};
  clock_.Advance(kBotsReread);
  tab_.Tick(studio_);
  // Waits for the number playing, since the form's own count is expected to stay put.
  ASSERT_TRUE(until([&] { return tab_.State().Playing == 1; }));
  EXPECT_EQ(tab_.State().Count, 35);  // changed by hand: the reading leaves it
  EXPECT_EQ(tab_.State().Wanted, 40);
  press("bots:count:40");  // back to what plays: no badge, still edited
  EXPECT_FALSE(tab_.State().Edited);
  press("bots:defaults");
  EXPECT_EQ(tab_.State().Count, 20);
}

TEST_F(BotsTabTest, ReadsAgainEveryThreeSecondsOnlyWhileShownAndIdle) {
  opened();
  ASSERT_EQ(sent("bots"), 1u);
  // One nanosecond short of the three seconds nothing goes out; at exactly three seconds a reading
  // does.
  clock_.Advance(kBotsReread - 1);
  tab_.Tick(studio_);
  EXPECT_EQ(sent("bots"), 1u);
  clock_.Advance(1);
  // Held so that the second reading stays under way during the ticks below.
  hold(1);
  tab_.Tick(studio_);
  tab_.Tick(studio_);  // one under way: no second
  ASSERT_TRUE(until([&] { return sent("bots") == 2; }));
  // Even 30 s later, a reading under way keeps Tick from starting another.
  clock_.Advance(10 * kBotsReread);
  tab_.Tick(studio_);
  EXPECT_EQ(sent("bots"), 2u);
  release();
  ASSERT_TRUE(until([&] { return !tab_.State().Loading; }));
  studio_.Tab = "juego";
  tab_.Tick(studio_);
  studio_.Tab = "bots";
  // The tab is shown again but not ticked, so the pause only gives a request from the tick on the
  // other tab time to turn up.
  settle(20ms);
  EXPECT_EQ(sent("bots"), 2u);
}

TEST_F(BotsTabTest, OnlyTheLatestReadingCountsEvenWhenItFailed) {
  hold(1);
  tab_.Open(studio_);
  // The first reading must have reached the gate before anything else is sent, so that it is the
  // one that used up the hold.
  ASSERT_TRUE(until([&] { return sent("bots") == 1; }));
  EXPECT_TRUE(tab_.State().Loading);
  {
    std::scoped_lock hold(mutex_);
    refuse_ = "sin bots acá";
  }
  // Unlike Tick, Open starts a reading while another is under way; this one passes the gate and is
  // refused.
  tab_.Open(studio_);
  ASSERT_TRUE(until([&] { return tab_.State().Error == "sin bots acá"; }));
  {
    std::scoped_lock hold(mutex_);
    // Cleared so that the older reading comes back with three classes, which would show if it
    // counted.
    refuse_.clear();
  }
  release();  // the older reading answers well, and is dropped
  ASSERT_TRUE(until([&] { return sent("bots") == 2; }));
  // Dropping an answer leaves nothing to wait for, so the older one gets 50 ms to arrive before
  // the checks.
  settle(50ms);
  EXPECT_TRUE(tab_.State().Classes.empty());
  EXPECT_EQ(tab_.State().Error, "sin bots acá");
}

TEST_F(BotsTabTest, ApplySendsACopyOnceAndTheNoticeSaysWhere) {
  opened();
  // The next press changes the form without a request, so the hold falls on the bots_set.
  hold(1);
  press("bots:only:mago");
  press("bots:apply");
  press("bots:apply");  // under way: nothing
  EXPECT_TRUE(tab_.State().Applying);
  // Takes the form on to 25 while the 20 already sent is on its way.
  press("bots:inc:count");  // after the press: not in what was sent
  release();
  ASSERT_TRUE(until([&] { return !tab_.State().Applying; }));
  ASSERT_EQ(sent("bots_set"), 1u);
  const std::vector<studio::Request> all = requests();
  const auto set = std::ranges::find(all, "bots_set", &studio::Request::Op);
  EXPECT_EQ(set->Plan->Count, 20);
  EXPECT_EQ(set->Plan->Classes,
            (std::map<std::string, int64_t>{{"cazador", 0}, {"guerrero", 0}, {"mago", 100}}));
  EXPECT_EQ(studio_.Notice(), "Listo: 20 bots entran a jugar en el borrador, de a uno por segundo.");
  EXPECT_FALSE(studio_.NoticeBad());
  // The form starts again from the plan now in force.
  EXPECT_EQ(tab_.State().Count, 20);
  EXPECT_FALSE(tab_.State().Edited);

  // Sends a count of 0 at once, with no separate apply.
  press("bots:none");
  ASSERT_TRUE(until([&] { return sent("bots_set") == 2 && !tab_.State().Applying; }));
  EXPECT_EQ(studio_.Notice(), "Los bots se van.");
  EXPECT_EQ(tab_.State().Count, 20);  // nothing plays: the defaults again

  {
    std::scoped_lock hold(mutex_);
    refuse_ = "el plan no vale";
  }
  press("bots:apply");
  ASSERT_TRUE(until([&] { return !tab_.State().Applying; }));
  EXPECT_EQ(tab_.State().Problem, "el plan no vale");
  // The next change to the form clears the refusal.
  press("bots:inc:count");
  EXPECT_TRUE(tab_.State().Problem.empty());
}

TEST_F(BotsTabTest, SpeedsOnlyFromTheStepsOneAtATime) {
  press("bots:speed:2");  // nothing read yet
  opened();
  // 3 is not among kBotSpeeds, so it is ignored.
  press("bots:speed:3");
  EXPECT_EQ(sent("bots_speed"), 0u);
  hold(1);
  press("bots:speed:5");
  // The chosen speed shows at once, while the server's answer is still held.
  EXPECT_EQ(tab_.State().Speed, 5);
  EXPECT_TRUE(tab_.State().Speeding);
  press("bots:speed:10");
  release();
  ASSERT_TRUE(until([&] { return !tab_.State().Speeding; }));
  // One in all: the 2 pressed before a reading, the 3 and the 10 pressed during the change were
  // not sent, not even late.
  EXPECT_EQ(sent("bots_speed"), 1u);
  EXPECT_EQ(tab_.State().Speed, 5);
  EXPECT_EQ(studio_.Notice(), "El borrador corre x5: todo pasa 5 veces más rápido.");
}

TEST_F(BotsTabTest, TypedNumbersAreTrimmedClampedOrDropped) {
  opened();
  // The rows run in order on one form, so the expected numbers carry over: 15 stays through "abc"
  // and the empty text, 900 is cut to 100, and Escape drops the 7. Low 60 takes high along and
  // both are cut to 40.
  const struct {
    std::string field, typed;
    bool enter;
    int64_t count, low, high;
  } cases[] = {
      {"count", " 15 ", true, 15, 1, 15}, {"count", "abc", true, 15, 1, 15}, {"count", "", true, 15, 1, 15},
      {"count", "900", true, 100, 1, 15}, {"count", "7", false, 100, 1, 15}, {"high", "0", true, 100, 1, 1},
      {"low", "60", true, 100, 40, 40},
  };
  for (const auto& c : cases) {
    press("bots:edit:" + c.field);
    // The focus knows just the one box; State().Editing tells which field it types.
    EXPECT_EQ(focus_.Box(), "bots");
    EXPECT_EQ(tab_.State().Editing, c.field);
    tab_.Set(studio_, c.typed);
    if (c.enter)
      tab_.Enter(studio_);
    else
      tab_.Escape(studio_);
    const exchange::StudioBots state = tab_.State();
    EXPECT_TRUE(state.Editing.empty());
    EXPECT_FALSE(focus_.Has());
    EXPECT_EQ(state.Count, c.count) << c.field << " " << c.typed;
    EXPECT_EQ(state.Low, c.low) << c.field << " " << c.typed;
    EXPECT_EQ(state.High, c.high) << c.field << " " << c.typed;
  }
}

TEST_F(BotsTabTest, ListsFortyBotsAndScrollsWithinItsBound) {
  // Bot 0 has no map name and bot 1 is the gladiator, so two rows cover both wordings of the place
  // and the flag.
  for (int i = 0; i < 45; ++i)
    bots_.Playing.push_back({.Name = fmt::format("Bot{}", i),
                             .Class = "Mago",
                             .Level = 7,
                             .Map = 3,
                             .MapName = i == 0 ? "" : "Ferrow",
                             .X = 10,
                             .Y = 12,
                             .Doing = i == 0 ? "pesca" : "",
                             .Gladiator = i == 1});
  opened();
  const exchange::StudioBots state = tab_.State();
  // The head counts all 45 bots while the list stops at kBotRows.
  EXPECT_EQ(state.Playing, 45);
  ASSERT_EQ(state.Bots.size(), 40u);
  EXPECT_EQ(state.Bots[0].Where, "Mapa 3 (10, 12)");
  EXPECT_EQ(state.Bots[0].About, "Mago 7");
  EXPECT_EQ(state.Bots[0].Doing, "pesca");
  EXPECT_EQ(state.Bots[0].GoTo, "at:3:10:12");
  EXPECT_EQ(state.Bots[1].Where, "Ferrow (10, 12)");
  EXPECT_TRUE(state.Bots[1].Gladiator);
  // The top stops at kBotsTopMax, 99, even with 45 bots; 120 back from there stops at 0.
  press("bots:scroll:500");
  EXPECT_EQ(tab_.State().Top, 99);
  press("bots:scroll:-120");
  EXPECT_EQ(tab_.State().Top, 0);
  // An argument that isn't a number and an unknown verb are both taken without effect, while
  // another tab's action is turned down.
  press("bots:scroll:x");
  press("bots:nothing:1");
  EXPECT_FALSE(tab_.Press(studio_, "lib:open:1"));
  // The same text as the row's GoTo: the argument keeps its own colons and becomes map 3, position
  // 10, 12.
  press("bots:goto:at:3:10:12");
  ASSERT_TRUE(until([&] { return sent("goto") == 1; }));
  const std::vector<studio::Request> all = requests();
  const auto go = std::ranges::find(all, "goto", &studio::Request::Op);
  EXPECT_EQ(std::tuple(go->Map, go->X, go->Y), std::tuple(3, 10, 12));
}

}  // namespace
}  // namespace tarvik::studiomode
