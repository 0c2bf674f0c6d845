// The errors of network operations. Each failed operation carries kNetwork with its operation as
// the code, so that a caller far up can still tell a failed dial from a failed read:
//
//   "dial tcp 127.0.0.1:9: connection refused"     Is(kNetwork), OpOf() == Op::kDial, Is(kRefused)
//   "read tcp 127.0.0.1:7666: i/o timeout"         Is(kNetwork), OpOf() == Op::kRead, Is(kTimeout)
//
// The clean end of a stream is not an operation error: it is the plain kEndOfStream ("EOF").
#pragma once

#include <optional>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::net {

inline constexpr ErrorKind kNetwork{"net: operation failed"};
inline constexpr ErrorKind kRefused{"net: connection refused"};
inline constexpr ErrorKind kReset{"net: connection reset"};
inline constexpr ErrorKind kTooLarge{"net: too much data"};
inline constexpr ErrorKind kTls{"net: tls"};

enum class Op { kDial = 1, kListen, kAccept, kRead, kWrite, kHandshake };

std::string_view OpName(Op op);
// The operation of the first network error in the chain.
std::optional<Op> OpOf(const Error& error);

// "op network address: cause", kind kNetwork with the operation as its code, wrapping cause.
// An empty address leaves it out.
Error OpError(Op op, std::string_view network, std::string_view address, const Error& cause);

// The shared causes.
Error TimeoutError();  // kTimeout, "i/o timeout"
Error ClosedError();   // kClosed, "use of closed network connection"
Error EndOfStream();   // kEndOfStream, "EOF"
// An error of the system's errno value: kRefused, kReset, kTimeout, kPermission where they fit.
Error SystemError(int errnoValue);

}  // namespace tarvik::net
