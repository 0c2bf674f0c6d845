#include "creator/bridge/relay.h"

#include <cstdio>
#include <thread>
#include <vector>

#include "creator/bridge/host.h"
#include "platform/net/dial.h"
#include "platform/net/errors.h"
#include "platform/os/process.h"
#include "platform/os/standard.h"

namespace tarvik::bridge {
namespace {

constexpr size_t kCopyChunk = 256 * 1024;

// Copies until the source ends (no error) or either side fails. A source that is reset ends as
// well when `resetEnds`: a host that refuses the token closes the socket with our first lines
// unread, which the system reports as a reset rather than an end.
Result<void> copy(net::Stream& from, net::Stream& to, bool resetEnds) {
  std::vector<uint8_t> chunk(kCopyChunk);
  for (;;) {
    auto got = from.Read(chunk);
    if (!got) {
      if (got.error().Is(kEndOfStream) || (resetEnds && got.error().Is(net::kReset))) return {};
      return Unexpected(std::move(got).error());
    }
    TRY_VOID(to.Write(std::span<const uint8_t>(chunk.data(), *got)));
  }
}

}  // namespace

Result<void> Relay(std::shared_ptr<net::Stream> in, net::Stream& out, std::string_view socket,
                   std::string_view token) {
  if (socket.empty() || token.empty())
    return Fail("bridge: no socket or token: this program is run by Claude Code, for Tarvik Studio");
  auto dialled = net::DialLocal(socket, net::After(std::chrono::seconds(5)));
  if (!dialled) return Fail(dialled.error().Wrap("bridge: the game is not there"));
  std::shared_ptr<net::Stream> connection = std::move(*dialled);
  struct Closing {
    net::Stream& c;
    ~Closing() { c.Close(); }
  } closing{*connection};
  TRY_VOID(connection->Write(std::string(token) + "\n"));
  std::thread([in = std::move(in), connection] {
    (void)copy(*in, *connection, false);
    (void)connection->CloseWrite();
  }).detach();
  return copy(*connection, out, true);
}

int Main() {
  const std::string socket = os::Getenv(kSocketSetting).value_or("");
  const std::string token = os::Getenv(kTokenSetting).value_or("");
  std::shared_ptr<net::Stream> in = os::StandardInput();
  const auto out = os::StandardOutput();
  if (auto relayed = Relay(std::move(in), *out, socket, token); !relayed) {
    std::fprintf(stderr, "%s\n", relayed.error().Text().c_str());
    return 1;
  }
  return 0;
}

}  // namespace tarvik::bridge
