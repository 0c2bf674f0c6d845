// The fixture of the end-to-end tests: the sample base served by the stand-in over TLS and
// installed in a library as the launcher leaves it, the game process started on a hand-off
// request the test writes, and the X display it plays on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "foundation/clock/test_time.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "model/base/base.h"
#include "model/scriptpkg/package.h"
#include "model/stack/stack.h"
#include "online/install/session.h"
#include "online/resource/conn.h"
#include "platform/image/codec.h"
#include "platform/net/dial.h"
#include "platform/os/process.h"
#include "sample/base.h"
#include "sample/standin/scenery.h"
#include "sample/standin/standin.h"
#include "scripting/clientscript/game.h"
#include "tests/e2e/sanitizer_reports.h"
#include "tests/e2e/x_display.h"
#include "ui/entry/handoff.h"
#include "wire/identity/identity.h"
#include "wire/protocol/actions.h"
#include "wire/protocol/world.h"
#include "wire/transport/dial.h"

namespace tarvik::e2e {

using namespace std::chrono_literals;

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

// Waits until `done` holds, at most `limit`.
inline bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
  const auto until = std::chrono::steady_clock::now() + clock::TestLimit(limit);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

inline constexpr std::string_view kServerID = "standin";

// Public, so that the cases of a table reach the server and the issuer.
class PlayFromHandoff : public files::TestFolder {
 public:
  void SetUp() override {
    const sample::World world = sample::MakeWorld();
    auto base = sample::MakeBase(world);
    ASSERT_TRUE(base && base->Write(root() / "base"));
    issuer_ = *crypto::GenerateKeyPair();
    serve({});
    ASSERT_TRUE(server_);

    // What the launcher does before it starts the game process: the server's game installed in
    // the library.
    const install::Dial dial = [this]() -> Result<std::unique_ptr<resource::Conn>> {
      TRY(auto conn, transport::Dial(server_->Address(), transport::PinFile{.Path = library_.Pins()}));
      return resource::OverTransport(std::move(conn));
    };
    auto session = install::Session::Connect({}, dial, library_, {});
    ASSERT_TRUE(session) << session.error().Text();
    auto installed = (*session)->Install({}, {}, {.Server = std::string(kServerID)});
    ASSERT_TRUE(installed) << installed.error().Text();
    // The player trusts exactly the client scripts of that install, as the launcher records it.
    auto opened = stack::Open(*base::Load(files::FromUtf8(installed->BaseDir)), {});
    ASSERT_TRUE(opened) << opened.error().Text();
    auto packages = scriptpkg::Collect(*opened, clientscript::ClientFiles());
    ASSERT_TRUE(packages) << packages.error().Text();
    ASSERT_FALSE(packages->empty());
    trusted_ = scriptpkg::Hash(*packages);

    auto display = XDisplay::Open();
    ASSERT_TRUE(display) << display.error().Text();
    display_ = std::move(*display);
  }

