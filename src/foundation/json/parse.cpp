/*
 * Turns JSON text into a tree of Values in one forward pass, giving each Value its line, column
 * and byte span. Run first weighs the text by its commas, then parseValue picks a routine by the
 * next byte, and the object and array routines call it again for what they hold. The routines
 * share one cursor, at_, and on success leave it just past what they consumed. Syntax errors come
 * back as Results that name the cursor's place or the end of the text.
 */
#include <string>

#include "foundation/json/json.h"
#include "foundation/json/strings.h"

namespace tarvik::json {

namespace {

// A recursive descent over the text that builds the generic value with positions. Strings are
// made valid UTF-8 here, so nothing after this sees broken text.
class Parser {
 public:
  Parser(std::string_view text, const ReadOptions& options) : text_(text), options_(options) {}

  // The cursor and the byte count are not reset, so one Parser serves one Run. With AllowTrailing,
  // whatever follows the first value is left unread.
  Result<Value> Run() {
    TRY_VOID(judgeAhead());
    skipSpace();
    Value value;
    TRY_VOID(parseValue(value, 0));
    skipSpace();
    if (at_ < text_.size() && !options_.AllowTrailing)
      return fail("invalid character " + describe(text_[at_]) + " after top-level value");
    return value;
  }

 private:
  Unexpected fail(std::string_view message) const {
    return Fail(Error::Detailed(SyntaxAt{at_}, fmt::format("json: line {}, column {}: {}", line_,
                                                           at_ - lineStart_ + 1, message))
                    .As(kSyntax));
  }
  // Each comma outside a string stands between two values (or members), each of which costs at
  // least a value's record: a text of millions of small values passes the limit by this count,
  // found at the speed of a scan, before the first value is made. Trailing text is not read.
  Result<void> judgeAhead() const {
    if (options_.MaxDecoded == 0 || options_.AllowTrailing) return {};
    uint64_t commas = 0;
    bool inString = false;
    for (const char *p = text_.data(), *end = p + text_.size(); p < end; ++p) {
      if (inString) {
        // Steps over the escaped byte as well: in "a\",b" the inner quote must not end the string,
        // or its comma would be counted.
        if (*p == '\\') {
          ++p;
        } else if (*p == '"') {
          inString = false;
        }
      } else if (*p == ',') {
        ++commas;
      } else if (*p == '"') {
        inString = true;
      }
    }
    // This is a lower bound, as n commas imply at least n + 1 values. Were a Value 64 bytes, a
    // limit of 640 would let 10 commas through and refuse 11; charge does the closer count during
    // the parse.
    if (commas * sizeof(Value) <= options_.MaxDecoded) return {};
    return Fail(kTooLarge, "json: {} values or more: the parsed values pass the limit of {} bytes",
                commas + 1, options_.MaxDecoded);
  }

  // Counts bytes of parsed values against MaxDecoded, before they are made.
  Result<void> charge(uint64_t bytes) {
    // The sum only grows, and a MaxDecoded of 0 means no limit.
    decoded_ += bytes;
    if (options_.MaxDecoded == 0 || decoded_ <= options_.MaxDecoded) return {};
    return tooLarge();
  }
  Unexpected tooLarge() const {
    return Fail(fail(fmt::format("the parsed values pass the limit of {} bytes", options_.MaxDecoded))
                    .error()
                    .As(kTooLarge));
  }
  // Points at the end of the text wherever the cursor stands, and adds kUnexpectedEnd so that a
  // caller can tell cut-off input from malformed input.
  Unexpected failEnd() const {
    return Unexpected(Error::Detailed(SyntaxAt{text_.size()}, "json: unexpected end of input")
                          .As(kSyntax)
                          .As(kUnexpectedEnd));
  }
  static std::string describe(char c) {
    if (c == '\'') return "'\\''";
    if (c == '"') return "'\"'";
    // Bytes outside printable ASCII are shown in hex, a newline as "byte 0x0a". The casts keep
    // bytes from 0x80 up from turning negative where char is signed.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      return fmt::format("byte 0x{:02x}", static_cast<unsigned char>(c));
    return std::string("'") + c + "'";
  }

  // The line count moves only here, so a newline between tokens must be passed by this method or
  // later positions go wrong. In "\r\n" the '\r' is plain space and the '\n' starts the line.
  void skipSpace() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n') {
        ++line_;
        lineStart_ = at_ + 1;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++at_;
    }
  }

  // Values are parsed in place, into their slot in the parent, so nothing is moved twice.
  Result<void> parseValue(Value& v, int depth) {
    if (at_ >= text_.size()) return failEnd();
    // The start is saved now because a nested object or array moves both the cursor and the line
    // count.
    const size_t begin = at_;
    const uint32_t line = line_;
    const auto column = static_cast<uint32_t>(at_ - lineStart_ + 1);
    switch (text_[at_]) {
      case '{':
        TRY_VOID(parseObject(v, depth + 1));
        break;
      case '[':
        TRY_VOID(parseArray(v, depth + 1));
        break;
      case '"':
        v = Value::String({});
        TRY_VOID(parseString(v.Text()));
        break;
      case 't':
        TRY_VOID(literal("true"));
        v = Value::Bool(true);
        break;
      case 'f':
        TRY_VOID(literal("false"));
        v = Value::Bool(false);
        break;
      case 'n':
        // Null assigns nothing: the slot keeps its default-constructed state, so callers must hand
        // in a fresh Value.
        TRY_VOID(literal("null"));
        break;
      default: {
        TRY(const std::string_view number, parseNumber());
        TRY_VOID(charge(number.size()));
        v = Value::NumberText(std::string(number));
      }
    }
    // Set last, since the assignments above replace the whole Value and the end is known only
    // here. In [10, 25] the second number gets column 6 and the span from 5 up to 7.
    v.SetPosition(line, column, begin, at_);
    return {};
  }

