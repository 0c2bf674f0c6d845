/*
 * Turns TOML text into tables and entries that remember their comments, lines and byte spans, and
 * edits the text by splicing at those spans so that everything outside the edit stays as it was.
 * ParseDoc lets the strict TOML reader accept the text first, and then Scanner walks it to fill
 * the Doc. Set replaces the span of an existing value; Put hands existing keys to Set and
 * otherwise works out where a new line belongs. Both return new text after parsing it again and
 * leave the Doc as it is, so a further edit has to start from a Doc parsed from that text.
 */
#include "creator/studio/tomldoc.h"

#include <algorithm>
#include <map>

#include "foundation/text/quote.h"
#include "foundation/toml/toml.h"

namespace tarvik::studio {

namespace {

// The carriage return counts as blank so that CRLF files scan like LF ones. The line feed does
// not, because it ends lines and detaches comments.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Strips line feeds too, unlike blank. The result is a view into the argument, so the text behind
// it has to outlive the result.
std::string_view trim(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Puts line feeds between the lines and none after the last, so an empty list gives an empty
// string.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

// Joins only the first count segments, which must not exceed the list's size. keyLine passes one
// less than the size to leave off the key itself.
std::string joinDots(const std::vector<std::string>& segments, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += '.';
    out += segments[i];
  }
  return out;
}

// The reader's own position and words, in the form the editor shows.
Error describeTOML(const Error& error) {
  // Only an error that carries a real position is reworded; any other passes through unchanged.
  // The reworded one keeps the first as its cause.
  if (const auto* at = error.Find<toml::SyntaxAt>(); at != nullptr && at->Line > 0) {
    return Error::Caused(fmt::format("línea {}, columna {}: toml: {}", at->Line, at->Column, at->Message),
                         {error});
  }
  return error;
}

// A key's segments: split at dots outside quotes, blanks outside quotes dropped, quoted text kept
// as written (no escapes undone), the quotes themselves dropped. Inside double quotes a
// backslash keeps the next character, so "a\"b" is one segment.
std::vector<std::string> splitKey(std::string_view text) {
  // Starts with one empty segment, so back() is valid from the first character on and the result
  // is never empty. For example, a."b.c" gives the two segments a and b.c.
  std::vector<std::string> segments(1);
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        segments.back() += c;
        // The line above has already kept the backslash. Taking the next character here too stops
        // an escaped quote from closing the segment.
        if (quote == '"' && c == '\\' && i + 1 < text.size()) segments.back() += text[++i];
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '.') {
      segments.emplace_back();
    } else if (c != ' ' && c != '\t') {
      segments.back() += c;
    }
  }
  for (std::string& segment : segments) segment = std::string(trim(segment));
  return segments;
}

// The scan over a document that the strict reader has accepted.
class Scanner {
 public:
  // Keeps a view and two references, so the source, the Doc and the line starts must all outlive
  // the scanner.
  Scanner(std::string_view src, Doc& doc, const std::vector<size_t>& lineStarts)
      : src_(src), doc_(doc), lineStarts_(lineStarts) {}

  // Every turn starts at the beginning of a line, skips its blanks and decides by the first
  // character left. Each branch has to leave at_ at the start of the next line, or the rest of a
  // line would be read as a new one.
  Result<void> Run() {
    while (at_ < src_.size()) {
      while (at_ < src_.size() && blank(src_[at_])) ++at_;
      if (at_ >= src_.size()) break;
      const char c = src_[at_];
      if (c == '\n') {
        ++at_;
        // The first comment block becomes the file's head only if an empty line follows it before
        // any key or table. A block directly above a key belongs to that key instead.
        if (!headDecided_ && !pending_.empty()) {
          doc_.Head = joinLines(pending_);
          headDecided_ = true;
        }
        // An empty line cuts comments loose from whatever comes after it.
        pending_.clear();
      } else if (c == '#') {
        pending_.push_back(comment());
        skipLine();
      } else if (c == '[') {
        header();
      } else {
        TRY_VOID(keyLine());
      }
    }
    return {};
  }

