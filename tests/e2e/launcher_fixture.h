// The fixture of the launcher's end-to-end tests: the identity service stand-in with one verified
// account, the launcher started over it with its own configuration and library, the X display it
// shows on, and what a test reads back: the screen, the launcher's logs and its way out.
#pragma once

#include <csignal>

#include "foundation/clock/test_time.h"
#include "online/repos/lock.h"
#include "platform/os/system_name.h"
#include "sample/artifacts/store.h"
#include "sample/idservice/idservice.h"
#include "tests/e2e/play_fixture.h"

namespace tarvik::e2e {

inline constexpr std::string_view kEmail = "ana@ejemplo.com";
inline constexpr std::string_view kPassword = "secretolargo1";

// Pixels of the launcher's gold (titles, the gilded button) and of its red (a failed notice).
inline int GoldIn(const image::Picture& shot, int x0, int y0, int x1, int y1, int dx = 0, int dy = 0) {
  return PixelsIn(
      shot, x0, y0, x1, y1, [](image::Color c) { return c.R > 200 && c.G > 150 && c.B < 140; }, dx, dy);
}
inline int RedIn(const image::Picture& shot, int x0, int y0, int x1, int y1, int dx = 0, int dy = 0) {
  return PixelsIn(
      shot, x0, y0, x1, y1, [](image::Color c) { return c.R > 200 && c.G < 140 && c.B < 140; }, dx, dy);
}

// The process id of a child of `parent` whose command line holds `word`; 0 for none.
inline int ChildWith(int parent, std::string_view word) {
  return ChildWhere(parent, [word](const std::filesystem::path& proc) {
    return procText(proc / "cmdline").find(word) != std::string::npos;
  });
}

// The processes whose program lies inside the folder or whose command line names it: what the
// test's own launcher and game processes leave running, wherever they were reparented.
inline std::vector<int> ProcessesOf(const std::filesystem::path& folder) {
  const std::string name = folder.string();
  std::vector<int> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || !std::ranges::all_of(pid, [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::error_code unreadable;
    const std::string exe = std::filesystem::read_symlink(entry.path() / "exe", unreadable).string();
    if (exe.starts_with(name) || procText(entry.path() / "cmdline").find(name) != std::string::npos)
      found.push_back(std::stoi(pid));
  }
  return found;
}

// The value of every entry of the process's environment that sets `name`.
inline std::vector<std::string> SettingsOf(int pid, std::string_view name) {
  std::istringstream environment(procText(std::filesystem::path("/proc") / std::to_string(pid) / "environ"));
  std::vector<std::string> values;
  const std::string prefix = std::string(name) + "=";
  for (std::string setting; std::getline(environment, setting, '\0');) {
    if (setting.starts_with(prefix)) values.push_back(setting.substr(prefix.size()));
  }
  return values;
}

// Whether the process runs (a zombie does not).
inline bool Running(int pid) {
  const std::string stat = procText(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// The program the process runs.
inline std::string ProgramOf(int pid) {
  std::error_code ignored;
  return std::filesystem::read_symlink(std::filesystem::path("/proc") / std::to_string(pid) / "exe", ignored)
      .string();
}

class LauncherFixture : public files::TestFolder {
 public:
  void SetUp() override {
    idservice::Options options{.Issuer = *crypto::GenerateKeyPair(), .Packs = packs_};
    auto service = idservice::Service::Start(std::move(options), wall_);
    ASSERT_TRUE(service) << service.error().Text();
    service_ = std::move(*service);
    client_ = idclient::Client{.URL = service_->URL()};
    auto account = client_.CreateAccount({}, kEmail, "Ana", kPassword);
    ASSERT_TRUE(account) << account.error().Text();
    account_ = *account;
    ASSERT_TRUE(client_.Verify({}, kEmail, service_->LastCode(kEmail).value_or("")));
    auto display = XDisplay::Open();
    ASSERT_TRUE(display) << display.error().Text();
    display_ = std::move(*display);
    ASSERT_TRUE(files::MakeFolders(root() / "config"));
    ASSERT_TRUE(files::WriteInPlace(root() / "config" / "options.json",
                                    fmt::format(R"({{"account": "{}", "hideTips": true}})", kEmail)));
  }

  void TearDown() override {
    if (child_) child_->Kill();
    const std::string err = files::Read(root() / "err").value_or("");
    EXPECT_EQ(SanitizerReports(err), "") << err;
  }

  // The launcher over the stand-ins, with its own configuration, library and temporary folder
  // (where the hand-off folders go); more options, another environment and another working
  // folder when given. It looks for updates only when `updates_` is on.
  void start(std::vector<std::string> more = {},
             const std::optional<std::vector<std::string>>& environment = {}, std::string folder = {}) {
    std::vector<std::string> args{"--id",      service_->URL(),
                                  "--prefs",   files::ToUtf8(root() / "config" / "options.json"),
                                  "--library", files::ToUtf8(root() / "library")};
    if (!updates_) args.push_back("--no-update");
    args.insert(args.end(), more.begin(), more.end());
    ASSERT_TRUE(files::MakeFolders(root() / "tmp"));
    auto child = os::Child::Start({.program = program_,
                                   .args = std::move(args),
                                   .environment = os::WithVariable(environment.value_or(os::Environment()),
                                                                   "TMPDIR", files::ToUtf8(root() / "tmp")),
                                   .folder = std::move(folder),
                                   .output = os::Redirect::AppendTo(files::ToUtf8(root() / "out")),
                                   .error = os::Redirect::AppendTo(files::ToUtf8(root() / "err"))});
    ASSERT_TRUE(child) << child.error().Text();
    child_.emplace(std::move(*child));
  }

  int ending(std::chrono::seconds limit = 30s) {
    auto waited = std::async(std::launch::async, [this] { return child_->Wait(); });
    if (waited.wait_for(clock::TestLimit(limit)) != std::future_status::ready) child_->Kill();
    const os::Exit exit = waited.get();
    child_.reset();
    return exit.code;
  }

  std::string said() const {
    return "client.log:\n" + files::Read(root() / "config" / "client.log").value_or("") + "\ngame.log:\n" +
           files::Read(root() / "config" / "game.log").value_or("") + "\nstderr:\n" +
           files::Read(root() / "err").value_or("");
  }

  // Waits until the preferences hold a session.
  bool signedIn(std::chrono::seconds limit = 30s) const {
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(limit);
    while (std::chrono::steady_clock::now() < until) {
      if (files::Read(root() / "config" / "options.json").value_or("").find("\"session\"") !=
          std::string::npos)
        return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  image::Picture shot(std::string_view name) {
    image::Picture picture = display_->Screen();
    keep(name, picture);
    return picture;
  }

  // Writes a screenshot already taken where E2E_SHOTS names a folder.
  static void keep(std::string_view name, const image::Picture& picture) {
    if (const char* folder = std::getenv("E2E_SHOTS"); folder && *folder)
      (void)image::WritePng(files::FromUtf8(folder) / (std::string(name) + ".png"), picture);
  }

  // No hand-off folder, which holds the ticket, is left in the temporary folder (others, such as
  // the sound server's, may be).
  std::vector<std::string> handOffsLeft() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(root() / "tmp", ignored)) {
      if (entry.path().filename().string().starts_with("vexal-entrega-"))
        names.push_back(entry.path().string());
    }
    return names;
  }
  bool handOffsGone() const { return handOffsLeft().empty(); }

  std::string program_ = SKARNCLIENT;
  bool updates_ = false;
  clock::SystemWall wall_;
  std::unique_ptr<idservice::Service> service_;
  idclient::Client client_;
  std::string account_;
  std::unique_ptr<XDisplay> display_;
  std::optional<os::Child> child_;
  std::vector<repos::Pack> packs_;  // the media packs the service holds
};

// The launcher over one listed game server, the stand-in on the sample base, which knows the
// account's character.
class ServedLauncher : public LauncherFixture {
 public:
  void SetUp() override {
    LauncherFixture::SetUp();
    if (HasFatalFailure()) return;
    const sample::World world = sample::MakeWorld();
    auto base = sample::MakeBase(world);
    ASSERT_TRUE(base && base->Write(root() / "base"));

    auto played = standin::LoadBaseWorld(root() / "base", 1);
    ASSERT_TRUE(played) << played.error().Text();
    auto content = standin::ServedContent(root() / "base");
    ASSERT_TRUE(content) << content.error().Text();
    standin::Options game;
    game.Folder = root() / "server";
    game.Issuer = service_->IssuerKey();
    game.Schema = played->Schema;
    game.Start = played->Start;
    game.Scenery = played->Scenery;
    game.Elsewhere = played->Elsewhere;
    game.Accounts = {{account_, {"Ana"}}};
    const idclient::Listing listing{"Ferrow", "", content->Base, content->Hash, "", "", false};
    game.Content = std::move(*content);
    adjust(game);
    auto server = standin::Server::Start(std::move(game), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
    idclient::Listing here = listing;
    here.Address = server_->Address();
    auto id = server_->Announce(client_, here);
    ASSERT_TRUE(id) << id.error().Text();
    ASSERT_TRUE(server_->Beat(client_));
    ASSERT_TRUE(server_->ReportCharacters(client_, account_));
  }

  void TearDown() override {
    LauncherFixture::TearDown();
    if (server_) server_->Close();
  }

  // What a case changes of the server before it starts.
  virtual void adjust(standin::Options&) {}

  // Waits until the launcher's log holds the text.
  bool logged(std::string_view text, std::chrono::seconds limit = 30s) const {
    return Eventually(
        [&] {
          return files::Read(root() / "config" / "client.log").value_or("").find(text) != std::string::npos;
        },
        limit);
  }

  // Starts the launcher and signs in on its log-in screen.
  void signIn(std::vector<std::string> more = {}) {
    start(std::move(more));
    display_->MoveTo(512, 300);
    // The keys go to the window once it shows the log-in screen.
    ASSERT_TRUE(Eventually([this] { return GoldIn(shot("launcher-login"), 0, 0, 1024, 600) > 2000; }))
        << "the log-in screen's gilded button\n"
        << said();
    display_->Tap("Tab");  // the e-mail is filled in from the preferences
    display_->Type(kPassword);
    display_->Tap("Return");
    ASSERT_TRUE(signedIn()) << said();
  }

  // Escape on the home screen with no dialog open ends the launcher; nothing of ours is left
  // running and no hand-off folder stays behind.
  void quitsCleanly() {
    display_->MoveTo(512, 300);
    display_->Tap("Escape");
    EXPECT_EQ(ending(), 0) << said();
    EXPECT_TRUE(Eventually([this] { return ProcessesOf(root()).empty(); }, 10s))
        << ProcessesOf(root()).size() << " processes left";
    EXPECT_EQ(handOffsLeft(), std::vector<std::string>{});
  }

  std::unique_ptr<standin::Server> server_;
};

// Whether the two files hold the same bytes, read a piece at a time: the stamped links of a
// sanitized build are close to a gigabyte each.
inline bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream left(a, std::ios::binary);
  std::ifstream right(b, std::ios::binary);
  if (!left || !right) return false;
  std::string one(1 << 20, '\0');
  std::string other(1 << 20, '\0');
  for (;;) {
    left.read(one.data(), static_cast<std::streamsize>(one.size()));
    right.read(other.data(), static_cast<std::streamsize>(other.size()));
    if (left.gcount() != right.gcount()) return false;
    if (std::string_view(one).substr(0, static_cast<size_t>(left.gcount())) !=
        std::string_view(other).substr(0, static_cast<size_t>(right.gcount())))
      return false;
    if (left.gcount() == 0) return true;
  }
}

// The launcher as a build that knows its revision and engine code: a copy of the first stamped
// link in a folder of its own, where an update replaces it, beside the sample's artifact store,
// whose test key the stamped links trust. The links stay on disk; only the store holds the
// published one in memory, once.
class StampedLauncher : public ServedLauncher {
 public:
  // A debug build of the client is larger than any file the program itself reads whole.
  static constexpr size_t kProgramCap = size_t{2} << 30;

  void SetUp() override {
    ServedLauncher::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(storestandin::KeyText(storestandin::TestKey().Public), STAMPED_KEY)
        << "the stamped links trust the sample store's test key";
    auto store = storestandin::FileServer::Start();
    ASSERT_TRUE(store) << store.error().Text();
    store_ = std::move(*store);
    ASSERT_TRUE(files::MakeFolders(root() / "app"));
    const files::Path program = root() / "app" / "skarnclient";
    std::error_code failed;
    std::filesystem::copy_file(STAMPED_FIRST, program, failed);
    ASSERT_FALSE(failed) << failed.message();
    ASSERT_TRUE(files::SetMode(program, files::Mode{0755}));
    program_ = files::ToUtf8(program);
  }

  void TearDown() override {
    ServedLauncher::TearDown();
    // A restarted launcher is nobody's child: it ends with the case, by its id.
    for (const int pid : ProcessesOf(root())) ::kill(pid, SIGKILL);
    if (store_) store_->Close();
  }

  // The second link, published as the client's latest version or as the engine build it is.
  void publishUpdate() {
    std::map<std::string, std::string> programs{{"windows-amd64", "MZ"}};
    ASSERT_TRUE(readSecond(programs[std::string(os::SystemName())]));
    storestandin::PublishUpdate(*store_, "cliente", STAMPED_SECOND_REVISION, STAMPED_SECOND_TIME,
                                std::move(programs));
  }
  void publishEngine() {
    storestandin::EngineBuild build{
        .Code = STAMPED_SECOND_ENGINE, .Commit = STAMPED_SECOND_REVISION, .Built = STAMPED_SECOND_TIME};
    build.Programs["windows-amd64"] = "MZ";
    ASSERT_TRUE(readSecond(build.Programs["linux-amd64"]));
    storestandin::PublishEngine(*store_, std::move(build));
    storestandin::PublishMinimum(*store_, "2025-01-01T00:00:00Z");
  }

  // The one process that runs the program file of the launcher's folder, once there is one.
  int runningLauncher(std::chrono::milliseconds limit = 30s) const {
    int found = 0;
    Eventually(
        [&] {
          for (const int pid : ProcessesOf(root() / "app")) {
            if (ProgramOf(pid) == program_ && Running(pid)) found = pid;
          }
          return found != 0;
        },
        limit);
    return found;
  }

  std::unique_ptr<storestandin::FileServer> store_;

 private:
  static bool readSecond(std::string& into) {
    auto second = files::Read(STAMPED_SECOND, kProgramCap);
    if (!second) return false;
    into = std::move(*second);
    return true;
  }
};

}  // namespace tarvik::e2e
