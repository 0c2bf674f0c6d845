/*
 * Runs the program from its arguments to its exit code. RunLauncher reads the options, opens the
 * log file and calls run, which picks one of three things to show: a recording, an offline walk or
 * the launcher's shell. Whichever it is becomes a single game object driven by the window's loop,
 * wrapped in a capture when a screenshot was asked for. The shell's settings come from configure,
 * which also fills Services; the settings point into Services, so the shell must be destroyed
 * first. After the loop, run takes everything down in a fixed order and only then restarts into an
 * update.
 */
#include "launcher.h"
#include "local_games.h"

#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>

#include "foundation/buildinfo/buildinfo.h"
#include "foundation/log/log_file.h"
#include "foundation/tasks/crew.h"
#include "foundation/tasks/job.h"
#include "online/engines/store.h"
#include "online/importing/importing.h"
#include "online/install/library.h"
#include "online/resource/mirror.h"
#include "platform/font/builtin.h"
#include "platform/gfx/window.h"
#include "platform/os/process.h"
#include "platform/os/secret.h"
#include "platform/os/system_name.h"
#include "play_mode.h"
#include "scripting/clientscript/game.h"
#include "ui/entry/config.h"
#include "ui/launcherkit/scenery.h"
#include "ui/play/tips.h"
#include "ui/screen/capture.h"
#include "ui/shell/engines.h"
#include "ui/shell/keeper.h"
#include "ui/shell/launch.h"
#include "ui/shell/shell.h"
#include "ui/shell/updating.h"
#include "ui/shell/visit.h"
#include "ui/viewer/walk.h"
#include "watch.h"
#include "wire/engineid/engineid.h"

