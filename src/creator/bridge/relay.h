// The studio-mcp mode: the outside assistant program starts this program to reach the studio's
// tools. It connects to the tool bridge host's socket, proves itself with the host's token and
// then copies bytes both ways, understanding nothing of what it carries.
#pragma once

#include <memory>
#include <string_view>

#include "foundation/error/error.h"
#include "platform/net/stream.h"

namespace tarvik::bridge {

// Reads the socket and token from the environment and relays standard input and output; the
// exit code: 0 at a normal end, 1 (the error on standard error) on failure.
int Main();

// Connects to the socket at `socket`, sends the token line, then copies `in` to the socket on a
// task of its own (half-closing the socket when `in` ends) and the socket to `out` until the
// host closes it. Returns when that copy ends, without waiting for the other: the task keeps
// its share of `in` and of the connection, and may stay blocked reading `in`.
Result<void> Relay(std::shared_ptr<net::Stream> in, net::Stream& out, std::string_view socket,
                   std::string_view token);

}  // namespace tarvik::bridge
