// Dialling and listening. Every socket is made non-blocking and uninheritable at birth, so no
// child process gets a connection of ours.
#include "platform/net/dial.h"

#include <cstring>

#include "platform/net/errors.h"
#include "platform/net/socket_api.h"
#include "platform/net/socket_core.h"

namespace tarvik::net {
namespace {

using namespace detail;  // the socket calls of socket_api.h

using detail::Direction;
using detail::SocketCore;

// Turns a numeric IPv4 or IPv6 address into "host:port", with the port brought from network to
// host byte order. Other families give an empty string.
std::string addressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    return JoinHostPort(text, ntohs(v4->sin_port));
  }
  if (address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    return JoinHostPort(text, ntohs(v6->sin6_port));
  }
  return "";
}

// Looks up IPv4 and IPv6 addresses for a stream socket, in the order the resolver returns them.
// `passive` asks for addresses to bind to rather than connect to.
Result<std::vector<sockaddr_storage>> resolve(const HostPort& target, bool passive) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is already a number, so the resolver need not search for a service name.
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  addrinfo* found = nullptr;
  const std::string port = std::to_string(target.port);
  EnsureSockets();
  // An empty host becomes null, which means the wildcard address when passive and the loopback
  // address otherwise: ":80" listens on every interface but dials this machine.
  const int status =
      getaddrinfo(target.host.empty() ? nullptr : target.host.c_str(), port.c_str(), &hints, &found);
  if (status != 0) {
    return Fail(kNotFound, "lookup {}: {}", target.host, ResolveErrorText(status));
  }
  std::vector<sockaddr_storage> addresses;
  for (const addrinfo* each = found; each; each = each->ai_next) {
    // Copied out, because the resolver's list is freed before returning; sockaddr_storage is large
    // enough for either family.
    sockaddr_storage storage{};
    std::memcpy(&storage, each->ai_addr, each->ai_addrlen);
    addresses.push_back(storage);
  }
  freeaddrinfo(found);
  return addresses;
}

// connect and bind want the size of the family's own structure, not that of the whole storage.
SocketLength lengthOf(const sockaddr_storage& address) {
  return address.ss_family == AF_INET6  ? sizeof(sockaddr_in6)
         : address.ss_family == AF_UNIX ? sizeof(sockaddr_un)
                                        : sizeof(sockaddr_in);
}

// One non-blocking connect, waited for until the deadline.
Result<std::unique_ptr<SocketCore>> connectOne(const sockaddr_storage& address, Deadline deadline) {
  const NativeSocket fd = OpenSocket(address.ss_family);
  if (fd == kNoSocket) return Fail(SystemError(LastSocketError()));
  TRY(auto core, SocketCore::Adopt(fd, SocketCore::Kind::kSocket));
  // Small writes go out at once instead of being gathered; the option belongs to TCP, so local
  // sockets skip it.
  if (address.ss_family != AF_UNIX) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), lengthOf(address)) == 0) return core;
  if (const int error = LastSocketError(); !InProgress(error)) return Fail(SystemError(error));
  // A non-blocking connect reports its completion by the socket becoming writable, hence the write
  // direction.
  core->SetDeadline(Direction::kWrite, deadline);
  TRY_VOID(core->Wait(Direction::kWrite, false));
  // The limit was for connecting only; left in place, it would also cut off later writes on the
  // connection.
  core->SetDeadline(Direction::kWrite, kNoDeadline);
  int failure = 0;
  SocketLength size = sizeof failure;
  // Writable means finished, not connected: SO_ERROR holds the outcome, 0 for success. If it
  // cannot be read, that error counts as the failure.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &size) < 0) {
    failure = LastSocketError();
  }
  if (failure != 0) return Fail(SystemError(ErrnoOfSocketError(failure)));
  return core;
}

