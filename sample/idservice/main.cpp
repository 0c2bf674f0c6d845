// Serves the identity stand-in on a port until interrupted: idservice [address] [issuer key file].
// The issuer key file holds the seed that signs entry tickets (made on first use); the public
// key is printed so that a game stand-in can be told to trust it. Mail is printed, not sent, and
// tests read it and switch faults through the control routes.
#include <csignal>
#include <cstdio>

#include <fmt/format.h>

#include "foundation/text/encoding.h"
#include "sample/idservice/idservice.h"
#include "wire/identity/identity.h"

int main(int argc, char** argv) {
  using namespace tarvik;
  if (argc > 3) {
    fmt::print(stderr, "usage: idservice [address] [issuer key file]\n");
    return 2;
  }
  idservice::Options options;
  auto issuer = argc == 3 ? identity::LoadOrCreateKey(files::FromUtf8(argv[2])) : crypto::GenerateKeyPair();
  if (!issuer) {
    fmt::print(stderr, "idservice: {}\n", issuer.error().Text());
    return 1;
  }
  options.Issuer = *issuer;
  options.Control = true;
  options.OnMail = [](std::string_view to, std::string_view code) {
    fmt::print("idservice: mail to {}: code {}\n", to, code);
    std::fflush(stdout);
  };
  // Blocked before any thread starts, so that every thread leaves the signals to sigwait.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const clock::SystemWall wall;
  auto service = idservice::Service::Start(std::move(options), wall, argc >= 2 ? argv[1] : "127.0.0.1:7680");
  if (!service) {
    fmt::print(stderr, "idservice: {}\n", service.error().Text());
    return 1;
  }
  fmt::print("idservice: serving on {}\n  issuer key {}\n", (*service)->URL(),
             text::Hex((*service)->IssuerKey().Bytes));
  std::fflush(stdout);
  int signal = 0;
  sigwait(&signals, &signal);
  (*service)->Close();
  return 0;
}
