/*
 * Plays one game from a hand-off request to a written result and an exit code. PlayMain reads the
 * arguments and the request, opens the log and calls play, which sets up the window and the shell,
 * runs the loop and winds down the background jobs. The game itself is opened later, through a
 * callback given to the shell that combines openGame, the screens and the studio. Locals in play
 * are declared in dependency order, because the shell and its callbacks keep pointers and
 * references to the ones before it.
 */
#include "play_mode.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "creator/web/server.h"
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
#include "platform/os/secret.h"
#include "scripting/hostproc/host.h"
#include "studio_wiring.h"
#include "ui/app/app.h"
#include "ui/app/open_game.h"
#include "ui/enter/joiner.h"
#include "ui/entry/flags.h"
#include "ui/entry/handoff.h"
#include "ui/shell/engines.h"
#include "ui/shell/game_shell.h"
#include "wire/engineid/engineid.h"
#include "wire/transport/dial.h"

namespace tarvik::skarnclient {
namespace {

constexpr std::string_view kUsage = "usage: skarnclient play --entrega FILE [--scripts-here]";

class StandardOutput final : public files::Writer {
 public:
  Result<void> Write(std::span<const std::byte> bytes) override {
    // A short write and a failed flush both count as failure. The flush has to happen here because
    // PlayMain may end through _Exit, which need not write out buffered output.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
      return Fail("result: standard output refused the result");
    return {};
  }
};

// The game of the server as the library holds its install, opened for this process: the
// server's scripts in the script host unless they are to run here, their stores in the
// configuration folder, and the dialler that pins the server's certificate in the library.
Result<app::Opened> openGame(const shell::Server& server, const files::Path& configDir,
                             const install::Library& library, bool scriptsHere, audio::Context* sound,
                             app::ScreenFactories screens, app::WindowControl window,
                             std::shared_ptr<const font::Font> face, log::Logger& log) {
  const auto [installed, whole] = library.Server(server.ID);
  // The install is used only when the library reports it whole; otherwise opening stops before any
  // content is loaded.
  if (!whole) return Fail("the library holds no whole install for server {}", server.ID);
  TRY(base::Base base, base::Load(files::FromUtf8(installed.BaseDir)));
  std::vector<files::Path> mods;
  for (const std::string& dir : installed.ModDirs) mods.push_back(files::FromUtf8(dir));
  // The mods are passed in the order the install lists them, on top of the base, which is moved
  // away here and must not be used afterwards.
  TRY(const stack::Stack stack,
      stack::Open(std::move(base), mods).transform_error(Wrap("the content of " + installed.BaseDir)));
  // An empty Starter means no separate script host, so the scripts run in this process. The
  // dialler captures its own copy of the library, so it does not depend on the caller's reference
  // staying alive.
  const app::GameConfig config{
      .Sound = sound,
      .ScriptsDir = configDir / "scripts",
      .ScriptHost = scriptsHere ? exchange::Starter() : exchange::Starter(hostproc::Start),
      .Dial = [library](const std::string& address,
                        const std::string& key) { return PinnedDial(library, address, key); },
      .Text = std::move(face)};
  return app::OpenGame(config, stack, std::move(screens), std::move(window), log);
}

// The studio over the game connection, with the asset library looked for beside this program and
// the server's base as the library holds it, when whole.
studiomode::StudioOpener studioOpener(const install::Library& library, const shell::Server& server,
                                      const files::Path& configDir, log::Logger& log) {
  // Neither lookup is fatal here, unlike in openGame: an unknown program path becomes the bare
  // name, and an install that is not whole gives an empty base path. The log is captured by
  // reference and must outlive the opener.
  auto program = os::ExecutablePath();
  const auto [installed, whole] = library.Server(server.ID);
  return MakeStudioOpener(program ? files::FromUtf8(*program) : files::Path("skarnclient"),
                          whole ? files::FromUtf8(installed.BaseDir) : files::Path(),
                          {.Cache = library.Dir,
                           .Config = configDir,
                           .ID = server.ID,
                           .Address = server.Address,
                           .Name = server.Name},
                          [&log](std::string_view line) { log.Printf("{}", line); });
}

// The play from the request to the result; an error is the loop's (or the opening's) failure.
// Jobs still running at the end hold connections and point into the game: they are stopped and
// waited for a while; when they cannot be waited out, the shell is left standing under them and
// `stuck` tells the caller to leave without destructors.
Result<entry::PlayResult> play(const entry::Entrega& handed, bool scriptsHere, bool& stuck,
                               log::Logger& log) {
  // Declared first and so destroyed last: the callback in cfg.Open refers to it, and the shell
  // holding that callback goes before it.
  tasks::Crew crew;
  const install::Library library{.Dir = files::FromUtf8(handed.Dirs.Cache)};
  const files::Path configDir = files::FromUtf8(handed.Dirs.Config);
  TRY(const font::Typefaces faces, font::LoadBuiltin());
  std::optional<audio::Context> sound;
  if (!handed.Sound.Mute) sound.emplace();
  std::optional<os::SecretBox> box;
  // A box that cannot be opened does not stop the game: it is logged, and cfg.Box stays null.
  if (auto opened = os::SecretBox::Open({.keyFile = files::ToUtf8(configDir / "secret.key")})) {
    box.emplace(std::move(*opened));
  } else {
    log.Printf("preferences: {}: the session is not kept", opened.error().Text());
  }

  // A handed size counts only if both sides are at least 1. With 0 x 600, for example, the shell's
  // default size is used and the handed position is ignored too.
  const bool placed = handed.Window.Width >= 1 && handed.Window.Height >= 1;
  TRY(std::unique_ptr<gfx::Window> window,
      gfx::Window::Open({.Title = "Orvane Online",
                         .Width = placed ? text::SatCast<int>(handed.Window.Width) : shell::kScreen.Width,
                         .Height = placed ? text::SatCast<int>(handed.Window.Height) : shell::kScreen.Height,
                         .Resizable = true,
                         .Fullscreen = handed.Window.Fullscreen}));
  if (placed) window->SetPosition(text::SatCast<int>(handed.Window.X), text::SatCast<int>(handed.Window.Y));
  // The callbacks below borrow this pointer while window keeps ownership, so they must not be
  // called once the window is gone.
  gfx::Window* shown = window.get();
  const app::WindowControl control{
      .SetFullscreen = [shown](bool on) { shown->SetFullscreen(on); },
      .DeviceScale = [shown] { return shown->DeviceScale(); },
      .SetTicksPerSecond = [shown](int ticks) { shown->SetTicksPerSecond(ticks); },
      .SetTitle = [shown](const std::string& title) { shown->SetTitle(title); },
      .Size = [shown] { return shown->GetSize(); },
      .SetSize = [shown](int width, int height) { shown->SetSize(width, height); },
      .MonitorSize = [shown] { return shown->MonitorSize(); },
      .IsFullscreen = [shown] { return shown->Fullscreen(); },
      .IsMaximized = [shown] { return shown->Maximized(); }};

  shell::ShellConfig cfg;
  cfg.PrefsPath = files::ToUtf8(configDir / "options.json");
  cfg.Box = box ? &*box : nullptr;
  cfg.Visit = VisitorOf(library);
  // After a restart the server may need another engine build: a relaunch with that one.
  cfg.Moved = shell::Mover(engineid::Current(),
                           shell::Prober([library](const std::string& address, const std::string& key) {
                             // The probe dials through the same pins as the game connection, so
                             // both hold the server to one certificate.
                             return PinnedDial(library, address, key);
                           }),
                           &log);
  audio::Context* context = sound ? &*sound : nullptr;
  // The shell calls this when it opens a server's game, which may be long after this line. The
  // crew and the log are captured by reference and outlive the shell; the library, folder, face
  // and window control are copies. A null context means the sound is muted.
  cfg.Open = [&crew, &log, configDir, library, scriptsHere, context, control,
              face = faces.Text](const shell::Server& server) {
    return openGame(server, configDir, library, scriptsHere, context,
                    GameScreens(crew, face, studioOpener(library, server, configDir, log),
                                [](const std::string& url) { return web::Open(url); }),
                    control, face, log);
  };
  std::unique_ptr<shell::Shell> sh =
      shell::NewGameShell(std::move(cfg), handed, faces, log, shell::ControlOf(*window));
  sh->SetDeviceScale([shown] { return shown->DeviceScale(); });

  auto ran = window->Run(*sh, {.TicksPerSecond = 60});
  // Copied out before anything is closed, so the result stays usable even if the shell is
  // abandoned below.
  entry::PlayResult outcome = sh->PlayOutcome();
  sh->CloseApp();
  // Both crews are told to stop before either is waited for, so the jobs of one wind down during
  // the wait for the other. Each wait has its own grace, so leaving can take up to twice
  // kExitGrace.
  crew.StopAll();
  sh->Crew().StopAll();
  const size_t left = crew.WaitIdle(tasks::kExitGrace) + sh->Crew().WaitIdle(tasks::kExitGrace);
  if (left > 0) {
    log.Printf("exit: {} background jobs still running", left);
    stuck = true;
    // Those jobs may still use the shell and its crew: it is never destroyed.
    [[maybe_unused]] const shell::Shell* abandoned = sh.release();
  }
  // The loop reports its normal end as the error kEnd, so only other errors are failures. The test
  // comes after the wind-down so that a failed loop also has its jobs stopped and stuck set.
  if (!ran && !ran.error().Is(gfx::kEnd)) return Fail(ran.error());
  return outcome;
}

}  // namespace

Result<std::unique_ptr<transport::Conn>> PinnedDial(const install::Library& library, std::string_view address,
                                                    std::string_view key) {
  const transport::PinFile pins{library.Pins()};
  // Keyless servers are pinned by address; under the other branch they would all share the bare
  // name "key:". With the key "k1" the pin is named "key:k1", so it still applies when the
  // server's address changes.
  if (key.empty()) return transport::Dial(address, pins);
  return transport::DialAs(address, "key:" + std::string(key), pins);
}

Result<PlayArgs> ReadPlayArgs(std::span<const std::string> args) {
  PlayArgs read;
  // The flags point into read, so parsing fills its fields directly.
  const entry::Flag flags[] = {
      {"entrega", &read.Entrega, "the entrega the launcher hands the game"},
      {"scripts-here", &read.ScriptsHere, "run the server's client scripts in this process"},
  };
  TRY(const entry::ParsedFlags parsed, entry::ParseFlags(flags, args));
  // "--entrega f extra" leaves "extra" in Rest and gets the usage line, as does a missing or empty
  // request path.
  if (read.Entrega.empty() || !parsed.Rest.empty()) return Fail("{}", kUsage);
  return read;
}

int PlayMain(std::span<const std::string> args, log::Logger& log) {
  auto read = ReadPlayArgs(args);
  if (!read) {
    // Until the request is read there is no log file and nobody to address a result to, so these
    // two failures go to standard error.
    std::fprintf(stderr, "%s\n", read.error().Text().c_str());
    return 1;
  }
  auto handed = entry::ReadEntrega(files::FromUtf8(read->Entrega));
  if (!handed) {
    std::fprintf(stderr, "%s\n", handed.error().Text().c_str());
    return 1;
  }
  // Opened only now because the folder of the log comes from the request.
  log::LogFile logFile = log::LogFile::Open(log, files::FromUtf8(handed->Dirs.Config) / "game.log");
  log.Printf("skarnclient {} play: the game of {} ({})", RunningVersion(), handed->Server.Name,
             handed->Server.Address);

  StandardOutput out;
  bool stuck = false;
  auto played = play(*handed, read->ScriptsHere, stuck, log);
  int code = 0;
  if (!played) {
    // A failed play still owes the launcher a result, so one of the error kind is written. Whether
    // that write succeeds is ignored, and the code is 3 either way; a play that ended well but
    // whose result cannot be written gives 1.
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
  // Closed by hand because _Exit below runs no destructors. The stuck flag is honoured after a
  // failed play as well, since play sets it before returning its error.
  logFile.Close();
  // quick_exit with no handlers registered; MinGW has no quick_exit.
  if (stuck) std::_Exit(code);
  return code;
}

}  // namespace tarvik::skarnclient