 private:
  int64_t lineOf(size_t offset) const {
    return std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin();
  }
  void skipLine() {
    const size_t feed = src_.find('\n', at_);
    at_ = feed == std::string_view::npos ? src_.size() : feed + 1;
  }
  // The text of a comment from its "#": up to the line feed, trailing CRs off, then one "#" and
  // one blank.
  std::string comment() const {
    const size_t feed = std::min(src_.find('\n', at_), src_.size());
    std::string_view text = src_.substr(at_, feed - at_);
    while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.starts_with('#')) text.remove_prefix(1);
    // Takes off just one blank, so deeper indentation inside a comment survives.
    if (text.starts_with(' ')) text.remove_prefix(1);
    return std::string(text);
  }
  // From `from`, the first `stop` character outside quotes (a backslash inside double quotes
  // skips the next character), or the end.
  size_t outsideQuotes(size_t from, std::string_view stops) const {
    // Returns the size of the source when no stop is found, so callers must compare before reading
    // the character there.
    char quote = 0;
    for (size_t i = from; i < src_.size(); ++i) {
      const char c = src_[i];
      if (quote != 0) {
        if (quote == '"' && c == '\\') {
          ++i;
        } else if (c == quote) {
          quote = 0;
        }
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (stops.find(c) != std::string_view::npos) {
        return i;
      }
    }
    return src_.size();
  }

  void header() {
    headDecided_ = true;
    Table table;
    table.Line = lineOf(at_);
    ++at_;
    if (at_ < src_.size() && src_[at_] == '[') {
      table.Array = true;
      ++at_;
    }
    // Looking outside quotes lets a name such as "a]b" contain the bracket.
    const size_t close = outsideQuotes(at_, "]");
    const std::vector<std::string> segments = splitKey(src_.substr(at_, close - at_));
    table.Name = joinDots(segments, segments.size());
    table.Comment = joinLines(pending_);
    current_ = table.Name;
    // The counter is raised after its value is taken: the first [[x]] block is item 0, the second
    // item 1. Keys of plain tables have item 0. This and current_ must be set before the table is
    // moved away below.
    item_ = table.Array ? arrays_[table.Name]++ : 0;
    doc_.Tables.push_back(std::move(table));
    at_ = close;
    skipLine();
    pending_.clear();
  }

  Result<void> keyLine() {
    headDecided_ = true;
    const int64_t line = lineOf(at_);
    // Stopping at a line feed as well keeps a line without "=" from borrowing one from a later
    // line.
    const size_t stop = outsideQuotes(at_, "=\n");
    const std::string_view keyText = trim(src_.substr(at_, stop - at_));
    if (keyText.empty()) return Fail("line {}: want a key", line);
    const std::vector<std::string> segments = splitKey(keyText);
    at_ = stop;
    if (at_ >= src_.size() || src_[at_] != '=') return Fail("line {}: want = after the key", line);
    ++at_;
    while (at_ < src_.size() && blank(src_[at_])) ++at_;
    Entry entry;
    // The span begins after the blanks, so Set leaves the spacing around "=" alone.
    entry.Start = at_;
    if (auto scanned = value(); !scanned) return Fail(scanned.error().Wrap(fmt::format("line {}", line)));
    entry.End = valueEnd_;
    entry.Value = std::string(src_.substr(entry.Start, entry.End - entry.Start));
    entry.Line = line;
    entry.Item = item_;
    entry.Key = segments.back();
    entry.Table = current_;
    // A dotted key belongs to a deeper table: a.b.c = 1 under [t] is stored as table t.a.b with
    // key c.
    if (segments.size() > 1) {
      const std::string lead = joinDots(segments, segments.size() - 1);
      entry.Table = current_.empty() ? lead : current_ + "." + lead;
    }
    while (at_ < src_.size() && blank(src_[at_])) ++at_;
    // Comments above the key come first and the one at the end of its line last, joined into a
    // single text.
    std::vector<std::string> comments = pending_;
    if (at_ < src_.size() && src_[at_] == '#') comments.push_back(comment());
    entry.Comment = std::string(trim(joinLines(comments)));
    doc_.Entries.push_back(std::move(entry));
    skipLine();
    pending_.clear();
    return {};
  }

  // Scans one value from at_; valueEnd_ is the end of its span and at_ lies after it.
  Result<void> value() {
    if (at_ >= src_.size()) {
      valueEnd_ = at_;
      return {};
    }
    const char c = src_[at_];
    // Tested before the single quote, since three quotes would otherwise read as an empty string
    // followed by the start of another.
    if (src_.substr(at_, 3) == R"(""")" || src_.substr(at_, 3) == "'''") {
      TRY_VOID(longString());
    } else if (c == '"' || c == '\'') {
      TRY_VOID(shortString());
    } else if (c == '[' || c == '{') {
      TRY_VOID(nested());
    } else {
      const size_t start = at_;
      // A bare value runs to the line feed or to a "#". In "x = 12  # n" at_ stops at the "#",
      // where keyLine finds the comment, while the span ends right after 12.
      size_t end = std::min(src_.find_first_of("\n#", at_), src_.size());
      at_ = end;
      while (end > start && blank(src_[end - 1])) --end;
      valueEnd_ = end;
      return {};
    }
    valueEnd_ = at_;
    return {};
  }

  Result<void> longString() {
    const std::string_view delimiter = src_.substr(at_, 3);
    const char quote = delimiter[0];
    at_ += 3;
    for (;;) {
      if (at_ >= src_.size()) return Fail("string without its end");
      if (src_.substr(at_, 3) == delimiter) break;
      // Steps over the character after a backslash, so an escaped quote does not count towards the
      // end. Literal strings have no escapes and skip this.
      if (quote == '"' && src_[at_] == '\\') ++at_;
      ++at_;
    }
    at_ += 3;
    // TOML allows one or two quotes directly before the closing three. The first three matched
    // already, so up to two more still belong to the string.
    for (int extra = 0; extra < 2 && at_ < src_.size() && src_[at_] == quote; ++extra) ++at_;
    return {};
  }

  Result<void> shortString() {
    const char quote = src_[at_++];
    for (;;) {
      if (at_ >= src_.size() || src_[at_] == '\n') return Fail("string without its end");
      const char c = src_[at_++];
      if (c == quote) return {};
      // This may step past the end of the text; the size check at the top of the loop catches
      // that.
      if (quote == '"' && c == '\\') ++at_;
    }
  }

  Result<void> nested() {
    // Square and curly brackets share one counter. Whether the kinds match was already settled by
    // the strict reader, so only the depth matters for finding the end.
    int depth = 0;
    for (;;) {
      if (at_ >= src_.size()) return Fail("array or table without its end");
      const char c = src_[at_];
      if (src_.substr(at_, 3) == R"(""")" || src_.substr(at_, 3) == "'''") {
        TRY_VOID(longString());
      } else if (c == '"' || c == '\'') {
        TRY_VOID(shortString());
      } else if (c == '#') {
        // Brackets and quotes inside a comment must not count, so the scan jumps to the end of
        // that line.
        at_ = std::min(src_.find('\n', at_), src_.size());
      } else if (c == '[' || c == '{') {
        ++depth;
        ++at_;
      } else if (c == ']' || c == '}') {
        ++at_;
        // The bracket that closes depth 1 ends the value: in [[1], 2] the first "]" only goes back
        // from 2 to 1.
        if (depth == 1) return {};
        --depth;
      } else {
        ++at_;
      }
    }
  }

  std::string_view src_;
  Doc& doc_;
  const std::vector<size_t>& lineStarts_;
  size_t at_ = 0;
  // Kept apart from at_, because after a bare value at_ has already moved past the trailing
  // blanks.
  size_t valueEnd_ = 0;
  std::string current_;
  int64_t item_ = 0;
  // Comment lines seen since the last empty line, table or key; the next table or key takes them.
  std::vector<std::string> pending_;
  bool headDecided_ = false;
  std::map<std::string, int64_t> arrays_;
};