// Listener over one socket, for TCP and local sockets alike. Accept hands each new connection to
// `wrap_`, which decides what kind of Stream the caller gets. A non-empty `unlinkPath_` marks a
// socket file to be removed on Close.
class SocketListener final : public Listener {
 public:
  SocketListener(std::unique_ptr<SocketCore> core, std::string network, std::string address, int port,
                 std::string unlinkPath, detail::WrapConnection wrap)
      : core_(std::move(core)),
        wrap_(std::move(wrap)),
        network_(std::move(network)),
        address_(std::move(address)),
        port_(port),
        unlinkPath_(std::move(unlinkPath)) {}
  ~SocketListener() override { Close(); }

  Result<std::unique_ptr<Stream>> Accept() override {
    // Held for the whole call, including the wait; it tests false when the core can no longer be
    // used, which is reported as closed.
    SocketCore::Use use(*core_);
    if (!use) return fail(ClosedError());
    for (;;) {
      sockaddr_storage peer{};
      SocketLength size = sizeof peer;
      const NativeSocket fd =
          AcceptSocket(static_cast<NativeSocket>(core_->Handle()), reinterpret_cast<sockaddr*>(&peer), &size);
      if (fd != kNoSocket) {
        TRY(auto core, SocketCore::Adopt(fd, SocketCore::Kind::kSocket));
        if (network_ != "unix") {
          // As on the dialling side: an answer's last short segment must not wait for the
          // peer's delayed acknowledgement.
          const int on = 1;
          setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        }
        // A local client usually has no address of its own, so the listener's path names the
        // connection.
        const std::string remote =
            network_ == "unix" ? address_ : addressText(reinterpret_cast<sockaddr*>(&peer));
        return wrap_(detail::Connected{std::move(core), network_, remote});
      }
      const int error = LastSocketError();
      // No connection is queued yet. After the wait the accept is tried again from the start,
      // since readiness does not promise that a connection is still there.
      if (WouldBlock(error)) {
        if (auto ready = core_->Wait(Direction::kRead, true); !ready) return fail(ready.error());
        continue;
      }
      // A Close during the accept can surface as some other system error; callers should see the
      // closed error instead.
      if (core_->Closed()) return fail(ClosedError());
      return fail(SystemError(error));
    }
  }

  // The destructor calls this again after an explicit Close. The early return then matters: by
  // that time another listener may have made a socket file at the same path, and it must not be
  // removed.
  void Close() override {
    if (core_->Closed()) return;
    core_->Close();
    if (!unlinkPath_.empty()) RemoveFile(unlinkPath_);
  }
  std::string Address() const override { return address_; }
  int Port() const override { return port_; }

 private:
  Unexpected fail(const Error& cause) const { return Fail(OpError(Op::kAccept, network_, address_, cause)); }

  std::unique_ptr<SocketCore> core_;
  detail::WrapConnection wrap_;
  std::string network_;
  std::string address_;
  int port_;
  std::string unlinkPath_;
};

Result<sockaddr_storage> localAddress(std::string_view path) {
  sockaddr_storage storage{};
  auto* local = reinterpret_cast<sockaddr_un*>(&storage);
  // The path must be shorter than the field, so that the zeroed storage leaves a terminating zero
  // behind it. With a field of 108 bytes, as on Linux, 107 is the longest.
  if (path.empty() || path.size() >= sizeof local->sun_path) {
    return Fail(kInvalid, "local socket path of {} bytes", path.size());
  }
  local->sun_family = AF_UNIX;
  std::memcpy(local->sun_path, path.data(), path.size());
  return storage;
}

std::unique_ptr<Stream> plainStream(detail::Connected connected) {
  return SocketCore::MakeStream(std::move(connected.core), std::move(connected.network),
                                std::move(connected.remote));
}

