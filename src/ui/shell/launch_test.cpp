/*
 * Checks the launch code at three levels. The GameLauncher cases run a real child process, a shell
 * script that records what it was given and answers as told. The LaunchTest cases drive a Shell
 * with fakes and a queue of results, stepping Update by hand while background jobs do the work.
 * The last case joins both, from the click on the play button to the new home screen. Waiting is
 * done in bounded loops, so a step that does not come ends in a failed check and not in a hang.
 */
#include "ui/shell/launch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

#include "foundation/files/file.h"
#include "platform/os/script_testing.h"
#include "ui/home/home.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/local_games_testing.h"

namespace tarvik::shell {
namespace {

using namespace std::chrono_literals;

// A folder named after the running test, so that different tests do not share one. It is emptied
// at the start as well as removed at the end, since a run that was cut short leaves its files
// behind.
class Folder {
 public:
  Folder() {
    path_ = std::filesystem::temp_directory_path() /
            ("launch-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& operator()() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A stand-in for the game process: it keeps a copy of the request and its arguments, writes
// the result given beside the request and ends with the code given.
std::string fakeGame(const std::filesystem::path& folder, std::string_view result, int code) {
  const auto script = folder / "game.sh";
  // The stream is a temporary that closes at the end of this statement, so the script is complete
  // before it is run.
  std::ofstream(script) << "#!/bin/sh\n"
                        << "cp \"$3\" '" << (folder / "seen.json").string() << "'\n"
                        << "echo \"$@\" > '" << (folder / "args").string() << "'\n"
                        << "printf '%s' '" << result << "' > \"$(dirname \"$3\")/resultado.json\"\n"
                        << "exit " << code << "\n";
  // Without the execute permission the script could not be started as a program.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script.string();
}

// A file that cannot be opened reads as an empty string, so a missing copy shows up in the check
// that uses it.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The cases that start the stand-in game: where a shell script cannot be started, they skip.
class GameLauncherTest : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test's body from running.
  void SetUp() override {
    if (const auto& refused = os::testing::ScriptsRefused()) GTEST_SKIP() << *refused;
  }
};
using ShellRoadTest = GameLauncherTest;

// The request comes in with an empty language, foreign folders and sound on, so each value seen by
// the child shows which side decided it.
TEST_F(GameLauncherTest, AdjustsTheRequestRunsTheChildAndRemovesTheHandOff) {
  Folder dir;
  std::vector<std::string> played;
  GameLauncher launcher{
      .Exe = fakeGame(dir(), R"({"version":1,"kind":"volver","played":true})", 0),
      .Dirs = {.Config = "/conf", .Cache = "/lib"},
      .Mute = true,
      .Args = {"--scripts-here"},
      .Tmp = dir().string(),
      .Played = [&](const std::string& s, const std::string& e) { played.push_back(s + "|" + e); }};
  entry::Entrega request;
  request.Language.clear();
  request.Server = {.ID = "s1", .Name = "Ferrow", .Address = "127.0.0.1:1", .Key = "ab"};
  request.Character = "Lira";
  request.Ticket = "t";
  request.Dirs = {.Config = "/elsewhere", .Cache = "/elsewhere"};
  auto result = launcher.Launch({}, Engine{.Code = "abc"}, request);
  ASSERT_TRUE(result.has_value()) << result.error().Text();
  EXPECT_EQ(result->Kind, "volver");
  EXPECT_TRUE(result->Played);

  // Read from the script's copy, because the original is gone with its folder by now.
  auto seen = entry::ParseEntrega(slurp(dir() / "seen.json"));
  ASSERT_TRUE(seen.has_value()) << seen.error().Text();
  EXPECT_EQ(seen->Language, "es");
  EXPECT_EQ(seen->Dirs.Config, "/conf");
  EXPECT_EQ(seen->Dirs.Cache, "/lib");
  EXPECT_TRUE(seen->Sound.Mute);
  const std::string args = slurp(dir() / "args");
  EXPECT_TRUE(args.starts_with("play --entrega ")) << args;
  // The line break is the one `echo` adds after the last argument.
  EXPECT_TRUE(args.ends_with("--scripts-here\n")) << args;
  // One entry and no more: the play was reported once, with the server id and the engine code.
  EXPECT_EQ(played, (std::vector<std::string>{"s1|abc"}));
  // Only what the test made is left: the hand-off folder with the ticket is gone.
  for (const auto& entry : std::filesystem::directory_iterator(dir())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("vexal-entrega-")) << entry.path();
  }
}

// Three disagreements: an error result with exit code 0, an empty result with exit code 0, and a
// good result with exit code 9.
TEST_F(GameLauncherTest, AResultAtOddsWithTheExitCodeIsACrash) {
  Folder dir;
  const struct {
    std::string_view result;
    int code;
  } cases[] = {
      {R"({"version":1,"kind":"error","message":"x"})", 0},
      {"", 0},
      {R"({"version":1,"kind":"volver"})", 9},
  };
  for (const auto& c : cases) {
    // The folder is shared by the cases; each call writes the script anew over the last one.
    GameLauncher launcher{.Exe = fakeGame(dir(), c.result, c.code), .Tmp = dir().string()};
    auto result = launcher.Launch({}, Engine{}, entry::Entrega{});
    ASSERT_FALSE(result.has_value()) << c.result;
    EXPECT_TRUE(result.error().Is(entry::kCrashed)) << result.error().Text();
  }
  // A program that does not exist fails before there is a result to judge, so the error carries
  // the words of the start and not the crash code.
  GameLauncher missing{.Exe = (dir() / "nothing-here").string(), .Tmp = dir().string()};
  auto none = missing.Launch({}, Engine{}, entry::Entrega{});
  ASSERT_FALSE(none.has_value());
  EXPECT_TRUE(none.error().Text().starts_with("start the game")) << none.error().Text();
}

// Remembers what it was told. It starts visible, at 10, 20 and with a size of 0 by 0, which makes
// the request fall back to the launcher's screen size.
class FakeWindow final : public WindowControl {
 public:
  bool Fullscreen() const override { return full; }
  void SetFullscreen(bool on) override { full = on; }
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  bool Visible() const override { return visible; }
  gfx::Point Position() const override { return at; }
  void SetPosition(int x, int y) override { at = {x, y}; }
  gfx::Size GetSize() const override { return size; }
  void SetSize(int w, int h) override { size = {w, h}; }
  bool full = false;
  bool visible = true;
  gfx::Point at{10, 20};
  gfx::Size size{0, 0};
};

// Answers without a network. The ticket contains the server id, so a test can tell from the
// request which server was asked for; `listed` is what the home screen gets as its servers.
class NoDirectory final : public Directory {
 public:
  Result<std::vector<idclient::Character>> Characters(const Context&, const std::string&) override {
    return {};
  }
  Result<std::string> CreateAccount(const Context&, const std::string&, const std::string&,
                                    const std::string&) override {
    return Fail("no");
  }
  Result<std::string> Entry(const Context&, const std::string&, const std::string& server) override {
    return "ticket-for-" + server;
  }
  Result<void> Forgot(const Context&, const std::string&) override { return {}; }
  Result<idclient::Session> LogIn(const Context&, const std::string&, const std::string&) override {
    return Fail("no");
  }
  Result<void> LogOut(const Context&, const std::string&) override { return {}; }
  Result<void> Reset(const Context&, const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  Result<Server> Lookup(const Context&, const std::string&) override { return Fail("no"); }
  Result<std::vector<Server>> Servers(const Context&) override { return listed; }
  Result<void> Verify(const Context&, const std::string&, const std::string&) override { return {}; }
  std::vector<Server> listed;
};

// A server visit that is already read, with something missing to download and two scripts. The
// hash is what the tests look for in the preferences and in the request.
class ReadVisit final : public ServerVisit {
 public:
  std::string Licenses() const override { return "CC BY-SA 4.0"; }
  int64_t Missing() const override { return 2'000'000; }
  size_t Scripts() const override { return 2; }
  std::string ScriptsHash() const override { return "hash-2"; }
  Result<void> Install(const Context&, const std::string&, tasks::ReportProgress) const override {
    ++installs;
    return {};
  }
  // Install is const and may run in a background job, hence mutable and atomic.
  mutable std::atomic<int> installs = 0;
};

// A launch screen over games that end as the test says, one after another.
class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = font::LoadBuiltin();
    ASSERT_TRUE(loaded.has_value());
    faces = *loaded;
  }
  // Sets Dir and Launch itself, over whatever the given config holds there; the other fields are
  // the test's to choose.
  void make(ShellConfig cfg) {
    cfg.Dir = std::make_shared<NoDirectory>();
    cfg.Launch = [this](const Context&, const Engine& engine,
                        const entry::Entrega& e) -> Result<entry::PlayResult> {
      // The launch function runs in a job while the test steps the shell, so the lists are touched
      // under the lock.
      const std::scoped_lock lock(mu);
      requests.push_back(e);
      engines.push_back(engine);
      // With the queue used up a game simply ends and goes home, so a test queues only the results
      // it cares about.
      if (results.empty()) return entry::PlayResult{.Kind = std::string(entry::kVolver)};
      auto next = std::move(results.front());
      results.erase(results.begin());
      return next;
    };
    auto owned = std::make_unique<FakeWindow>();
    // The shell takes ownership of the window; this pointer is good for as long as `sh` lives.
    window = owned.get();
    sh = std::make_unique<Shell>(std::move(cfg), faces, log, std::move(owned));
    sh->Change([](clientcore::Prefs& p) { p.Session = "tok"; });
  }
  // Takes the lock because the tests call it while a game job may be adding a request.
  size_t launched() {
    const std::scoped_lock lock(mu);
    return requests.size();
  }
  // Steps until the home screen is back.
  void untilHome() {
    // At most 600 steps of 2 ms, at least 1.2 s in all if home does not come. Running out is not
    // reported here, so the tests check the current screen afterwards.
    for (int i = 0; i < 600 && !dynamic_cast<HomeScreen*>(sh->Current()); ++i) {
      (void)sh->Update({});
      std::this_thread::sleep_for(2ms);
    }
  }
  Server server() {
    Server s;
    s.ID = "s1";
    s.Name = "Ferrow";
    return s;
  }

