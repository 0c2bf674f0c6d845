/*
 * Drives a real shell tick by tick without a window and checks which screen it shows, what it says
 * and what it stores. Input is built by hand and passed to Update, while a fake directory, fake
 * visits and update or launch lambdas answer for the outside world. Jobs run in the background, so
 * a test steps and sleeps in bounded loops until an answer arrives, then looks at the current
 * screen. Screens change at the end of a tick, so a step usually stands between an action and the
 * check of its new screen. The preferences live in a folder per test, which lets a test reopen the
 * file with a second store or shell.
 */
#include "ui/shell/shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "foundation/files/memory_tree.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/launch.h"
#include "ui/shell/local_games_testing.h"
#include "ui/shell/login.h"
#include "ui/shell/resume_screen.h"
#include "ui/shell/update_screen.h"

namespace tarvik::shell {
namespace {

using namespace std::chrono_literals;

// A directory that records its calls; log-ins answer with the status given.
class FakeDirectory final : public Directory {
 public:
  // Guards calls: requests note themselves from background jobs while the test thread reads the
  // list.
  std::mutex mu;
  std::vector<std::string> calls;
  // The status fields are plain ints outside the lock, so set them only while no request is
  // running: before the first one, or after settle().
  int logInStatus = 0;   // 0: a session
  int createStatus = 0;  // 0: created
  int verifyStatus = 0;

  void note(std::string call) {
    const std::scoped_lock lock(mu);
    calls.push_back(std::move(call));
  }
  // Returns a copy made under the lock, so the caller can compare it while later requests add to
  // the list.
  std::vector<std::string> seen() {
    const std::scoped_lock lock(mu);
    return calls;
  }
  // Maps 0 to success and any other status to an identity-service error. Status 401 gives the text
  // "rechazado 401", which the log-in screen is expected to show as its message.
  static Result<void> refusal(int status) {
    if (status == 0) return {};
    return Fail(idclient::Error{.Status = status, .Why = "rechazado " + std::to_string(status)}.AsError());
  }

  Result<std::vector<idclient::Character>> Characters(const Context&, const std::string&) override {
    return {};
  }
  Result<std::string> CreateAccount(const Context&, const std::string& email, const std::string& name,
                                    const std::string& password) override {
    // The call is noted before the status is looked at, so refused requests appear in seen() too.
    note("create " + email + " " + name + " " + password);
    TRY_VOID(refusal(createStatus));
    return std::string("acc-1");
  }
  Result<std::string> Entry(const Context&, const std::string& session, const std::string& server) override {
    note("entry " + session + " " + server);
    return std::string("ticket-1");
  }
  Result<void> Forgot(const Context&, const std::string& email) override {
    note("forgot " + email);
    return {};
  }
  Result<idclient::Session> LogIn(const Context&, const std::string& email,
                                  const std::string& password) override {
    note("login " + email + " " + password);
    TRY_VOID(refusal(logInStatus));
    // The token is built from the address as received, so a test can tell from the stored session
    // which address was really sent.
    return idclient::Session{.Token = "tok-" + email, .Name = "Lira"};
  }
  Result<void> LogOut(const Context&, const std::string&) override { return {}; }
  Result<void> Reset(const Context&, const std::string& email, const std::string& code,
                     const std::string& password) override {
    note("reset " + email + " " + code + " " + password);
    return {};
  }
  Result<Server> Lookup(const Context&, const std::string&) override { return Fail("none"); }
  Result<std::vector<Server>> Servers(const Context&) override { return std::vector<Server>{}; }
  Result<void> Verify(const Context&, const std::string& email, const std::string& code) override {
    note("verify " + email + " " + code);
    return refusal(verifyStatus);
  }
};

// A clock that stands still at 1,800,000,000 seconds since the Unix epoch, held in nanoseconds.
// Expiry times can then be compared exactly instead of within a tolerance.
class FixedWall final : public clock::Wall {
 public:
  clock::WallTime Now() const override { return {.UnixNanos = now}; }
  int64_t now = int64_t{1'800'000'000} * 1'000'000'000;
};

// The order of set-up and tear-down matters here: the shell holds pointers or references to the
// box, the log and the wall clock, and writes into the folder.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = font::LoadBuiltin();
    ASSERT_TRUE(loaded.has_value());
    faces = *loaded;
    dir = std::make_shared<FakeDirectory>();
    // The test's name keeps the folders of one run apart. The same name can come back in a later
    // run, so leftovers are removed before the folder is created.
    folder = std::filesystem::temp_directory_path() /
             ("shell-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The key is a file inside the test's folder and the secret service is off, so the secrets of
    // the preferences never touch the desktop's own key store.
    auto opened =
        os::SecretBox::Open({.keyFile = (folder / "secret.key").string(), .useSecretService = false});
    ASSERT_TRUE(opened.has_value()) << opened.error().Text();
    box.emplace(std::move(*opened));
  }
  void TearDown() override {
    // The shell goes first, so that nothing of it is still running or saving when its folder is
    // deleted.
    sh.reset();
    std::filesystem::remove_all(folder);
  }

