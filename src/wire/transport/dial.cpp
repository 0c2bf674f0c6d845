/*
 * Opens a TLS connection to a server and wraps it in a Conn, with the pin check run as a callback
 * of the handshake. A certificate that fails the check fails the dial, so no Conn is made for it.
 */
#include "wire/transport/dial.h"

#include <chrono>
#include <string>

#include "platform/net/tls.h"
#include "wire/identity/identity.h"

namespace tarvik::transport {

namespace {

constexpr auto kDialLimit = std::chrono::seconds(10);

}  // namespace

Result<> CheckServerCertificates(std::span<const std::vector<uint8_t>> chain, std::string_view pinName,
                                 const PinFile& pins) {
  if (chain.empty()) return Fail("the server sent no certificate");
  return pins.Check(pinName, identity::Fingerprint(std::as_bytes(std::span(chain.front()))));
}

Result<std::unique_ptr<Conn>> DialAs(std::string_view address, std::string_view pinName,
                                     const PinFile& pins) {
  net::TlsClientOptions options;
  // The name is copied into the callback, but the pins are held by reference and must last until
  // the dial returns.
  options.check = [name = std::string(pinName), &pins](std::span<const std::vector<uint8_t>> chain) {
    return CheckServerCertificates(chain, name, pins);
  };
  TRY(auto stream, net::DialTls(address, options, net::After(kDialLimit)));
  return NewConn(std::move(stream));
}

Result<std::unique_ptr<Conn>> Dial(std::string_view address, const PinFile& pins) {
  return DialAs(address, address, pins);
}

}  // namespace tarvik::transport
