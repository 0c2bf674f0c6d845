// Watching a recording of the sample world's bots in a real window: the opened game, the
// playback server over the in-memory pipe, the spectator screen with the built-in kit, and the
// keys and clicks of a spectator injected tick by tick. A relay between the client and the
// playback server keeps every command the server received; the kit's state is read back as the
// spectator handed it over.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "foundation/clock/clock.h"
#include "foundation/clock/test_time.h"
#include "foundation/files/file.h"
#include "foundation/files/stream.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "game/botmind/notes.h"
#include "game/playback/server.h"
#include "game/recording/recording.h"
#include "model/base/base.h"
#include "model/stack/stack.h"
#include "platform/font/builtin.h"
#include "platform/gfx/window.h"
#include "platform/image/codec.h"
#include "platform/net/pipe.h"
#include "platform/os/process.h"
#include "sample/base.h"
#include "sample/recorder.h"
#include "tests/e2e/sanitizer_reports.h"
#include "tests/e2e/x_display.h"
#include "ui/app/open_game.h"
#include "ui/play/play_screen.h"
#include "ui/spectator/free_cam.h"
#include "ui/spectator/spectator.h"
#include "wire/transport/conn.h"

namespace tarvik::e2e {
namespace {

using namespace std::chrono_literals;

// The client's messages go on to the playback server one by one, its commands kept; the
// server's bytes come back unchanged.
class Relay {
 public:
  // Two pipes stand in a row: the client's end with near_, and far_ with the end the server gets.
  // The threads start last, in the constructor's body, because they use near_, far_, mutex_ and
  // commands_, which must all be ready by then.
  explicit Relay(const std::shared_ptr<const recording::Recording>& rec) {
    auto [client, near] = net::Pipe(playback::kPipeCapacity);
    auto [far, served] = net::Pipe(playback::kPipeCapacity);
    client_ = std::move(client);
    near_ = transport::NewConn(std::move(near));
    far_ = transport::NewConn(std::move(far));
    // The thread owns its pipe end and its own reference to the recording. The lambda is mutable
    // because conn is moved out of the capture.
    server_ = std::thread(
        [conn = std::move(served), rec]() mutable { (void)playback::Serve(std::move(conn), rec, "", {}); });
    up_ = std::thread([this] {
      // Messages are decoded here so that commands can be told from the rest. A command is noted
      // before it is forwarded, so whatever the server has acted on is already in commands_.
      while (auto m = near_->Receive()) {
        if (const auto* c = m->As<protocol::Command>()) {
          std::lock_guard lock(mutex_);
          commands_.push_back(c->Text);
        }
        if (!far_->Send({*m})) break;
      }
      // The loop ends when either side is gone; closing far_ passes that end on to the server's
      // side, as the other thread does for the client.
      far_->Close();
    });
    down_ = std::thread([this] {
      std::vector<std::byte> buffer(64 * 1024);
      for (;;) {
        // Raw bytes are passed on in chunks of up to 64 KiB, which may cut a message anywhere, so
        // nothing here may decode them. A failed read and a read of zero bytes both end the loop.
        auto n = far_->Raw().Read(buffer);
        if (!n || *n == 0 || !near_->WriteRaw(std::span(buffer.data(), *n))) break;
      }
      near_->Close();
    });
  }
  // Closing both ends first lets the blocked loops finish, and only then can the joins return.
  // Joining in the body matters: a joinable std::thread ends the program when destroyed, and
  // mutex_ and commands_ are destroyed before the thread members.
  ~Relay() {
    near_->Close();
    far_->Close();
    up_.join();
    down_.join();
    server_.join();
  }
  // Gives the client's end away, so it can be taken once; a second call returns null.
  std::unique_ptr<net::Stream> Client() { return std::move(client_); }
  // A copy taken under the lock, since the upward thread may still be adding commands.
  std::vector<std::string> Commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }

