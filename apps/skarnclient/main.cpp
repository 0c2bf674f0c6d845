// skarnclient: the launcher, the game process and the script host, chosen at start.
#include <cstdio>
#include <cstring>

#include "foundation/buildinfo/buildinfo.h"

int main(int argc, char** argv) {
  namespace bi = tarvik::buildinfo;
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("skarnclient %.*s (%.*s)\n", static_cast<int>(bi::Or(bi::EngineCode()).size()),
                bi::Or(bi::EngineCode()).data(), static_cast<int>(bi::Or(bi::Revision()).size()),
                bi::Or(bi::Revision()).data());
    return 0;
  }
  return 0;
}
