/*
 * Network failures are given a common shape here: SystemError turns an errno value into a cause,
 * and OpError wraps a cause with the operation, network and address. The operation travels as the
 * numeric code of kNetwork, from which OpOf recovers it.
 */
#include "platform/net/errors.h"

#include <errno.h>
#include <system_error>

#include <fmt/format.h>

namespace tarvik::net {

// Indexed by the enum's value; the blank first entry is there because kDial is 1. The order must
// match Op.
std::string_view OpName(Op op) {
  static constexpr std::string_view kNames[] = {"", "dial", "listen", "accept", "read", "write", "handshake"};
  return kNames[static_cast<int>(op)];
}

std::optional<Op> OpOf(const Error& error) {
  const std::optional<int64_t> code = error.CodeOf(kNetwork);
  // The code is a plain integer, so it is checked against the first and last operation before the
  // cast; a new last Op must be named here.
  if (!code || *code < static_cast<int>(Op::kDial) || *code > static_cast<int>(Op::kHandshake)) {
    return std::nullopt;
  }
  return static_cast<Op>(*code);
}

Error OpError(Op op, std::string_view network, std::string_view address, const Error& cause) {
  std::string context = fmt::format("{} {}", OpName(op), network);
  if (!address.empty()) context += fmt::format(" {}", address);
  return cause.Wrap(context).As(kNetwork, static_cast<int>(op));
}

Error TimeoutError() { return Error(kTimeout, "i/o timeout"); }
Error ClosedError() { return Error(kClosed, "use of closed network connection"); }
Error EndOfStream() { return Error(kEndOfStream, "EOF"); }

Error SystemError(int errnoValue) {
  // The errors callers branch on, with one text on every system (Windows has no words for
  // some of these numbers).
  struct Row {
    int number;
    const ErrorKind* kind;
    std::string_view text;
  };
  // A null kind gives an error with text only, for failures without a kind of their own.
  static constexpr Row kRows[] = {
      {ECONNREFUSED, &kRefused, "connection refused"},
      {ECONNRESET, &kReset, "connection reset by peer"},
      {EPIPE, &kReset, "broken pipe"},
      {ETIMEDOUT, &kTimeout, "connection timed out"},
      {EACCES, &kPermission, "permission denied"},
      {EPERM, &kPermission, "operation not permitted"},
      {ENOENT, &kNotFound, "no such file or directory"},
      {EADDRINUSE, &kExists, "address already in use"},
      {EBADF, &kClosed, "bad file descriptor"},
      {ENETUNREACH, nullptr, "network is unreachable"},
      {EHOSTUNREACH, nullptr, "no route to host"},
  };
  for (const Row& row : kRows) {
    if (row.number != errnoValue) continue;
    return row.kind ? Error(*row.kind, std::string(row.text)) : Error(std::string(row.text));
  }
  std::string text = std::generic_category().message(errnoValue);
  // Lower case matches the table's texts, as the message follows a "dial tcp ...:" prefix.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return Error(text);
}

}  // namespace tarvik::net
