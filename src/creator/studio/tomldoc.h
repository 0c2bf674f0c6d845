// Editing single values of a hand-written TOML file without rewriting it. ParseDoc scans a
// document into its table headers and key entries, remembering the exact bytes each value
// occupies; Set and Put give a new text in which only that span changes, or one line is added,
// so comments, blank lines, key order and line endings survive. Every text they give has been
// parsed again, so an edit never leaves a file this editor cannot read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"

namespace tarvik::studio {

// One header line.
struct Table {
  std::string Name;  // dotted, normalised
  int64_t Line = 0;  // 1-based
  std::string Comment;
  bool Array = false;  // [[name]]
  static constexpr auto Fields(auto& f) {
    return f("name", &Table::Name), f("line", &Table::Line), f("comment", &Table::Comment, fields::kOmitZero),
           f("array", &Table::Array, fields::kOmitZero);
  }
};

// One key = value line.
struct Entry {
  std::string Table;  // the header's name extended by the key's leading segments
  std::string Key;    // the key's last segment
  int64_t Item = 0;   // under [[name]]: which element of that array
  std::string Value;  // exactly as written, without a trailing comment or blanks
  int64_t Line = 0;
  std::string Comment;  // the lines above and the comment behind, trimmed
  size_t Start = 0;     // the value's bytes in the source
  size_t End = 0;
  static constexpr auto Fields(auto& f) {
    return f("table", &Entry::Table), f("key", &Entry::Key), f("item", &Entry::Item, fields::kOmitZero),
           f("value", &Entry::Value), f("line", &Entry::Line),
           f("comment", &Entry::Comment, fields::kOmitZero);
  }
};

class Doc {
 public:
  std::string Head;  // the opening comment block, when a blank line ends it
  std::vector<Table> Tables;
  std::vector<Entry> Entries;

  // Replaces the value of an existing entry with a TOML literal.
  Result<std::string> Set(std::string_view table, std::string_view key, int64_t item,
                          std::string_view literal) const;
  // Replaces the value of the table's key (item 0), or adds a line for it.
  Result<std::string> Put(std::string_view table, std::string_view key, std::string_view literal) const;
  const std::string& Source() const { return source_; }

 private:
  friend Result<Doc> ParseDoc(std::string_view bytes);
  const Entry* find(std::string_view table, std::string_view key, int64_t item) const;
  int64_t lastOf(std::string_view table) const;
  size_t lineStart(int64_t line) const;
  bool blankOrComment(int64_t line) const;
  std::string source_;
  std::vector<size_t> lineStarts_;  // the offset of each line's first byte
};

Result<Doc> ParseDoc(std::string_view bytes);

// A TOML basic string: `"` and `\` escaped, controls (below 32, and 127) as \uXXXX with
// upper-case digits, everything else as it is.
std::string TomlString(std::string_view text);

}  // namespace tarvik::studio
