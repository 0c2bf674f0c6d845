// Serves the stand-in game server on a port until interrupted, keeping its certificate and key
// in a folder: standin <folder> [address] [issuer key in hexadecimal, or ""] [base folder]. With a base
// folder it plays that base's start map and hands out its files; its creatures wander once a
// second.
#include <csignal>
#include <cstdio>
#include <ctime>

#include <fmt/format.h>

#include "sample/standin/scenery.h"
#include "sample/standin/standin.h"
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
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) {
    fmt::print(stderr, "usage: standin <folder> [address] [issuer key, or \"\"] [base folder]\n");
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
  if (argc == 5) {
    if (auto used = useBase(files::FromUtf8(argv[4]), options); !used) {
      fmt::print(stderr, "standin: {}\n", used.error().Text());
      return 1;
    }
  }
  // Blocked before any thread starts, so that every thread leaves the signals to sigtimedwait.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const clock::SystemWall wall;
  auto server = standin::Server::Start(std::move(options), wall, argc >= 3 ? argv[2] : "127.0.0.1:7666");
  if (!server) {
    fmt::print(stderr, "standin: {}\n", server.error().Text());
    return 1;
  }
  fmt::print("standin: serving on {}\n  certificate {}\n  server key {}\n", (*server)->Address(),
             (*server)->CertificateFingerprint(), (*server)->KeyFingerprint());
  std::fflush(stdout);
  const timespec second{.tv_sec = 1, .tv_nsec = 0};
  while (sigtimedwait(&signals, nullptr, &second) < 0) (*server)->Wander();
  (*server)->Close();
  return 0;
}
