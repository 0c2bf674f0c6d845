// The game process as the launcher starts it: `skarnclient play --entrega FILE` with a hand-off
// this test writes, against the stand-in server over real TLS, in a real window on the X display
// the test runs under, driven by faked keys. The server's record of what arrived and the result
// file with the exit code are what the test checks.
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
#include "tests/e2e/x_display.h"
#include "ui/entry/handoff.h"
#include "wire/identity/identity.h"
#include "wire/protocol/actions.h"
#include "wire/protocol/world.h"
#include "wire/transport/dial.h"

namespace tarvik::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kServerID = "standin";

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

  // The stand-in on the base's maps; the accounts named are game masters'.
  void serve(std::set<std::string> masters) {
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
    options.Accounts = {{"ana", {"Ana"}}};
    options.GameMasters = std::move(masters);
    auto server = standin::Server::Start(std::move(options), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
  }

  void TearDown() override {
    if (child_) child_->Kill();
    if (server_) server_->Close();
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
    if (waited.wait_for(limit) != std::future_status::ready) child_->Kill();
    const os::Exit exit = waited.get();
    child_.reset();
    return {exit.code, entry::Outcome(resultPath_, exit.code)};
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
std::string procText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether a child of the process runs as the script host: this program again, started with the
// setting that makes it one.
bool HostsScripts(int parent) {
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
    if (ppid != parent) continue;
    std::istringstream environment(procText(entry.path() / "environ"));
    for (std::string setting; std::getline(environment, setting, '\0');) {
      if (setting == "VEXAL_SCRIPT_HOST=1") return true;
    }
  }
  return false;
}

TEST_F(PlayFromHandoff, JoinsEntersWalksChatsAndLeavesWithItsResult) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Login>().front().Name, "Ana");
  // The play screen takes over on the tick after the world was entered.
  std::this_thread::sleep_for(1500ms);
  keepScreen("entered");
  display_->MoveTo(640, 360);

  display_->Tap("Right", 400ms);
  ASSERT_TRUE(server_->WaitFor<protocol::Move>(1, 10s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Move>().front().Heading, 2) << "east";

  display_->Tap("Return");
  display_->Type("hola");
  display_->Tap("Return");
  ASSERT_TRUE(server_->WaitFor<protocol::Say>(1, 10s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Say>().front().Text, "hola");
  keepScreen("walked-and-said");

  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text() << "\n" << said();
  EXPECT_EQ(result->Kind, "volver");
  EXPECT_TRUE(result->Played);
  EXPECT_EQ(result->Character, "Ana");
  ASSERT_TRUE(result->Window);
  EXPECT_EQ(result->Window->Width, 1280);
  EXPECT_NE(said().find("game: ends with volver"), std::string::npos) << said();
}

// The road east of the start leads through the exit to the next map: the server moves the player
// and the client follows onto the new map.
TEST_F(PlayFromHandoff, WalksThroughAnExitOntoTheNextMap) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  std::this_thread::sleep_for(1500ms);
  display_->MoveTo(640, 360);
  const uint32_t ana = standin::kFirstPlayer;
  ASSERT_EQ(server_->Where(ana).Map, 1);
  // Holds a key until the server has the player where `there` says, or a while has passed.
  const auto walk = [&](std::string_view key,
                        const std::function<bool(const standin::World::Standing&)>& there) {
    display_->Press(key);
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!there(server_->Where(ana)) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(50ms);
    display_->Release(key);
  };
  // One row down, past the slimes standing on the road beside the start, east, and back up
  // before the trees that close the lower row near the exit; the guard stands on the upper.
  display_->Tap("Down", 150ms);
  walk("Right", [](const auto& at) { return at.X >= 86 || at.Map != 1; });
  walk("Up", [](const auto& at) { return at.Y <= 45; });
  walk("Right", [](const auto& at) { return at.Map != 1; });
  const auto where = server_->Where(ana);
  EXPECT_EQ(where.Map, 2) << "stopped at " << where.X << "," << where.Y << "\n" << said();
  std::this_thread::sleep_for(500ms);
  keepScreen("next-map");
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text();
  EXPECT_EQ(result->Kind, "volver");
}

