// skarnclient: the launcher, the game process, the script host and the tool bridge, chosen at
// start from one environment setting and the first argument.
#include <cstdio>
#include <string>
#include <vector>

#include "creator/bridge/relay.h"
#include "foundation/clock/clock.h"
#include "foundation/log/log.h"
#include "launcher.h"
#include "platform/os/memory.h"
#include "platform/os/process.h"
#include "play_mode.h"
#include "scripting/hostproc/host.h"
#include "ui/entry/options.h"

int main(int argc, char** argv) {
  using namespace tarvik;
  os::KeepLargeBlocksApart();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const entry::Environment env = [](std::string_view name) { return os::Getenv(name); };

  const entry::Mode mode = entry::ChooseMode(env, args);
  switch (mode) {
    case entry::Mode::ScriptHost:
      return hostproc::Serve();
    case entry::Mode::ToolBridge:
      return bridge::Main();
    case entry::Mode::Play:
    case entry::Mode::Launcher:
      break;
  }
  clock::SystemWall wall;
  log::Logger log(wall);
  if (mode == entry::Mode::Play) return skarnclient::PlayMain(std::span(args).subspan(1), log);
  return skarnclient::RunLauncher(args, argc > 0 ? argv[0] : "skarnclient", env, log);
}
