// The fixture of the launcher's end-to-end tests: the identity service stand-in with one verified
// account, the launcher started over it with its own configuration and library, the X display it
// shows on, and what a test reads back: the screen, the launcher's logs and its way out.
#pragma once

#include <csignal>

#include "online/repos/lock.h"
#include "sample/idservice/idservice.h"
#include "tests/e2e/play_fixture.h"

namespace tarvik::e2e {

inline constexpr std::string_view kEmail = "ana@ejemplo.com";
inline constexpr std::string_view kPassword = "secretolargo1";

// Pixels of the rectangle that `pass` takes, the rectangle moved by (dx, dy).
template <class Pass>
int PixelsIn(const image::Picture& shot, int x0, int y0, int x1, int y1, Pass pass, int dx = 0, int dy = 0) {
  int n = 0;
  for (int y = std::max(y0 + dy, 0); y < std::min(y1 + dy, shot.Height()); ++y) {
    for (int x = std::max(x0 + dx, 0); x < std::min(x1 + dx, shot.Width()); ++x)
      n += pass(shot.At(x, y)) ? 1 : 0;
  }
  return n;
}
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

  // The launcher over the stand-ins, with its own configuration and library; more options,
  // another environment and another working folder when given.
  void start(std::vector<std::string> more = {}, std::optional<std::vector<std::string>> environment = {},
             std::string folder = {}) {
    std::vector<std::string> args{"--id",       service_->URL(),
                                  "--prefs",    files::ToUtf8(root() / "config" / "options.json"),
                                  "--library",  files::ToUtf8(root() / "library"),
                                  "--no-update"};
    args.insert(args.end(), more.begin(), more.end());
    auto child = os::Child::Start({.program = SKARNCLIENT,
                                   .args = std::move(args),
                                   .environment = std::move(environment),
                                   .folder = std::move(folder),
                                   .output = os::Redirect::AppendTo(files::ToUtf8(root() / "out")),
                                   .error = os::Redirect::AppendTo(files::ToUtf8(root() / "err"))});
    ASSERT_TRUE(child) << child.error().Text();
    child_.emplace(std::move(*child));
  }

  int ending(std::chrono::seconds limit = 30s) {
    auto waited = std::async(std::launch::async, [this] { return child_->Wait(); });
    if (waited.wait_for(limit) != std::future_status::ready) child_->Kill();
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
    const auto until = std::chrono::steady_clock::now() + limit;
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
    if (const char* folder = std::getenv("E2E_SHOTS"); folder && *folder)
      (void)image::WritePng(files::FromUtf8(folder) / (std::string(name) + ".png"), picture);
    return picture;
  }

  clock::SystemWall wall_;
  std::unique_ptr<idservice::Service> service_;
  idclient::Client client_;
  std::string account_;
  std::unique_ptr<XDisplay> display_;
  std::optional<os::Child> child_;
  std::vector<repos::Pack> packs_;  // the media packs the service holds
};

}  // namespace tarvik::e2e