// Creates, binds and listens, then builds the listener. Errors come back bare, and the callers add
// the operation and address.
Result<std::unique_ptr<Listener>> listenOn(const sockaddr_storage& address, std::string network,
                                           std::string unlinkPath, detail::WrapConnection wrap) {
  const NativeSocket fd = OpenSocket(address.ss_family);
  if (fd == kNoSocket) return Fail(SystemError(LastSocketError()));
  TRY(auto core, SocketCore::Adopt(fd, SocketCore::Kind::kSocket));
#if !defined(_WIN32)  // on Windows this would let another program take the port over
  // Allows a restarted server to bind its port while old connections on it are still in TIME_WAIT.
  if (address.ss_family != AF_UNIX) {
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  }
#endif
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), lengthOf(address)) < 0 ||
      ::listen(fd, 128) < 0) {
    return Fail(SystemError(LastSocketError()));
  }
  // Asks for the address really bound: after a request for port 0 this is where the system's
  // choice is learned.
  sockaddr_storage bound{};
  SocketLength size = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
  int port = 0;
  // A local listener reports its path as its address and keeps port 0.
  std::string text = unlinkPath;
  if (address.ss_family != AF_UNIX) {
    text = addressText(reinterpret_cast<sockaddr*>(&bound));
    port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  }
  return std::unique_ptr<Listener>(std::make_unique<SocketListener>(
      std::move(core), std::move(network), std::move(text), port, std::move(unlinkPath), std::move(wrap)));
}

}  // namespace

namespace detail {

// Tries the resolved addresses one by one and returns the first connection, with the address that
// answered as its remote. If none does, the last failure is reported under the address as the
// caller wrote it.
Result<Connected> DialTcpCore(std::string_view address, Deadline deadline) {
  auto dialError = [&](const Error& cause) { return Fail(OpError(Op::kDial, "tcp", address, cause)); };
  auto target = SplitHostPort(address);
  if (!target) return dialError(target.error());
  auto addresses = resolve(*target, false);
  if (!addresses) return dialError(addresses.error());
  std::optional<Error> last;
  for (const sockaddr_storage& each : *addresses) {
    auto core = connectOne(each, deadline);
    if (core)
      return Connected{std::move(*core), "tcp", addressText(reinterpret_cast<const sockaddr*>(&each))};
    last = core.error();
    // All attempts share one deadline, so once it has passed the remaining addresses could only
    // time out too.
    if (last->Is(kTimeout)) break;
  }
  return dialError(last.value_or(Error(kNotFound, "no address")));
}

// Binds the first resolved address only, so a name with both IPv4 and IPv6 addresses is served on
// one of them. `wrap` is applied to each accepted connection.
Result<std::unique_ptr<Listener>> ListenTcpWrapped(std::string_view address, WrapConnection wrap) {
  auto listenError = [&](const Error& cause) { return Fail(OpError(Op::kListen, "tcp", address, cause)); };
  auto target = SplitHostPort(address);
  if (!target) return listenError(target.error());
  auto addresses = resolve(*target, true);
  if (!addresses) return listenError(addresses.error());
  // front() is valid because a successful lookup returns at least one address.
  auto listener = listenOn(addresses->front(), "tcp", "", std::move(wrap));
  if (!listener) return listenError(listener.error());
  return listener;
}

}  // namespace detail

Result<std::unique_ptr<Stream>> DialTcp(std::string_view address, Deadline deadline) {
  // The error already names the dial and its address, so it is passed on unwrapped.
  TRY(auto connected, detail::DialTcpCore(address, deadline));
  return plainStream(std::move(connected));
}

Result<std::unique_ptr<Stream>> DialLocal(std::string_view path, Deadline deadline) {
  auto dialError = [&](const Error& cause) { return Fail(OpError(Op::kDial, "unix", path, cause)); };
  auto address = localAddress(path);
  if (!address) return dialError(address.error());
  auto core = connectOne(*address, deadline);
  if (!core) return dialError(core.error());
  return SocketCore::MakeStream(std::move(*core), "unix", std::string(path));
}

Result<std::unique_ptr<Listener>> ListenTcp(std::string_view address) {
  return detail::ListenTcpWrapped(address, plainStream);
}

Result<std::unique_ptr<Listener>> ListenLocal(std::string_view path) {
  auto listenError = [&](const Error& cause) { return Fail(OpError(Op::kListen, "unix", path, cause)); };
  auto address = localAddress(path);
  if (!address) return listenError(address.error());
  // The path goes in as the file to unlink. If bind fails because the path exists, no listener is
  // made and the existing file stays.
  auto listener = listenOn(*address, "unix", std::string(path), plainStream);
  if (!listener) return listenError(listener.error());
  return listener;
}

}  // namespace tarvik::net
