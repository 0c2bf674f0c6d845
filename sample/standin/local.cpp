/*
 * Serves one game from the named options the launcher's host passes, until a stop signal arrives.
 * LocalCommandLine decides whether the arguments are of this kind, and ServeLocal then gathers
 * them, loads the base into the server's Options and starts the server. The fault mode takes
 * effect at three points: before loading, instead of listening, and shortly after listening. Bad
 * arguments and failed loading or starting go through refuse, which returns exit code 2.
 */
#include "sample/standin/local.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "sample/standin/scenery.h"
#include "sample/standin/standin.h"
#include "sample/standin/stop_signals.h"
#include "wire/identity/identity.h"

namespace tarvik::standin {
namespace {

// Options that take a value, and the switches, of the host's command line.
constexpr std::string_view kValued[] = {
    "--base",      "--data", "--listen", "--local-issuer", "--local-owner", "--local-owner-name",
    "--server-id", "--name", "--bots",   "--bot-arena",    "--ask-pull"};
// Matched as whole words: "--console=false" is accepted, while "--console=true" would be refused
// as unknown.
constexpr std::string_view kSwitches[] = {"--studio", "--console=false"};

// Reasons go to standard output, and are flushed, because the host quotes the server's logged
// lines when a start fails.
int refuse(std::string_view why) {
  fmt::print("standin: {}\n", why);
  std::fflush(stdout);
  return 2;
}

}  // namespace

bool LocalCommandLine(int argc, char** argv) { return argc > 1 && std::string_view(argv[1]) == "--base"; }

int ServeLocal(int argc, char** argv) {
  // std::less<> lets contains() take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> given;
  bool studio = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (std::find(std::begin(kSwitches), std::end(kSwitches), arg) != std::end(kSwitches)) {
      studio = studio || arg == "--studio";
    } else if (std::find(std::begin(kValued), std::end(kValued), arg) != std::end(kValued) && i + 1 < argc) {
      // Takes the next argument whatever it looks like; a repeated option keeps its last value. An
      // option that ends the line without a value falls to the refusal below.
      given[std::string(arg)] = argv[++i];
    } else {
      return refuse(fmt::format("unknown argument {}", arg));
    }
  }
  for (std::string_view needed : {"--base", "--data", "--listen", "--local-issuer", "--server-id"}) {
    if (!given.contains(needed)) return refuse(fmt::format("{} is missing", needed));
  }
  const char* fault = std::getenv("STANDIN_FAULT");
  const std::string_view mode = fault ? fault : "";
  // Out before the port opens: the log goes to a file, whose buffer would otherwise hold this
  // line until after the launcher has found the server listening and read the log.
  fmt::print("standin: own game {} ({})\n", given["--server-id"], given["--name"]);
  std::fflush(stdout);
  if (mode == "exit") {
    fmt::print("standin: loading {}\nstandin: told to exit at once\n", given["--base"]);
    std::fflush(stdout);
    return 1;
  }
  if (mode == "silent") {
    fmt::print("standin: told never to listen\n");
    std::fflush(stdout);
    // pause() returns after a handled signal, hence the loop.
    for (;;) ::pause();
  }

  Options options;
  options.Folder = files::FromUtf8(given["--data"]);
  options.ServerID = given["--server-id"];
  options.Kept = options.Folder / "personajes.json";
  auto issuer = identity::ParseKey(given["--local-issuer"]);
  if (!issuer) return refuse(issuer.error().Text());
  options.Issuer = *issuer;
  const files::Path base = files::FromUtf8(given["--base"]);
  auto world = LoadBaseWorld(base, options.Start.Map);
  if (!world) return refuse(world.error().Text());
  auto content = ServedContent(base);
  if (!content) return refuse(content.error().Text());
  options.Content = *content;
  options.Start = world->Start;
  options.Schema = world->Schema;
  options.Scenery = std::move(world->Scenery);
  options.Elsewhere = std::move(world->Elsewhere);
  // The owner becomes a game master, and with "--studio" those are the accounts that may edit the
  // base.
  if (given.contains("--local-owner")) options.GameMasters.insert(given["--local-owner"]);
  if (studio) {
    options.Studio = true;
    options.Editing = {.Base = base, .State = options.Folder / "studio"};
  }

  // Blocked before the server starts, so that threads it creates inherit the mask and a stop
  // signal waits for sigtimedwait below.
  const sigset_t signals = BlockStopSignals();
  const clock::SystemWall wall;
  auto server = Server::Start(std::move(options), wall, given["--listen"]);
  if (!server) return refuse(server.error().Text());
  fmt::print("standin: serving on {}\n  server key {}\n", (*server)->Address(), (*server)->KeyFingerprint());
  std::fflush(stdout);
  if (mode == "fall") {
    const timespec moment{.tv_sec = 0, .tv_nsec = 300'000'000};
    ::nanosleep(&moment, nullptr);
    fmt::print("standin: told to fall\n");
    std::fflush(stdout);
    // Ends without destructors or flushing, as a crash would, so the line above must be flushed
    // first.
    std::_Exit(3);
  }
  // A timeout returns -1 and gives the creatures one step; a signal ends the loop.
  const timespec second{.tv_sec = 1, .tv_nsec = 0};
  while (sigtimedwait(&signals, nullptr, &second) < 0) (*server)->Wander();
  (*server)->Close();
  return 0;
}

}  // namespace tarvik::standin
