#include "platform/net/errors.h"

#include <errno.h>
#include <system_error>

#include <fmt/format.h>

namespace tarvik::net {

std::string_view OpName(Op op) {
  static constexpr std::string_view kNames[] = {"", "dial", "listen", "accept", "read", "write", "handshake"};
  return kNames[static_cast<int>(op)];
}

std::optional<Op> OpOf(const Error& error) {
  const std::optional<int64_t> code = error.CodeOf(kNetwork);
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
  // Kinds that callers branch on, by the system's error number.
  struct Row {
    int number;
    const ErrorKind* kind;
  };
  static constexpr Row kRows[] = {
      {ECONNREFUSED, &kRefused}, {ECONNRESET, &kReset},  {EPIPE, &kReset},
      {ETIMEDOUT, &kTimeout},    {EACCES, &kPermission}, {EPERM, &kPermission},
      {ENOENT, &kNotFound},      {EADDRINUSE, &kExists}, {EBADF, &kClosed},
  };
  std::string lower = std::generic_category().message(errnoValue);
  if (!lower.empty()) lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
  for (const Row& row : kRows) {
    if (row.number == errnoValue) return Error(*row.kind, lower);
  }
  return Error(lower);
}

}  // namespace tarvik::net
