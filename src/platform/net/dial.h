// Opening connections: TCP and local (unix-domain) sockets, each with a connect limit, and the
// listeners that accept them. Addresses are "host:port" ("[::1]:80" for IPv6 literals).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "platform/net/stream.h"

namespace tarvik::net {

// Connects to a TCP address, trying each resolved address in turn until `deadline`
// (kNoDeadline: no limit of our own). Errors are "dial tcp ADDRESS: ...".
Result<std::unique_ptr<Stream>> DialTcp(std::string_view address, Deadline deadline);
// Connects to the local socket at `path`.
Result<std::unique_ptr<Stream>> DialLocal(std::string_view path, Deadline deadline);

class Listener {
 public:
  virtual ~Listener() = default;
  // Waits for the next connection; after Close it fails with kClosed.
  virtual Result<std::unique_ptr<Stream>> Accept() = 0;
  // Stops listening and wakes a blocked Accept; a local listener removes its socket file.
  virtual void Close() = 0;
  // "127.0.0.1:41234", or the socket's path.
  virtual std::string Address() const = 0;
  // The TCP port; 0 for a local listener.
  virtual int Port() const = 0;
};

// Listens on a TCP address; port 0 lets the system choose a free one ("127.0.0.1:0").
Result<std::unique_ptr<Listener>> ListenTcp(std::string_view address);
// Listens on a local socket at `path`, which must not exist yet.
Result<std::unique_ptr<Listener>> ListenLocal(std::string_view path);

// Splits "host:port" and "[v6]:port"; the host comes back without brackets.
struct HostPort {
  std::string host;
  int port = 0;
};
Result<HostPort> SplitHostPort(std::string_view address);
// "host:port", bracketing an IPv6 literal.
std::string JoinHostPort(std::string_view host, int port);

}  // namespace tarvik::net
