/*
 * Builds quoted and listed text by appending to a string. AppendQuoted walks the text one decoded
 * code point at a time and picks the form of each; Quote and QuotePrefix end in it, the latter
 * after Prefix has cut the text at a code point boundary. The List overloads share one template.
 */
#include "foundation/text/quote.h"

#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"

namespace tarvik::text {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes the highest digit first and pads with zeros: 0x85 in four digits gives 0085.
void appendHex(std::string& out, char32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xF];
}

// The short escapes, indexed by the control character.
char shortEscape(char32_t cp) {
  switch (cp) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    case '\v':
      return 'v';
    default:
      // Zero means no short form, so the test in AppendQuoted fails and the hex branches follow.
      return 0;
  }
}

template <class Items>
std::string listOf(const Items& items) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ' ';
    first = false;
    out.append(item);
  }
  out += ']';
  return out;
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  for (size_t at = 0; at < text.size();) {
    const Decoded d = DecodeAt(text, at);
    const char32_t cp = d.CodePoint;
    // The byte comes from the text, since the code point of a broken sequence is only the
    // replacement character.
    if (!d.Valid) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(text[at]), 2);
    } else if (cp == '"' || cp == '\\') {
      // Both characters are printable, so this test has to come before IsPrint.
      out += '\\';
      out += char(cp);
    } else if (IsPrint(cp)) {
      out.append(text.substr(at, d.Size));
    } else if (const char e = shortEscape(cp)) {
      out += '\\';
      out += e;
    } else if (cp < 0x80) {
      out += "\\x";
      appendHex(out, cp, 2);
    } else if (cp < 0x10000) {
      out += "\\u";
      appendHex(out, cp, 4);
    } else {
      out += "\\U";
      appendHex(out, cp, 8);
    }
    // An invalid byte has size 1, so the walk still moves on.
    at += d.Size;
  }
  out += '"';
}

std::string Quote(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

std::string_view Prefix(std::string_view text, size_t limit) {
  return text.substr(0, PrefixBytes(text, limit));
}

std::string QuotePrefix(std::string_view text, size_t limit) { return Quote(Prefix(text, limit)); }

std::string List(std::span<const std::string> items) { return listOf(items); }
std::string List(std::span<const std::string_view> items) { return listOf(items); }
std::string List(std::initializer_list<std::string_view> items) { return listOf(items); }

}  // namespace tarvik::text
