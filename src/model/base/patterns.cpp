/*
 * Each test splits or walks the text once, without regular expressions or copies. The word forms
 * are cut at the first '/' or '@' and checked character by character. The numeric forms run a
 * Cursor from left to right, and their && chains stop at the first reader that fails. What a
 * reader leaves behind still counts: a numeric text passes only once the cursor has reached its
 * end.
 */
#include "model/base/patterns.h"

#include <array>

namespace tarvik::base {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// A small cursor over the text; each reader consumes what it matched or nothing.
struct Cursor {
  std::string_view text;
  size_t at = 0;

  bool done() const { return at == text.size(); }
  bool take(std::string_view word) {
    // The comma expression moves the cursor and then yields true. At the end of the text
    // substr(at) is empty, so taking a non-empty word there simply fails.
    if (text.substr(at).starts_with(word)) return at += word.size(), true;
    return false;
  }
  size_t digits() {
    size_t start = at;
    while (!done() && isDigit(text[at])) ++at;
    return at - start;
  }
  // 0 or a number without a leading zero.
  bool plainNumber() {
    size_t start = at;
    if (digits() == 0) return false;
    // "0" passes through its length of 1 and "10" through its first digit; "01" fails. The digits
    // of "01" have been passed by then, so a caller has to give up on false and not try another
    // reader.
    return text[start] != '0' || at - start == 1;
  }
  void spaces() {
    while (!done() && isSpace(text[at])) ++at;
  }
};

bool isIdWord(std::string_view word) {
  if (word.empty() || !(isLower(word[0]) || isDigit(word[0]))) return false;
  for (char c : word) {
    if (!(isLower(c) || isDigit(c) || c == '.' || c == '_' || c == '-')) return false;
  }
  return true;
}

bool isPackWord(std::string_view word) {
  if (word.empty() || !(isLower(word[0]) || isDigit(word[0]))) return false;
  for (char c : word) {
    if (!(isLower(c) || isDigit(c) || c == '-')) return false;
  }
  return true;
}

// [0-9]+(\.[0-9]+){0,2}
bool rangeVersion(Cursor& in) {
  if (in.digits() == 0) return false;
  for (int i = 0; i < 2 && in.take("."); ++i) {
    if (in.digits() == 0) return false;
  }
  return true;
}

// Longest operators first, so that ">=" is not read as ">" followed by "=".
constexpr std::array<std::string_view, 5> kOperators = {">=", ">", "<=", "<", "="};

bool takeOperator(Cursor& in) {
  for (std::string_view op : kOperators) {
    if (in.take(op)) return true;
  }
  return false;
}

}  // namespace

bool IsId(std::string_view text) {
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) return isIdWord(text);
  // Only the first '/' splits: in "a/b/c" the second word is "b/c", which isIdWord refuses because
  // '/' is not one of its characters.
  return isIdWord(text.substr(0, slash)) && isIdWord(text.substr(slash + 1));
}

bool IsVersion(std::string_view text) {
  Cursor in{text};
  return in.plainNumber() && in.take(".") && in.plainNumber() && in.take(".") && in.plainNumber() &&
         in.done();
}

bool IsEngineRange(std::string_view text) {
  Cursor in{text};
  // The result of take is ignored because a first constraint may have no operator at all. After an
  // operator '^' is not tried, so ">=^1" fails at the digits.
  if (!takeOperator(in)) in.take("^");
  if (!rangeVersion(in)) return false;
  while (!in.done()) {
    // Spaces are passed only on the way to a comma, so "1.0 " fails for its trailing space and
    // "1.0," for the missing constraint, while ">=1.0 , <2" passes.
    in.spaces();
    if (!in.take(",")) return false;
    in.spaces();
    if (!takeOperator(in) || !rangeVersion(in)) return false;
  }
  return true;
}

bool IsPackRef(std::string_view text) {
  size_t slash = text.find('/');
  size_t at = text.find('@');
  // Refusing an '@' before the '/' also keeps the unsigned length at - slash - 1 below from
  // wrapping. For "a/b@1" slash is 1, at is 3 and the name is one character long.
  if (slash == std::string_view::npos || at == std::string_view::npos || at < slash) return false;
  if (!isPackWord(text.substr(0, slash)) || !isPackWord(text.substr(slash + 1, at - slash - 1))) return false;
  Cursor in{text, at + 1};
  if (!in.plainNumber()) return false;
  if (in.done()) return true;
  return in.take(".") && in.plainNumber() && in.take(".") && in.plainNumber() && in.done();
}

bool IsSha256(std::string_view text) {
  // A listing checks one hash per file, thousands at a time: one table look-up a digit.
  static constexpr auto kLowerHex = [] {
    std::array<bool, 256> table{};
    for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = true;
    for (char c = 'a'; c <= 'f'; ++c) table[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  if (text.size() != 64) return false;
  bool hex = true;
  // The cast keeps the index within 0 to 255 where char is signed: a byte above 127 would
  // otherwise index before the table.
  for (const char c : text) hex &= kLowerHex[static_cast<unsigned char>(c)];
  return hex;
}

}  // namespace tarvik::base
