// The stand-in of the outside file services as a program, for `make play` and the launcher's
// tests: it serves every file under a folder at its relative path, over plain HTTP or HTTPS
// with a test authority made at start, with the control route of control.h.
//
//   artifacts <folder> [--address HOST:PORT] [--https ROOT.pem]
//
// It prints the address it serves at and the sample's publishing key, which a test build
// trusts through TARVIK_TRUSTED_KEYS.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "foundation/files/file.h"
#include "sample/artifacts/control.h"
#include "sample/artifacts/store.h"
#include "sample/testca/authority.h"

using namespace tarvik;

namespace {

volatile std::sig_atomic_t stopping = 0;

int fail(const std::string& text) {
  std::fprintf(stderr, "artifacts: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("usage: artifacts <folder> [--address HOST:PORT] [--https ROOT.pem]");
  const files::Path folder = files::FromUtf8(argv[1]);
  std::string address = "127.0.0.1:0";
  std::string rootFile;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--address") {
      address = argv[i + 1];
    } else if (flag == "--https") {
      rootFile = argv[i + 1];
    } else {
      return fail("unknown option " + flag);
    }
  }
  std::optional<net::Certificate> certificate;
  if (!rootFile.empty()) {
    auto authority = testca::Make();
    if (!authority) return fail(authority.error().Text());
    if (auto written = files::WriteReplace(files::FromUtf8(rootFile), authority->RootPem); !written)
      return fail(written.error().Text());
    certificate = authority->Server;
  }
  auto server = storestandin::FileServer::Start(address, certificate);
  if (!server) return fail(server.error().Text());
  std::error_code code;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, code);
       !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code)) {
    if (!it->is_regular_file()) continue;
    auto bytes = files::Read(it->path());
    if (!bytes) return fail(bytes.error().Text());
    (*server)->Put(files::SlashText(std::filesystem::relative(it->path(), folder)), std::move(*bytes));
  }
  if (code) return fail(fmt::format("{}: {}", files::ToUtf8(folder), code.message()));
  (*server)->SetControl(storestandin::Controls(**server));
  std::printf("serving %s\nkey %s\n", (*server)->Url().c_str(),
              storestandin::KeyText(storestandin::TestKey().Public).c_str());
  std::fflush(stdout);
  std::signal(SIGINT, [](int) { stopping = 1; });
  std::signal(SIGTERM, [](int) { stopping = 1; });
  while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  (*server)->Close();
  return 0;
}
