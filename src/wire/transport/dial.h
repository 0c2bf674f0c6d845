// Dialling a game server: TCP and TLS 1.3 within 10 seconds, trusting the server's certificate
// on first use and afterwards only that certificate. No authority or host name is verified;
// the pin file is the whole trust.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "wire/transport/conn.h"
#include "wire/transport/pins.h"

namespace tarvik::transport {

// The pin name is what the caller knows the server by: "key:" and its public key in hexadecimal
// when the directory of servers lists one, else the address. A certificate other than the
// pinned one fails with the pin file's error (Is(kCertificateChanged)); a server that presents
// none with "the server sent no certificate".
Result<std::unique_ptr<Conn>> DialAs(std::string_view address, std::string_view pinName, const PinFile& pins);
// The check that DialAs runs inside the handshake on the server's certificates (DER, leaf
// first): the leaf's fingerprint must hold for the pin name.
Result<> CheckServerCertificates(std::span<const std::vector<uint8_t>> chain, std::string_view pinName,
                                 const PinFile& pins);
// DialAs with the address as the pin name.
Result<std::unique_ptr<Conn>> Dial(std::string_view address, const PinFile& pins);

}  // namespace tarvik::transport