// A literal that reads as exactly one TOML value: "v = " + it must decode to the single key v,
// so a line feed in it can never bring keys or tables of its own.
Result<std::string_view> checkValue(std::string_view literal, bool describe) {
  // The result is a view into literal, so it is valid only as long as the caller's text.
  const std::string_view trimmed = trim(literal);
  if (trimmed.empty()) return Fail("falta el valor");
  const std::string probe = "v = " + std::string(trimmed) + "\n";
  auto parsed = toml::Parse(probe);
  if (!parsed) {
    // Put asks for the position and wording of the reader's error, Set for the plain error.
    const Error error = describe ? describeTOML(parsed.error()) : parsed.error();
    return Fail(error.Wrap("el valor no es TOML válido"));
  }
  const auto& members = parsed->Members();
  // The text "1", a line feed and "w = 2" parses well but yields two members, and is refused here.
  if (members.size() != 1 || members[0].Key != "v") {
    return Fail("el valor no es TOML válido: trae más que un valor");
  }
  return trimmed;
}

bool bareKey(std::string_view key) {
  // The test for empty is needed because all_of is true for an empty range, while TOML wants an
  // empty key in quotes.
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string quoteKey(std::string_view key) { return bareKey(key) ? std::string(key) : TomlString(key); }

}  // namespace

