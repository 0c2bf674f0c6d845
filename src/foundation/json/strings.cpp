#include "foundation/json/strings.h"

#include "foundation/text/utf8.h"

namespace tarvik::json {
namespace {

int hex4(std::string_view text, size_t at) {
  if (at + 4 > text.size()) return -1;
  int v = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    v <<= 4;
    if (c >= '0' && c <= '9')
      v |= c - '0';
    else if (c >= 'a' && c <= 'f')
      v |= c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v |= c - 'A' + 10;
    else
      return -1;
  }
  return v;
}

// At the backslash.
StringStop escape(std::string_view text, size_t& at, std::string& out) {
  ++at;
  if (at >= text.size()) return StringStop::End;
  static constexpr std::string_view kLetters = "\"\\/bfnrt", kMeanings = "\"\\/\b\f\n\r\t";
  const char e = text[at];
  if (const size_t simple = kLetters.find(e); simple != std::string_view::npos) {
    out += kMeanings[simple];
    ++at;
    return StringStop::Closed;
  }
  if (e != 'u') return StringStop::Escape;
  ++at;
  const int unit = hex4(text, at);
  if (unit < 0) return at + 4 > text.size() ? StringStop::End : StringStop::Hex;
  at += 4;
  auto cp = static_cast<char32_t>(unit);
  if (unit >= 0xD800 && unit < 0xDC00) {
    // A high surrogate pairs only with a following \u low surrogate; alone it is U+FFFD.
    const int low = at + 1 < text.size() && text[at] == '\\' && text[at + 1] == 'u' ? hex4(text, at + 2) : -1;
    if (low >= 0xDC00 && low < 0xE000) {
      cp = 0x10000 + (static_cast<char32_t>(unit - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
      at += 6;
    } else {
      cp = text::kReplacement;
    }
  } else if (unit >= 0xDC00 && unit < 0xE000) {
    cp = text::kReplacement;
  }
  text::AppendUtf8(out, cp);
  return StringStop::Closed;
}

}  // namespace

StringStop ReadString(std::string_view text, size_t& at, std::string& out) {
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '"') {
      ++at;
      return StringStop::Closed;
    }
    if (c < 0x20) return StringStop::Control;
    if (c == '\\') {
      // Closed here means the escape was read and the string goes on.
      if (const StringStop stop = escape(text, at, out); stop != StringStop::Closed) return stop;
      continue;
    }
    if (c < 0x80) {
      // Copy the run of plain bytes at once.
      size_t end = at + 1;
      while (end < text.size()) {
        const auto b = static_cast<unsigned char>(text[end]);
        if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
        ++end;
      }
      out.append(text.substr(at, end - at));
      at = end;
      continue;
    }
    const text::Decoded d = text::DecodeAt(text, at);
    if (d.Valid) {
      out.append(text.substr(at, d.Size));
    } else {
      text::AppendUtf8(out, text::kReplacement);
    }
    at += d.Size;
  }
  return StringStop::End;
}

}  // namespace tarvik::json