namespace tarvik::skarnclient {
namespace {

namespace bi = buildinfo;

// Empty for a build with no revision or with local changes, where RunningVersion gives a word to
// show instead. This one goes to the updater, which must not take such a word for a revision.
std::string ownRevision() {
  if (bi::Revision().empty() || bi::Modified()) return "";
  return std::string(bi::Revision());
}

// Everything the launcher's shell is built over; it outlives the shell.
struct Services {
  // Members are destroyed from last to first, so the jobs and the crew go before the games, the
  // updater and the keeper. The trim job reaches the keeper through a plain pointer.
  install::Library library;
  idclient::Client id;
  std::optional<os::SecretBox> box;
  std::unique_ptr<shell::CacheKeeper> keeper;
  std::unique_ptr<shell::SelfUpdate> updater;
  std::shared_ptr<LocalGamesAdapter> games;
  tasks::Crew crew;  // start-up's own jobs: the first trim and the leftovers of an update
  std::vector<tasks::Job<bool>> jobs;
};

// With the error code form, absolute gives an empty path when it fails. The folder is then used as
// it was written, so a failure here is never an error of start-up.
Result<install::Library> libraryOf(const entry::LauncherOptions& o) {
  if (o.Library.empty()) return install::Default();
  std::error_code ignored;
  const files::Path dir = std::filesystem::absolute(files::FromUtf8(o.Library), ignored);
  return install::Library{.Dir = dir.empty() ? files::FromUtf8(o.Library) : dir};
}

// Fills the services as it goes and returns settings that hold plain pointers into them: the box,
// the keeper and the updater. The services must therefore stay where they are for as long as the
// settings or a shell made from them exist.
Result<shell::ShellConfig> configure(const entry::LauncherOptions& o, const files::Path& exe, Services& s,
                                     log::Logger& log) {
  TRY(s.library, libraryOf(o));

  s.id.URL = o.Id;
  // Absolute: the key file and the game process's folders must not depend on where it starts.
  std::error_code ignored;
  // For preferences at "conf/options.json" and a start in /home/ana, this gives /home/ana/conf. If
  // the absolute path cannot be made, the folder is taken from the option as written, here "conf".
  files::Path prefsDir = std::filesystem::absolute(files::FromUtf8(o.Prefs), ignored).parent_path();
  if (prefsDir.empty()) prefsDir = files::FromUtf8(o.Prefs).parent_path();
  auto box = os::SecretBox::Open({.keyFile = files::ToUtf8(prefsDir / "secret.key")});
  if (box) {
    s.box.emplace(std::move(*box));
  } else {
    // A box that cannot be opened does not stop start-up: the pointer in the settings stays null
    // and the launcher goes on without it.
    log.Printf("preferences: {}: the session is not kept", box.error().Text());
  }

  shell::ShellConfig cfg;
  if (!o.Id.empty()) cfg.Dir = shell::DirectoryOf(s.id);
  cfg.PrefsPath = o.Prefs;
  cfg.Box = s.box ? &*s.box : nullptr;
  cfg.Originals = o.Originals;
  cfg.Tips = play::BuiltinTips();

  // The closures below keep copies of the library, since they are called long after this function
  // has returned.
  const install::Library library = s.library;
  const shell::DialFunction dial = [library](const std::string& address, const std::string& key) {
    return PinnedDial(library, address, key);
  };
  cfg.Visit = VisitorOf(library);
  // A screenshot run ends its settings here, with no cache keeper, no launching, no own games and
  // no updater. Those pointers in the services stay null, which is why run tests them before use.
  if (!o.Screenshot.empty()) return cfg;

  s.keeper = std::make_unique<shell::CacheKeeper>(library, prefsDir / "cache.json", &log);
  cfg.Cache = s.keeper.get();
  // The closures take the plain pointer because the services own the keeper. Moving the settings
  // into the shell does not touch it.
  shell::CacheKeeper* keeper = s.keeper.get();
  s.jobs.push_back(tasks::Job<bool>::Start(s.crew, [keeper](const tasks::StopToken&) -> Result<bool> {
    keeper->Trim();
    return true;
  }));

  shell::GameLauncher launcher{
      .Exe = files::ToUtf8(exe),
      .Dirs = {.Config = files::ToUtf8(prefsDir), .Cache = files::ToUtf8(library.Dir)},
      .Mute = o.Mute,
      .Played = [keeper](const std::string& server,
                         const std::string& engine) { keeper->Played(server, engine); },
      .Log = &log};
  // Must come before the launcher is copied into the closure below; an argument added later would
  // not reach the games it starts.
  if (o.ScriptsHere) launcher.Args.push_back("--scripts-here");
  cfg.Launch = [launcher](const shell::Context& c, const shell::Engine& e, entry::Entrega r) {
    return launcher.Launch(c, e, std::move(r));
  };
  cfg.Reach = shell::Reacher(dial);
  s.games = std::make_shared<LocalGamesAdapter>(prefsDir, library.Dir, LocalServer(o.LocalServer, exe), o.Id,
                                                exe, &log);
  cfg.Games = s.games;

  shell::EngineChooser chooser{.Own = engineid::Current(),
                               .Forced = o.Game,
                               .Probe = shell::Prober(dial),
                               .Keeper = keeper,
                               .Log = &log};
  // The store is set only in the middle case. A development build and an address that is not
  // accepted both leave it unset, and each says so in the log rather than failing.
  if (chooser.Own.Dev()) {
    log.Print("engine: a development build plays every server with itself");
  } else if (engines::Trusted(o.ArtifactsUrl)) {
    chooser.Store = engines::Store{.URL = o.ArtifactsUrl,
                                   .Dir = library.Engines(),
                                   .Platform = std::string(os::SystemName()),
                                   .Logf = [&log](std::string_view line) { log.Print(line); }};
  } else {
    log.Printf("engine: no trusted store of artifacts (\"{}\"): servers of other engines cannot be played",
               o.ArtifactsUrl);
  }
  // The chooser is copied into the closure here, so its store has to be settled by now.
  cfg.ChooseEngine = [chooser](const shell::Context& c, const shell::Server& server, const std::string& hint,
                               const tasks::ReportProgress& progress) {
    return chooser.Ready(c, server, hint, progress);
  };

  if (!o.NoUpdate) {
    // An unset variable and an empty one come to the same thing: both reach the updater as empty
    // text.
    const auto tried = os::Getenv("VEXAL_UPDATED");
    s.updater = shell::SelfUpdate::Make(ownRevision(), files::ToUtf8(exe),
                                        shell::ManifestURLs(o.Id, o.UpdateUrl, o.ArtifactsUrl, log),
                                        tried.value_or(""), log);
    // Make may give no updater. The settings then have no update function, and the restart at the
    // end of run is skipped too.
    if (shell::SelfUpdate* updater = s.updater.get()) {
      cfg.Update = [updater](const shell::Context& c, const tasks::ReportProgress& progress) {
        return updater->Run(c, progress);
      };
    }
  }
  return cfg;
}

Result<> run(const entry::LauncherOptions& o, std::span<const std::string> args, const std::string& argv0,
             log::Logger& log) {
  const files::Path exe = entry::Executable(argv0);
  // Declared before the window, the sound and the screens, so that on an early return through TRY
  // the services are destroyed after all of them.
  Services services;
  services.jobs.push_back(tasks::Job<bool>::Start(
      services.crew, [program = files::ToUtf8(exe), &log](const tasks::StopToken& stop) -> Result<bool> {
        shell::RemoveOld(program, log, stop);
        return true;
      }));

  // Still null while the recording is opened below. The window controls capture this variable by
  // reference, so calls made before the window exists do nothing or answer with a scale of 1.0 and
  // an empty size, and later calls reach the real window.
  std::unique_ptr<gfx::Window> window;
  std::optional<audio::Context> sound;
  std::optional<Watching> watching;
  if (!o.Playback.empty()) {
    TRY(const font::Typefaces faces, font::LoadBuiltin());
    if (!o.Mute && o.Screenshot.empty()) sound.emplace();
    app::WindowControl control{
        .SetFullscreen =
            [&window](bool on) {
              if (window) window->SetFullscreen(on);
            },
        .DeviceScale = [&window] { return window ? window->DeviceScale() : 1.0; },
        .SetTicksPerSecond =
            [&window](int ticks) {
              if (window) window->SetTicksPerSecond(ticks);
            },
        .SetTitle =
            [&window](const std::string& title) {
              if (window) window->SetTitle(title);
            },
        .Size = [&window] { return window ? window->GetSize() : gfx::Size{}; },
        .SetSize =
            [&window](int w, int h) {
              if (window) window->SetSize(w, h);
            },
        .MonitorSize = [&window] { return window ? window->MonitorSize() : gfx::Size{}; }};
    // The base goes along only when it was given as an option; otherwise empty text is passed, not
    // the option's default value.
    TRY(watching,
        WatchRecording({.Recording = o.Playback,
                        .Base = o.WasGiven("base") ? o.Base : std::string(),
                        .Follow = o.Follow,
                        .At = o.At},
                       exe, services.crew, sound ? &*sound : nullptr, faces.Text, std::move(control), log));
  }
  std::unique_ptr<viewer::OfflineWalk> walk;
  // A recording wins when both were asked for, so at most one of the two is ever set.
  if (o.Offline && !watching) {
    TRY(walk, viewer::Walk(o.Base, o.Map, o.X, o.Y, exe, log));
  }

  // The launcher's backdrop is painted on another thread while the window and its renderer
  // start, which takes the main thread a good part of a second with software GL.
  std::future<image::Picture> backdrop;
  // The future of an async call waits for its thread when it is destroyed. If the window fails to
  // open, the return below therefore first waits for the painting to end.
  if (!watching && !walk) backdrop = std::async(std::launch::async, [] { return launcherkit::PaintHero(1); });
  const gfx::Size size = watching ? watching->Size : walk ? walk->Size : shell::kScreen;
  TRY(window, gfx::Window::Open({.Title = watching || walk ? "Orvane Online" : "Tarvik",
                                 .Width = size.Width,
                                 .Height = size.Height,
                                 .Resizable = true,
                                 .VSync = o.Screenshot.empty(),
                                 .Offscreen = !o.Screenshot.empty()}));
  gfx::Game* game = nullptr;
  std::unique_ptr<shell::Shell> sh;
  std::optional<shell::BackdropFirst> first;
  if (watching) {
    game = watching->App.get();
  } else if (walk) {
    walk->Viewer->SetScaleSource([w = window.get()] { return w->DeviceScale(); });
    game = walk->Viewer.get();
  } else {
    // A window shows its backdrop first and builds the shell after that frame; a screenshot is
    // of the screen's own frames, so its shell is built before the loop.
    // The shell is made from within the loop, after this block has ended: what the maker
    // needs of the block itself it keeps by value.
    const bool shot = !o.Screenshot.empty();
    // Apart from that flag, what it uses by reference is declared at the level of the function and
    // is still alive while the loop runs.
    const auto makeShell = [&, shot]() -> Result<shell::Shell*> {
      TRY(shell::ShellConfig cfg, configure(o, exe, services, log));
      // Only the screenshot case may touch the future here. In the other case it has already been
      // moved into the first screen by the time the shell is made.
      if (shot) cfg.Backdrop = backdrop.share();
      TRY(auto faces, font::LoadBuiltin());
      sh = std::make_unique<shell::Shell>(std::move(cfg), std::move(faces), log, shell::ControlOf(*window));
      sh->SetDeviceScale([w = window.get()] { return w->DeviceScale(); });
      return sh.get();
    };
    if (shot) {
      TRY(game, makeShell());
    } else {
      game = &first.emplace(std::move(backdrop), [w = window.get()] { return w->DeviceScale(); }, makeShell);
    }
  }
  std::optional<screen::Capture> capture;
  if (!o.Screenshot.empty()) {
    // The capture wraps whichever game was chosen above and takes its place in the loop. It refers
    // to that game, so it has to be destroyed before it.
    capture.emplace(*game, files::FromUtf8(o.Screenshot), o.Frames);
    game = &*capture;
  }
  // The result is kept instead of returned at once, so that the shutdown below also happens when
  // the loop failed.
  auto ran = window->Run(*game, {.TicksPerSecond = 60});
  if (sh) sh->StopUpdate();
  if (services.games) services.games->Close();
  // Read now because the shell is gone a few lines further on, while the restart has to wait until
  // the end.
  const bool restart = sh && sh->Restart();
  // Taken down from the outside in: the capture refers to the first screen or the shell, and the
  // shell was built over the window and the services. The window goes after them, since their
  // closures hold plain pointers to it.
  capture.reset();
  first.reset();
  sh.reset();
  if (watching) watching->App->Close();
  watching.reset();
  window.reset();
  services.crew.StopAll();
  // Jobs are first asked to stop, then given up to five seconds to do so.
  services.crew.WaitIdle(5 * clock::kSecond);
  // The end mark is how a normal close may come back from the loop, so it falls through to the
  // restart and to success. Other errors are returned, and no restart follows them.
  if (!ran && !ran.error().Is(gfx::kEnd)) return ran;
  if (restart && services.updater) {
    std::vector<std::string> rest(args.begin(), args.end());
    TRY_VOID(services.updater->Restart(rest, os::Environment()));
  }
  return {};
}

}  // namespace

shell::ShellConfig::VisitFunction VisitorOf(const install::Library& library) {
  // Decided once, when the visitor is made, and given both to the mirror client and to the visitor
  // so that the two cannot disagree.
  const bool allowLocal =
      resource::LocalArtifactsAllowed(std::getenv(std::string(resource::kLocalArtifactsSetting).c_str()));
  return shell::Visitor(library,
                        {.Mirror = resource::NewMirrorClient(allowLocal),
                         .ImporterTable = std::make_shared<const install::Importers>(
                             importing::Registry(importing::DefaultPlaces())),
                         .BuiltInKit = clientscript::ClientFiles(),
                         .AllowLocal = allowLocal},
                        [library](const std::string& address, const std::string& key) {
                          return PinnedDial(library, address, key);
                        });
}

// The revision of a build made from a clean checkout; "desarrollo" for any other.
std::string RunningVersion() {
  if (bi::Revision().empty() || bi::Modified()) return "desarrollo";
  return std::string(bi::Revision());
}

int RunLauncher(std::span<const std::string> args, const std::string& argv0, const entry::Environment& env,
                log::Logger& log) {
  const entry::LauncherOptions defaults =
      entry::DefaultOptions(env, {std::string(bi::IdUrl()), std::string(bi::ArtifactsUrl())},
                            files::ToUtf8(entry::DefaultConfig("options.json", log)));
  auto options = entry::ReadOptions(args, defaults);
  if (!options) {
    // Asking for help reaches this point as an error too, but ends with 0 and prints only the
    // usage. A bad option prints its own message before the usage and ends with 2.
    const bool help = options.error().Is(entry::kHelpAsked);
    if (!help) std::fprintf(stderr, "%s\n", options.error().Text().c_str());
    std::fputs(entry::LauncherUsage("skarnclient", defaults).c_str(), stderr);
    return help ? 0 : 2;
  }
  // Answered before the log file is opened, so asking for the version leaves no file behind.
  if (options->Version) {
    std::printf("Tarvik %s %s\n", RunningVersion().c_str(), std::string(os::SystemName()).c_str());
    return 0;
  }
  // Beside the preferences file, even when --prefs names one elsewhere.
  log::LogFile logFile =
      log::LogFile::Open(log, files::FromUtf8(options->Prefs).parent_path() / "client.log");
  log.Printf("skarnclient {} {}, tarvik-id {}", RunningVersion(), os::SystemName(), options->Id);
  auto ran = run(*options, args, argv0, log);
  // The error is printed before the log file is closed, so that the file can still take it.
  if (!ran) log.Print(ran.error().Text());
  logFile.Close();
  return ran ? 0 : 1;
}

}  // namespace tarvik::skarnclient