// The bound keys of the game: picking up the sword lying south of the start, wearing it, and, in
// combat mode, fighting the slime beside the start until it dies.
TEST_F(PlayFromHandoff, PicksUpWearsAndFights) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  std::this_thread::sleep_for(1500ms);
  display_->MoveTo(640, 360);
  const uint32_t ana = standin::kFirstPlayer;
  // The server has the step as it begins; the client walks it for a quarter of a second more.
  const auto at = [&](int x, int y, std::chrono::seconds limit = 5s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      const auto where = server_->Where(ana);
      if (where.X == x && where.Y == y) {
        std::this_thread::sleep_for(350ms);
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  };
  const auto start = server_->Where(ana);
  display_->Tap("Down", 100ms);
  ASSERT_TRUE(at(start.X, start.Y + 1));
  display_->Tap("Down", 100ms);
  ASSERT_TRUE(at(start.X, start.Y + 2)) << "the sword lies two tiles south of the start";
  display_->Tap("a");
  ASSERT_TRUE(server_->WaitFor<protocol::PickUp>(1, 5s)) << said();
  std::this_thread::sleep_for(300ms);
  display_->Tap("e");
  ASSERT_TRUE(server_->WaitFor<protocol::Equip>(1, 5s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Equip>().front().Slot, 0);

  // Back to the start, a step east, and a turn to face the slime standing on the road.
  display_->Tap("Up", 100ms);
  ASSERT_TRUE(at(start.X, start.Y + 1));
  display_->Tap("Up", 100ms);
  ASSERT_TRUE(at(start.X, start.Y));
  display_->Tap("Right", 100ms);
  ASSERT_TRUE(at(start.X + 1, start.Y));
  const size_t creatures = server_->Creatures().size();
  display_->Tap("Right", 100ms);  // the slime's tile: she only turns to it
  display_->Tap("c");             // fighting wants combat mode
  // A bound act fires as its key is let go, once the pace allows another blow.
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (server_->Creatures().size() == creatures && std::chrono::steady_clock::now() < until) {
    display_->Tap("Control_L");
    std::this_thread::sleep_for(1300ms);
  }
  EXPECT_EQ(server_->Creatures().size(), creatures - 1) << said();
  EXPECT_GE(server_->ReceivedOf<protocol::Attack>().size(), 2u);
  EXPECT_LT(server_->Where(ana).Health, 100) << "the slime bites back";
  EXPECT_TRUE(HostsScripts(child_->Pid())) << "the server's client scripts run in the script host";
  std::this_thread::sleep_for(300ms);
  keepScreen("fought");
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// A new character made on the creation screen of the interface kit enters the world.
TEST_F(PlayFromHandoff, CreatesACharacterAndEntersWithIt) {
  entry::Entrega r = request("");
  r.Create = true;
  start(r);
  ASSERT_TRUE(server_->WaitFor<protocol::RollDice>(1, 30s)) << "the screen rolls the first dice\n" << said();
  std::this_thread::sleep_for(1500ms);
  keepScreen("creation");
  display_->MoveTo(640, 360);
  // Places of the screen as the window at the top left of the display shows it.
  display_->Type("Lucia");     // the name field has the keyboard
  display_->MoveTo(1034, 85);  // every free skill point to the first skill
  for (int i = 0; i < 10; ++i) display_->Click(1);
  display_->MoveTo(534, 658);  // "Crear"
  display_->Click(1);
  std::this_thread::sleep_for(500ms);
  keepScreen("create-pressed");
  ASSERT_TRUE(server_->WaitFor<protocol::CreateCharacter>(1, 10s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::CreateCharacter>().front().Name, "Lucia");
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (server_->Where(standin::kFirstPlayer).Map == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server_->Where(standin::kFirstPlayer).Map, 1) << "in the world";
  std::this_thread::sleep_for(1500ms);
  keepScreen("created");
  display_->MoveTo(640, 360);
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text();
  EXPECT_EQ(result->Kind, "volver");
  EXPECT_EQ(result->Character, "Lucia");
  EXPECT_TRUE(result->Played);
  EXPECT_EQ(server_->Characters("ana"), (std::vector<std::string>{"Ana", "Lucia"}));
}

// Each kind of server window opens on the player's screen and Escape closes it, which the server
// hears as the window closed without a button.
TEST_F(PlayFromHandoff, ClosesEachKindOfServerWindow) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  std::this_thread::sleep_for(1500ms);
  display_->MoveTo(640, 360);
  const std::string_view kinds[] = {"craft", "trade", "guild", "forum", "stats", "gm", "text"};
  for (size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(kinds[i]);
    display_->Tap("Return");
    display_->Type("/ventana " + std::string(kinds[i]));
    display_->Tap("Return");
    ASSERT_TRUE(server_->WaitFor<protocol::Command>(i + 1, 10s)) << said();
    std::this_thread::sleep_for(700ms);
    keepScreen("window-" + std::string(kinds[i]));
    display_->Tap("Escape");
    ASSERT_TRUE(server_->WaitFor<protocol::WindowAction>(i + 1, 10s)) << said();
    const protocol::WindowAction closed = server_->ReceivedOf<protocol::WindowAction>().back();
    EXPECT_EQ(closed.Kind, i + 1);
    EXPECT_EQ(closed.Button, protocol::kNoButton);
    std::this_thread::sleep_for(300ms);
  }
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// A double click on the banker opens the bank, and Escape closes it again.
TEST_F(PlayFromHandoff, OpensTheBankAndClosesIt) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  std::this_thread::sleep_for(1500ms);
  // The banker stands two tiles west and three north of the start, which the view centres; the
  // game screen is drawn at 1.2 times its size from (160, 0) of the display.
  display_->MoveTo(414, 297);
  display_->Click(1);
  display_->Click(1);
  ASSERT_TRUE(server_->WaitFor<protocol::Action>(1, 10s)) << said();
  const protocol::Action used = server_->ReceivedOf<protocol::Action>().front();
  EXPECT_EQ(used.X, 56);
  EXPECT_EQ(used.Y, 42);
  std::this_thread::sleep_for(700ms);
  keepScreen("bank");
  display_->Tap("Escape");
  ASSERT_TRUE(server_->WaitFor<protocol::CloseShop>(1, 10s)) << said();
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// The merchant west of the start sells: her shop opens on a double click, and its buy button
// buys the good chosen.
TEST_F(PlayFromHandoff, BuysAtTheMerchantsShop) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  std::this_thread::sleep_for(1500ms);
  display_->MoveTo(640, 360);
  const uint32_t ana = standin::kFirstPlayer;
  const auto walk = [&](std::string_view key,
                        const std::function<bool(const standin::World::Standing&)>& there) {
    display_->Press(key);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!there(server_->Where(ana)) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    display_->Release(key);
    std::this_thread::sleep_for(400ms);
  };
  // A row down, past the slime on the road, and west until the merchant is in view.
  walk("Down", [](const auto& at) { return at.Y >= 46; });
  walk("Left", [](const auto& at) { return at.X <= 52; });
  const auto at = server_->Where(ana);
  // The merchant's tile, from the tile the view centres; the game screen is drawn at 1.2 times
  // its size from (160, 0) of the display, its view from (165, 163) in 38.4-pixel tiles.
  const int x = 165 + int((8 + 46 - at.X) * 38.4 + 19), y = 163 + int((6 + 42 - at.Y) * 38.4 + 19);
  display_->MoveTo(x, y);
  display_->Click(1);
  display_->Click(1);
  ASSERT_TRUE(server_->WaitFor<protocol::Action>(1, 10s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Action>().front().X, 46);
  std::this_thread::sleep_for(700ms);
  keepScreen("shop");
  display_->MoveTo(400, 212);  // the first good, then the buy button under the goods
  display_->Click(1);
  display_->MoveTo(423, 503);
  display_->Click(1);
  ASSERT_TRUE(server_->WaitFor<protocol::Buy>(1, 10s)) << said();
  const protocol::Buy bought = server_->ReceivedOf<protocol::Buy>().front();
  EXPECT_EQ(bought.Slot, 0);
  EXPECT_EQ(bought.Amount, 1u);
  std::this_thread::sleep_for(500ms);
  keepScreen("bought");
  display_->Tap("Escape");
  ASSERT_TRUE(server_->WaitFor<protocol::CloseShop>(1, 10s)) << said();
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// A spell from the panel's book, aimed at the slime beside the start: the server hears the cast
// at that tile.
TEST_F(PlayFromHandoff, CastsASpellFromTheBookAtACreature) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  std::this_thread::sleep_for(1500ms);
  // Places of the game screen, drawn at 1.2 times its size from (160, 0) of the display.
  const auto screenAt = [](double x, double y) { return std::pair{int(160 + x * 1.2), int(y * 1.2)}; };
  const auto click = [&](std::pair<int, int> at) {
    display_->MoveTo(at.first, at.second);
    display_->Click(1);
  };
  click(screenAt(717, 100));  // the spells tab
  click(screenAt(620, 131));  // the first spell of the book
  std::this_thread::sleep_for(300ms);
  keepScreen("spells");
  click(screenAt(606, 326));  // "Lanzar": the next click on the world aims it
  click({165 + int(10 * 38.4 + 19), 163 + int(6 * 38.4 + 19)});  // the slime, two tiles east
  ASSERT_TRUE(server_->WaitFor<protocol::Cast>(1, 10s)) << said();
  const protocol::Cast cast = server_->ReceivedOf<protocol::Cast>().front();
  EXPECT_EQ(cast.Slot, 0);
  EXPECT_EQ(cast.X, 60);
  EXPECT_EQ(cast.Y, 45);
  std::this_thread::sleep_for(500ms);
  keepScreen("cast");
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// The options window changes the player's preferences, which the game process keeps in the
// launcher's preferences file.
TEST_F(PlayFromHandoff, ChangesAnOptionIntoThePreferencesFile) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  std::this_thread::sleep_for(1500ms);
  display_->MoveTo(640, 360);
  display_->Tap("F5");
  std::this_thread::sleep_for(500ms);
  keepScreen("options");
  display_->MoveTo(467, 166);  // the music's box, ticked: music on
  display_->Click(1);
  const files::Path prefs = root() / "config" / "options.json";
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (files::Read(prefs).value_or("").find("\"muteMusic\": true") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  const std::string saved = files::Read(prefs).value_or("");
  EXPECT_NE(saved.find("\"muteMusic\": true"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"hideTips\": true"), std::string::npos) << "the rest of the file stays: " << saved;
  display_->Tap("Escape");
  std::this_thread::sleep_for(300ms);
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// A game master's typed command takes the character to another map at once. The scripts run in
// the game process here, as asked: no script host is started.
TEST_F(PlayFromHandoff, AGameMastersTeleportChangesTheMap) {
  serve({"ana"});  // the same world again, Ana's account now a game master's
  ASSERT_TRUE(server_);
  start(request("Ana"), {"--scripts-here"});
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(HostsScripts(child_->Pid()));
  display_->MoveTo(640, 360);
  display_->Tap("Return");
  display_->Type("/telep 3 50 12");
  display_->Tap("Return");
  ASSERT_TRUE(server_->WaitFor<protocol::Command>(1, 10s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Command>().front().Text, "telep 3 50 12");
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (server_->Where(standin::kFirstPlayer).Map != 3 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server_->Where(standin::kFirstPlayer).Map, 3);
  std::this_thread::sleep_for(500ms);
  keepScreen("teleported");
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// Every way the join or the play can fail ends the process with an "error" result whose message
// the launcher shows, and exit code 3.
TEST_F(PlayFromHandoff, AFailedJoinOrALostServerEndsWithAnErrorResult) {
  const struct {
    const char* name;
    std::function<void(PlayFromHandoff&, entry::Entrega&)> before;
    std::function<void(PlayFromHandoff&)> afterLogin;  // none: the join itself fails
    const char* message;
    bool played;
  } cases[] = {
      {"a proof over another certificate",
       [](PlayFromHandoff& t, entry::Entrega&) { t.server_->Faults().WrongProof = true; },
       {},
       "No se pudo conectar: ese servidor no es el que figura en el directorio",
       false},
      {"a key listed in upper case",
       [](PlayFromHandoff&, entry::Entrega& r) {
         for (char& c : r.Server.Key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       },
       {},
       "No se pudo conectar: ese servidor no es el que figura en el directorio",
       false},
      {"a ticket for another server",
       [](PlayFromHandoff& t, entry::Entrega& r) {
         r.Ticket = *identity::Issue(t.issuer_.Private, "ana", "Ana", "otro", t.server_->KeyFingerprint(),
                                     std::chrono::system_clock::now());
       },
       {},
       "Tu entrada a este servidor venció o no es para él: volvé a la lista y entrá de nuevo.",
       false},
      {"a character the account lacks",
       [](PlayFromHandoff&, entry::Entrega& r) { r.Character = "Borin"; },
       {},
       "Ese personaje no existe en este servidor.",
       false},
      {"the server gone while playing",
       {},
       [](PlayFromHandoff& t) { t.server_->Close(); },
       "Se perdió la conexión con el servidor.",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->Faults().WrongProof = false;
    const size_t logins = server_->ReceivedOf<protocol::Login>().size();
    entry::Entrega r = request("Ana");
    if (c.before) c.before(*this, r);
    start(r);
    if (c.afterLogin) {
      ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
      std::this_thread::sleep_for(1s);
      c.afterLogin(*this);
    }
    const auto [code, result] = ending();
    EXPECT_EQ(code, 3) << said();
    ASSERT_TRUE(result) << result.error().Text() << "\n" << said();
    EXPECT_EQ(result->Kind, "error");
    EXPECT_EQ(result->Message, c.message);
    EXPECT_EQ(result->Played, c.played);
    // A server that is not the listed one, or refuses the ticket, never hears of the character.
    if (c.message[0] == 'N' || c.message[0] == 'T') {
      EXPECT_EQ(server_->ReceivedOf<protocol::Login>().size(), logins);
    }
  }
}

// The server's goodbye ends the play quietly: back to the home screen. This player never
// trusted the server's scripts, so none of them starts.
TEST_F(PlayFromHandoff, TheServersGoodbyeGoesBackHome) {
  entry::Entrega r = request("Ana");
  r.Scripts.clear();
  start(r);
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(HostsScripts(child_->Pid())) << "scripts the player never trusted";
  ASSERT_TRUE(server_->Inject(protocol::Bye{}));
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text();
  EXPECT_EQ(result->Kind, "volver");
  EXPECT_EQ(result->Message, "");
  EXPECT_TRUE(result->Played);
}

// Escape while the join still waits on a server that never answers: the game process goes back
// home at once, played nothing, and leaves the waiting join behind.
TEST_F(PlayFromHandoff, EscapeWhileConnectingGoesBackHomeWithoutWaiting) {
  auto silent = net::ListenTcp("127.0.0.1:0");
  ASSERT_TRUE(silent) << silent.error().Text();
  std::vector<std::unique_ptr<net::Stream>> held;
  std::thread accepting([&] {
    for (auto stream = (*silent)->Accept(); stream; stream = (*silent)->Accept())
      held.push_back(std::move(*stream));
  });
  entry::Entrega r = request("Ana");
  r.Server.Address = (*silent)->Address();
  start(r);
  std::this_thread::sleep_for(1500ms);
  display_->MoveTo(640, 360);
  display_->Tap("Escape");
  const auto began = std::chrono::steady_clock::now();
  const auto [code, result] = ending();
  (*silent)->Close();
  accepting.join();
  EXPECT_LT(std::chrono::steady_clock::now() - began, 8s) << "the dial's own limit is 10 s";
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text() << "\n" << said();
  EXPECT_EQ(result->Kind, "volver");
  EXPECT_EQ(result->Message, "");
  EXPECT_FALSE(result->Played);
  EXPECT_NE(said().find("exit: 1 background jobs still running"), std::string::npos) << said();
}

}  // namespace
}  // namespace tarvik::e2e
