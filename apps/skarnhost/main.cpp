// skarnhost: the confined process that runs a server's client scripts for skarnclient. It links
// only the script engine and the channel to the client, so that the child costs little beside
// the game process: skarnclient starts it from its own folder, with the channel on its standard
// streams.
#include <cstdio>

#include "scripting/hostproc/host.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs(
        "usage: skarnhost (skarnclient starts it, with the scripts' channel on its standard streams)\n",
        stderr);
    return 2;
  }
  return tarvik::hostproc::Serve();
}
