#include "play_mode.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/log/log_file.h"
#include "foundation/tasks/crew.h"
#include "game_screens.h"
#include "launcher.h"
#include "model/base/base.h"
#include "model/scriptpkg/package.h"
#include "model/stack/compose.h"
#include "model/stack/stack.h"
#include "platform/font/builtin.h"
#include "platform/gfx/window.h"
#include "platform/os/folders.h"
#include "scripting/hostproc/host.h"
#include "studio_wiring.h"
#include "ui/app/app.h"
#include "ui/app/open_game.h"
#include "ui/enter/joiner.h"
#include "ui/entry/flags.h"
#include "ui/entry/handoff.h"
#include "wire/transport/dial.h"

namespace tarvik::skarnclient {
namespace {

constexpr std::string_view kUsage = "usage: skarnclient play --entrega FILE [--scripts-here]";

class StandardOutput final : public files::Writer {
 public:
  Result<void> Write(std::span<const std::byte> bytes) override {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
      return Fail("result: standard output refused the result");
    return {};
  }
};

// The game of the server as the library holds its install, opened for this process: the
// server's scripts in the script host unless they are to run here, their stores in the
// configuration folder, and the dialler that pins the server's certificate in the library.
Result<app::Opened> openGame(const entry::Entrega& handed, const install::Library& library, bool scriptsHere,
                             audio::Context* sound, app::ScreenFactories screens, app::WindowControl window,
                             log::Logger& log) {
  const auto [installed, whole] = library.Server(handed.Server.ID);
  if (!whole) return Fail("the library holds no whole install for server {}", handed.Server.ID);
  TRY(base::Base base, base::Load(files::FromUtf8(installed.BaseDir)));
  std::vector<files::Path> mods;
  for (const std::string& dir : installed.ModDirs) mods.push_back(files::FromUtf8(dir));
  TRY(const stack::Stack stack,
      stack::Open(std::move(base), mods).transform_error(Wrap("the content of " + installed.BaseDir)));
  const app::GameConfig config{
      .Sound = sound,
      .ScriptsDir = files::FromUtf8(handed.Dirs.Config) / "scripts",
      .ScriptHost = scriptsHere ? exchange::Starter() : exchange::Starter(hostproc::Start),
      .Dial = [library](const std::string& address, const std::string& key) {
        return PinnedDial(library, address, key);
      }};
  return app::OpenGame(config, stack, std::move(screens), std::move(window), log);
}

// The application readied for the handed server: its scripts known by the server's id, their
// store beside the game's, started only when the player trusted exactly these packages; the
// studio opened at start when asked; the handed sound.
void forServer(app::App& app, const entry::Entrega& handed) {
  const app::ScriptSet& scripts = app.Scripts();
  std::vector<exchange::Package> packages = scripts.Packages;
  const files::Path store = scripts.Store.empty()
                                ? files::Path()
                                : app::ServerStorePath(scripts.Store.parent_path(), handed.Server.ID);
  const bool trusted = handed.Scripts == scriptpkg::Hash(packages);
  app.UseScripts(std::move(packages), "server:" + handed.Server.ID, store);
  if (!scripts.Packages.empty() && !trusted) app.DeclineScripts();
  app.SetStudioAtStart(handed.Studio);
  // The sound as the launcher hands it, in force for this play and saved only with a later change.
  app.Adjust([&sound = handed.Sound](clientcore::Prefs& p) {
    p.MuteMusic = sound.MuteMusic;
    p.MuteSound = sound.MuteSounds;
    p.QuietMusic = entry::QuietOf(sound.Music);
    p.QuietSound = entry::QuietOf(sound.Sounds);
  });
}

// The studio over the game connection, with the asset library looked for beside this program.
studiomode::StudioOpener studioOpener() {
  auto program = os::ExecutablePath();
  return MakeStudioOpener(program ? files::FromUtf8(*program) : files::Path("skarnclient"));
}

// The window's game in the game process: the application, until a departure has been recorded
// as the play's result; the next tick then ends the loop without touching the application.
class GameProcess final : public gfx::Game {
 public:
  GameProcess(app::App& app, gfx::Window& window) : app_(app), window_(window) {}

  Result<> Update(const gfx::Input& input) override {
    if (result_) return Fail(gfx::End());
    return app_.Update(input);
  }
  void Draw(gfx::Image& screen) override { app_.Draw(screen); }
  gfx::Size Layout(int w, int h) override { return app_.Layout(w, h); }

  // How the session ended, as the launcher reads it; only the first departure counts.
  void Leave(const app::Departure& departure) {
    if (result_) return;
    entry::PlayResult result{.Character = app_.Played().empty() ? departure.Character : app_.Played(),
                             .Played = departure.FromGame};
    if (departure.Failed) {
      result.Kind = entry::kError;
      result.Message = departure.Message.empty() ? "Algo salió mal en el juego." : departure.Message;
    } else {
      result.Kind = entry::kVolver;
      result.Message = departure.Message;
    }
    const gfx::Point at = window_.Position();
    const gfx::Size size = window_.GetSize();
    result.Window = entry::HandedWindow{
        .X = at.X, .Y = at.Y, .Width = size.Width, .Height = size.Height, .Fullscreen = window_.Fullscreen()};
    result_ = std::move(result);
  }

  // The recorded result, or "salir" with the character played.
  entry::PlayResult Outcome() const {
    if (result_) return *result_;
    return {.Kind = std::string(entry::kSalir), .Character = app_.Played()};
  }