 private:
  std::unique_ptr<net::Stream> client_;
  std::unique_ptr<transport::Conn> near_, far_;
  std::thread server_, up_, down_;
  std::mutex mutex_;
  std::vector<std::string> commands_;
};

// The spectator's hands, one tick at a time: each step shapes the tick's input and says when it
// is done; a step that waits too long fails the test and ends the script.
class Hands {
 public:
  using Step = std::function<bool(gfx::Input&, int64_t ticks)>;
  // Steps added while a step runs go right after it.
  void Then(std::string what, Step step, int64_t most = 600) {
    (running_ ? added_ : steps_).push_back({std::move(what), std::move(step), most});
  }
  // Takes three ticks: the key is down at t = 0 and up at t = 1 and 2, because Shape clears the
  // input before each tick. The gap makes a second tap of the same key a new press.
  void Tap(gfx::Key key) {
    Then("tap", [key](gfx::Input& in, int64_t t) {
      if (t == 0) {
        in.KeyTicks[static_cast<size_t>(key)] = 1;
        in.Pressed.push_back(key);
      }
      return t >= 2;
    });
  }
  // The key's tick count grows from 1 while Pressed is set on the first tick alone, so it reads as
  // one long press. Hold(key, 30) runs t = 0 to 30, which is 31 ticks down.
  void Hold(gfx::Key key, int64_t ticks) {
    Then("hold", [key, ticks](gfx::Input& in, int64_t t) {
      in.KeyTicks[static_cast<size_t>(key)] = static_cast<uint32_t>(t + 1);
      if (t == 0) in.Pressed.push_back(key);
      return t >= ticks;
    });
  }
  // Moves there, then presses, drags through the points and lets go at the last.
  void Drag(std::vector<gfx::Point> path) {
    // For three points: t = 0 moves to the first with the button up, t = 1 presses there, t = 2
    // and 3 visit the others, t = 4 lets go at the last, and t = 6 ends the step. The path needs
    // at least one point.
    Then("drag", [path](gfx::Input& in, int64_t t) {
      const size_t n = path.size();
      // Clamps to the last point, so the cursor stays there for the release and the two idle ticks
      // after it.
      const auto at = [&](int64_t i) { return path[static_cast<size_t>(std::min<int64_t>(i, n - 1))]; };
      in.Cursor = at(t - 1 < 0 ? 0 : t - 1);
      const auto left = static_cast<size_t>(gfx::Button::Left);
      if (t >= 1 && t <= static_cast<int64_t>(n)) {
        in.ButtonTicks[left] = static_cast<uint32_t>(t);
        in.ButtonPressed[left] = t == 1;
      }
      if (t == static_cast<int64_t>(n) + 1) in.ButtonReleased[left] = true;
      return t >= static_cast<int64_t>(n) + 3;
    });
  }
  // A path of one point: move at t = 0, press at 1, release at 2, done at 4.
  void Click(gfx::Point at) { Drag({at}); }
  // Asks the condition once a tick and adds no input of its own, so the app keeps running with the
  // cursor at rest until it holds.
  void Wait(std::string what, std::function<bool()> until, int64_t most = 600) {
    Then(std::move(what), [until = std::move(until)](gfx::Input&, int64_t) { return until(); }, most);
  }
  // Runs the action within one tick. Since this happens while a step is running, a Click or Drag
  // made inside it is placed right after it, which lets a script compute positions from the state
  // of that moment.
  void Do(std::function<void()> act) {
    Then("do", [act = std::move(act)](gfx::Input&, int64_t) {
      act();
      return true;
    });
  }

  // The tick's input; true once the script is over.
  bool Shape(gfx::Input& in) {
    // The window's own input is thrown away, so the script is the sole source. The cursor is
    // carried over from the last tick; keys and buttons are not, so they read as up once a step
    // stops setting them.
    const gfx::Point cursor = cursor_;
    in = gfx::Input{};
    in.Cursor = cursor;
    // Escape is pressed afresh on each tick after a failure, since one press may close just a
    // panel and several can be needed to end the run.
    if (failed_) {  // the script gave up: leave
      in.KeyTicks[static_cast<size_t>(gfx::Key::Escape)] = 1;
      in.Pressed.push_back(gfx::Key::Escape);
      return true;
    }
    if (steps_.empty()) return true;
    Entry& step = steps_.front();
    // While this is set, Then puts new steps into added_ instead of behind everything already
    // scripted.
    running_ = true;
    const bool done = step.step(in, ticks_);
    running_ = false;
    cursor_ = in.Cursor;
    ++ticks_;
    // ticks_ has already been raised, so with most = 600 a step is called for t = 0 to 600 before
    // it fails. A step that finishes on its last call still counts as done.
    if (done || ticks_ > step.most) {
      if (!done) {
        // The message has to come before steps_ is cleared, because step refers to the entry at
        // its front.
        ADD_FAILURE() << "gave up waiting: " << step.what;
        failed_ = true;
        steps_.clear();
        added_.clear();
        return true;
      }
      // The finished step goes first, then the added ones take its place in the order they were
      // added: with Do and Wait queued, a Do that adds a Click leaves Click, Wait. The reference
      // step is dead from here on.
      steps_.pop_front();
      ticks_ = 0;
      steps_.insert(steps_.begin(), std::make_move_iterator(added_.begin()),
                    std::make_move_iterator(added_.end()));
      added_.clear();
    }
    return false;
  }

