// Serves the stand-in game server on a port until interrupted, keeping its certificate and key
// in a folder: standin <folder> [address] [issuer key in hexadecimal, or ""] [base folder, or ""]
// [identity service address] [--studio] [--gm <account>]...
//
// Or with the command line the launcher gives the outside server for an own game (local.h):
// --base, --data (its folder, whose identity.key it shares), --listen, --local-issuer (the key
// whose tickets it takes, for --server-id), --local-owner (a game master), and the rest taken and
// ignored. It then logs to standard output, and STANDIN_FAULT makes it "exit" at once, "fall"
// a moment after it listens, or stay "silent", never listening. With a base folder it plays that
// base's start map and hands out its files; its creatures wander once a second. With --studio the
// game masters (--gm) may edit that base through the editor protocol, with a draft and history in
// the folder's "studio". With an identity service it registers in its
// directory (trust that service's issuer key) and sends a heartbeat every 30 seconds. Its fault
// switches are set through the control route whose address it prints (control.h).
#include <csignal>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>

#include <fmt/format.h>

#include "sample/standin/control.h"
#include "sample/standin/local.h"
#include "sample/standin/scenery.h"
#include "sample/standin/standin.h"
#include "sample/standin/stop_signals.h"
#include "wire/identity/identity.h"

namespace {

using namespace tarvik;

// The base's start map, schema, scenery and files into the options.
Result<void> useBase(const files::Path& folder, standin::Options& options) {
  TRY(standin::BaseWorld world, standin::LoadBaseWorld(folder, options.Start.Map));
  TRY(options.Content, standin::ServedContent(folder));
  options.Start = world.Start;
  options.Schema = world.Schema;
  options.Scenery = std::move(world.Scenery);
  options.Elsewhere = std::move(world.Elsewhere);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (standin::LocalCommandLine(argc, argv)) return standin::ServeLocal(argc, argv);
  // The switches first, wherever they stand; the rest are read by position.
  bool studio = false;
  std::set<std::string> masters;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--studio") {
      studio = true;
    } else if (arg == "--gm" && i + 1 < argc) {
      masters.insert(argv[++i]);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (argc < 2 || argc > 6 || (studio && (argc < 5 || argv[4][0] == '\0'))) {
    fmt::print(stderr,
               "usage: standin <folder> [address] [issuer key, or \"\"] [base folder, or \"\"] [identity "
               "service] [--studio] [--gm <account>]...\n(--studio needs a base folder)\n");
    return 2;
  }
  standin::Options options;
  options.Folder = files::FromUtf8(argv[1]);
  if (argc >= 4 && argv[3][0] != '\0') {
    auto issuer = identity::ParseKey(argv[3]);
    if (!issuer) {
      fmt::print(stderr, "standin: {}\n", issuer.error().Text());
      return 2;
    }
    options.Issuer = *issuer;
  }
  if (argc >= 5 && argv[4][0] != '\0') {
    if (auto used = useBase(files::FromUtf8(argv[4]), options); !used) {
      fmt::print(stderr, "standin: {}\n", used.error().Text());
      return 1;
    }
  }
  options.GameMasters = std::move(masters);
  if (studio) {
    options.Studio = true;
    options.Editing = {.Base = files::FromUtf8(argv[4]), .State = options.Folder / "studio"};
  }
  const sigset_t signals = standin::BlockStopSignals();
  const clock::SystemWall wall;
  const standin::Content content = options.Content;
  auto server = standin::Server::Start(std::move(options), wall, argc >= 3 ? argv[2] : "127.0.0.1:7666");
  if (!server) {
    fmt::print(stderr, "standin: {}\n", server.error().Text());
    return 1;
  }
  // The fault switches, for tests in other processes: see control.h.
  auto control = standin::ServeControl(**server);
  if (!control) {
    fmt::print(stderr, "standin: {}\n", control.error().Text());
    return 1;
  }
  fmt::print("standin: serving on {}\n  certificate {}\n  server key {}\n  control http://{}/_control/\n",
             (*server)->Address(), (*server)->CertificateFingerprint(), (*server)->KeyFingerprint(),
             (*control)->Address());
  std::fflush(stdout);
  const idclient::Client directory{.URL = argc == 6 ? argv[5] : ""};
  if (argc == 6) {
    const idclient::Listing listing{.Name = "Stand-in " + content.Base.substr(0, content.Base.find('@')),
                                    .Address = (*server)->Address(),
                                    .Base = content.Base,
                                    .Hash = content.Hash};
    auto id = (*server)->Announce(directory, listing);
    if (!id) {
      fmt::print(stderr, "standin: {}\n", id.error().Text());
      return 1;
    }
    fmt::print("  listed as {}\n", *id);
    std::fflush(stdout);
  }
  const timespec second{.tv_sec = 1, .tv_nsec = 0};
  for (int tick = 1; sigtimedwait(&signals, nullptr, &second) < 0; ++tick) {
    (*server)->Wander();
    if (argc == 6 && tick % 30 == 0) {
      if (auto beat = (*server)->Beat(directory); !beat)
        fmt::print(stderr, "standin: {}\n", beat.error().Text());
    }
  }
  (*control)->Close();
  (*server)->Close();
  return 0;
}