 private:
  app::App& app_;
  gfx::Window& window_;
  std::optional<entry::PlayResult> result_;
};

// The play from the request to the result; an error is the loop's (or the opening's) failure.
// Jobs still running at the end hold connections and point into the game: they are stopped and
// waited for a while; when they cannot be waited out, the application is left standing under
// them and `stuck` tells the caller to leave without destructors.
Result<entry::PlayResult> play(const entry::Entrega& handed, bool scriptsHere, bool& stuck,
                               log::Logger& log) {
  tasks::Crew crew;
  const install::Library library{.Dir = files::FromUtf8(handed.Dirs.Cache)};
  TRY(const font::Typefaces faces, font::LoadBuiltin());
  std::optional<audio::Context> sound;
  if (!handed.Sound.Mute) sound.emplace();

  std::unique_ptr<gfx::Window> window;
  app::WindowControl control{.SetFullscreen =
                                 [&window](bool on) {
                                   if (window) window->SetFullscreen(on);
                                 },
                             .DeviceScale = [&window] { return window ? window->DeviceScale() : 1.0; },
                             .SetTitle =
                                 [&window](std::string title) {
                                   if (window) window->SetTitle(title);
                                 },
                             .Size = [&window] { return window ? window->GetSize() : gfx::Size{}; },
                             .SetSize =
                                 [&window](int width, int height) {
                                   if (window) window->SetSize(width, height);
                                 },
                             .IsFullscreen = [&window] { return window && window->Fullscreen(); }};
  TRY(app::Opened opened, openGame(handed, library, scriptsHere, sound ? &*sound : nullptr,
                                   GameScreens(crew, faces.Text, studioOpener()), std::move(control), log));
  app::App& app = *opened.App;
  app.Assets().Text = faces.Text;  // the interface writes in the face carried inside the program

  const bool placed = handed.Window.Width >= 1 && handed.Window.Height >= 1;
  const uilayout::Layout& layout = app.Layout();
  TRY(window, gfx::Window::Open({.Title = "Orvane Online",
                                 .Width = placed ? text::SatCast<int>(handed.Window.Width)
                                                 : text::SatCast<int>(layout.Screen.Width),
                                 .Height = placed ? text::SatCast<int>(handed.Window.Height)
                                                  : text::SatCast<int>(layout.Screen.Height),
                                 .Resizable = true,
                                 .Fullscreen = handed.Window.Fullscreen}));
  if (placed) window->SetPosition(text::SatCast<int>(handed.Window.X), text::SatCast<int>(handed.Window.Y));
  app.UsePrefs(files::FromUtf8(handed.Dirs.Config) / "options.json", nullptr);
  forServer(app, handed);

  GameProcess process(app, *window);
  app.Start(
      enter::Joiner({.ID = handed.Server.ID, .Address = handed.Server.Address, .Key = handed.Server.Key},
                    opened.Greet, enter::HandedTicket(handed.Ticket)),
      [&process](app::Departure departure) { process.Leave(departure); }, handed.Character, handed.Create);
  auto ran = window->Run(process, {.TicksPerSecond = 60});
  app.Close();
  crew.StopAll();
  if (const size_t left = crew.WaitIdle(tasks::kExitGrace); left > 0) {
    log.Printf("exit: {} background jobs still running", left);
    stuck = true;
    (void)opened.App.release();
  }
  if (!ran && !ran.error().Is(gfx::kEnd)) return Fail(ran.error());
  return process.Outcome();
}

}  // namespace

Result<std::unique_ptr<transport::Conn>> PinnedDial(const install::Library& library, std::string_view address,
                                                    std::string_view key) {
  const transport::PinFile pins{library.Pins()};
  if (key.empty()) return transport::Dial(address, pins);
  return transport::DialAs(address, "key:" + std::string(key), pins);
}

Result<PlayArgs> ReadPlayArgs(std::span<const std::string> args) {
  PlayArgs read;
  const entry::Flag flags[] = {
      {"entrega", &read.Entrega, "the entrega the launcher hands the game"},
      {"scripts-here", &read.ScriptsHere, "run the server's client scripts in this process"},
  };
  TRY(const entry::ParsedFlags parsed, entry::ParseFlags(flags, args));
  if (read.Entrega.empty() || !parsed.Rest.empty()) return Fail("{}", kUsage);
  return read;
}

int PlayMain(std::span<const std::string> args, log::Logger& log) {
  auto read = ReadPlayArgs(args);
  if (!read) {
    std::fprintf(stderr, "%s\n", read.error().Text().c_str());
    return 1;
  }
  auto handed = entry::ReadEntrega(files::FromUtf8(read->Entrega));
  if (!handed) {
    std::fprintf(stderr, "%s\n", handed.error().Text().c_str());
    return 1;
  }
  log::LogFile logFile = log::LogFile::Open(log, files::FromUtf8(handed->Dirs.Config) / "game.log");
  log.Printf("skarnclient {} play: the game of {} ({})", RunningVersion(), handed->Server.Name,
             handed->Server.Address);

  StandardOutput out;
  bool stuck = false;
  auto played = play(*handed, read->ScriptsHere, stuck, log);
  int code = 0;
  if (!played) {
    log.Print(played.error().Text());
    (void)entry::EmitResult(out, *handed,
                            {.Kind = std::string(entry::kError),
                             .Message = "El juego se cerró por un error: " + played.error().Text()});
    code = 3;
  } else if (auto emitted = entry::EmitResult(out, *handed, *played); !emitted) {
    log.Printf("result: {}", emitted.error().Text());
    code = 1;
  } else {
    log.Printf("game: ends with {}", played->Kind);
    code = entry::ExitCode(played->Kind);
  }
  logFile.Close();
  if (stuck) std::quick_exit(code);
  return code;
}

}  // namespace tarvik::skarnclient
