#include "game/clientcore/probe.h"

#include <chrono>

#include "platform/net/errors.h"

namespace tarvik::clientcore {

Result<protocol::Engine> Probe(transport::Conn& conn) { return ProbeWithin(conn, kProbeLimit); }

Result<protocol::Engine> ProbeWithin(transport::Conn& conn, clock::Nanos limit) {
  TRY_VOID(conn.SetReadDeadline(net::After(std::chrono::nanoseconds(limit))));
  if (auto written = conn.WriteRaw(protocol::PreambleRequest()); !written) {
    return Fail(written.error().Wrap("asking the engine"));
  }
  auto answer = protocol::ReadPreambleAnswer(conn.Raw());
  if (!answer) {
    const Error& cause = answer.error();
    // An old server that hangs up on the preamble may leave it unread, which resets the
    // connection rather than ending it cleanly: that too is a server that does not tell.
    if (cause.Is(kEndOfStream) || cause.Is(kUnexpectedEnd) || cause.Is(kClosed) || cause.Is(net::kReset)) {
      const Error own(kNoEngine, std::string(kNoEngine.name));
      return Fail(Error::Caused(fmt::format("{} ({})", own.Text(), cause.Text()), {own, cause}));
    }
    return Fail(cause.Wrap("asking the engine"));
  }
  TRY_VOID(conn.SetReadDeadline(net::kNoDeadline));
  return std::move(*answer);
}

}  // namespace tarvik::clientcore
