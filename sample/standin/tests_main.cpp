// The stand-in's test program. Called as
//   standin_tests --host-one <server program> <library folder> <game id> <account address> <pid file>
// it is instead a launcher that only starts one own game's server through the launcher's host,
// writes the pid file once the server is up and waits to be killed: the tests of what a killed
// launcher leaves behind start it as a fresh process of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string_view>

#include "creator/localgame/host.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"

namespace {

using namespace tarvik;

int hostOne(char** args) {
  localgame::Host host;
  host.Program = args[0];
  host.Library = localgame::Library{.Dir = files::FromUtf8(args[1])};
  if (!host.Start({}, args[2], localgame::AccountOf(args[3]))) return 1;
  if (!files::WriteInPlace(files::FromUtf8(args[4]), "up")) return 1;
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string_view(argv[1]) == "--host-one") return hostOne(argv + 2);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
