// A program that installs a game server's content into a library and prints each progress
// report as a line ("stage files-done files bytes-done bytes"), for the tests that kill it at
// any moment or give it a disk that fills up.
//
//   install_driver <address> <library folder> [largest file in bytes]
#include <cstdio>
#include <cstdlib>
#include <string>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#include <csignal>
#endif

#include "online/install/session.h"
#include "online/resource/conn.h"
#include "online/resource/mirror.h"
#include "wire/transport/dial.h"

using namespace tarvik;

namespace {

// A disk that fills up: writes past the size fail (EFBIG) rather than ending the program.
void limitFileSize(const char* bytes) {
#if __has_include(<sys/resource.h>)
  std::signal(SIGXFSZ, SIG_IGN);
  const rlim_t limit = std::strtoull(bytes, nullptr, 10);
  const rlimit both{limit, limit};
  setrlimit(RLIMIT_FSIZE, &both);
#else
  (void)bytes;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: install_driver <address> <library folder> [largest file in bytes]\n");
    return 2;
  }
  const std::string address = argv[1];
  const install::Library lib{.Dir = files::FromUtf8(argv[2])};
  if (argc > 3) limitFileSize(argv[3]);
  const install::Dial dial = [&]() -> Result<std::unique_ptr<resource::Conn>> {
    TRY(auto conn, transport::Dial(address, transport::PinFile{.Path = lib.Pins()}));
    return resource::OverTransport(std::move(conn));
  };
  const install::Setup setup{.Mirror = resource::NewMirrorClient(false)};
  auto session = install::Session::Connect({}, dial, lib, setup);
  if (!session) {
    std::fprintf(stderr, "%s\n", session.error().Text().c_str());
    return 1;
  }
  const auto installed = (*session)->Install(
      {},
      [](const install::Progress& p) {
        std::printf("%s %lld %lld %lld %lld\n", p.Stage.c_str(), (long long)p.FilesDone, (long long)p.Files,
                    (long long)p.BytesDone, (long long)p.Bytes);
        std::fflush(stdout);
      },
      install::Options{.Server = "standin"});
  if (!installed) {
    std::fprintf(stderr, "%s\n", installed.error().Text().c_str());
    return 1;
  }
  std::printf("done %s\n", installed->BaseDir.c_str());
  return 0;
}
