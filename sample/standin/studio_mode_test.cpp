// Studio mode's session against the stand-in over real TLS: the game master enters the world,
// switches the studio on with the chat command and off again, and the requests the stand-in
// sees, the console and the notices are checked; then the failures of a server without studio,
// of one that never answers and of a connection dropped mid-request, and an ending with
// requests in flight.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <fmt/format.h>

#include "creator/studio/request.h"
#include "foundation/clock/test_time.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "model/content/shared.h"
#include "sample/standin/base_testing.h"
#include "sample/standin/received_testing.h"
#include "sample/standin/scenery.h"
#include "sample/standin/standin.h"
#include "ui/studio/opening.h"
#include "ui/studio/panel.h"
#include "ui/studio/studio.h"
#include "wire/identity/identity.h"
#include "wire/transport/dial.h"

namespace tarvik::standin {
namespace {

using namespace std::chrono_literals;
using studiomode::Studio;

class StudioModeTest : public files::TestFolder {
 protected:
  void start(bool studio = true, bool master = true) {
    std::filesystem::copy(SampleBaseFolder(), root() / "base", std::filesystem::copy_options::recursive);
    auto world = LoadBaseWorld(SampleBaseFolder(), 1);
    ASSERT_TRUE(world) << world.error().Text();
    auto shared = content::LoadShared(SampleBaseFolder());
    ASSERT_TRUE(shared) << shared.error().Text();
    for (auto& [number, grid] : shared->Content.Maps)
      content_.Maps[number] = std::make_shared<const grid::Grid>(std::move(grid));
    Options options;
    options.Folder = root() / "server";
    options.Issuer = issuer_.Public;
    options.ServerID = "ferrow";
    options.Schema = world->Schema;
    options.Start = world->Start;
    options.Scenery = world->Scenery;
    options.Content = {.Base = "ferrow", .Hash = "sample"};
    options.Accounts = {{"gm", {"Gm"}}};
    if (master) options.GameMasters = {"gm"};
    options.Studio = studio;
    options.Editing = {.Base = root() / "base", .State = root() / "state", .Published = SampleBaseFolder()};
    auto server = Server::Start(std::move(options), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);

    auto conn = transport::Dial(server_->Address(), transport::PinFile{.Path = root() / "pins"});
    ASSERT_TRUE(conn) << conn.error().Text();
    auto link = clientcore::Link::Greet(std::move(*conn), {.Base = "ferrow", .Hash = "sample"});
    ASSERT_TRUE(link) << link.error().Text();
    link_ = std::move(*link);
    const auto issued =
        std::chrono::system_clock::time_point(std::chrono::nanoseconds(wall_.Now().UnixNanos));
    auto ticket =
        identity::Issue(issuer_.Private, "gm", "Nombre", "ferrow", server_->KeyFingerprint(), issued);
    ASSERT_TRUE(link_->Authenticate(*ticket));
    game_ = std::make_unique<clientcore::Game>(content_);
    game_->Use(link_->Welcome().Schema);
    auto entered = link_->Enter(protocol::Login{.Name = "Gm"}, *game_);
    ASSERT_TRUE(entered) << entered.error().Text();
    studio_ = std::make_unique<Studio>(studiomode::Setup{
        .Opener = [this](clientcore::Link& link,
                         const tasks::StopToken& stop) -> Result<std::shared_ptr<studiomode::StudioSession>> {
          TRY(studiomode::Opened opened, studiomode::OpenSession(link, clock_, stop));
          return opened.Session;
        },
        .Clock = &clock_});
    studio_->Bind(*game_, link_.get());
  }

  // Runs the frame loop's part until `done` holds; false after ten seconds (the build's test limit).
  bool until(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + clock::TestLimit(10s);
    while (std::chrono::steady_clock::now() < limit) {
      link_->Drain(*game_);
      studio_->Bind(*game_, link_.get());
      studio_->Settle();
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

  // The editor requests the stand-in received, as their ops in order.
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const studio::Request& request : StudioRequests(*server_)) out.push_back(request.Op);
    return out;
  }

