// Unicode character classes and case, per code point, for the checks that patterns and names
// make ("a letter", "a lower-case letter", "printable") and for case-blind comparison. Folding
// here is simple folding, one code point to one code point: "ß" stays "ß" and does not match
// "ss", as the command and alias matching of the game expects.
#pragma once

#include <string>
#include <string_view>

namespace tarvik::text {

// The general category of a code point, in the two-letter names of the Unicode database.
enum class Category : unsigned char {
  Lu,
  Ll,
  Lt,
  Lm,
  Lo,  // letters
  Mn,
  Mc,
  Me,  // marks
  Nd,
  Nl,
  No,  // numbers
  Pc,
  Pd,
  Ps,
  Pe,
  Pi,
  Pf,
  Po,  // punctuation
  Sm,
  Sc,
  Sk,
  So,  // symbols
  Zs,
  Zl,
  Zp,  // separators
  Cc,
  Cf,
  Cs,
  Co,
  Cn,  // other (Cn: not assigned)
};

Category CategoryOf(char32_t cp);

bool IsLetter(char32_t cp);       // L*
bool IsUpper(char32_t cp);        // Lu
bool IsLower(char32_t cp);        // Ll
bool IsTitle(char32_t cp);        // Lt
bool IsMark(char32_t cp);         // M*
bool IsNumber(char32_t cp);       // N*
bool IsDigit(char32_t cp);        // Nd
bool IsPunctuation(char32_t cp);  // P*
bool IsSymbol(char32_t cp);       // S*
bool IsControl(char32_t cp);      // Cc
// White space: \t \n \v \f \r, space, U+0085, U+00A0 and the Z* separators.
bool IsSpace(char32_t cp);
// Printable: letters, marks, numbers, punctuation, symbols and the ASCII space alone (so U+00A0
// and the other spaces are not printable). This is the test that quoting uses.
bool IsPrint(char32_t cp);

// Simple case mappings: one code point to one code point, the code point itself when it has none.
char32_t ToUpper(char32_t cp);
char32_t ToLower(char32_t cp);
// The simple case folding of a code point (the "C" and "S" rows of case folding).
char32_t SimpleFold(char32_t cp);

// Whole texts, code point by code point; invalid bytes come out as U+FFFD.
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
std::string SimpleFold(std::string_view text);
// True when the texts are equal under simple case folding; invalid bytes compare as U+FFFD.
bool EqualFold(std::string_view a, std::string_view b);

}  // namespace tarvik::text
