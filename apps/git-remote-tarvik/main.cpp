// git-remote-tarvik REMOTE ADDRESS: started by git for "tarvik://" remotes, in the repository
// that GIT_DIR names. The conversation with git is on the standard streams; what goes wrong is
// said on standard error, which git shows. The session token is never printed.
#include <csignal>
#include <cstdio>

#include <fmt/format.h>

#include "creator/gitremote/remote.h"
#include "creator/gitremote/session.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"

int main(int argc, char** argv) {
  using namespace tarvik;
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);  // a git that ends leaves a broken pipe, which is an error here
#endif
  if (argc != 3) {
    fmt::print(stderr, "usage: git-remote-tarvik REMOTE ADDRESS (git starts it for tarvik:// remotes)\n");
    return 2;
  }
  const std::string address = argv[2];
  const auto remote = gitremote::ParseRemote(address);
  if (!remote) {
    fmt::print(stderr, "tarvik: {} no es la dirección de un proyecto (tarvik://DUEÑO/NOMBRE)\n", address);
    return 1;
  }
  const auto gitDir = os::Getenv("GIT_DIR");
  if (!gitDir || gitDir->empty()) {
    fmt::print(stderr, "tarvik: git no dijo dónde está el repositorio (GIT_DIR)\n");
    return 1;
  }
  auto config = os::ConfigFolder();
  if (!config) {
    fmt::print(stderr, "tarvik: {}\n", config.error().Text());
    return 1;
  }
  auto saved = gitremote::SessionFrom(os::Getenv("TARVIK_SESSION"), os::Getenv("TARVIK_ID"),
                                      files::FromUtf8(*config) / "git-remote-tarvik");
  if (!saved) {
    fmt::print(stderr, "tarvik: la sesión: {}\n", saved.error().Text());
    return 1;
  }
  gitremote::Options options{.Remote = *remote,
                             .Who = gitremote::SessionFor(*remote, *saved),
                             .StateDir = files::FromUtf8(*gitDir) / "tarvik"};
  if (options.Who.Service.empty()) {
    fmt::print(stderr, "tarvik: no sé a qué servicio hablar: subí una vez desde Tarvik o poné TARVIK_ID\n");
    return 1;
  }
  if (auto served = gitremote::Serve(options); !served) {
    fmt::print(stderr, "tarvik: {}\n", served.error().Text());
    return 1;
  }
  return 0;
}
