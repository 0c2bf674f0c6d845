/*
 * Escapes byte by byte through one shared template; the two public functions differ only in the
 * extra bytes they keep and in how they write a space.
 */
#include "platform/http/escape.h"

namespace tarvik::http {
namespace {

bool unreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

template <class Keep>
std::string escape(std::string_view text, bool spaceAsPlus, Keep keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (unreserved(c) || keep(c)) {
      out += c;
    } else if (c == ' ' && spaceAsPlus) {
      out += '+';
    } else {
      // A plain char may be negative, which would give a wrong index. As unsigned, byte 0xC3
      // yields digits 12 and 3, hence %C3.
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace

std::string EscapePathSegment(std::string_view text) {
  return escape(text, false,
                [](char c) { return std::string_view("$&+:=@").find(c) != std::string_view::npos; });
}

std::string EscapeQueryValue(std::string_view text) {
  return escape(text, true, [](char) { return false; });
}

}  // namespace tarvik::http
