// The stand-in server with one player already handed to it, for running the game process as the
// launcher would without the launcher: `handedstandin <folder> [--while <pid>]` lays out the sample
// base below the folder, serves it on a loopback port, installs the server's game into a library
// there as the launcher does, and writes a hand-off for the character "Ana" of the account "ana"
// (its ticket signed by a key made for this start, the sample base's client scripts trusted, a
// 1280 x 720 window, muted). It prints "entrega <path>" on one line once the hand-off is written,
// then serves until SIGINT or SIGTERM, or until the process <pid> is gone; its creatures wander
// once a second.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>

#include <fmt/format.h>

#include "foundation/crypto/ed25519.h"
#include "foundation/files/path.h"
#include "foundation/text/encoding.h"
#include "model/base/base.h"
#include "model/scriptpkg/package.h"
#include "model/stack/stack.h"
#include "online/install/session.h"
#include "online/resource/conn.h"
#include "sample/base.h"
#include "sample/standin/scenery.h"
#include "sample/standin/standin.h"
#include "sample/standin/stop_signals.h"
#include "scripting/clientscript/game.h"
#include "ui/entry/handoff.h"
#include "wire/identity/identity.h"
#include "wire/transport/dial.h"

namespace {

using namespace tarvik;

constexpr std::string_view kServerID = "standin";

// The hash of the client scripts the installed game carries, as the player's consent names it.
Result<std::string> installedScripts(const install::Library& library) {
  const auto [installed, whole] = library.Server(std::string(kServerID));
  if (!whole) return Fail("the library holds no whole install for server {}", kServerID);
  TRY(base::Base base, base::Load(files::FromUtf8(installed.BaseDir)));
  TRY(const stack::Stack stack, stack::Open(std::move(base), {}));
  TRY(const auto packages, scriptpkg::Collect(stack, clientscript::ClientFiles()));
  return scriptpkg::Hash(packages);
}

struct Handed {
  std::unique_ptr<standin::Server> Server;
  files::Path Entrega;
};

Result<Handed> handOver(const files::Path& folder, const clock::Wall& wall) {
  const files::Path baseDir = folder / "base";
  TRY(const auto base, sample::MakeBase(sample::MakeWorld()));
  TRY_VOID(base.Write(baseDir));
  TRY(standin::BaseWorld played, standin::LoadBaseWorld(baseDir, 1));
  TRY(standin::Content content, standin::ServedContent(baseDir));
  TRY(const crypto::KeyPair issuer, crypto::GenerateKeyPair());

  standin::Options options;
  options.Folder = folder / "server";
  options.Issuer = issuer.Public;
  options.ServerID = std::string(kServerID);
  options.Schema = played.Schema;
  options.Start = played.Start;
  options.Scenery = std::move(played.Scenery);
  options.Elsewhere = std::move(played.Elsewhere);
  options.Content = std::move(content);
  options.Accounts = {{"ana", {"Ana"}}};
  TRY(auto server, standin::Server::Start(std::move(options), wall));

  // What the launcher does before it starts the game process: the server's game installed.
  const install::Library library{.Dir = folder / "library"};
  const std::string address = server->Address();
  const install::Dial dial = [&]() -> Result<std::unique_ptr<resource::Conn>> {
    TRY(auto conn, transport::Dial(address, transport::PinFile{.Path = library.Pins()}));
    return resource::OverTransport(std::move(conn));
  };
  TRY(auto session, install::Session::Connect({}, dial, library, {}));
  TRY_VOID(session->Install({}, {}, {.Server = std::string(kServerID)}));
  session.reset();

  entry::Entrega request;
  request.Server = {.ID = std::string(kServerID),
                    .Name = "Stand-in",
                    .Address = address,
                    .Key = text::Hex(std::as_bytes(std::span(server->Key().Bytes)))};
  TRY(request.Ticket, identity::Issue(issuer.Private, "ana", "Ana", kServerID, server->KeyFingerprint(),
                                      std::chrono::system_clock::now()));
  request.Character = "Ana";
  TRY(request.Scripts, installedScripts(library));
  request.Window = {.X = 0, .Y = 0, .Width = 1280, .Height = 720};
  request.Sound = {.Mute = true};
  request.Dirs = {.Config = files::ToUtf8(folder / "config"), .Cache = files::ToUtf8(library.Dir)};
  TRY(files::Path written, entry::WriteEntrega(folder, std::move(request)));
  return Handed{.Server = std::move(server), .Entrega = std::move(written)};
}

}  // namespace

int main(int argc, char** argv) {
  pid_t watched = 0;
  if (argc == 4 && std::string_view(argv[2]) == "--while") {
    const long pid = std::strtol(argv[3], nullptr, 10);
    if (pid > 0) watched = static_cast<pid_t>(pid);
  }
  if (argc != 2 && watched == 0) {
    fmt::print(stderr, "usage: handedstandin <folder> [--while <pid>]\n");
    return 2;
  }
  const sigset_t signals = standin::BlockStopSignals();
  const clock::SystemWall wall;
  auto handed = handOver(files::FromUtf8(argv[1]), wall);
  if (!handed) {
    fmt::print(stderr, "handedstandin: {}\n", handed.error().Text());
    return 1;
  }
  fmt::print("entrega {}\n", files::ToUtf8(handed->Entrega));
  std::fflush(stdout);
  const timespec second{.tv_sec = 1, .tv_nsec = 0};
  while (sigtimedwait(&signals, nullptr, &second) < 0) {
    if (watched != 0 && kill(watched, 0) != 0 && errno == ESRCH) break;
    handed->Server->Wander();
  }
  handed->Server->Close();
  return 0;
}
