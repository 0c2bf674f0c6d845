/*
 * Answers class and case questions about code points from utf8proc's tables and lifts the case
 * mappings to whole texts. Apart from a few comparisons that settle low code points early, the
 * class tests go through CategoryOf, which turns the library's number into a Category. The text
 * versions decode, map and re-encode one code point at a time, while EqualFold walks two texts
 * side by side without building folded copies.
 */
#include "foundation/text/unicode.h"

#include <array>

#include <utf8proc.h>

#include "foundation/text/utf8.h"

namespace tarvik::text {

namespace {

// utf8proc's category numbers, in its order, to ours.
constexpr std::array<Category, 30> kCategories{
    Category::Cn, Category::Lu, Category::Ll, Category::Lt, Category::Lm, Category::Lo,
    Category::Mn, Category::Mc, Category::Me, Category::Nd, Category::Nl, Category::No,
    Category::Pc, Category::Pd, Category::Ps, Category::Pe, Category::Pi, Category::Pf,
    Category::Po, Category::Sm, Category::Sc, Category::Sk, Category::So, Category::Zs,
    Category::Zl, Category::Zp, Category::Cc, Category::Cf, Category::Cs, Category::Co,
};

// Compares by enumerator position, so the members of a group must stay adjacent in Category: Lu to
// Lo covers the five letter classes only while nothing else is declared between them.
bool inRange(char32_t cp, Category first, Category last) {
  const Category c = CategoryOf(cp);
  return c >= first && c <= last;
}

template <class F>
std::string mapText(std::string_view text, F map) {
  std::string out;
  out.reserve(text.size());
  // An invalid byte reaches map as U+FFFD, and a mapping may change the encoded length, so the
  // reserved size is only an estimate.
  for (const Decoded& d : CodePoints(text)) AppendUtf8(out, map(d.CodePoint));
  return out;
}

}  // namespace

Category CategoryOf(char32_t cp) {
  // Must precede the cast: a char32_t above the maximum could turn negative as utf8proc_int32_t.
  if (cp > kMaxCodePoint) return Category::Cn;
  const auto index = static_cast<size_t>(utf8proc_category(static_cast<utf8proc_int32_t>(cp)));
  return index < kCategories.size() ? kCategories[index] : Category::Cn;
}

bool IsLetter(char32_t cp) {
  // Setting bit 0x20 moves A-Z onto a-z; the neighbours stay outside, as '@' becomes 0x60 and '['
  // becomes 0x7B.
  if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
  return inRange(cp, Category::Lu, Category::Lo);
}
bool IsUpper(char32_t cp) { return CategoryOf(cp) == Category::Lu; }
bool IsLower(char32_t cp) { return CategoryOf(cp) == Category::Ll; }
bool IsTitle(char32_t cp) { return CategoryOf(cp) == Category::Lt; }
bool IsMark(char32_t cp) { return inRange(cp, Category::Mn, Category::Me); }
bool IsNumber(char32_t cp) { return inRange(cp, Category::Nd, Category::No); }
bool IsDigit(char32_t cp) {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  return CategoryOf(cp) == Category::Nd;
}
bool IsPunctuation(char32_t cp) { return inRange(cp, Category::Pc, Category::Po); }
bool IsSymbol(char32_t cp) { return inRange(cp, Category::Sm, Category::So); }
bool IsControl(char32_t cp) { return CategoryOf(cp) == Category::Cc; }

bool IsSpace(char32_t cp) {
  switch (cp) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
      return true;
    default:
      // The Latin-1 spaces are listed above, so only larger values such as U+2003 need the lookup.
      return cp > 0xFF && inRange(cp, Category::Zs, Category::Zp);
  }
}

bool IsPrint(char32_t cp) {
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;
  // Lu to So spans letters, marks, numbers, punctuation and symbols, because the separators and
  // the control group are declared after So.
  return inRange(cp, Category::Lu, Category::So);
}

char32_t ToUpper(char32_t cp) {
  // The database gives ß no simple upper case; utf8proc maps it to ẞ anyway.
  if (cp > kMaxCodePoint || cp == 0xDF) return cp;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp)));
}

char32_t ToLower(char32_t cp) {
  if (cp > kMaxCodePoint) return cp;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp)));
}

char32_t SimpleFold(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  // Surrogates fold to themselves and never reach the decomposition below.
  if (cp > kMaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) return cp;
  // utf8proc folds fully. Where the full folding is one code point it is also the simple one;
  // where it is several (ß to ss), the simple folding is the lower-case mapping (ẞ to ß), except
  // for the dotted capital I, which simple folding leaves alone.
  utf8proc_int32_t folded[4];
  int last = 0;
  const utf8proc_ssize_t n =
      utf8proc_decompose_char(static_cast<utf8proc_int32_t>(cp), folded, 4, UTF8PROC_CASEFOLD, &last);
  if (n == 1) return static_cast<char32_t>(folded[0]);
  if (cp == 0x130) return cp;
  return ToLower(cp);
}

std::string ToUpper(std::string_view text) {
  return mapText(text, [](char32_t c) { return ToUpper(c); });
}
std::string ToLower(std::string_view text) {
  return mapText(text, [](char32_t c) { return ToLower(c); });
}
std::string SimpleFold(std::string_view text) {
  return mapText(text, [](char32_t c) { return SimpleFold(c); });
}

bool EqualFold(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const Decoded x = DecodeAt(a, i), y = DecodeAt(b, j);
    // Equal code points skip the folding, which is the costly part.
    if (x.CodePoint != y.CodePoint && SimpleFold(x.CodePoint) != SimpleFold(y.CodePoint)) return false;
    // Each side advances by its own size, since matching characters can differ in length: the
    // Kelvin sign U+212A takes three bytes and matches the one-byte k.
    i += x.Size;
    j += y.Size;
  }
  // If one text is a proper prefix of the other, only one offset has reached its end and the
  // result is false.
  return i == a.size() && j == b.size();
}

}  // namespace tarvik::text
