/*
 * Decodes and encodes UTF-8 one code point at a time. DecodeAt does the checking, with leadOf
 * giving the sequence length and the second byte's limits, and the validating, repairing, counting
 * and prefix functions step through a text by the Size it returns. That Size is at least 1 before
 * the end of the text, which is what makes their loops finish.
 */
#include "foundation/text/utf8.h"

namespace tarvik::text {

namespace {

// Size 1 makes a walk resume at the very next byte, so E2 82 at the end of a text reads as two
// replacements.
constexpr Decoded kInvalid{kReplacement, 1, false};

// The allowed range of the second byte for each lead byte, per the well-formed table of UTF-8:
// the first continuation byte is where overlong forms and surrogates are ruled out.
struct Lead {
  size_t size;
  unsigned char low, high;
};

Lead leadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  // E0 80 would encode a value below U+0800, which has a shorter form, so the second byte starts
  // at A0.
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return {3, 0x80, 0xBF};
  // Stopping at 9F keeps out U+D800 to U+DFFF.
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  // F4 8F BF BF is U+10FFFF, so a larger second byte would pass the maximum.
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

Decoded DecodeAt(std::string_view text, size_t at) {
  if (at >= text.size()) return {0, 0, false};
  const auto b0 = static_cast<unsigned char>(text[at]);
  if (b0 < 0x80) return {b0, 1, true};
  const Lead lead = leadOf(b0);
  // A sequence cut short by the end is invalid byte by byte, like any other.
  if (lead.size == 0 || at + 1 >= text.size()) return kInvalid;
  const auto b1 = static_cast<unsigned char>(text[at + 1]);
  if (b1 < lead.low || b1 > lead.high) return kInvalid;
  char32_t cp = 0;
  switch (lead.size) {
    case 2:
      return {char32_t((b0 & 0x1F) << 6 | (b1 & 0x3F)), 2, true};
    case 3:
      cp = (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6;
      break;
    default:
      cp = (b0 & 0x07) << 18 | (b1 & 0x3F) << 12;
      break;
  }
  // Fills in the remaining six-bit groups from the top down: for E2 82 AC, cp enters as 0x2080 and
  // the last byte adds 0x2C at shift 0, giving U+20AC.
  for (size_t i = 2; i < lead.size; ++i) {
    if (at + i >= text.size()) return kInvalid;
    const auto b = static_cast<unsigned char>(text[at + i]);
    if ((b & 0xC0) != 0x80) return kInvalid;
    cp |= char32_t(b & 0x3F) << (6 * (lead.size - 1 - i));
  }
  return {cp, lead.size, true};
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Replacing first means the branches below never write a sequence that DecodeAt would reject.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > kMaxCodePoint) cp = kReplacement;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string EncodeUtf8(char32_t codePoint) {
  std::string out;
  AppendUtf8(out, codePoint);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const Decoded d = DecodeAt(text, at);
    if (!d.Valid) return false;
    at += d.Size;
  }
  return true;
}

std::string ToValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const Decoded d = DecodeAt(text, at);
    if (d.Valid) {
      out.append(text.substr(at, d.Size));
    } else {
      // One bad byte becomes three, so the result can outgrow the reserved size.
      AppendUtf8(out, kReplacement);
    }
    at += d.Size;
  }
  return out;
}

size_t CountCodePoints(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += DecodeAt(text, at).Size) ++count;
  return count;
}

size_t PrefixBytes(std::string_view text, size_t count) {
  size_t at = 0;
  // Moves by whole decoded steps, so the cut never falls inside a valid sequence.
  for (; count > 0 && at < text.size(); --count) at += DecodeAt(text, at).Size;
  return at;
}

}  // namespace tarvik::text
