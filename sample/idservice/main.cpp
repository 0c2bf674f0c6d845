// Serves the identity stand-in on a port until interrupted:
//   idservice [address] [issuer key file] [--account <e-mail> <name> <password> <session>]...
//             [--expect-servers N]
// The issuer key file holds the seed that signs entry tickets (made on first use); the public
// key is printed so that a game stand-in can be told to trust it. Mail is printed, not sent, and
// tests read it and switch faults through the control routes. Each --account is confirmed from
// the start with that session open ("": one made at random), printed with the address; with --expect-servers
// the directory's list waits (up to ten seconds) until that many servers have registered.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "foundation/text/encoding.h"
#include "sample/idservice/idservice.h"
#include "wire/identity/identity.h"

int main(int argc, char** argv) {
  using namespace tarvik;
  idservice::Options options;
  // The switches first, wherever they stand; the rest are read by position.
  int kept = 1;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--account" && i + 4 < argc) {
      options.Accounts.push_back(
          {.Email = argv[i + 1], .Name = argv[i + 2], .Password = argv[i + 3], .Session = argv[i + 4]});
      i += 4;
    } else if (arg == "--expect-servers" && i + 1 < argc) {
      const std::string_view count = argv[++i];
      const auto [end, error] =
          std::from_chars(count.data(), count.data() + count.size(), options.ExpectedServers);
      usage =
          usage || error != std::errc{} || end != count.data() + count.size() || options.ExpectedServers < 0;
    } else if (arg.starts_with("--")) {
      usage = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (argc > 3 || usage) {
    fmt::print(
        stderr,
        "usage: idservice [address] [issuer key file] [--account <e-mail> <name> <password> <session>]... "
        "[--expect-servers N]\n");
    return 2;
  }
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
  const std::vector<idservice::ReadyAccount> ready = options.Accounts;
  auto service = idservice::Service::Start(std::move(options), wall, argc >= 2 ? argv[1] : "127.0.0.1:7680");
  if (!service) {
    fmt::print(stderr, "idservice: {}\n", service.error().Text());
    return 1;
  }
  fmt::print("idservice: serving on {}\n  issuer key {}\n", (*service)->URL(),
             text::Hex((*service)->IssuerKey().Bytes));
  for (const idservice::ReadyAccount& account : ready)
    fmt::print("  session of {}: {}\n", account.Email, (*service)->SessionOf(account.Email).value_or(""));
  std::fflush(stdout);
  int signal = 0;
  sigwait(&signals, &signal);
  (*service)->Close();
  return 0;
}