  bool said(std::string_view text, clientcore::Tone tone) const {
    for (const auto& line : game_->Console.Lines())
      if (line.Text == text && line.Tone == tone) return true;
    return false;
  }

  void on() {
    ASSERT_TRUE(studio_->Line("/STUDIO"));
    ASSERT_TRUE(until([&] { return studio_->On(); })) << studio_->Notice();
    ASSERT_TRUE(until([&] { return ops().size() >= 7; }));
  }

  // A file put in the draft as the assistant's mirror would; back once it is written.
  void draftFile(std::string path, std::string content) {
    const studio::Request write{.Op = "write", .Path = std::move(path), .Content = std::move(content)};
    bool written = false;
    studio_->Later([this, write, &written](const tasks::StopToken& stop) -> Studio::Done {
      auto r = studio_->Call(stop, 10 * clock::kSecond, write);
      return [ok = r.has_value(), text = r ? "" : r.error().Text(), &written](Studio&) {
        EXPECT_TRUE(ok) << text;
        written = true;
      };
    });
    ASSERT_TRUE(until([&] { return written; }));
  }

  clock::SystemWall wall_;
  clock::ManualMonotonic clock_{1};
  crypto::KeyPair issuer_ = *crypto::GenerateKeyPair();
  clientcore::GameContent content_;
  std::unique_ptr<Server> server_;
  std::unique_ptr<clientcore::Link> link_;
  std::unique_ptr<clientcore::Game> game_;
  std::unique_ptr<Studio> studio_;
};

TEST_F(StudioModeTest, EntersAndLeavesInTheirOrder) {
  start();
  ASSERT_TRUE(studio_->Line("/studio"));
  EXPECT_TRUE(studio_->Opening());
  EXPECT_TRUE(said("Studio: preguntándole al servidor…", clientcore::Tone::Script));
  // A second press while it opens only says so.
  ASSERT_TRUE(studio_->Line("/studio"));
  EXPECT_TRUE(said("Studio: abriendo…", clientcore::Tone::Script));
  ASSERT_TRUE(until([&] { return studio_->On(); }));
  // The opener's greeting, then entering's own order, then the draft read.
  ASSERT_TRUE(until([&] { return ops().size() >= 7; }));
  EXPECT_EQ(ops(),
            (std::vector<std::string>{"hello", "hello", "enter", "companion", "say", "draft", "history"}));
  EXPECT_EQ(game_->Console.QuietTalk, "Diradi 1");
  EXPECT_TRUE(said("Diradi 1: " + std::string(studiomode::kGreeting), clientcore::Tone::Studio));
  EXPECT_EQ(studio_->Notice(), "Estás en el borrador: lo que cambies lo ven solo los GM en Modo Estudio.");
  EXPECT_FALSE(studio_->NoticeBad());
  EXPECT_TRUE(studio_->Draft());
  EXPECT_EQ(studio_->Title(), "standin");
  // The companion stands in the world beside the game master, and its greeting reaches the chat.
  ASSERT_TRUE(until([&] {
    for (const auto& [id, actor] : game_->Actors.All())
      if (actor.Name == "Diradi 1") return true;
    return false;
  }));

  ASSERT_TRUE(studio_->Line("/studio"));
  EXPECT_FALSE(studio_->On());
  EXPECT_TRUE(game_->Console.QuietTalk.empty());
  EXPECT_TRUE(said("Studio: cerrado. /studio lo abre de nuevo.", clientcore::Tone::Script));
  ASSERT_TRUE(until([&] { return !studio_->Opening() && ops().size() >= 9; }));
  const std::vector<std::string> seen = ops();
  EXPECT_EQ(std::vector<std::string>(seen.begin() + 7, seen.end()),
            (std::vector<std::string>{"companion", "exit"}));

  // Entering again asks no opener: hello comes first again.
  ASSERT_TRUE(studio_->Line("/studio"));
  ASSERT_TRUE(until([&] { return studio_->On(); }));
  ASSERT_TRUE(until([&] { return ops().size() >= 10; }));
  const std::vector<std::string> again = ops();
  EXPECT_EQ(again[9], "hello");
  EXPECT_EQ(std::count(again.begin(), again.end(), "hello"), 3);
}

TEST_F(StudioModeTest, CommandsAndAddressedLinesWithoutAnAssistant) {
  start();
  EXPECT_FALSE(studio_->Line("/studio algo"));
  EXPECT_FALSE(studio_->Line("/a1"));
  EXPECT_TRUE(studio_->Line("/agente subí el oro"));
  EXPECT_TRUE(said("Studio: abrilo primero con /studio.", clientcore::Tone::Script));
  EXPECT_FALSE(studio_->Line("agente, hola"));  // off: an ordinary chat line
  on();
  EXPECT_TRUE(studio_->Line("agente, hola"));
  EXPECT_EQ(studio_->Notice(), "Este cliente no tiene agente.");
  EXPECT_TRUE(studio_->NoticeBad());
  EXPECT_TRUE(studio_->Line("/studio WEB"));
  EXPECT_EQ(studio_->Notice(), "Abrí el Modo Estudio primero con /studio.");
}

TEST_F(StudioModeTest, FailuresOfTheServerGiveTheirTexts) {
  struct Case {
    const char* name;
    bool studio, master;
    std::function<void(Server&)> fault;
    clock::Nanos wait;  // how far the clock moves once the greeting is out
    std::string line;
  };
  const Case cases[] = {
      {"without studio",
       false,
       true,
       {},
       0,
       "Studio: este servidor no te deja usar Studio: hace falta ser GM y que el servidor tenga Studio "
       "prendido "
       "(--studio)"},
      {"not a game master",
       true,
       false,
       {},
       0,
       "Studio: este servidor no te deja usar Studio: hace falta ser GM y que el servidor tenga Studio "
       "prendido "
       "(--studio)"},
      {"never answers", true, true, [](Server& s) { s.Studio().Silent = true; }, 11 * clock::kSecond,
       "Studio: el servidor no contestó: puede ser de una versión sin Studio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* made : {"base", "state", "server", "pins"}) std::filesystem::remove_all(root() / made);
    start(c.studio, c.master);
    if (c.fault) c.fault(*server_);
    ASSERT_TRUE(studio_->Line("/studio"));
    if (c.wait > 0) {
      ASSERT_TRUE(until([&] { return !ops().empty(); }));
      clock_.Advance(c.wait);
    }
    ASSERT_TRUE(until([&] { return !studio_->Opening(); }));
    EXPECT_FALSE(studio_->On());
    EXPECT_FALSE(studio_->HasSession());
    EXPECT_TRUE(said(c.line, clientcore::Tone::Script)) << game_->Console.Lines().back().Text;
    studio_->Close();
    studio_.reset();
    link_.reset();
    server_.reset();
  }
}

TEST_F(StudioModeTest, ADroppedConnectionFailsTheRequestInFlight) {
  start();
  on();
  server_->Studio().Hangup = true;
  studio_->Undo(1);
  ASSERT_TRUE(until([&] { return ops().size() >= 8; }));
  clock_.Advance(31 * clock::kSecond);
  ASSERT_TRUE(until([&] { return !studio_->Notice().starts_with("Estás"); }));
  EXPECT_EQ(studio_->Notice(), "No se deshizo: el servidor no contestó a tiempo");
  EXPECT_TRUE(studio_->NoticeBad());
}

TEST_F(StudioModeTest, EndingWithRequestsInFlightEndsEveryStep) {
  start();
  on();
  server_->Studio().Silent = true;
  studio_->Refresh();
  studio_->Publish();
  studio_->Discard();
  studio_->Discard();
  studio_->Undo(3);
  ASSERT_TRUE(until([&] { return ops().size() >= 8; }));
  const auto before = std::chrono::steady_clock::now();
  studio_->Close();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_FALSE(studio_->On());
  // Nothing runs or starts after the end, and toggling does nothing.
  studio_->Refresh();
  studio_->Toggle();
  EXPECT_FALSE(studio_->Opening());
}

TEST_F(StudioModeTest, DraftUndoPublishAndDiscard) {
  start();
  on();
  draftFile("text/es/studio.txt", "hola\n");
  studio_->Refresh();
  ASSERT_TRUE(until([&] { return studio_->Drafted().size() == 1 && !studio_->History().empty(); }));
  EXPECT_EQ(studio_->Drafted()[0].Path, "text/es/studio.txt");
  EXPECT_EQ(studio_->Drafted()[0].Action, "create");
  const int64_t made = studio_->History().front().ID;

  studio_->Undo(made);
  ASSERT_TRUE(until([&] { return studio_->Notice() == "Deshecho."; }));
  ASSERT_TRUE(until([&] { return studio_->Drafted().empty() && studio_->History().size() == 2; }));
  // Newest first; the panel marks the undone entry and the undoing one.
  EXPECT_EQ(studio_->History()[0].Action, "revert");
  EXPECT_EQ(studio_->History()[0].Reverts, made);
  studiomode::Panel panel(*studio_);
  studio_->Tab = "cambios";  // the history goes in the state only with the tab that lists it
  const auto state = panel.State({800, 0, 380, 600}, "F9", false);
  ASSERT_EQ(state.History.size(), 2u);
  EXPECT_TRUE(state.History[0].Revert);
  EXPECT_FALSE(state.History[0].Undone);
  EXPECT_TRUE(state.History[1].Undone);
  EXPECT_EQ(state.History[1].Label, "Textos: es/studio.txt");
  EXPECT_EQ(state.History[1].When.size(), 5u);
  // There is no redo: the undoing change is not undone in turn.
  studio_->Undo(studio_->History()[0].ID);
  ASSERT_TRUE(until([&] { return studio_->Notice().starts_with("No se deshizo"); }));
  EXPECT_EQ(studio_->Notice(), fmt::format("No se deshizo: el cambio {} ya deshace otro: no se deshace",
                                           studio_->History()[0].ID));

  // Discard takes two presses; the first sends nothing.
  draftFile("text/es/studio.txt", "otra\n");
  studio_->Refresh();
  ASSERT_TRUE(until([&] { return studio_->Drafted().size() == 1; }));
  const size_t sent = ops().size();
  studio_->Discard();
  EXPECT_EQ(studio_->Confirm(), "discard");
  ASSERT_TRUE(until([&] { return true; }));
  EXPECT_EQ(ops().size(), sent);
  studio_->Discard();
  ASSERT_TRUE(until([&] { return studio_->Notice() == "Descartado: el borrador es el juego de nuevo."; }));
  ASSERT_TRUE(until([&] { return studio_->Drafted().empty(); }));

  // Published: the file reaches the base.
  draftFile("text/es/studio.txt", "publicado\n");
  ASSERT_TRUE(
      until([&] { return files::Read(root() / "state" / "pending" / "text/es/studio.txt").has_value(); }));
  studio_->Publish();
  ASSERT_TRUE(until([&] { return studio_->Notice().starts_with("Publicado"); }));
  EXPECT_TRUE(studio_->Notice().starts_with(
      "Publicado: 1 archivo. Lo que se descarga (mapas, gráficos, interfaz) les "
      "llega cuando el servidor reinicie. Versión guardada: "))
      << studio_->Notice();
  EXPECT_EQ(*files::Read(root() / "base" / "text/es/studio.txt"), "publicado\n");
}

TEST_F(StudioModeTest, AnArmedDiscardIsForgottenAfterFiveSeconds) {
  start();
  on();
  studio_->Discard();
  clock_.Advance(studiomode::kConfirmFor + 1);
  ASSERT_TRUE(until([&] { return studio_->Confirm().empty(); }));
  // Any other press of the panel forgets it too.
  studiomode::Panel panel(*studio_);
  studio_->Discard();
  panel.Press("studio:scroll:2");
  EXPECT_TRUE(studio_->Confirm().empty());
}

}  // namespace
}  // namespace tarvik::standin
