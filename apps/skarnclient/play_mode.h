// Play mode: the game process that the launcher starts once per play as
// `skarnclient play --entrega FILE [--scripts-here]`. It reads and checks the hand-off request,
// opens the server's game from the library where the launcher installed it, joins the server
// with the handed ticket, plays in its own window, writes the result and ends with the exit code
// of the result's kind.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "foundation/error/error.h"
#include "foundation/log/log.h"
#include "online/install/library.h"
#include "wire/transport/conn.h"

namespace tarvik::skarnclient {

struct PlayArgs {
  std::string Entrega;
  bool ScriptsHere = false;
};

// The options after "play"; an unknown option, no request or a stray argument is an error
// (the usage line for the last two).
Result<PlayArgs> ReadPlayArgs(std::span<const std::string> args);

// Dials a game server over TLS, its certificate pinned in the library's pin file under "key:"
// and the server's key, or under the address when the key is empty.
Result<std::unique_ptr<transport::Conn>> PinnedDial(const install::Library& library, std::string_view address,
                                                    std::string_view key);

// The exit code of the play: the result kind's (0, 3, 4 or 5), or 1 for bad arguments, a request
// that cannot be read or is invalid, or a result that cannot be written.
int PlayMain(std::span<const std::string> args, log::Logger& log);

}  // namespace tarvik::skarnclient
