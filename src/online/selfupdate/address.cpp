/*
 * Splits an address into scheme, authority, host and path, and builds on that split the rule for
 * where program files may come from, a redirect check that holds the next hop to this rule, and
 * the joining of a file path to a base address. The rule and the joining both start at parse and
 * give up when its result is not valid. Hosts are compared as text; nothing here looks a name up.
 * No state is kept between calls.
 */
#include "online/selfupdate/address.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include <fmt/format.h>

#include "foundation/text/quote.h"

namespace tarvik::selfupdate {
namespace {

struct Url {
  std::string scheme;  // lower case
  std::string authority;
  std::string host;  // without port and brackets
  std::string path;
  bool valid = false;
};

bool schemeChar(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

Url parse(std::string_view text) {
  Url url;
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return url;
  for (size_t i = 0; i < colon; ++i) {
    if (!schemeChar(text[i], i == 0)) return url;
  }
  url.scheme = std::string(text.substr(0, colon));
  std::transform(url.scheme.begin(), url.scheme.end(), url.scheme.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  std::string_view rest = text.substr(colon + 1);
  // The fragment goes first because it may itself hold "/" or "?", which would mislead the
  // searches below.
  rest = rest.substr(0, rest.find('#'));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t end = rest.find_first_of("/?");
    url.authority = std::string(rest.substr(0, end));
    rest = end == std::string_view::npos ? "" : rest.substr(end);
    std::string_view host = url.authority;
    if (const size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (host.starts_with("[")) {
      const size_t close = host.find(']');
      if (close == std::string_view::npos) return url;
      host = host.substr(1, close - 1);
    } else {
      host = host.substr(0, host.find(':'));
    }
    url.host = std::string(host);
  }
  url.path = std::string(rest.substr(0, rest.find('?')));
  url.valid = true;
  return url;
}

bool ipv4Loopback(std::string_view host) {
  int parts = 0;
  int first = -1;
  while (true) {
    const size_t dot = host.find('.');
    const std::string_view part = host.substr(0, dot);
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || part.size() > 3 || error != std::errc() || end != part.data() + part.size() ||
        value > 255)
      return false;
    if (first < 0) first = value;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  return parts == 4 && first == 127;
}

// ::1 in any of its written forms, and IPv4 loopback in IPv6 form (::ffff:127.x.y.z).
bool ipv6Loopback(std::string_view host) {
  std::string lower(host);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  // What follows this prefix is judged as dotted IPv4 only, so the hexadecimal spelling
  // "::ffff:7f00:1" is refused.
  if (lower.starts_with("::ffff:")) return ipv4Loopback(std::string_view(lower).substr(7));
  // Expand to eight groups and compare with 0:0:0:0:0:0:0:1.
  if (lower.find_first_not_of("0123456789abcdef:") != std::string::npos) return false;
  std::vector<std::string> head, tail;
  const size_t gap = lower.find("::");
  // Searching from gap + 1 also finds an overlapping second gap, so ":::1" fails like "1::2::3".
  if (gap != std::string::npos && lower.find("::", gap + 1) != std::string::npos) return false;
  auto split = [](std::string_view text, std::vector<std::string>& into) {
    while (!text.empty()) {
      const size_t colon = text.find(':');
      into.emplace_back(text.substr(0, colon));
      if (colon == std::string_view::npos) break;
      text.remove_prefix(colon + 1);
    }
  };
  if (gap == std::string::npos) {
    split(lower, head);
    if (head.size() != 8) return false;
  } else {
    split(std::string_view(lower).substr(0, gap), head);
    split(std::string_view(lower).substr(gap + 2), tail);
    // The gap stands for at least one group, hence 7. For "::1" the head is empty and the tail
    // holds "1": the head grows to seven "0" groups and the tail makes the eighth.
    if (head.size() + tail.size() > 7) return false;
    head.resize(8 - tail.size(), "0");
    head.insert(head.end(), tail.begin(), tail.end());
  }
  for (size_t i = 0; i < 8; ++i) {
    const std::string& group = head[i];
    if (group.empty() || group.size() > 4) return false;
    const bool zero = group.find_first_not_of('0') == std::string::npos;
    // The first digit that is not zero must be the last one, and a 1: "0001" counts as one, "0010"
    // and "11" do not.
    const bool one = !zero && group.find_first_not_of('0') == group.size() - 1 && group.back() == '1';
    if (i < 7 ? !zero : !one) return false;
  }
  return true;
}

// "%" is not in the set, so a path is taken as unescaped text: "%20" in it becomes "%2520". "/" is
// in the set because it separates segments.
bool pathChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string escapePath(std::string_view path) {
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (pathChar(byte)) {
      out += c;
    } else {
      out += fmt::format("%{:02X}", byte);
    }
  }
  return out;
}

// Removes "." and ".." segments, as a reference is resolved.
std::string removeDots(std::string_view path) {
  // The kept views point into `path`, which must outlive the loop. A ".." with nothing left to
  // drop is ignored, so "/a/../../p" becomes "/p"; empty segments are kept.
  std::vector<std::string_view> kept;
  const bool rooted = path.starts_with("/");
  bool trailing = false;
  std::string_view rest = rooted ? path.substr(1) : path;
  while (true) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    trailing = false;
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      trailing = true;
    } else if (segment == ".") {
      trailing = true;
    } else {
      kept.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  // A final "." or ".." names a folder, so "/a/b/.." becomes "/a/"; for "/a/.." the root slash is
  // already there and is not doubled.
  if (trailing && !out.ends_with("/")) out += '/';
  return out;
}

}  // namespace

bool Trusted(std::string_view address) {
  const Url url = parse(address);
  if (!url.valid || url.host.empty()) return false;
  if (url.scheme == "https") return true;
  if (url.scheme != "http") return false;
  return url.host == "localhost" || ipv4Loopback(url.host) || ipv6Loopback(url.host);
}

http::RedirectCheck TrustedRedirects() {
  return [](http::Request& next, std::span<const http::Request> previous) -> Result<void> {
    // The count is looked at before the address, so a chain that is too long ends with kTransport
    // wherever it leads next.
    if (previous.size() >= 10) return Fail(http::kTransport, "stopped after 10 redirects");
    if (!Trusted(next.url)) {
      return Fail(kUntrustedAddress, "a redirect to {}, which may not be trusted", text::Quote(next.url));
    }
    return {};
  };
}

Result<std::string> Resolve(std::string_view base, std::string_view path) {
  const Url url = parse(base);
  if (!url.valid) return Fail(kInvalid, "parse {}: not an absolute address", text::Quote(base));
  // The base's path up to its last "/", then the reference; with an authority and no path, "/".
  std::string merged;
  if (!url.authority.empty() && url.path.empty()) {
    merged = "/";
  } else {
    const size_t slash = url.path.rfind('/');
    merged = slash == std::string::npos ? "" : url.path.substr(0, slash + 1);
  }
  merged += escapePath(path);
  std::string out = url.scheme + ":";
  if (!url.authority.empty() || base.find("//") == url.scheme.size() + 1) out += "//" + url.authority;
  return out + removeDots(merged);
}

}  // namespace tarvik::selfupdate