  font::Typefaces faces;
  clock::SystemWall wall;
  log::Logger log{wall};
  std::mutex mu;
  std::vector<entry::Entrega> requests;
  std::vector<Engine> engines;
  std::vector<Result<entry::PlayResult>> results;
  FakeWindow* window = nullptr;
  // Declared last and so destroyed first, before the mutex and the lists that its launch function
  // uses.
  std::unique_ptr<Shell> sh;
};

// The first game asks to enter again and the second, with the queue empty, ends normally. The
// second request must carry on with the same engine and character but a ticket asked for anew.
TEST_F(LaunchTest, ARelaunchToEnterKeepsTheWindowHiddenAndTheCharacter) {
  make({});
  entry::PlayResult again{.Kind = std::string(entry::kRelanzar),
                          .Relaunch = entry::Relaunch{.Reason = "entrar"}};
  results.push_back(again);
  sh->Play(Engine{.Code = "c1", .Program = "/p"}, "Lira", false, server());
  for (int i = 0; i < 600 && launched() < 2; ++i) {
    (void)sh->Update({});
    if (launched() == 1) {
      // The window is hidden in the same Update that starts the game job, so it is already hidden
      // once a launch can be seen here.
      EXPECT_FALSE(window->visible);
    }
    std::this_thread::sleep_for(2ms);
  }
  // Stops the test here if there was no second launch, since the lines below index into it.
  ASSERT_EQ(launched(), 2u);
  EXPECT_EQ(requests[1].Character, "Lira");
  EXPECT_FALSE(requests[1].Create);
  EXPECT_EQ(requests[1].Ticket, "ticket-for-s1");
  EXPECT_EQ(engines[1], (Engine{.Code = "c1", .Program = "/p"}));
  // The window of 0 by 0 hands the launcher's screen size.
  EXPECT_EQ(requests[0].Window.Width, 1024);
  EXPECT_EQ(requests[0].Window.Height, 600);
  EXPECT_EQ(requests[0].Window.X, 10);
  untilHome();
  EXPECT_TRUE(window->visible);
  EXPECT_TRUE(dynamic_cast<HomeScreen*>(sh->Current()));
}

// Neither the result nor the setup names a character, so the second launch has to ask for a new
// one again.
TEST_F(LaunchTest, ARelaunchWithNoCharacterCreatesOne) {
  make({});
  results.push_back(entry::PlayResult{.Kind = std::string(entry::kRelanzar),
                                      .Relaunch = entry::Relaunch{.Reason = "entrar"}});
  sh->Play(Engine{}, "", true, server());
  for (int i = 0; i < 600 && launched() < 2; ++i) {
    (void)sh->Update({});
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_EQ(launched(), 2u);
  EXPECT_TRUE(requests[1].Create);
  EXPECT_TRUE(requests[1].Character.empty());
}

// A local game has two ids: the preferences go by the server's, "local-mio", and the calls to the
// games host by the game's, "mio".
TEST_F(LaunchTest, AnOwnGameIsEnteredWithTheHostsTicketAndComesBackToItsTab) {
  auto games = std::make_shared<testing::FakeGames>();
  make({.Games = games});
  sh->Change([](clientcore::Prefs& p) { p.Account = "ana@example.com"; });
  Readied readied;
  readied.Server.ID = "local-mio";
  readied.Server.Name = "Mi juego";
  readied.Visit = std::make_shared<ReadVisit>();
  readied.Game.ID = "mio";
  sh->PlayLocal(false, readied);
  for (int i = 0; i < 600 && launched() < 1; ++i) {
    (void)sh->Update({});
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_EQ(launched(), 1u);
  // This ticket comes from the fake games; the directory would have given "ticket-for-local-mio".
  EXPECT_EQ(requests[0].Ticket, "boleto");
  EXPECT_TRUE(requests[0].Create);  // no character played yet
  EXPECT_TRUE(engines[0].Own());
  // Entering the game recorded the scripts' hash under the server's key.
  EXPECT_EQ(sh->Prefs().Scripts.at("server:local-mio"), "hash-2");
  untilHome();
  auto* home = dynamic_cast<HomeScreen*>(sh->Current());
  ASSERT_TRUE(home);
  EXPECT_EQ(home->Model().tab, home::kOwnGames);
  // The last call may still be running in the background when home appears, so the crew has to be
  // idle before the calls are read.
  sh->Crew().WaitIdle(5 * clock::kSecond);
  const std::vector<std::string> calls = games->Calls();
  ASSERT_FALSE(calls.empty());
  // The ticket is asked for first, in the name of the account, and the game is stopped at the end.
  EXPECT_EQ(calls.front(), "ticket mio " + localgame::AccountOf("ana@example.com").ID);
  EXPECT_EQ(calls.back(), "stop mio");
}

// The config has neither ChooseEngine nor Update, so the request for engine "zz" can only end in
// the refusal, after a single launch.
TEST_F(LaunchTest, AnotherEngineWithoutChooserOrUpdaterGivesUpWithTheVersionRefusal) {
  make({});
  results.push_back(entry::PlayResult{.Kind = std::string(entry::kRelanzar),
                                      .Character = "Lira",
                                      .Relaunch = entry::Relaunch{.Reason = "motor", .Engine = "zz"}});
  sh->Play(Engine{}, "Lira", false, server());
  untilHome();
  auto* home = dynamic_cast<HomeScreen*>(sh->Current());
  ASSERT_TRUE(home);
  EXPECT_EQ(launched(), 1u);
  EXPECT_TRUE(home->Model().notice.Failed);
  EXPECT_TRUE(home->Model().notice.Message.starts_with("No se pudo volver a Ferrow. "))
      << home->Model().notice.Message;
  // The relaunch kept the window hidden; giving up has to bring it back.
  EXPECT_TRUE(window->visible);
}

// The game on engine "c1" asks for "zz", and the chooser answers "c1" again. The screen compares
// it with the engine that ran and gives up, so there is one call to the chooser and one launch.
TEST_F(LaunchTest, TheChooserGivingTheSameEngineAgainNeverStartsAGame) {
  ShellConfig cfg;
  // Atomic because the chooser is called from a background job.
  std::atomic<int> chosen = 0;
  cfg.ChooseEngine = [&chosen](const Context&, const Server&, const std::string& hint,
                               const tasks::ReportProgress&) -> Result<Engine> {
    ++chosen;
    // The code the game asked for has travelled through the relaunch result into the new setup's
    // hint.
    EXPECT_EQ(hint, "zz");
    return Engine{.Code = "c1", .Program = "/p"};
  };
  make(std::move(cfg));
  results.push_back(entry::PlayResult{.Kind = std::string(entry::kRelanzar),
                                      .Relaunch = entry::Relaunch{.Reason = "motor", .Engine = "zz"}});
  sh->Play(Engine{.Code = "c1", .Program = "/p"}, "Lira", false, server());
  untilHome();
  EXPECT_TRUE(dynamic_cast<HomeScreen*>(sh->Current()));
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(launched(), 1u);
}

// The notice is the launch screen's own sentence with a capital letter, not the text of the error,
// which goes to the log.
TEST_F(LaunchTest, AGameThatCrashedGoesHomeSayingSo) {
  make({});
  results.push_back(Fail(entry::kCrashed, "el juego se cerró de golpe"));
  sh->Play(Engine{}, "Lira", false, server());
  untilHome();
  auto* home = dynamic_cast<HomeScreen*>(sh->Current());
  ASSERT_TRUE(home);
  EXPECT_EQ(home->Model().notice.Message, "El juego se cerró de golpe.");
  EXPECT_TRUE(home->Model().notice.Failed);
}

TEST_F(LaunchTest, SalirEndsTheLauncher) {
  make({});
  results.push_back(entry::PlayResult{.Kind = std::string(entry::kSalir)});
  sh->Play(Engine{}, "Lira", false, server());
  Result<> out;
  // `out` starts as a success and the loop ends with the first Update that fails, which is how
  // quitting is told.
  for (int i = 0; i < 600 && out; ++i) {
    out = sh->Update({});
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_FALSE(out.has_value());
  EXPECT_TRUE(out.error().Is(gfx::kEnd));
}

// The road from the home screen's JUGAR through a real game process and back home.
TEST_F(ShellRoadTest, PlayRunsTheGameProcessAndComesBackHome) {
  // What the script writes and the hand-off folder both go in here.
  Folder dir;
  auto loaded = font::LoadBuiltin();
  ASSERT_TRUE(loaded.has_value());
  clock::SystemWall wall;
  log::Logger log(wall);
  auto directory = std::make_shared<NoDirectory>();
  Server server;
  server.ID = "s1";
  server.Name = "Ferrow";
  server.Address = "127.0.0.1:1";
  server.Key = "ab";
  server.Online = true;
  // The only server listed, and the one expected to be selected without a click.
  directory->listed = {server};
  auto visit = std::make_shared<ReadVisit>();
  ShellConfig cfg;
  cfg.Dir = directory;
  cfg.Visit = [visit](const Context&, const Server&) -> Result<std::shared_ptr<const ServerVisit>> {
    return visit;
  };
  GameLauncher launcher{
      .Exe = fakeGame(dir(), R"({"version":1,"kind":"volver","played":true,"character":"Nuevo"})", 0),
      .Dirs = {.Config = dir().string(), .Cache = dir().string()},
      .Tmp = dir().string()};
  // The lambda holds its own copy of the launcher. Launch is const, so it can be called through
  // that copy.
  cfg.Launch = [launcher](const Context& c, const Engine& e, entry::Entrega r) {
    return launcher.Launch(c, e, std::move(r));
  };
  auto owned = std::make_unique<FakeWindow>();
  FakeWindow* window = owned.get();
  Shell sh(std::move(cfg), *loaded, log, std::move(owned));
  sh.Change([](clientcore::Prefs& p) { p.Session = "tok"; });
  sh.Home("");
  (void)sh.Update({});
  auto* home = dynamic_cast<HomeScreen*>(sh.Current());
  ASSERT_TRUE(home);
  // The visit is fetched in the background, and the test waits for it to be done before it presses
  // play.
  for (int i = 0; i < 400 && !(home->Model().VisitOf("s1") && home->Model().VisitOf("s1")->Done); ++i) {
    std::this_thread::sleep_for(2ms);
    (void)sh.Update({});
  }
  ASSERT_EQ(home->Model().selected, "s1");
  gfx::Input press;
  press.ButtonPressed[0] = true;
  press.ButtonTicks[0] = 1;
  // The middle of the play button, worked out from its rectangle, so the test follows the button
  // if it is moved.
  press.Cursor = {(home::kPlayButton.X0 + home::kPlayButton.X1) / 2,
                  (home::kPlayButton.Y0 + home::kPlayButton.Y1) / 2};
  (void)sh.Update(press);
  // The home screen is replaced by the launch screen, and that by a new home screen (which may
  // well take the old one's address).
  bool hidden = false, launching = false;
  HomeScreen* back = nullptr;
  for (int i = 0; i < 1500 && !back; ++i) {
    std::this_thread::sleep_for(2ms);
    (void)sh.Update({});
    // The hiding cannot be missed between two looks: Update returns right after it hides the
    // window, and the game's result is polled in a later call.
    hidden = hidden || !window->visible;
    launching = launching || dynamic_cast<LaunchScreen*>(sh.Current());
    // Home counts as reached only after the launch screen has been seen; otherwise the home screen
    // still showing after the press would pass for the new one.
    if (launching) back = dynamic_cast<HomeScreen*>(sh.Current());
  }
  ASSERT_TRUE(back) << "not back home";
  EXPECT_TRUE(hidden) << "the launcher hides while the game runs";
  EXPECT_TRUE(window->visible);
  // The install ran once, although the press led through several screens.
  EXPECT_EQ(visit->installs, 1);
  EXPECT_EQ(sh.Prefs().Scripts.at("server:s1"), "hash-2") << "pressing play is consent";
  // The result says it was played and carries no message, and home words the notice itself.
  EXPECT_EQ(back->Model().notice.Message, "Saliste de Ferrow.");
  EXPECT_EQ(back->Model().wantCharacter, "Nuevo");
  auto seen = entry::ParseEntrega(slurp(dir() / "seen.json"));
  ASSERT_TRUE(seen.has_value()) << seen.error().Text();
  // No character was known when play was pressed, so the game was asked to create one.
  EXPECT_TRUE(seen->Create);
  EXPECT_EQ(seen->Ticket, "ticket-for-s1");
  // The hash accepted with the press went into the preferences and from there into the request the
  // child read.
  EXPECT_EQ(seen->Scripts, "hash-2");
}

}  // namespace
}  // namespace tarvik::shell