std::string TomlString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes of UTF-8 letters are negative and would pass the test for
    // control characters below. As unsigned bytes they are 128 or more and are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte == 127) {
      out += fmt::format("\\u{:04X}", byte);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

Result<Doc> ParseDoc(std::string_view bytes) {
  if (auto strict = toml::Parse(bytes); !strict) return Fail(describeTOML(strict.error()));
  Doc doc;
  // The Doc keeps its own copy, so its offsets stay usable after the caller's bytes are gone.
  doc.source_ = std::string(bytes);
  // A text with n line feeds has n + 1 starts. For "a" and a line feed they are 0 and 2, the last
  // one equal to the size.
  doc.lineStarts_.push_back(0);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') doc.lineStarts_.push_back(i + 1);
  }
  TRY_VOID(Scanner(doc.source_, doc, doc.lineStarts_).Run());
  return doc;
}

const Entry* Doc::find(std::string_view table, std::string_view key, int64_t item) const {
  for (const Entry& entry : Entries) {
    if (entry.Table == table && entry.Key == key && entry.Item == item) return &entry;
  }
  return nullptr;
}

// Lines outside the text are clamped to its start or its end, so callers may ask for the line
// after the last one.
size_t Doc::lineStart(int64_t line) const {
  if (line <= 1) return 0;
  if (line > static_cast<int64_t>(lineStarts_.size())) return source_.size();
  return lineStarts_[static_cast<size_t>(line - 1)];
}

bool Doc::blankOrComment(int64_t line) const {
  const size_t start = lineStart(line);
  const size_t end = std::min(source_.find('\n', start), source_.size());
  const std::string_view text = trim(std::string_view(source_).substr(start, end - start));
  return text.empty() || text.starts_with('#');
}

int64_t Doc::lastOf(std::string_view table) const {
  // Stays -1 when no entry qualifies, because 0 could not be told from a real offset.
  int64_t last = -1;
  for (const Entry& entry : Entries) {
    if (entry.Table != table || entry.Item != 0 || entry.Key.find('.') != std::string::npos) continue;
    // Item 0 is also the first block of an array of tables, so the item number alone does not rule
    // such entries out.
    const bool arrayTable = std::any_of(Tables.begin(), Tables.end(),
                                        [&](const Table& t) { return t.Array && t.Name == entry.Table; });
    if (arrayTable) continue;
    const int64_t endLine =
        1 + std::count(source_.begin(), source_.begin() + static_cast<std::ptrdiff_t>(entry.End), '\n');
    last = std::max(last, static_cast<int64_t>(lineStart(endLine + 1)));
  }
  return last;
}

