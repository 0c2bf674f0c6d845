#include <string>

#include "foundation/json/json.h"
#include "foundation/text/utf8.h"

namespace tarvik::json {

namespace {

// A recursive descent over the text that builds the generic value with positions. Strings are
// made valid UTF-8 here, so nothing after this sees broken text.
class Parser {
 public:
  Parser(std::string_view text, const ReadOptions& options) : text_(text), options_(options) {}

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
    return Fail(kSyntax, "json: line {}, column {}: {}", line_, at_ - lineStart_ + 1, message);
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
    if (commas * sizeof(Value) <= options_.MaxDecoded) return {};
    return Fail(kTooLarge, "json: {} values or more: the parsed values pass the limit of {} bytes",
                commas + 1, options_.MaxDecoded);
  }

  // Counts bytes of parsed values against MaxDecoded, before they are made.
  Result<void> charge(uint64_t bytes) {
    decoded_ += bytes;
    if (options_.MaxDecoded == 0 || decoded_ <= options_.MaxDecoded) return {};
    return Fail(fail(fmt::format("the parsed values pass the limit of {} bytes", options_.MaxDecoded))
                    .error()
                    .As(kTooLarge));
  }
  Unexpected failEnd() const {
    return Unexpected(Error(kSyntax, "json: unexpected end of input").As(kUnexpectedEnd));
  }
  static std::string describe(char c) {
    if (c == '\'') return "'\\''";
    if (c == '"') return "'\"'";
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      return fmt::format("byte 0x{:02x}", static_cast<unsigned char>(c));
    return std::string("'") + c + "'";
  }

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
        TRY_VOID(literal("null"));
        break;
      default: {
        TRY(const std::string_view number, parseNumber());
        TRY_VOID(charge(number.size()));
        v = Value::NumberText(std::string(number));
      }
    }
    v.SetPosition(line, column, begin, at_);
    return {};
  }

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
    if (depth > options_.MaxDepth) return Fail(fail("nested too deep").error().As(kTooDeep));
    ++at_;
    object = Value::Object();
    std::vector<Member>& members = object.Members();
    skipSpace();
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
    const auto bad = [&]() -> Unexpected {
      if (at_ >= text_.size()) return failEnd();
      return fail("invalid character " + describe(text_[at_]) +
                  (at_ == begin ? " looking for beginning of value" : " in numeric literal"));
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (!digit()) return bad();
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
    return text_.substr(begin, at_ - begin);
  }

  int hex4(size_t at) const {
    if (at + 4 > text_.size()) return -1;
    int v = 0;
    for (size_t i = at; i < at + 4; ++i) {
      const char c = text_[i];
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

  Result<void> parseString(std::string& out) {
    ++at_;
    while (true) {
      if (at_ >= text_.size()) return failEnd();
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return {};
      }
      if (c < 0x20) return fail("invalid character " + describe(char(c)) + " in string literal");
      if (c == '\\') {
        TRY_VOID(parseEscape(out));
        continue;
      }
      if (c < 0x80) {
        // Copy the run of plain bytes at once.
        size_t end = at_ + 1;
        while (end < text_.size()) {
          const auto b = static_cast<unsigned char>(text_[end]);
          if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
          ++end;
        }
        TRY_VOID(charge(end - at_));
        out.append(text_.substr(at_, end - at_));
        at_ = end;
        continue;
      }
      TRY_VOID(charge(4));  // at most one character's bytes
      const text::Decoded d = text::DecodeAt(text_, at_);
      if (d.Valid) {
        out.append(text_.substr(at_, d.Size));
      } else {
        text::AppendUtf8(out, text::kReplacement);
      }
      at_ += d.Size;
    }
  }

  Result<void> parseEscape(std::string& out) {
    TRY_VOID(charge(4));  // at most one character's bytes
    ++at_;
    if (at_ >= text_.size()) return failEnd();
    const char e = text_[at_++];
    switch (e) {
      case '"':
        out += '"';
        return {};
      case '\\':
        out += '\\';
        return {};
      case '/':
        out += '/';
        return {};
      case 'b':
        out += '\b';
        return {};
      case 'f':
        out += '\f';
        return {};
      case 'n':
        out += '\n';
        return {};
      case 'r':
        out += '\r';
        return {};
      case 't':
        out += '\t';
        return {};
      case 'u':
        break;
      default:
        --at_;
        return fail("invalid character " + describe(e) + " in string escape code");
    }
    const int unit = hex4(at_);
    if (unit < 0)
      return at_ + 4 > text_.size() ? failEnd() : fail("invalid character in \\u hexadecimal escape");
    at_ += 4;
    char32_t cp = char32_t(unit);
    if (unit >= 0xD800 && unit < 0xDC00) {
      // A high surrogate pairs only with a following \u low surrogate; alone it is U+FFFD.
      const int low =
          at_ + 1 < text_.size() && text_[at_] == '\\' && text_[at_ + 1] == 'u' ? hex4(at_ + 2) : -1;
      if (low >= 0xDC00 && low < 0xE000) {
        cp = 0x10000 + (char32_t(unit - 0xD800) << 10) + char32_t(low - 0xDC00);
        at_ += 6;
      } else {
        cp = text::kReplacement;
      }
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      cp = text::kReplacement;
    }
    text::AppendUtf8(out, cp);
    return {};
  }

  std::string_view text_;
  const ReadOptions& options_;
  size_t at_ = 0;
  uint32_t line_ = 1;
  size_t lineStart_ = 0;
  uint64_t decoded_ = sizeof(Value);  // the root
};

}  // namespace

Result<Value> Parse(std::string_view text, const ReadOptions& options) { return Parser(text, options).Run(); }

}  // namespace tarvik::json
