#include "launcher.h"

#include <cstdio>
#include <memory>

#include "foundation/buildinfo/buildinfo.h"
#include "foundation/log/log_file.h"
#include "platform/font/builtin.h"
#include "platform/gfx/window.h"
#include "platform/os/system_name.h"
#include "title_screen.h"
#include "ui/entry/config.h"
#include "ui/screen/capture.h"
#include "ui/viewer/walk.h"

namespace tarvik::skarnclient {
namespace {

namespace bi = buildinfo;

// The game the window runs, with the window's size and title, and whatever it draws from.
struct Chosen {
  std::unique_ptr<viewer::OfflineWalk> walk;
  std::unique_ptr<TitleScreen> title;
  gfx::Game* game = nullptr;
  gfx::Size size{1024, 600};
  std::string windowTitle = "Tarvik";
};

Result<> run(const entry::LauncherOptions& o, const std::string& argv0, log::Logger& log) {
  // The self-update's leftovers are removed here once the updater exists.

  Chosen chosen;
  if (!o.Playback.empty()) {
    return Fail("--playback: watching recordings is not part of this build yet");
  } else if (o.Offline) {
    TRY(chosen.walk, viewer::Walk(o.Base, o.Map, o.X, o.Y, entry::Executable(argv0), log));
    chosen.game = chosen.walk->Viewer.get();
    chosen.size = chosen.walk->Size;
    chosen.windowTitle = "Orvane Online";
  }
  // Until the launcher's shell exists, its place is taken by the title screen.

  TRY(auto window, gfx::Window::Open({.Title = chosen.windowTitle,
                                      .Width = chosen.size.Width,
                                      .Height = chosen.size.Height,
                                      .Resizable = true,
                                      .VSync = o.Screenshot.empty(),
                                      .Offscreen = !o.Screenshot.empty()}));
  if (chosen.walk) chosen.walk->Viewer->SetScaleSource([w = window.get()] { return w->DeviceScale(); });
  if (!chosen.game) {
    TRY(auto faces, font::LoadBuiltin());
    chosen.title = std::make_unique<TitleScreen>(std::move(faces), window.get(), RunningVersion());
    chosen.game = chosen.title.get();
  }
  std::optional<screen::Capture> capture;
  if (!o.Screenshot.empty()) {
    capture.emplace(*chosen.game, files::FromUtf8(o.Screenshot), o.Frames);
    chosen.game = &*capture;
  }
  auto ran = window->Run(*chosen.game, {.TicksPerSecond = 60});
  if (!ran && !ran.error().Is(gfx::kEnd)) return ran;
  return {};
}

}  // namespace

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
    const bool help = options.error().Is(entry::kHelpAsked);
    if (!help) std::fprintf(stderr, "%s\n", options.error().Text().c_str());
    std::fputs(entry::LauncherUsage("skarnclient", defaults).c_str(), stderr);
    return help ? 0 : 2;
  }
  if (options->Version) {
    std::printf("Tarvik %s %s\n", RunningVersion().c_str(), std::string(os::SystemName()).c_str());
    return 0;
  }
  // Beside the preferences file, even when --prefs names one elsewhere.
  log::LogFile logFile =
      log::LogFile::Open(log, files::FromUtf8(options->Prefs).parent_path() / "client.log");
  log.Printf("skarnclient {} {}, tarvik-id {}", RunningVersion(), os::SystemName(), options->Id);
  auto ran = run(*options, argv0, log);
  if (!ran) log.Print(ran.error().Text());
  logFile.Close();
  return ran ? 0 : 1;
}

}  // namespace tarvik::skarnclient
