// Which addresses are "this machine or its local network", for clients that must not reach
// them (a server could name such an address to make us probe the user's own network).
#if defined(_WIN32)
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <array>
#include <string>

#include "platform/http/client.h"

namespace tarvik::http {
namespace {

// A prefix of an address: the first `bits` bits of `bytes`.
struct Prefix {
  std::array<uint8_t, 16> bytes;
  int bits;
};

bool within(std::span<const uint8_t> ip, const Prefix& prefix) {
  const int whole = prefix.bits / 8;
  for (int i = 0; i < whole; ++i) {
    if (ip[i] != prefix.bytes[i]) return false;
  }
  const int rest = prefix.bits % 8;
  if (rest == 0) return true;
  const uint8_t mask = static_cast<uint8_t>(0xff << (8 - rest));
  return (ip[whole] & mask) == (prefix.bytes[whole] & mask);
}

constexpr Prefix kLocalV4[] = {
    {{0, 0, 0, 0}, 32},  // unspecified
    {{127}, 8},          // loopback
    {{10}, 8},           // private
    {{172, 16}, 12},     // private
    {{192, 168}, 16},    // private
    {{169, 254}, 16},    // link-local
    {{224}, 4},          // multicast, link-local multicast among it
};

constexpr Prefix kLocalV6[] = {
    {{}, 128},                                                // unspecified
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128},  // loopback
    {{0xfc}, 7},                                              // unique local
    {{0xfe, 0x80}, 10},                                       // link-local
    {{0xff}, 8},                                              // multicast, interface- and link-local among it
};

constexpr std::array<uint8_t, 12> kMappedV4 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

}  // namespace

bool IsLocalAddress(std::span<const uint8_t> ip) {
  if (ip.size() == 16 && std::equal(kMappedV4.begin(), kMappedV4.end(), ip.begin())) ip = ip.subspan(12);
  if (ip.size() == 4) {
    for (const Prefix& prefix : kLocalV4) {
      if (within(ip, prefix)) return true;
    }
    return false;
  }
  if (ip.size() == 16) {
    for (const Prefix& prefix : kLocalV6) {
      if (within(ip, prefix)) return true;
    }
    return false;
  }
  return true;
}

bool IsLocalAddressText(std::string_view ip) {
  const std::string text(ip);
  std::array<uint8_t, 16> bytes{};
  if (inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) return IsLocalAddress(std::span(bytes.data(), 4));
  if (inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1) return IsLocalAddress(bytes);
  return true;
}

}  // namespace tarvik::http
