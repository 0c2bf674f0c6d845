/*
 * Decides which mirror addresses are accepted and brings them to the form that download paths are
 * appended to. MirrorURL takes the address apart from left to right and refuses it at the first
 * part that does not fit; for plain http it asks LoopbackHost about the host. That check works on
 * the text alone, through small IPv4 and IPv6 parsers, and looks up no names.
 */
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "foundation/text/quote.h"
#include "online/resource/mirror.h"

namespace tarvik::resource {

namespace {

Unexpected notHTTPS(std::string_view address) {
  return Fail(Errorf(kNotHTTPS, "{}: {}", kNotHTTPS.name, text::Quote(address)));
}

// Exactly four decimal parts of one to three digits, each at most 255. The last part takes all
// remaining text, so "1.2.3.4.5" fails on "4.5", and the short form "127.1" fails for want of a
// second dot.
std::optional<std::array<uint8_t, 4>> ipv4(std::string_view text) {
  std::array<uint8_t, 4> out{};
  for (size_t part = 0; part < 4; ++part) {
    const size_t end = part == 3 ? text.size() : text.find('.');
    if (end == std::string_view::npos || end == 0 || end > 3) return std::nullopt;
    unsigned value = 0;
    const auto [rest, failed] = std::from_chars(text.data(), text.data() + end, value);
    if (failed != std::errc() || rest != text.data() + end || value > 255) return std::nullopt;
    out[part] = uint8_t(value);
    text.remove_prefix(part == 3 ? end : end + 1);
  }
  return text.empty() ? std::optional(out) : std::nullopt;
}

// Groups of up to four hex digits, one "::" at most, a dotted IPv4 address allowed at the end.
bool hexGroups(std::string_view part, std::vector<uint8_t>& out) {
  // Empty text is valid because either side of "::" may be empty.
  if (part.empty()) return true;
  while (true) {
    const size_t end = std::min(part.find(':'), part.size());
    const std::string_view group = part.substr(0, end);
    if (end == part.size() && group.find('.') != std::string_view::npos) {
      const auto four = ipv4(group);
      if (!four) return false;
      out.insert(out.end(), four->begin(), four->end());
      return true;
    }
    unsigned value = 0;
    const auto [rest, failed] = std::from_chars(group.data(), group.data() + group.size(), value, 16);
    // An empty group also catches a trailing colon or a second "::".
    if (group.empty() || group.size() > 4 || failed != std::errc() || rest != group.data() + group.size()) {
      return false;
    }
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
    if (end == part.size()) return true;
    part.remove_prefix(end + 1);
  }
}

std::optional<std::array<uint8_t, 16>> ipv6(std::string_view text) {
  std::vector<uint8_t> head, tail;
  const size_t split = text.find("::");
  const bool gap = split != std::string_view::npos;
  if (gap ? !hexGroups(text.substr(0, split), head) || !hexGroups(text.substr(split + 2), tail)
          : !hexGroups(text, head)) {
    return std::nullopt;
  }
  // With a gap, at most 14 bytes may be written out, so "::" stands for at least one group;
  // without one, all 16 are needed.
  if (gap ? head.size() + tail.size() > 14 : head.size() != 16) return std::nullopt;
  std::array<uint8_t, 16> out{};
  std::copy(head.begin(), head.end(), out.begin());
  // The tail is set against the end: "::1" gives the bytes 0 and 1, which land in places 14 and
  // 15.
  std::copy(tail.begin(), tail.end(), out.end() - tail.size());
  return out;
}

}  // namespace

bool LoopbackHost(std::string_view host) {
  if (host == "localhost") return true;
  // MirrorURL passes an IPv6 host with its brackets on.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (const auto four = ipv4(host)) return (*four)[0] == 127;
  const auto six = ipv6(host);
  if (!six) return false;
  const auto& b = *six;
  const bool zeros10 = std::all_of(b.begin(), b.begin() + 10, [](uint8_t v) { return v == 0; });
  if (zeros10 && b[10] == 0xff && b[11] == 0xff) return b[12] == 127;  // IPv4 in IPv6 form
  return std::all_of(b.begin(), b.begin() + 15, [](uint8_t v) { return v == 0; }) && b[15] == 1;
}

Result<std::string> MirrorURL(std::string_view address) {
  if (address.empty()) return std::string();
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return notHTTPS(address);
  std::string scheme(address.substr(0, colon));
  // The lowered copy serves the comparison alone; the result keeps the caller's spelling.
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::string_view rest = address.substr(colon + 1);
  if (!rest.starts_with("//")) return notHTTPS(address);  // an opaque part, or no host
  rest.remove_prefix(2);
  if (rest.find_first_of("?#") != std::string_view::npos) return notHTTPS(address);
  const std::string_view authority = rest.substr(0, rest.find('/'));
  if (authority.find('@') != std::string_view::npos) return notHTTPS(address);
  std::string_view host = authority;
  // Brackets are handled first because an IPv6 address contains colons, and cutting at the last
  // one would split the address.
  if (host.starts_with('[')) {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return notHTTPS(address);
    const std::string_view port = host.substr(close + 1);
    if (!port.empty() &&
        (!port.starts_with(':') || port.find_first_not_of("0123456789", 1) != std::string_view::npos)) {
      return notHTTPS(address);
    }
    host = host.substr(0, close + 1);
  } else if (const size_t portAt = host.rfind(':'); portAt != std::string_view::npos) {
    if (host.find_first_not_of("0123456789", portAt + 1) != std::string_view::npos) return notHTTPS(address);
    host = host.substr(0, portAt);
  }
  // Tested after the port is cut, so ":80" counts as having no host.
  if (host.empty() || host == "[]") return notHTTPS(address);
  if (scheme == "http" ? !LoopbackHost(host) : scheme != "https") return notHTTPS(address);
  // downloadURL adds its own slash. The loop stops at the authority, which is not empty here.
  std::string out(address);
  while (out.ends_with('/')) out.pop_back();
  return out;
}

}  // namespace tarvik::resource
