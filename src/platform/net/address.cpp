/*
 * Host and port text is split and joined here without any name lookup, so the host is not checked
 * beyond its colons and brackets.
 */
#include <charconv>

#include "platform/net/dial.h"

namespace tarvik::net {

Result<HostPort> SplitHostPort(std::string_view address) {
  std::string_view host;
  std::string_view port;
  if (address.starts_with('[')) {
    const size_t close = address.find(']');
    // The bracket must be followed by a colon: "[::1]:80" gives "::1" and 80, while "[::1]" is
    // refused.
    if (close == std::string_view::npos || close + 1 >= address.size() || address[close + 1] != ':') {
      return Fail(kInvalid, "address {}: missing port or bracket", address);
    }
    host = address.substr(1, close - 1);
    port = address.substr(close + 2);
  } else {
    const size_t colon = address.rfind(':');
    if (colon == std::string_view::npos)
      return Fail(kInvalid, "address {}: missing port in address", address);
    host = address.substr(0, colon);
    // The split was at the last colon, so another one means an unbracketed IPv6 literal, as in
    // "::1:80".
    if (host.find(':') != std::string_view::npos)
      return Fail(kInvalid, "address {}: too many colons", address);
    port = address.substr(colon + 1);
  }
  int number = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  // The whole text must be digits: "80x" stops early and is refused. Port 0 is accepted.
  if (port.empty() || error != std::errc() || end != port.data() + port.size() || number < 0 ||
      number > 65535) {
    return Fail(kInvalid, "address {}: invalid port", address);
  }
  return HostPort{std::string(host), number};
}

std::string JoinHostPort(std::string_view host, int port) {
  if (host.find(':') != std::string_view::npos) return fmt::format("[{}]:{}", host, port);
  return fmt::format("{}:{}", host, port);
}

}  // namespace tarvik::net
