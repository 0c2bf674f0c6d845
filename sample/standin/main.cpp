// Serves the stand-in game server on a port until interrupted, keeping its certificate and key
// in a folder: standin <folder> [address] [issuer key in hexadecimal].
#include <csignal>
#include <cstdio>
#include <thread>

#include <fmt/format.h>

#include "sample/standin/standin.h"
#include "wire/identity/identity.h"

int main(int argc, char** argv) {
  using namespace tarvik;
  if (argc < 2 || argc > 4) {
    fmt::print(stderr, "usage: standin <folder> [address] [issuer key]\n");
    return 2;
  }
  standin::Options options;
  options.Folder = files::FromUtf8(argv[1]);
  if (argc == 4) {
    auto issuer = identity::ParseKey(argv[3]);
    if (!issuer) {
      fmt::print(stderr, "standin: {}\n", issuer.error().Text());
      return 2;
    }
    options.Issuer = *issuer;
  }
  // Blocked before any thread starts, so that every thread leaves the signals to sigwait.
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
  int received = 0;
  sigwait(&signals, &received);
  (*server)->Close();
  return 0;
}
