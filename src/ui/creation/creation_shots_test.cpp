// The character creation screen drawn by the real interface kit over the sample world, for the
// sample base's creation layout and the built-in one at the drawing scales 1, 1.5 and 2, after the
// server's welcome and first roll. With TARVIK_WINDOW_SHOTS naming a folder, each frame is written
// there as a PNG to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/scratch.h"
#include "foundation/files/stream.h"
#include "foundation/tasks/crew.h"
#include "model/uilayout/keys.h"
#include "model/uilayout/layout.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "platform/image/codec.h"
#include "platform/net/pipe.h"
#include "support/sample_game.h"
#include "ui/app/open_game.h"
#include "ui/creation/screen.h"

namespace tarvik::creation {
namespace {

struct Shot {
  bool Sample;  // the sample base's layout, else the built-in one
  double Scale;
};

// Gives names like "sample_x15" for scale 1.5: the scale times ten, rounded, keeps the dot out,
// since gtest accepts only letters, digits and underscores in parameter names. The PNG files use
// the same name.
std::string NameOf(const Shot& s) {
  return std::string(s.Sample ? "sample" : "builtin") + "_x" +
         std::to_string(static_cast<int>(std::lround(s.Scale * 10)));
}

class CreationShots : public gfx::testing::GfxTest, public ::testing::WithParamInterface<Shot> {
 protected:
  // Declaration order matters: folder is initialised from scratch, and log is built over wall and
  // console, so both are made before it and destroyed after it.
  files::ScratchFolder scratch{"creation"};
  files::Path folder = scratch.Root();
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};
};

// The creation screen over a server that welcomes with the sample's lists and rolls the dice.
TEST_P(CreationShots, TheScreenDrawsItsChoices) {
  const Shot shot = GetParam();
  auto opened = testsupport::OpenSampleGame(folder, log);
  ASSERT_TRUE(opened.has_value()) << opened.error().Text();
  app::App& app = *opened->App;
  if (!shot.Sample) {
    ASSERT_TRUE(app.UseInterface(uilayout::BuiltinLayout(), uilayout::BuiltinKeys()));
  }

  // The link under test gets client, and the thread below plays the server on the other end.
  auto [client, end] = net::Pipe();
  // Shared because the thread holds its own copy while the test body keeps one to close the
  // connection with.
  std::shared_ptr<transport::Conn> server = transport::NewConn(std::move(end));
  std::thread serving([server] {
    for (;;) {
      auto m = server->Receive();
      // Closing the connection makes Receive fail, and that is how the thread ends before the
      // join.
      if (!m) return;
      bool sent = true;
      if (m->Is<protocol::Hello>()) {
        protocol::Welcome welcome;
        welcome.Schema = {.Classes = {"Guerrero", "Mago", "Clérigo"},
                          .Races = {"Humano", "Elfo", "Enano"},
                          .Genders = {"Hombre", "Mujer"},
                          .Homes = {"Ferrow", "Costa Gris"},
                          .Skills = {"Magia", "Combate con armas", "Tácticas", "Defensa con escudos",
                                     "Arquería", "Meditar", "Tala", "Pesca", "Minería", "Herrería",
                                     "Carpintería", "Comercio", "Navegación", "Supervivencia"},
                          .SkillPoints = 10};
        sent = bool(server->Send({welcome}));
      } else if (const auto* ping = m->As<protocol::Ping>()) {
        sent = bool(server->Send({protocol::Pong{.Seq = ping->Seq}}));
      } else if (m->Is<protocol::RollDice>()) {
        sent = bool(server->Send({protocol::Dice{
            .Strength = 17, .Agility = 15, .Intelligence = 12, .Charisma = 9, .Constitution = 18}}));
      }
      if (!sent) return;
    }
  });
  // Declared outside the block so that it outlives the host and the screen, which are given a
  // pointer to it.
  tasks::Crew crew;
  {
    auto link = clientcore::Link::Greet(transport::NewConn(std::move(client)), {"ferrow", "hash"},
                                        {.AwaitLimit = 5 * clock::kSecond, .PingEvery = clock::kSecond});
    ASSERT_TRUE(link) << link.error().Text();
    const auto& logical = app.Layout().Screen;
    const int width = static_cast<int>(logical.Width), height = static_cast<int>(logical.Height);
    // The size asked for is the logical size times the scale, rounded: 800 logical pixels at 1.5
    // ask for 1200. The picture below takes the size that Layout gives back.
    const gfx::Size fitted = app.Layout(static_cast<int>(std::lround(width * shot.Scale)),
                                        static_cast<int>(std::lround(height * shot.Scale)));
    const widgets::Sans sans = app.Assets().Text;
    // The kit and the drawing are the application's own, while ReadGUI reports no events, so
    // nothing is pressed; a call to DrawFailure fails the test.
    Host host{
        .StartKit =
            [&app](const uilayout::Create& layout) {
              app::KitScreen kit = app.StartCore(layout, std::string(kScreenName));
              // The failure text is copied before Release, because the braces below run in order
              // and would otherwise read it after the engine has been handed over.
              std::string failure = kit.Failure();
              return KitStart{.Engine = kit.Release(), .Failure = std::move(failure)};
            },
        .DrawGUI = [&app](const render::Canvas& canvas, const std::vector<dmgui::Draw>& list,
                          int64_t tick) { app.DrawGUI(canvas, list, tick, nullptr); },
        .DrawFailure = [](const render::Canvas&,
                          std::string_view text) { ADD_FAILURE() << "not running: " << text; },
        .ReadGUI = [](const gfx::Input&) { return std::vector<dmgui::InputEvent>{}; },
        .NewGame =
            [](const protocol::Welcome&) {
              return std::make_unique<clientcore::Game>(clientcore::GameContent{});
            },
        .Schema = std::make_shared<const schema::Schema>(app.Assets().Schema),
        .Measure = RegularMeasure(sans),
        .WindowSize = [&app] { return app.Outer(); },
        .Crew = &crew,
    };
    auto screen = NewCreateScreen(app, std::move(*link), std::move(host));
    screen->Roll();
    // At most 2000 ticks with a millisecond's sleep after each, so the server thread has at least
    // two seconds to answer. Both conditions are waited for, because a roll may be over without
    // dice having come.
    for (int i = 0; i < 2000 && (screen->Rolling() || !screen->State().Dice); ++i) {
      ASSERT_TRUE(screen->Update({}));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // More ticks after the dice arrive, so that the interface has run with them in its state
    // before it is checked and drawn.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(screen->Update({}));
    ASSERT_TRUE(screen->Interface().Running()) << screen->Interface().Failed();
    const CreationState state = screen->State();
    ASSERT_TRUE(state.Selectors.has_value());
    // Class, Race, Gender and Home: neither layout may hide one.
    EXPECT_EQ(state.Selectors->size(), 4u);
    EXPECT_TRUE(state.Dice.has_value());
    ASSERT_FALSE(screen->Interface().GUI.empty());

    auto binding = window_->Bind();
    gfx::Image image = gfx::Image::New(fitted.Width, fitted.Height);
    gfx::Clear(image);
    screen->Draw(render::Canvas::Screen(image, app.Scale()));
    if (const char* out = std::getenv("TARVIK_WINDOW_SHOTS")) {
      ASSERT_TRUE(
          image::WritePng(files::Path(out) / (NameOf(shot) + "_creation.png"), gfx::ReadPixels(image)));
    }
    // Closes the client's side while the application, the crew and the server are still there for
    // it.
    screen->Close();
  }
  // Wakes the thread out of Receive; joining before this could wait forever.
  server->Close();
  serving.join();
  crew.StopAll();
  crew.WaitIdle(5 * clock::kSecond);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CreationShots,
                         ::testing::Values(Shot{true, 1}, Shot{true, 1.5}, Shot{true, 2}, Shot{false, 1},
                                           Shot{false, 1.5}, Shot{false, 2}),
                         [](const ::testing::TestParamInfo<Shot>& info) { return NameOf(info.param); });

}  // namespace
}  // namespace tarvik::creation