  std::string prefsPath() const { return (folder / "options.json").string(); }

  // Fills in the fake directory unless the test brought its own, and always the test's box. The
  // new shell is constructed before the assignment destroys the old one, so a test that reopens
  // the same preferences file calls sh.reset() first.
  void make(ShellConfig cfg = {}) {
    if (!cfg.Dir) cfg.Dir = dir;
    cfg.Box = &*box;
    sh = std::make_unique<Shell>(std::move(cfg), faces, log, nullptr, &wall);
  }
  // Null whenever another screen is current; tests use that both as a check and to end their
  // waiting loops.
  LoginScreen* login() { return dynamic_cast<LoginScreen*>(sh->Current()); }

  Result<> step(const gfx::Input& input = {}) { return sh->Update(input); }
  // Presses a key for a single tick. A tick count of 1 means it went down just now, while Alt gets
  // 5, a key already held for some ticks, as in a real Alt+Enter. The next step() without input
  // releases both.
  Result<> key(gfx::Key k, bool alt = false) {
    gfx::Input input;
    input.Pressed.push_back(k);
    input.KeyTicks[size_t(k)] = 1;
    if (alt) input.KeyTicks[size_t(gfx::Key::LeftAlt)] = 5;
    return step(input);
  }
  // The whole text arrives in one tick, in the field that has the focus.
  void type(std::string text) {
    gfx::Input input;
    input.Typed = std::move(text);
    (void)step(input);
  }
  // Presses the first button at the middle of the rectangle: edges 10 and 30 put the cursor at 20.
  void click(const gfx::Rect& r) {
    gfx::Input input;
    input.ButtonPressed[0] = true;
    input.ButtonTicks[0] = 1;
    input.Cursor = {(r.X0 + r.X1) / 2, (r.Y0 + r.Y1) / 2};
    (void)step(input);
  }
  // Steps until the log-in screen's request has been answered.
  void settle() {
    // Gives up after 400 rounds of 5 ms, about two seconds, without failing by itself; the
    // caller's next expectation does that. The loop also ends when the log-in screen has been
    // replaced, since login() is then null. One more tick runs in either case.
    for (int i = 0; i < 400 && login() && login()->Busy(); ++i) {
      std::this_thread::sleep_for(5ms);
      (void)step();
    }
    (void)step();
  }

