// TLS 1.3 over TCP, both sides. The client checks the peer itself: no authority or host name is
// verified, and a callback decides on the certificates the server presents (the caller pins them).
// The server side serves the program's own stand-ins and tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "platform/net/dial.h"
#include "platform/net/stream.h"

namespace tarvik::net {

// Decides on the peer's certificates (DER, leaf first; empty when none was sent) during the
// handshake. An error fails the handshake and is the error the dial returns.
using CertificateCheck = std::function<Result<void>(std::span<const std::vector<uint8_t>> chain)>;

struct TlsClientOptions {
  // Sent as the server name; left out when empty or an IP address. DialTls fills it from the
  // address's host when empty.
  std::string serverName;
  CertificateCheck check;  // required
};

// Connects to `address` and completes a TLS 1.3 handshake before `deadline`, which covers both.
Result<std::unique_ptr<Stream>> DialTls(std::string_view address, const TlsClientOptions& options,
                                        Deadline deadline);

// A certificate and its private key, PEM.
struct Certificate {
  std::string certificatePem;
  std::string keyPem;
};
// A fresh self-signed certificate (Ed25519 key) for `name`, valid for a year.
Result<Certificate> MakeSelfSigned(std::string_view name);

// Listens on a TCP address and serves TLS 1.3 with `certificate`. The handshake of an accepted
// stream runs within its first Read or Write, bounded by that operation's deadline.
Result<std::unique_ptr<Listener>> ListenTls(std::string_view address, const Certificate& certificate);

}  // namespace tarvik::net