 private:
  struct Entry {
    std::string what;
    Step step;
    int64_t most;
  };
  std::deque<Entry> steps_;
  std::deque<Entry> added_;
  bool running_ = false;
  bool failed_ = false;
  int64_t ticks_ = 0;
  gfx::Point cursor_{5, 5};
};

class WatchRecording : public files::TestFolder {
 protected:
  // Both tests find the sample base in "base" and a three-minute recording in "bots.skrec"; the
  // first one also plays the loaded copy in rec_.
  void SetUp() override {
    const sample::World world = sample::MakeWorld();
    auto base = sample::MakeBase(world);
    ASSERT_TRUE(base && base->Write(root() / "base"));
    sample::BotsPlan plan = sample::SamplePlan(world);
    plan.Millis = 3 * 60 * 1000;
    auto bytes = sample::RecordBots(plan);
    ASSERT_TRUE(bytes) << bytes.error().Text();
    ASSERT_TRUE(files::WriteReplace(root() / "bots.skrec", *bytes));
    auto rec = recording::Recording::Load(root() / "bots.skrec");
    ASSERT_TRUE(rec) << rec.error().Text();
    rec_ = std::move(*rec);
  }

  // Decodes the spectator's last state anew on each call and returns it by value. Before the
  // screen exists, or when the text can't be decoded, the result is a default state, so a script
  // must wait for an optional part before reading through it.
  exchange::WatchState state() const {
    if (!spectator_ || spectator_->LastState().empty()) return {};
    return json::Decode<exchange::WatchState>(spectator_->LastState()).value_or(exchange::WatchState{});
  }
  // Does nothing unless E2E_SHOTS names a folder and a display was opened. A picture that can't be
  // written doesn't fail the test.
  void keepScreen(std::string_view name) {
    const char* folder = std::getenv("E2E_SHOTS");
    if (!folder || !*folder || !display_) return;
    (void)image::WritePng(files::FromUtf8(folder) / (std::string(name) + ".png"), display_->Screen());
  }

