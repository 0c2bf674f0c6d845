// The rules a server's listing must meet before the service takes its registration.
#include <fmt/format.h>

#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "online/idclient/client.h"

namespace tarvik::idclient {
namespace {

// Both limits count code points, not bytes: "ñññ" is long enough with 3, though it takes 6 bytes
// in UTF-8.
constexpr size_t kMinName = 3;
constexpr size_t kMaxName = 32;
constexpr std::string_view kNamePunctuation = ".,-_'()&!:+#/";

// A character between single quotes, escaped where it would not print.
std::string quoteCharacter(char32_t c) {
  // This table has to be tried before IsPrint, because the backslash and the single quote are
  // printable and would otherwise appear unescaped.
  static constexpr std::pair<char32_t, std::string_view> kEscapes[] = {
      {U'\a', "\\a"}, {U'\b', "\\b"}, {U'\f', "\\f"},  {U'\n', "\\n"}, {U'\r', "\\r"},
      {U'\t', "\\t"}, {U'\v', "\\v"}, {U'\\', "\\\\"}, {U'\'', "\\'"}};
  for (const auto& [plain, escaped] : kEscapes) {
    if (c == plain) return fmt::format("'{}'", escaped);
  }
  if (text::IsPrint(c)) return fmt::format("'{}'", text::EncodeUtf8(c));
  if (c < 0x80) return fmt::format("'\\x{:02x}'", uint32_t(c));
  if (c <= 0xFFFF) return fmt::format("'\\u{:04x}'", uint32_t(c));
  return fmt::format("'\\U{:08x}'", uint32_t(c));
}

bool addressOK(std::string_view address) {
  // The limit covers the whole text, with port and brackets.
  if (address.size() > 253) return false;
  std::string_view host;
  std::string_view port;
  if (address.starts_with('[')) {
    const size_t close = address.find(']');
    if (close == std::string_view::npos || close + 1 >= address.size() || address[close + 1] != ':')
      return false;
    // For "[::1]:7000" the bracket closes at index 4, so the host is "::1" and the port, from
    // index 6, is "7000".
    host = address.substr(1, close - 1);
    port = address.substr(close + 2);
  } else {
    const size_t colon = address.rfind(':');
    if (colon == std::string_view::npos) return false;
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) return false;  // an IPv6 host needs its brackets
  }
  // Testing for digits first keeps signs and spaces away from ParseInt, so "+80" is refused here.
  if (host.empty() || port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  const auto number = text::ParseInt(port);
  // A number that ParseInt cannot deliver is refused too, as are 0 and 65536.
  return number && *number >= 1 && *number <= 65535;
}

bool engineCode(std::string_view engine) {
  return engine.size() <= 64 &&
         engine.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string_view::npos;
}

}  // namespace

std::string ServerNameProblem(std::string_view name) {
  const size_t length = text::CountCodePoints(name);
  if (length < kMinName || length > kMaxName) {
    return fmt::format("el nombre del servidor {} debe tener de {} a {} caracteres", text::Q(name), kMinName,
                       kMaxName);
  }
  const text::CodePoints points(name);
  // 0 stands for "no character yet"; the length check above ensures that the loop runs at least
  // three times.
  char32_t first = 0;
  char32_t last = 0;
  bool doubled = false;
  for (const auto [c, size, valid] : points) {
    if (first == 0) first = c;
    // `last` still holds the previous character here, so it may be updated only after this
    // comparison.
    doubled = doubled || (c == U' ' && last == U' ');
    last = c;
  }
  if (text::IsSpace(first) || text::IsSpace(last) || doubled) {
    return fmt::format(
        "el nombre del servidor {} no puede empezar ni terminar con espacios ni tener dos seguidos",
        text::Q(name));
  }
  for (const auto [c, size, valid] : points) {
    // The test for ASCII must come before the cast to char, which would cut U+202C down to 0x2C
    // and let it pass as a comma.
    const bool allowed = text::IsLetter(c) || text::IsDigit(c) || c == U' ' ||
                         (c < 0x80 && kNamePunctuation.find(char(c)) != std::string_view::npos);
    if (!allowed) {
      return fmt::format(
          "el nombre del servidor {} tiene {}: solo se permiten letras, números, espacios y {}",
          text::Q(name), quoteCharacter(c), kNamePunctuation);
    }
  }
  return "";
}

std::string Listing::Problem() const {
  // The checks run in a fixed order and the first failure is returned, so a listing with several
  // faults shows them one at a time, the name's first.
  if (std::string problem = ServerNameProblem(Name); !problem.empty()) return problem;
  if (!addressOK(Address))
    return fmt::format("la dirección del servidor {} no es host:puerto", text::Q(Address));
  if (Base.empty() || Base.size() > 100) return "falta la base del servidor o es demasiado larga";
  if (Hash.size() != 64) return "el hash de la base no tiene 64 caracteres";
  if (Flags.size() > 100) return fmt::format("las marcas de licencia pasan de {} caracteres", 100);
  if (!engineCode(Engine))
    return fmt::format("el motor del servidor {} no es un código de motor", text::Q(Engine));
  return "";
}

}  // namespace tarvik::idclient
