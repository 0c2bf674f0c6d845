// Asking a server which engine build it runs, before greeting it: the raw engine preamble goes
// out on a freshly dialled connection and the answer comes back. Servers too old to know the
// preamble close the connection instead; that case fails with kNoEngine, which callers tell
// from a real failure. The caller dials the connection and closes it afterwards.
#pragma once

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "wire/protocol/preamble.h"
#include "wire/transport/conn.h"

namespace tarvik::clientcore {

inline constexpr ErrorKind kNoEngine{"the server does not tell its engine"};

inline constexpr clock::Nanos kProbeLimit = 10 * clock::kSecond;

Result<protocol::Engine> Probe(transport::Conn& conn);
Result<protocol::Engine> ProbeWithin(transport::Conn& conn, clock::Nanos limit);

}  // namespace tarvik::clientcore