  clock::SystemWall wall_;
  files::StringWriter console_;
  log::Logger log_{wall_, &console_};
  std::shared_ptr<recording::Recording> rec_;
  // Borrowed: the play screen owns the spectator through its modes. Null until the Play factory
  // below has run.
  spectator::Spectator* spectator_ = nullptr;
  std::unique_ptr<XDisplay> display_;
};

bool has(const std::vector<std::string>& all, std::string_view want) {
  return std::ranges::find(all, want) != all.end();
}

// The whole script is queued before app::Run starts, so anything that depends on the running game
// has to be read inside a Do or a Wait, not while the steps are being listed.
TEST_F(WatchRecording, FollowsPausesSpeedsSeeksAndLooksAroundWithTheFreeCamera) {
  auto loaded = base::Load(root() / "base");
  ASSERT_TRUE(loaded) << loaded.error().Text();
  auto stack = stack::Open(std::move(*loaded), {});
  ASSERT_TRUE(stack) << stack.error().Text();
  auto faces = font::LoadBuiltin();
  ASSERT_TRUE(faces);
  if (auto d = XDisplay::Open()) display_ = std::move(*d);

  // Declared before the app because the control functions below hold a reference to it. The app is
  // opened first and gives the window its size, so those functions must cope with a null window.
  std::unique_ptr<gfx::Window> window;
  app::ScreenFactories screens{.Play = [this](app::App& a, std::unique_ptr<clientcore::Link> link,
                                              std::unique_ptr<clientcore::Game> game,
                                              const std::string&) -> std::unique_ptr<app::Screen> {
    app::App::Watched watched = a.TakeWatched();
    auto mode = std::make_unique<spectator::Spectator>(spectator::Attached{
        .Recording = std::move(watched.Recording), .Bots = spectator::BotsOf(std::move(watched.Notes))});
    // Taken before the move into modes, after which mode is null.
    spectator_ = mode.get();
    play::PlayModes modes;
    modes.push_back(std::move(mode));
    return std::make_unique<play::PlayScreen>(a, std::move(link), std::move(game), std::move(modes), 1);
  }};
  app::WindowControl control{
      .SetTicksPerSecond =
          [&window](int ticks) {
            if (window) window->SetTicksPerSecond(ticks);
          },
      .Size = [&window] { return window ? window->GetSize() : gfx::Size{}; },
      .SetSize =
          [&window](int w, int h) {
            if (window) window->SetSize(w, h);
          },
      .MonitorSize = [&window] { return window ? window->MonitorSize() : gfx::Size{}; }};
  auto opened = app::OpenGame({}, *stack, std::move(screens), std::move(control), log_);
  ASSERT_TRUE(opened) << opened.error().Text();
  app::App& app = *opened->App;
  app.Assets().Text = faces->Text;
  app.UsePrefsOf({});
  Relay relay(rec_);
  // The client's side and the relay's server share the one loaded recording.
  auto started = app.Playback(relay.Client(), botmind::Open(rec_), rec_);
  ASSERT_TRUE(started) << started.error().Text();
  const gfx::Size size = app.WindowSize();
  auto made = gfx::Window::Open({.Title = "Orvane Online", .Width = size.Width, .Height = size.Height});
  ASSERT_TRUE(made) << made.error().Text();
  window = std::move(*made);
  window->SetPosition(0, 0);  // where the display's screenshots see it whole

  Hands hands;
  // The side panel's left edge plus its width of 380 gives the window's width: 900 gives 1280. It
  // is worked out from the current state on each call, so it must be called inside a step.
  const auto view = [this] { return spectator::LayoutWatch(state().Side[0] + 380, state().Side[3]).View; };
  // Later steps read Playback without checking it and rely on this wait.
  hands.Wait("the spectator screen",
             [&] { return !state().Name.empty() && state().Playback && spectator_->Kit().Running(); });
  hands.Then("a second", [](gfx::Input&, int64_t t) { return t >= 60; });
  hands.Do([&] { keepScreen("watch-follow"); });
  std::string first;
  // Kept before Tab is tapped, so that the next wait has a name to compare with.
  hands.Do([&] { first = state().Name; });
  hands.Tap(gfx::Key::Tab);
  hands.Wait("the next character", [&] { return state().Name != first; });
  hands.Tap(gfx::Key::Space);
  hands.Wait("paused", [&] { return state().Playback->Paused; });
  hands.Tap(gfx::Key::RightBracket);
  hands.Wait("speed 2", [&] { return state().Playback->Speed == 2; });
  // The speed box of the time bar, 8 in from the view's right.
  hands.Do([&] {
    // The box is 46 wide, so 23 is its middle. For a view ending at (900, 700) the click lands on
    // (869, 683).
    const gfx::Rect v = view();
    hands.Click({v.X1 - 8 - 23, v.Y1 - 17});
  });
  hands.Wait("speed 4", [&] { return state().Playback->Speed == 4; });
  int64_t before = 0;
  // Read once the pause has been seen, so the jump below is measured from a settled position.
  hands.Do([&] { before = state().Playback->At; });
  hands.Tap(gfx::Key::Period);
  // Positions are in milliseconds; asking for 9,000 leaves a second of slack on the ten-second
  // jump.
  hands.Wait("ten seconds on", [&] { return state().Playback->At >= before + 9'000; });
  // The time bar dragged from its start to the middle of its track.
  hands.Do([&] {
    const gfx::Rect v = view();
    // The track starts 198 from the view's left and ends 70 before its right: in a view from 0 to
    // 900 it runs from 198 to 830, with its middle at 514.
    const int left = v.X0 + 8 + 24 + 8 + 150 + 8, right = v.X1 - 8 - 46 - 16, y = v.Y1 - 17;
    // The later points lie 30 and 60 below the bar, so the drag must hold on after the cursor has
    // left it.
    hands.Drag({{left + 2, y}, {left + 40, y + 30}, {(left + right) / 2, y + 60}});
  });
  hands.Wait("the seek of the drag",
             [&] { return state().Playback->At > rec_->Duration().count() / 1'000'000 / 3; });
  hands.Do([&] { keepScreen("watch-seek"); });

  // The bots' panels: the zones, the list with its filter, the ranking, and Escape in its order.
  hands.Tap(gfx::Key::Z);
  // The steps on the list and the ranking read Bots without checking it, which this wait allows.
  hands.Wait("the zones", [&] { return state().Bots && state().Bots->Zones; });
  for (int i = 0; i < 4; ++i) hands.Tap(gfx::Key::Minus);
  hands.Wait("the farthest zoom", [&] { return spectator_->Zoom() == 4; });
  hands.Then("the zones drawn", [](gfx::Input&, int64_t t) { return t >= 10; });
  hands.Do([&] { keepScreen("watch-zones"); });
  // As many taps as the Minus key had, to take the zoom back.
  for (int i = 0; i < 4; ++i) hands.Tap(gfx::Key::Equals);
  hands.Tap(gfx::Key::B);
  hands.Wait("the list", [&] { return state().Bots->List.has_value(); });
  hands.Do([&] {
    const auto box = state().Bots->List->Box;
    // Measured from the box's top left corner: for a box at (200, 100) the click lands on (312,
    // 148), inside the filter.
    hands.Click({static_cast<int>(box[0] + 12 + 100), static_cast<int>(box[1] + 38 + 10)});
  });
  hands.Wait("the filter's focus", [&] { return state().Bots->List->Focus; });
  hands.Then("typing", [](gfx::Input& in, int64_t t) {
    // The text is given on one tick only; on each of the three it would type "aaa".
    if (t == 0) in.Typed = "a";
    return t >= 2;
  });
  hands.Wait("the filter", [&] { return state().Bots->List->Filter == "a"; });
  hands.Do([&] { keepScreen("watch-list"); });
  hands.Tap(gfx::Key::Escape);
  // The first Escape takes the focus alone; the list needs a second one, further down.
  hands.Wait("the focus gone, the list still open",
             [&] { return state().Bots->List && !state().Bots->List->Focus; });
  // A click on the first column's title sorts by it; one on the group button takes the next group.
  hands.Do([&] {
    const exchange::WatchList l = *state().Bots->List;
    // The titles lie just above the rows, so the click goes 11 up from where the rows start.
    hands.Click({static_cast<int>(l.Box[0] + 12 + 10), static_cast<int>(l.RowsY - 11)});
  });
  hands.Wait("sorted by the first column", [&] {
    const auto now = state();  // a copy: the columns are read from it, not from a temporary
    const auto& columns = now.Bots->List->Columns;
    return !columns.empty() && columns[0].Sorted != 0;
  });
  hands.Do([&] {
    const auto box = state().Bots->List->Box;
    // The button begins 260 from the box's left, past the filter, and the click goes 12 further
    // in.
    hands.Click({static_cast<int>(box[0] + 12 + 240 + 8 + 12), static_cast<int>(box[1] + 38 + 2 + 11)});
  });
  hands.Wait("another group", [&] { return state().Bots->List->Group != "todos"; });
  hands.Do([&] { keepScreen("watch-group"); });
  hands.Tap(gfx::Key::Escape);
  hands.Wait("the list closed", [&] { return !state().Bots->List; });
  hands.Tap(gfx::Key::R);
  hands.Wait("the ranking", [&] { return state().Bots->Ranking.has_value(); });
  hands.Then("the ranking drawn", [](gfx::Input&, int64_t t) { return t >= 10; });
  hands.Do([&] { keepScreen("watch-ranking"); });
  hands.Tap(gfx::Key::Escape);
  hands.Wait("the ranking closed", [&] { return !state().Bots->Ranking; });
  // Turns the zones off again before the free camera is tried.
  hands.Tap(gfx::Key::Z);

  // The free camera: on at the followed character, moved by the chart and another map.
  hands.Tap(gfx::Key::F);
  hands.Wait("the free camera", [&] { return state().Free && state().Free->On; });
  hands.Hold(gfx::Key::Right, 30);
  hands.Do([&] {
    // Read after the hold has ended. The click goes 5 inside the chart's top left corner, and the
    // wait accepts a camera within 8 of the map's corner on both axes.
    const auto chart = state().Free->Chart;
    hands.Click({static_cast<int>(chart[0] + 5), static_cast<int>(chart[1] + 5)});
  });
  hands.Wait("the chart's corner", [&] { return state().Free->X <= 8 && state().Free->Y <= 8; });
  hands.Do([&] {
    const gfx::Rect box = spectator::HudBox(view());
    hands.Click({box.X1 - 12 - 59, box.Y0 + 6 + 10});
  });
  hands.Wait("the map picker", [&] { return state().Free->Maps.has_value(); });
  hands.Then("the picker drawn", [](gfx::Input&, int64_t t) { return t >= 10; });
  hands.Do([&] { keepScreen("watch-picker"); });
  // Stays 0 if each row is marked as shown; the wait for another map then can't succeed and the
  // script fails there.
  int64_t other = 0;
  hands.Do([&] {
    const exchange::WatchState now = state();
    const exchange::WatchMaps& maps = *now.Free->Maps;
    for (size_t i = 0; i < maps.Rows.size(); ++i) {
      if (!maps.Rows[i].Shown) {
        other = maps.Rows[i].ID;
        // Aims at the middle of the row: with RowsY 100 and RowH 20, row 1 is clicked at 130.
        hands.Click({static_cast<int>(maps.Box[0] + 40),
                     static_cast<int>(maps.RowsY + static_cast<int64_t>(i) * maps.RowH + maps.RowH / 2)});
        break;
      }
    }
  });
  hands.Wait("another map", [&] { return other != 0 && state().Free->Map == other && !state().Free->Maps; });
  hands.Then("the chart drawn", [](gfx::Input&, int64_t t) { return t >= 30; });
  hands.Do([&] { keepScreen("watch-free"); });
  hands.Tap(gfx::Key::Escape);
  hands.Wait("back to following", [&] { return !state().Free->On; });
  // With the free camera off and no panel open, this Escape reaches the playback itself and ends
  // the run, so no wait follows it.
  hands.Tap(gfx::Key::Escape);

  // Shape is called for each tick's input. Its result is dropped because the app leaves by Escape,
  // whether the script ended or gave up.
  auto ran = app::Run(*window, app, {.Inject = [&hands](gfx::Input& in) { (void)hands.Shape(in); }});
  EXPECT_TRUE(ran) << ran.error().Text();
  const std::vector<std::string> commands = relay.Commands();
  std::string said;
  for (const auto& c : commands) said += c + "\n";
  EXPECT_TRUE(has(commands, "espectar +")) << said;
  EXPECT_TRUE(has(commands, "reproducir pausa")) << said;
  EXPECT_TRUE(has(commands, "reproducir velocidad 2")) << said;
  EXPECT_TRUE(has(commands, "reproducir velocidad 4")) << said;
  // Counted by prefix because the target time follows in the same command.
  const size_t seeks =
      std::ranges::count_if(commands, [](const std::string& c) { return c.starts_with("reproducir ir "); });
  EXPECT_EQ(seeks, 2u) << "the period key and one for the whole drag\n" << said;
  EXPECT_FALSE(has(commands, "noespectar")) << "every Escape above was taken before the playback's";
  EXPECT_TRUE(app.Over());
  app.Close();
  // The window goes while the app object still exists; its control functions see null from here
  // on.
  window.reset();
}

// The program itself with --playback and --screenshot: no display is needed, the frame is the
// spectator's, and a recording made on another version of its base says so in the log (also
// when --base names the base instead) while one that names no version plays without a word.
TEST_F(WatchRecording, TheProgramWritesASpectatorFrameAndWarnsOfAnotherVersion) {
  const sample::World world = sample::MakeWorld();
  sample::BotsPlan plan = sample::SamplePlan(world);
  plan.Millis = 60 * 1000;
  plan.Base = files::ToUtf8(root() / "base");  // the recording names its base's folder
  // A version that the base on disk doesn't have, which is what brings the warning about.
  plan.Hash = "another-version";
  auto bytes = sample::RecordBots(plan);
  ASSERT_TRUE(bytes) << bytes.error().Text();
  ASSERT_TRUE(files::WriteReplace(root() / "other.skrec", *bytes));

  struct Case {
    std::string recording;
    std::vector<std::string> base;  // the option, when given
    bool warned;
  };
  const std::string warning = "the recording was played on another version of " + plan.Base;
  int run = 0;
  const std::vector<std::string> given = {"--base", files::ToUtf8(root() / "base")};
  // The same base naming an engine range this program is outside of: a recording is watched with
  // the base taken as it is.
  auto newer = sample::MakeBase(world);
  ASSERT_TRUE(newer && newer->Write(root() / "newer"));
  auto manifest = files::Read(root() / "newer" / "base.toml");
  ASSERT_TRUE(manifest) << manifest.error().Text();
  // The leading line break makes the search match only a line that starts with the key.
  const size_t engine = manifest->find("\nengine = ");
  ASSERT_NE(engine, std::string::npos);
  // The search for the line's end starts one past the match, or it would find the match's own
  // leading break. The closing break is left out of the replaced span, so the next line stays on
  // its own.
  manifest->replace(engine, manifest->find('\n', engine + 1) - engine, "\nengine = \">=99.0\"");
  ASSERT_TRUE(files::WriteReplace(root() / "newer" / "base.toml", *manifest));
  const std::vector<std::string> newerGiven = {"--base", files::ToUtf8(root() / "newer")};
  // In order: the base found through the recording, the same base given by option, a recording
  // that names no version, and that recording with the base of the unfit engine range.
  for (const Case& c : {Case{"other.skrec", {}, true}, Case{"other.skrec", given, true},
                        Case{"bots.skrec", given, false}, Case{"bots.skrec", newerGiven, false}}) {
    // A fresh configuration folder for each run, so the log read below holds that run's lines
    // alone.
    const files::Path config = root() / ("config" + std::to_string(++run));
    const files::Path shot = root() / ("shot" + std::to_string(run) + ".png");
    std::vector<std::string> env =
        os::WithVariable(os::Environment(), "XDG_CONFIG_HOME", files::ToUtf8(config));
    // Removed so that the child can't fall back on the display or video driver of the machine
    // running the tests.
    std::erase_if(
        env, [](const std::string& e) { return os::Sets(e, "DISPLAY") || os::Sets(e, "SDL_VIDEODRIVER"); });
    std::vector<std::string> args = {"--playback",   files::ToUtf8(root() / c.recording),
                                     "--screenshot", files::ToUtf8(shot),
                                     "--frames",     "240"};
    args.insert(args.end(), c.base.begin(), c.base.end());
    auto ran =
        os::Run({.program = SKARNCLIENT, .args = args, .environment = env}, {.time = clock::TestLimit(60s)});
    ASSERT_TRUE(ran) << ran.error().Text();
    // Read before the checks so that their messages can show it. A missing log reads as empty,
    // which counts as no warning.
    const std::string log = files::Read(config / "tarvik" / "client.log").value_or("");
    EXPECT_EQ(ran->exit.code, 0) << c.recording << ": " << ran->err << log;
    EXPECT_EQ(SanitizerReports(ran->err), "") << ran->err;
    // Compared with the expected value both ways: a warning that is missing and one that isn't
    // wanted both fail.
    EXPECT_EQ(log.find(warning) != std::string::npos, c.warned) << c.recording << ": " << log;

    auto png = files::Read(shot);
    ASSERT_TRUE(png) << png.error().Text();
    auto picture = image::Decode(std::as_bytes(std::span(*png)));
    ASSERT_TRUE(picture) << picture.error().Text();
    // The side panel, 380 wide at the right, in its own dark colour, beside the map.
    const int w = picture->Width(), h = picture->Height();
    // Makes sure there is room for a map beside the panel. In a picture 1280 wide the panel starts
    // at 900 and the pixel checked is at 1180.
    ASSERT_GT(w, 380);
    EXPECT_EQ(picture->At(w - 100, h / 2), (image::Color{0x18, 0x1b, 0x25, 255})) << c.recording;
    if (const char* folder = std::getenv("E2E_SHOTS"); folder && *folder)
      (void)image::WritePng(files::FromUtf8(folder) / ("watch-shot" + std::to_string(run) + ".png"),
                            *picture);
  }
}

}  // namespace
}  // namespace tarvik::e2e