  // Checks only the word itself. In "truex" it succeeds and the caller then rejects the 'x'.
  Result<void> literal(std::string_view word) {
    for (size_t i = 0; i < word.size(); ++i) {
      if (at_ >= text_.size()) return failEnd();
      if (text_[at_] != word[i])
        return fail("invalid character " + describe(text_[at_]) + " in literal " + std::string(word));
      ++at_;
    }
    return {};
  }

  Result<void> parseObject(Value& object, int depth) {
    // Bounds the recursion, and so the stack. The outermost container has depth 1: a MaxDepth of 1
    // accepts [1] and refuses [[1]].
    if (depth > options_.MaxDepth) return Fail(fail("nested too deep").error().As(kTooDeep));
    ++at_;
    object = Value::Object();
    std::vector<Member>& members = object.Members();
    skipSpace();
    // The closing brace is accepted without a member only here, before the loop. After a comma the
    // loop insists on a key, so {"a":1,} fails at the brace.
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return {};
    }
    while (true) {
      skipSpace();
      if (at_ >= text_.size()) return failEnd();
      if (text_[at_] != '"')
        return fail("invalid character " + describe(text_[at_]) +
                    " looking for beginning of object key string");
      TRY_VOID(charge(sizeof(Member)));
      // This reference holds until the next emplace_back on members; parsing the value grows only
      // vectors inside member.Val. Repeated keys are not merged: each gets a Member, in text
      // order.
      Member& member = members.emplace_back();
      TRY_VOID(parseString(member.Key));
      skipSpace();
      if (at_ >= text_.size()) return failEnd();
      if (text_[at_] != ':') return fail("invalid character " + describe(text_[at_]) + " after object key");
      ++at_;
      skipSpace();
      TRY_VOID(parseValue(member.Val, depth));
      skipSpace();
      if (at_ >= text_.size()) return failEnd();
      if (text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (text_[at_] == '}') {
        ++at_;
        return {};
      }
      return fail("invalid character " + describe(text_[at_]) + " after object key:value pair");
    }
  }

  Result<void> parseArray(Value& array, int depth) {
    if (depth > options_.MaxDepth) return Fail(fail("nested too deep").error().As(kTooDeep));
    ++at_;
    array = Value::Array();
    std::vector<Value>& items = array.Items();
    skipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return {};
    }
    while (true) {
      skipSpace();
      TRY_VOID(charge(sizeof(Value)));
      // In [1,] the ']' after the comma lands in parseValue, falls through to parseNumber and is
      // refused as no beginning of a value.
      TRY_VOID(parseValue(items.emplace_back(), depth));
      skipSpace();
      if (at_ >= text_.size()) return failEnd();
      if (text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (text_[at_] == ']') {
        ++at_;
        return {};
      }
      return fail("invalid character " + describe(text_[at_]) + " after array element");
    }
  }

  Result<std::string_view> parseNumber() {
    const size_t begin = at_;
    const auto digit = [&] { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; };
    // Also the error for a byte that starts no value at all, since parseValue sends every
    // unmatched byte here. The message depends on whether the cursor has moved: "x" fails at the
    // beginning, "-x" inside a number.
    const auto bad = [&]() -> Unexpected {
      if (at_ >= text_.size()) return failEnd();
      return fail("invalid character " + describe(text_[at_]) +
                  (at_ == begin ? " looking for beginning of value" : " in numeric literal"));
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (!digit()) return bad();
    // A leading zero stands alone. For 01 the number ends after the 0, and the 1 is left for the
    // caller to judge.
    if (text_[at_] == '0') {
      ++at_;
    } else {
      while (digit()) ++at_;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digit()) return bad();
      while (digit()) ++at_;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digit()) return bad();
      while (digit()) ++at_;
    }
    // A view into the source, so the caller copies it. The digits stay text and no precision is
    // lost here.
    return text_.substr(begin, at_ - begin);
  }

  Result<void> parseString(std::string& out) {
    ++at_;
    const size_t start = at_;
    const size_t before = out.size();
    const StringStop stop = ReadString(text_, at_, out);
    // The text is counted as soon as it is read: at most one string's bytes past the limit, and
    // never more than the source text itself, which escapes only shorten. The refusal points at
    // the string's start.
    if (!charge(out.size() - before)) {
      at_ = start;
      return tooLarge();
    }
    switch (stop) {
      case StringStop::Closed:
        return {};
      case StringStop::Control:
        return fail("invalid character " + describe(text_[at_]) + " in string literal");
      case StringStop::Escape:
        return fail("invalid character " + describe(text_[at_]) + " in string escape code");
      case StringStop::Hex:
        return fail("invalid character in \\u hexadecimal escape");
      case StringStop::End:
        break;
    }
    return failEnd();
  }

  // Both the text and the options are borrowed and must outlive the Parser.
  std::string_view text_;
  const ReadOptions& options_;
  size_t at_ = 0;
  uint32_t line_ = 1;
  size_t lineStart_ = 0;
  uint64_t decoded_ = sizeof(Value);  // the root
};

}  // namespace

// The Parser lives only for this call. The Value copies its texts and keeps positions as offsets,
// so Reader::RawJson needs the same text again to cut from it.
Result<Value> Parse(std::string_view text, const ReadOptions& options) { return Parser(text, options).Run(); }

}  // namespace tarvik::json