  // The stand-in on the base's maps; the accounts named are game masters'. With the studio on,
  // they edit the served base, with the editor's state in "state". `adjust` may change the
  // options last.
  void serve(std::set<std::string> masters, bool studio = false,
             const std::function<void(standin::Options&)>& adjust = {}) {
    if (server_) server_->Close();
    server_.reset();
    auto played = standin::LoadBaseWorld(root() / "base", 1);
    ASSERT_TRUE(played) << played.error().Text();
    auto content = standin::ServedContent(root() / "base");
    ASSERT_TRUE(content) << content.error().Text();
    standin::Options options;
    options.Folder = root() / "server";
    options.Issuer = issuer_.Public;
    options.ServerID = std::string(kServerID);
    options.Schema = played->Schema;
    options.Start = played->Start;
    options.Scenery = played->Scenery;
    options.Elsewhere = played->Elsewhere;
    options.Content = std::move(*content);
    options.Accounts = {{"ana", {"Ana"}}, {"bo", {"Bo"}}};
    options.GameMasters = std::move(masters);
    options.Studio = studio;
    if (studio) options.Editing = {.Base = root() / "base", .State = root() / "state"};
    if (adjust) adjust(options);
    auto server = standin::Server::Start(std::move(options), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
  }

  void TearDown() override {
    if (child_) child_->Kill();
    if (server_) server_->Close();
    const std::string err = files::Read(root() / "err").value_or("");
    EXPECT_EQ(SanitizerReports(err), "") << err;
  }

  entry::Entrega request(std::string_view character) {
    entry::Entrega r;
    r.Server = {.ID = std::string(kServerID),
                .Name = "Stand-in",
                .Address = server_->Address(),
                .Key = text::Hex(std::as_bytes(std::span(server_->Key().Bytes)))};
    r.Ticket = *identity::Issue(issuer_.Private, "ana", "Ana", kServerID, server_->KeyFingerprint(),
                                std::chrono::system_clock::now());
    r.Character = std::string(character);
    r.Scripts = trusted_;
    r.Window = {.X = 0, .Y = 0, .Width = 1280, .Height = 720};
    r.Sound = {.Mute = true};
    r.Dirs = {.Config = files::ToUtf8(root() / "config"), .Cache = files::ToUtf8(library_.Dir)};
    return r;
  }

  // Starts the game process on the written request; the result goes beside it. The player has
  // turned the entry tips off, so that the first keys reach the game.
  void start(const entry::Entrega& handed, const std::vector<std::string>& extra = {}) {
    ASSERT_TRUE(files::MakeFolders(root() / "config"));
    ASSERT_TRUE(files::WriteInPlace(root() / "config" / "options.json", R"({"hideTips": true})"));
    auto written = entry::WriteEntrega(root(), handed);
    ASSERT_TRUE(written) << written.error().Text();
    resultPath_ = written->parent_path() / "resultado.json";
    std::vector<std::string> args = {"play", "--entrega", files::ToUtf8(*written)};
    args.insert(args.end(), extra.begin(), extra.end());
    auto child = os::Child::Start({.program = SKARNCLIENT,
                                   .args = std::move(args),
                                   .output = os::Redirect::AppendTo(files::ToUtf8(root() / "out")),
                                   .error = os::Redirect::AppendTo(files::ToUtf8(root() / "err"))});
    ASSERT_TRUE(child) << child.error().Text();
    child_.emplace(std::move(*child));
  }

  // The child's end within a limit (killed past it), and the result it left.
  std::pair<int, Result<entry::PlayResult>> ending(std::chrono::seconds limit = 30s) {
    auto waited = std::async(std::launch::async, [this] { return child_->Wait(); });
    if (waited.wait_for(clock::TestLimit(limit)) != std::future_status::ready) child_->Kill();
    const os::Exit exit = waited.get();
    child_.reset();
    return {exit.code, entry::Outcome(resultPath_, exit.code)};
  }

  // Holds a key until the server has the player where `there` says (or a while has passed), then
  // lets the client finish the step it is walking.
  void walkUntil(std::string_view key, const std::function<bool(const standin::World::Standing&)>& there) {
    display_->Press(key);
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(30s);
    while (!there(server_->Where(standin::kFirstPlayer)) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    display_->Release(key);
    clock::Settle(400ms);
  }
  // One step onto the tile: the key is held until the server has the player there. A tap could
  // come and go while the client still walks the step before (a late frame runs several ticks on
  // one snapshot of the keys), and a client that walks takes no new step: the tap would be lost.
  // The client then walks that step for a quarter of a second more, which this waits out, and
  // the player must still be there (a key let go late walks on).
  bool stepTo(std::string_view key, int x, int y) {
    display_->Press(key);
    bool there = false;
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(5s);
    while (!there && std::chrono::steady_clock::now() < until) {
      const auto where = server_->Where(standin::kFirstPlayer);
      there = where.X == x && where.Y == y;
      if (!there) std::this_thread::sleep_for(5ms);
    }
    display_->Release(key);
    if (!there) return false;
    clock::Settle(350ms);
    const auto where = server_->Where(standin::kFirstPlayer);
    return where.X == x && where.Y == y;
  }

  // Does the act, and again while the server has not heard what it should, at most three times:
  // a busy machine may let a click pass while one of its frames is late.
  bool heard(const std::function<void()>& act, const std::function<bool()>& arrived) {
    for (int i = 0; i < 3; ++i) {
      act();
      if (arrived()) return true;
    }
    return false;
  }

  std::string said() const {
    return "game.log:\n" + files::Read(root() / "config" / "game.log").value_or("") + "\nstderr:\n" +
           files::Read(root() / "err").value_or("");
  }

  // Keeps what the window shows, for a person to look at, when E2E_SHOTS names a folder.
  void keepScreen(std::string_view name) {
    const char* folder = std::getenv("E2E_SHOTS");
    if (!folder || !*folder) return;
    (void)image::WritePng(files::FromUtf8(folder) / (std::string(name) + ".png"), display_->Screen());
  }

  clock::SystemWall wall_;
  crypto::KeyPair issuer_;
  std::unique_ptr<standin::Server> server_;
  install::Library library_{.Dir = root() / "library"};
  std::unique_ptr<XDisplay> display_;
  std::optional<os::Child> child_;
  files::Path resultPath_;
  std::string trusted_;  // the consent hash of the server's client scripts
};

// The text of a file of /proc, whose size the system reports as 0.
inline std::string procText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  try {
    return std::string(std::istreambuf_iterator<char>(in), {});
  } catch (const std::ios_base::failure&) {
    return {};  // the process ended while it was read
  }
}

// The process id of a child of `parent` that `match` takes (given its /proc folder); 0 for none.
inline int ChildWhere(int parent, const std::function<bool(const std::filesystem::path&)>& match) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) continue;
    const std::string stat = procText(entry.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    int ppid = 0;
    fields >> state >> ppid;
    if (ppid == parent && match(entry.path())) return std::stoi(name);
  }
  return 0;
}

// Whether a child of the process runs as the script host: this program again, started with the
// setting that makes it one.
inline bool HostsScripts(int parent) {
  return ChildWhere(parent, [](const std::filesystem::path& proc) {
           std::istringstream environment(procText(proc / "environ"));
           for (std::string setting; std::getline(environment, setting, '\0');) {
             if (setting == "VEXAL_SCRIPT_HOST=1") return true;
           }
           return false;
         }) != 0;
}

}  // namespace tarvik::e2e