Result<std::string> Doc::Set(std::string_view table, std::string_view key, int64_t item,
                             std::string_view literal) const {
  const Entry* entry = find(table, key, item);
  if (entry == nullptr) {
    const std::string name = table.empty() ? std::string(key) : std::string(table) + "." + std::string(key);
    return Fail("el archivo no tiene la clave {}", text::Quote(name));
  }
  TRY(const std::string_view value, checkValue(literal, false));
  // In "a = 1 # n" the span is 4 to 5, so the literal 20 gives "a = 20 # n" with the comment
  // untouched.
  std::string out = source_.substr(0, entry->Start);
  out += value;
  out += std::string_view(source_).substr(entry->End);
  TRY_VOID(ParseDoc(out));
  return out;
}

Result<std::string> Doc::Put(std::string_view table, std::string_view key, std::string_view literal) const {
  if (key.empty()) return Fail("falta el nombre de la clave");
  // An existing key is replaced, as a second line with the same key would make the document
  // invalid.
  if (find(table, key, 0) != nullptr) return Set(table, key, 0, literal);
  TRY(const std::string_view value, checkValue(literal, true));
  const std::string line = quoteKey(key) + " = " + std::string(value) + "\n";
  std::string insert = line;
  size_t at = source_.size();
  if (table.empty()) {
    // Keys without a table must stand before the first header, because TOML gives every key after
    // a header to that table. With other such keys present, the new one goes right after the last.
    if (const int64_t last = lastOf(""); last >= 0) {
      at = static_cast<size_t>(last);
    } else if (!Tables.empty()) {
      // Without any, it goes before the first header, above the comments and empty lines over it,
      // and the extra line feed keeps those comments from attaching to the new key.
      int64_t first = Tables.front().Line;
      while (first > 1 && blankOrComment(first - 1)) --first;
      at = lineStart(first);
      insert += "\n";
    }
  } else {
    const auto own = std::find_if(Tables.begin(), Tables.end(),
                                  [&](const Table& t) { return !t.Array && t.Name == table; });
    // The dot keeps "ab" from counting as a child of "a".
    const std::string prefix = std::string(table) + ".";
    const bool elsewhere =
        std::any_of(Entries.begin(), Entries.end(),
                    [&](const Entry& e) { return e.Table == table || e.Table.starts_with(prefix); }) ||
        std::any_of(Tables.begin(), Tables.end(),
                    [&](const Table& t) { return t.Name == table || t.Name.starts_with(prefix); });
    if (own != Tables.end()) {
      // Takes the later of the line after the header and the line after the last own entry. An
      // empty table has no last entry, and its -1 is raised to 0 before the cast to an unsigned
      // type.
      at = std::max(lineStart(own->Line + 1), static_cast<size_t>(std::max<int64_t>(lastOf(table), 0)));
    } else if (elsewhere) {
      // Happens when the table exists only through dotted keys, subtables or array blocks, where
      // no single place for a new line follows from the text.
      return Fail("la tabla {} no tiene encabezado propio: no sé dónde agregar {}", text::Quote(table),
                  text::Quote(key));
    } else {
      // An unknown table is created at the end of the text, parted from what precedes it by an
      // empty line.
      insert = "\n[" + std::string(table) + "]\n" + line;
    }
  }
  std::string out = source_.substr(0, at);
  // A file whose last line has no line feed would otherwise get the new text glued to that line.
  if (at > 0 && source_[at - 1] != '\n') out += '\n';
  out += insert;
  out += std::string_view(source_).substr(at);
  TRY_VOID(ParseDoc(out));
  return out;
}

}  // namespace tarvik::studio
