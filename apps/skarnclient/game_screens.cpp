/*
 * Makes the three factories from which the application builds its in-game screens: entering the
 * world, playing, and creating a character. Each factory is a closure that holds the crew by
 * reference and its own copies of the face, the studio opener and the URL opener, where it needs
 * them. No screen is built here; the application calls a factory later and passes itself in. The
 * hooks given to character creation and the modes given to the play screen are put together only
 * at that moment, around that application.
 */
#include "game_screens.h"

#include <memory>
#include <utility>

#include "ui/creation/form.h"
#include "ui/creation/screen.h"
#include "ui/enter/enter.h"
#include "ui/enter/enter_screen.h"
#include "ui/painter/input.h"
#include "ui/play/play_screen.h"
#include "ui/spectator/spectator.h"
#include "ui/studio/mode.h"

namespace tarvik::skarnclient {
namespace {

// What character creation asks of the program, over the application that shows it.
creation::Host creationHost(app::App& app, tasks::Crew& crew, const widgets::Sans& sans) {
  creation::Host host;
  // The failure text is copied out before Release gives the engine away, so it is read while the
  // kit is still whole. Both go back in one value.
  host.StartKit = [&app](const uilayout::Create& layout) {
    app::KitScreen kit = app.StartCore(layout, std::string(creation::kScreenName));
    std::string failure = kit.Failure();
    return creation::KitStart{.Engine = kit.Release(), .Failure = std::move(failure)};
  };
  host.DrawGUI = [&app](const render::Canvas& canvas, const std::vector<dmgui::Draw>& list, int64_t tick) {
    app.DrawGUI(canvas, list, tick, nullptr);
  };
  host.DrawFailure = [sans](const render::Canvas& canvas, std::string_view text) {
    play::DrawFailureBox(canvas, sans, text);
  };
  // The reader sits behind a shared pointer so that it lives on from one call to the next, and a
  // copy of the hook goes on with the same reader instead of starting a fresh one.
  host.ReadGUI = [&app, reader = std::make_shared<painter::GuiInput>()](const gfx::Input& input) {
    return reader->Read(input, app.CursorAt(input.Cursor), false);
  };
  host.NewGame = [&app](const protocol::Welcome& welcome) { return enter::NewGame(app, welcome); };
  host.Enter = [](clientcore::Link& link, std::unique_ptr<clientcore::Game> game,
                  const protocol::CreateCharacter& creating) {
    return enter::Enter(link, std::move(game), creating);
  };
  // Creation gets a schema object of its own, copied from the application's assets when the host
  // is made.
  host.Schema = std::make_shared<const schema::Schema>(app.Assets().Schema);
  host.Measure = creation::RegularMeasure(sans);
  host.WindowSize = [&app] { return app.Outer(); };
  host.Crew = &crew;
  return host;
}

// Every play screen watches: a game master spectates live, and a playback attaches its recording.
// Every play screen has the studio too, which stays off until a game master opens it.
play::PlayModes playModes(app::App& app, tasks::Crew& crew, const studiomode::StudioOpener& studio,
                          const URLOpener& openURL) {
  // Taken into a local first because its two halves are moved out separately: the recording goes
  // to the spectator as it is, the notes by way of BotsOf.
  app::App::Watched watched = app.TakeWatched();
  play::PlayModes modes;
  modes.push_back(std::make_unique<spectator::Spectator>(spectator::Attached{
      .Recording = std::move(watched.Recording), .Bots = spectator::BotsOf(std::move(watched.Notes))}));
  modes.push_back(std::make_unique<studiomode::StudioPlayMode>(
      studiomode::Setup{.Opener = studio, .OpenURL = openURL, .Crew = &crew}));
  return modes;
}

}  // namespace

app::ScreenFactories GameScreens(tasks::Crew& crew, const widgets::Sans& sans,
                                 const studiomode::StudioOpener& studio, const URLOpener& openURL) {
  return {.Enter = [&crew, sans](app::App& app, std::string character,
                                 bool create) -> std::unique_ptr<app::Screen> {
            return std::make_unique<enter::EnterScreen>(app, crew, sans, std::move(character), create);
          },
          .Play = play::PlayScreens(
              [&crew, studio, openURL](app::App& app) { return playModes(app, crew, studio, openURL); }),
          .Create = [&crew, sans](app::App& app,
                                  std::unique_ptr<clientcore::Link> link) -> std::unique_ptr<app::Screen> {
            return creation::OpenCreateScreen(app, std::move(link), creationHost(app, crew, sans));
          }};
}

}  // namespace tarvik::skarnclient