  font::Typefaces faces;
  FixedWall wall;
  clock::SystemWall realWall;
  log::Logger log{realWall};
  std::shared_ptr<FakeDirectory> dir;
  std::filesystem::path folder;
  std::optional<os::SecretBox> box;
  // Declared last, so it is destroyed first even when tear-down has not reset it: the members
  // above are what it points to.
  std::unique_ptr<Shell> sh;
};

TEST_F(ShellTest, ABlankFieldIsRefusedAndSendsNothing) {
  make();
  ASSERT_TRUE(login());
  type("ana@ejemplo.com");
  (void)key(gfx::Key::Tab);
  // Spaces alone count as a blank field, and the refusal comes in the same tick, without a
  // request.
  type("   ");
  (void)key(gfx::Key::Return);
  EXPECT_EQ(login()->Message(), "Completá todos los campos.");
  EXPECT_TRUE(login()->Failed());
  EXPECT_FALSE(login()->Busy());
  EXPECT_TRUE(dir->seen().empty());
}

TEST_F(ShellTest, ALogInStoresTheSessionAndGoesHome) {
  make({.PrefsPath = prefsPath()});
  // The spaces around the address must be gone from the request, the token and the stored account
  // checked below.
  type(" ana@ejemplo.com ");
  (void)key(gfx::Key::Tab);
  type("secreto123");
  (void)key(gfx::Key::Return);
  // The request is under way and the screen is still the log-in one. The password field is already
  // empty, so the request must carry its own copy.
  EXPECT_EQ(login()->Message(), "Un momento...");
  EXPECT_TRUE(login()->FieldOf(LoginScreen::kPassword).Value.empty());
  settle();
  EXPECT_EQ(dir->seen(), (std::vector<std::string>{"login ana@ejemplo.com secreto123"}));
  ASSERT_TRUE(dynamic_cast<HomeScreen*>(sh->Current()));
  EXPECT_EQ(sh->Prefs().Session, "tok-ana@ejemplo.com");
  EXPECT_EQ(sh->Prefs().Account, "ana@ejemplo.com");
  EXPECT_EQ(dynamic_cast<HomeScreen*>(sh->Current())->Model().notice.Message, "Hola, Lira.");
  // Saved: a new shell over the same file is signed in.
  sh.reset();
  make({.PrefsPath = prefsPath()});
  EXPECT_TRUE(dynamic_cast<HomeScreen*>(sh->Current()));
}

TEST_F(ShellTest, AFailedLogInShowsTheReasonAndForgetsThePassword) {
  dir->logInStatus = 401;
  make();
  type("ana@ejemplo.com");
  (void)key(gfx::Key::Tab);
  type("mala");
  (void)key(gfx::Key::Return);
  settle();
  ASSERT_TRUE(login());
  EXPECT_EQ(login()->Message(), "rechazado 401");
  EXPECT_TRUE(login()->Failed());
  EXPECT_TRUE(login()->FieldOf(LoginScreen::kPassword).Value.empty());
  EXPECT_EQ(login()->Mode(), LoginMode::LogIn);
}

TEST_F(ShellTest, AnAccountToConfirmLogsInWithTheKeptPasswordAfterTheCode) {
  // With 403 the account exists but still has to be confirmed: the log-in that follows its
  // creation is refused, which leads to the code form rather than to a plain failure.
  dir->logInStatus = 403;
  make();
  click(login()->SwitchMode().Rect);
  ASSERT_EQ(login()->Mode(), LoginMode::Create);
  type("ana@ejemplo.com");
  (void)key(gfx::Key::Tab);
  type("Ana");
  (void)key(gfx::Key::Tab);
  type("secreto123");
  (void)key(gfx::Key::Return);
  settle();
  ASSERT_EQ(login()->Mode(), LoginMode::Confirm);
  EXPECT_EQ(login()->Message(), "Te mandamos un código a ana@ejemplo.com.");
  EXPECT_FALSE(login()->Failed());
  // Changing the answer is fine at this point, because settle() has waited for the previous
  // request to end.
  dir->logInStatus = 0;
  type("123456");
  (void)key(gfx::Key::Return);
  settle();
  EXPECT_TRUE(dynamic_cast<HomeScreen*>(sh->Current()));
  // One creation, a log-in refused with 403, the code, then a second log-in with the password
  // typed at creation. The player never types it again, so the screen has to keep it between the
  // two.
  EXPECT_EQ(dir->seen(), (std::vector<std::string>{
                             "create ana@ejemplo.com Ana secreto123", "login ana@ejemplo.com secreto123",
                             "verify ana@ejemplo.com 123456", "login ana@ejemplo.com secreto123"}));
}

TEST_F(ShellTest, AConfirmationWithNothingKeptGoesBackToLogIn) {
  make();
  click(login()->SwitchMode().Rect);
  (void)key(gfx::Key::F2);
  // F2 goes from the creation form to the code form without sending anything, so no password is
  // kept. After the code is accepted there is nothing to log in with, and the player lands on the
  // log-in form.
  ASSERT_EQ(login()->Mode(), LoginMode::Confirm);
  type("777");
  (void)key(gfx::Key::Return);
  settle();
  ASSERT_TRUE(login());
  EXPECT_EQ(login()->Mode(), LoginMode::LogIn);
  EXPECT_EQ(login()->Message(), "Cuenta confirmada: ya podés entrar.");
  EXPECT_TRUE(login()->FieldOf(LoginScreen::kCode).Value.empty());
}

TEST_F(ShellTest, ForgottenPasswordThenResetReturnsToLogIn) {
  make({.PrefsPath = prefsPath()});
  click(login()->ForgotLink().Rect);
  ASSERT_EQ(login()->Mode(), LoginMode::Forgot);
  type("ana@ejemplo.com");
  (void)key(gfx::Key::Return);
  settle();
  ASSERT_EQ(login()->Mode(), LoginMode::Reset);
  EXPECT_EQ(login()->Message(), "Si la cuenta existe, te mandamos un código a ana@ejemplo.com.");
  // The reset form starts on its code field, so the code is typed first and Tab leads to the new
  // password.
  type("42");
  (void)key(gfx::Key::Tab);
  type("nuevo12345");
  (void)key(gfx::Key::Return);
  settle();
  EXPECT_EQ(login()->Mode(), LoginMode::LogIn);
  EXPECT_EQ(login()->Message(), "Contraseña cambiada: ya podés entrar.");
  // The address is remembered although no log-in has taken place.
  EXPECT_EQ(sh->Prefs().Account, "ana@ejemplo.com");
  EXPECT_EQ(dir->seen().back(), "reset ana@ejemplo.com 42 nuevo12345");
}

TEST_F(ShellTest, EscapeQuitsOnlyFromLogInAndAltEnterDoesNotSubmit) {
  make();
  click(login()->SwitchMode().Rect);
  // In the creation form Escape goes one step back, to the log-in form, and the tick succeeds.
  EXPECT_TRUE(key(gfx::Key::Escape).has_value());
  EXPECT_EQ(login()->Mode(), LoginMode::LogIn);
  type("ana@ejemplo.com");
  (void)key(gfx::Key::Tab);
  type("x");
  // Both fields are filled, so a plain Return would have sent them. With Alt held it switches to
  // full screen instead, and there being no window, only the shell's own flag shows it.
  EXPECT_TRUE(key(gfx::Key::Return, true).has_value());
  EXPECT_FALSE(login()->Busy());
  EXPECT_TRUE(sh->FullscreenOn());
  // The way out travels as an error: Update fails with gfx::kEnd, which the frame loop takes as
  // its normal end.
  auto quit = key(gfx::Key::Escape);
  ASSERT_FALSE(quit.has_value());
  EXPECT_TRUE(quit.error().Is(gfx::kEnd));
}

TEST_F(ShellTest, FieldsStopAtTheirLimits) {
  make();
  click(login()->SwitchMode().Rect);  // create: email, name, password
  (void)key(gfx::Key::Tab);
  // Text beyond a field's limit is cut, not refused: 30 letters leave 20 in the name, 80 leave 72
  // in the password, and 20 digits leave 12 in the code.
  type(std::string(30, 'n'));
  (void)key(gfx::Key::Tab);
  type(std::string(80, 'p'));
  EXPECT_EQ(login()->FieldOf(LoginScreen::kName).Value.size(), 20u);
  EXPECT_EQ(login()->FieldOf(LoginScreen::kPassword).Value.size(), 72u);
  (void)key(gfx::Key::F2);
  type(std::string(20, '1'));
  EXPECT_EQ(login()->FieldOf(LoginScreen::kCode).Value.size(), 12u);
}

TEST_F(ShellTest, WithoutADirectoryTheLogInScreenSaysSoAtOnce) {
  ShellConfig cfg;
  // Built by hand because make() would put the fake directory into the empty slot.
  sh = std::make_unique<Shell>(std::move(cfg), faces, log, nullptr, &wall);
  ASSERT_TRUE(login());
  EXPECT_TRUE(login()->Failed());
  EXPECT_NE(login()->Message().find("VEXAL_ID"), std::string::npos);
}

// A come-back record is removed from the file before it is used; an expired one leads home.
TEST_F(ShellTest, AComebackRecordIsUsedOnce) {
  // Writes a signed-in session and a come-back record through a store of its own, as an earlier
  // run would have left them. Call it while no shell is open on the file, since a shell reads its
  // preferences when it is made.
  const auto record = [&](int64_t untilSeconds) {
    app::PrefsStore::Opened store = app::PrefsStore::Open(files::FromUtf8(prefsPath()), &*box);
    ASSERT_TRUE(store.Store.Change([&](clientcore::Prefs& p) {
      p.Session = "tok";
      p.Resume = clientcore::Comeback{.Server = "s1",
                                      .Name = "Ferrow",
                                      .Address = "127.0.0.1:1",
                                      .Key = "ab",
                                      .Character = "Lira",
                                      .Until = text::Time::FromUnix(untilSeconds)};
    }));
  };
  const int64_t now = wall.now / 1'000'000'000;
  // Atomic because the launch runs in a background job while the test thread polls it.
  std::atomic<int> launched = 0;
  const auto config = [&] {
    ShellConfig cfg;
    cfg.PrefsPath = prefsPath();
    cfg.Launch = [&launched](const Context&, const Engine&,
                             const entry::Entrega& e) -> Result<entry::PlayResult> {
      ++launched;
      EXPECT_EQ(e.Character, "Lira");
      EXPECT_TRUE(e.Resume.has_value());
      return entry::PlayResult{.Kind = std::string(entry::kVolver)};
    };
    return cfg;
  };

  // One second in the past, so the record has expired. The stored session still counts, hence the
  // home screen and not the log-in one.
  record(now - 1);
  make(config());
  EXPECT_TRUE(dynamic_cast<HomeScreen*>(sh->Current()));
  // Opens the file afresh, so this checks what is on disk rather than the shell's copy in memory.
  EXPECT_FALSE(app::PrefsStore::Open(files::FromUtf8(prefsPath()), &*box).Store.Prefs().Resume);

  sh.reset();
  record(now + 60);
  make(config());
  // The record is gone before the first tick, and so before anything is launched: a run that ended
  // here would not try the same come-back again.
  EXPECT_FALSE(app::PrefsStore::Open(files::FromUtf8(prefsPath()), &*box).Store.Prefs().Resume);
  (void)step();
  // The launch screen was queued while the shell was being made, and the tick above put it in
  // place.
  auto* launch = dynamic_cast<LaunchScreen*>(sh->Current());
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->Settings().Server.ID, "s1");
  // The record holds no such flag; the server rebuilt from it is taken to be online so that it can
  // be played.
  EXPECT_TRUE(launch->Settings().Server.Online);
  for (int i = 0; i < 400 && launched == 0; ++i) {
    std::this_thread::sleep_for(5ms);
    (void)step();
  }
  EXPECT_EQ(launched, 1);
}

TEST_F(ShellTest, ConsentIsStoredOncePerHash) {
  make({.PrefsPath = prefsPath()});
  // With no script packages there is nothing to consent to, so nothing is stored.
  sh->TrustScripts("s1", 0, "h0");
  EXPECT_TRUE(sh->Prefs().Scripts.empty());
  // Consent is filed under "server:" plus the server's id, here "server:s1", in memory and in the
  // file alike.
  sh->TrustScripts("s1", 2, "h1");
  EXPECT_EQ(sh->Prefs().Scripts.at("server:s1"), "h1");
  EXPECT_EQ(app::PrefsStore::Open(files::FromUtf8(prefsPath()), &*box).Store.Prefs().Scripts.at("server:s1"),
            "h1");
}

TEST_F(ShellTest, BackFromAGameTheHomeScreenChoosesItAgain) {
  make({.PrefsPath = prefsPath()});
  sh->Change([](clientcore::Prefs& p) { p.Session = "tok"; });
  Server server;
  server.ID = "s1";
  server.Name = "Ferrow";
  // The departure carries no message, so the shell words one from the server's name. The server
  // and character are passed on as the choice the home screen should make again.
  sh->Leave({.FromGame = true, .Character = "Lira"}, server);
  (void)step();
  auto* home = dynamic_cast<HomeScreen*>(sh->Current());
  ASSERT_TRUE(home);
  EXPECT_EQ(home->Model().notice.Message, "Saliste de Ferrow.");
  EXPECT_EQ(home->Model().want, "s1");
  EXPECT_EQ(home->Model().wantCharacter, "Lira");
  // Signed out meanwhile (the game process changed the file): the log-in screen.
  sh->Change([](clientcore::Prefs& p) { p.Session.clear(); });
  // Signed out, the player gets the log-in screen instead, with the departure's own message
  // unchanged.
  sh->Leave({.FromGame = true, .Message = "Adiós."}, server);
  (void)step();
  ASSERT_TRUE(login());
  EXPECT_EQ(login()->Message(), "Adiós.");
}

// An in-game screen that does nothing.
class StubScreen final : public app::Screen {
 public:
  app::ScreenKind Kind() const override { return app::ScreenKind::Enter; }
  Result<> Update(const gfx::Input&) override { return {}; }
  void Draw(const render::Canvas&) override {}
  void Close() override {}
};

TEST_F(ShellTest, ARestartNoticeKeepsTheGameUnderTheComeBackUntilThePlayerQuits) {
  make({.PrefsPath = prefsPath()});
  sh->Change([](clientcore::Prefs& p) { p.Session = "tok"; });
  Server server;
  server.ID = "s1";
  server.Name = "Ferrow";
  // A window of 0 stands for a restart announced without a length, and the come-back then waits
  // 300 seconds; a window of 60 is used as given. The second round also shows that the shell can
  // host another game after one was left.
  for (const uint16_t window : {uint16_t{0}, uint16_t{60}}) {
    SCOPED_TRACE(window);
    app::GameAssets assets;
    assets.Files = std::make_shared<files::MemoryTree>();
    app::ScreenFactories screens{
        .Enter = [](app::App&, const std::string&, bool) -> std::unique_ptr<app::Screen> {
          return std::make_unique<StubScreen>();
        }};
    auto made = app::App::New(std::move(assets), std::move(screens), {}, log);
    ASSERT_TRUE(made);
    // The greeting always fails, so each attempt to reconnect fails and the come-back stays in its
    // waiting state for as long as the test needs.
    auto opened = std::make_shared<app::Opened>(app::Opened{
        .App = std::move(*made),
        .Greet = [](const std::string&, const std::string&) -> Result<std::unique_ptr<clientcore::Link>> {
          return Fail("connection refused");
        }});
    sh->PlayHere(opened, "Lira", false, server);
    ASSERT_EQ(sh->App(), opened->App.get());
    // Leaving goes through the function the shell gave the application. The restart in it makes
    // the shell start a come-back at once, without a tick, and keep the application instead of
    // going home.
    sh->App()->Leave(
        {.FromGame = true, .Restart = protocol::Restarting{.Window = window}, .Character = "Lira"});
    ResumeScreen* resume = sh->Resuming();
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(sh->App(), opened->App.get()) << "the game stays beneath";
    // Counted from the fixed clock: 1,800,000,000 s plus 300 gives 1,800,000,300 s in the first
    // round, and plus 60 gives 1,800,000,060 s in the second.
    EXPECT_EQ(resume->Until().UnixNanos(), wall.now + (window == 0 ? 300 : 60) * int64_t{1'000'000'000});
    EXPECT_EQ(resume->Words(), "Esperando al servidor...");
    // The launcher's layout size. Drawing here covers the case of a come-back painted over the
    // game's last picture.
    gfx::Image image = gfx::Image::New(1024, 600);
    sh->Draw(image);
    // Retries go on while the server stays down; the words count the attempts.
    for (int i = 0; i < 300 && resume->Words() == "Esperando al servidor..."; ++i) {
      std::this_thread::sleep_for(10ms);
      ASSERT_TRUE(step());
    }
    EXPECT_TRUE(resume->Words().starts_with("Esperando al servidor... (intento ")) << resume->Words();
    // Do not use resume after this tick: a come-back that has ended is dropped at the end of it.
    ASSERT_TRUE(key(gfx::Key::Escape));
    // The come-back and the game leave in the same tick; the home screen is seen after the next
    // step.
    EXPECT_EQ(sh->Resuming(), nullptr);
    EXPECT_EQ(sh->App(), nullptr);
    (void)step();
    auto* home = dynamic_cast<HomeScreen*>(sh->Current());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->Model().notice.Message, "Saliste de Ferrow.");
    // The player chose to stop waiting, so the notice is an ordinary departure although the
    // attempts had failed.
    EXPECT_FALSE(home->Model().notice.Failed);
    EXPECT_EQ(home->Model().wantCharacter, "Lira");
  }
}

TEST_F(ShellTest, LeavingAnOwnGameKeepsItsCharacterStopsItAndShowsTheOwnGamesTab) {
  auto games = std::make_shared<testing::FakeGames>();
  make({.PrefsPath = prefsPath(), .Games = games});
  sh->Change([](clientcore::Prefs& p) { p.Session = "tok"; });
  Server server;
  // The "local-" prefix marks an own game. What follows it, "mio", is the id the games service
  // receives below.
  server.ID = "local-mio";
  server.Name = "Mi juego";
  sh->Leave({.FromGame = true, .Character = "Lira"}, server);
  (void)step();
  auto* home = dynamic_cast<HomeScreen*>(sh->Current());
  ASSERT_TRUE(home);
  EXPECT_EQ(home->Model().notice.Message, "Saliste de Mi juego. Queda en Mis juegos, como lo dejaste.");
  EXPECT_EQ(home->Model().tab, home::kOwnGames);
  // Recording and stopping run on the crew, so the list is complete only once it is idle. The
  // character must be recorded before the server is stopped, and the comparison checks that order.
  sh->Crew().WaitIdle(5 * clock::kSecond);
  EXPECT_EQ(games->Calls(), (std::vector<std::string>{"played mio Lira", "stop mio"}));

  sh->Change([](clientcore::Prefs& p) { p.Session.clear(); });
  sh->Leave({.Message = "Se cayó.", .Failed = true}, server);
  (void)step();
  ASSERT_TRUE(login());
  EXPECT_EQ(login()->Message(), "Se cayó.");
}

// A visit whose install answers as the test says and counts its calls.
class FakeVisit final : public ServerVisit {
 public:
  explicit FakeVisit(Result<void> answer) : answer_(std::move(answer)) {}
  std::string Licenses() const override { return "CC BY-SA"; }
  int64_t Missing() const override { return 1000; }
  size_t Scripts() const override { return 1; }
  std::string ScriptsHash() const override { return "h"; }
  Result<void> Install(const Context&, const std::string& originals, tasks::ReportProgress) const override {
    // Counted before answering, so an install that fails still counts as tried. The counter is
    // mutable because Install is const.
    ++installs;
    EXPECT_EQ(originals, "/juego");
    return answer_;
  }
  mutable std::atomic<int> installs = 0;

 private:
  Result<void> answer_;
};

TEST_F(ShellTest, ReadyChoosesTheEngineFirstAndTellsItsFailuresApart) {
  // Each row gives the engine choice, the install's answer, how many installs must have run and
  // the kind of error expected. An engine with a program of its own leaves the install to that
  // build, and a failed choice ends the work before it: 0 installs in both cases.
  const struct {
    std::string_view name;
    Result<Engine> engine;
    Result<void> install;
    int installs;
    const ErrorKind* kind;  // null: success
  } cases[] = {
      {"this program installs", Engine{}, Result<void>(), 1, nullptr},
      {"another build installs for itself", Engine{.Code = "e2", .Program = "/e2"}, Result<void>(), 0,
       nullptr},
      {"an engine failure", Fail("no se pudo bajar"), Result<void>(), 0, &kEngineFailed},
      {"the originals", Engine{}, Fail(kNeedsOriginals, "originals"), 1, &kNeedsOriginals},
  };
  for (const auto& c : cases) {
    ShellConfig cfg;
    cfg.ChooseEngine = [&c](const Context&, const Server&, const std::string& hint,
                            const tasks::ReportProgress&) -> Result<Engine> {
      // The engine code from the server's listing must arrive here unchanged as the hint.
      EXPECT_EQ(hint, "listed");
      return c.engine;
    };
    sh.reset();
    make(std::move(cfg));
    const home::Services services = ServicesOf(*sh);
    auto visit = std::make_shared<FakeVisit>(c.install);
    auto record = std::make_shared<VisitRecord>();
    record->Visit = visit;
    Server server;
    server.Engine = "listed";
    // Called directly on the test thread, with no ticks: it returns when the engine has been
    // chosen and any install is done.
    auto ready = services.Ready({}, home::Visit{.Own = record}, "/juego", {}, server);
    EXPECT_EQ(visit->installs, c.installs) << c.name;
    if (!c.kind) {
      ASSERT_TRUE(ready.has_value()) << c.name;
      EXPECT_EQ(dynamic_cast<ReadyGame*>(ready->get())->Chosen, *c.engine) << c.name;
    } else {
      ASSERT_FALSE(ready.has_value()) << c.name;
      // The engine's failure is raised above without a kind, so kEngineFailed has to be added on
      // the way. The missing originals must keep the kind they came with.
      EXPECT_TRUE(ready.error().Is(*c.kind)) << c.name << ": " << ready.error().Text();
    }
  }
}

class UpdateTest : public ShellTest {
 protected:
  // An update that reports a total when asked, and then waits to be cancelled or released.
  std::atomic<bool> release = false;
  // These flags are shared between the test and the update job, hence atomic. Tear-down destroys
  // the shell while they still exist, so a job that captured this does not outlive them.
  std::atomic<bool> cancelled = false;
  std::atomic<bool> updated = false;
  std::atomic<int64_t> total = 0;
  ShellConfig cfg() {
    ShellConfig c;
    c.Update = [this](const Context& ctx, const tasks::ReportProgress& report) -> Result<bool> {
      // The total is what brings the panel up: left at 0, nothing is reported and the screen stays
      // blank; set to 100, the panel appears.
      if (total > 0) report({.Stage = "Actualizando el cliente...", .Done = 1, .Total = total});
      while (!release) {
        if (ctx.StopRequested()) {
          cancelled = true;
          return Fail(kCancelled, "cancelled");
        }
        std::this_thread::sleep_for(1ms);
      }
      // True means a new version was installed, false that there was nothing to do.
      return bool(updated);
    };
    return c;
  }
  UpdateScreen* update() { return dynamic_cast<UpdateScreen*>(sh->Current()); }
};

TEST_F(UpdateTest, AQuickCheckShowsNothingAndBegins) {
  make(cfg());
  ASSERT_TRUE(update());
  for (int i = 0; i < 20; ++i) {
    (void)step();
    EXPECT_FALSE(update()->Shown());
  }
  // Escape before the panel is up is not a skip.
  (void)key(gfx::Key::Escape);
  EXPECT_FALSE(cancelled);
  // The job now returns false, so the shell goes on to its first real screen. No session is
  // stored, which makes that the log-in screen, and no restart is asked for.
  release = true;
  for (int i = 0; i < 400 && update(); ++i) {
    std::this_thread::sleep_for(2ms);
    (void)step();
  }
  EXPECT_TRUE(login());
  EXPECT_FALSE(sh->Restart());
}

TEST_F(UpdateTest, EscapeSkipsOnceShownAndAnInstalledUpdateEndsTheLoop) {
  total = 100;
  make(cfg());
  for (int i = 0; i < 400 && !update()->Shown(); ++i) {
    std::this_thread::sleep_for(1ms);
    (void)step();
  }
  ASSERT_TRUE(update()->Shown());
  (void)key(gfx::Key::Escape);
  for (int i = 0; i < 400 && update(); ++i) {
    std::this_thread::sleep_for(2ms);
    (void)step();
  }
  // Skipping really stops the job through its token; the player then goes on to log in as if no
  // update had been found.
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(login());

  sh.reset();
  // Set while no shell exists, so no job sees half of the change. The next update ends at once and
  // reports an installed version.
  release = true;
  updated = true;
  make(cfg());
  Result<> out;
  // Stops at the first tick that fails, which is how the end of the loop arrives. Restart() then
  // tells the caller that the end means starting the new version.
  for (int i = 0; i < 400 && out; ++i) {
    std::this_thread::sleep_for(2ms);
    out = step();
  }
  ASSERT_FALSE(out.has_value());
  EXPECT_TRUE(out.error().Is(gfx::kEnd));
  EXPECT_TRUE(sh->Restart());
}

TEST_F(UpdateTest, StopUpdateCancelsAndWaits) {
  make(cfg());
  (void)step();
  ASSERT_TRUE(update()->Running());
  // Blocks until the job has returned, so the checks below need no waiting. The job is never
  // released in this test, so only the stop request can end it.
  sh->StopUpdate();
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(update()->Running());
}

}  // namespace
}  // namespace tarvik::shell
