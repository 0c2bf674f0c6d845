// The documentation of a base's option keys: for every known key of every known file its value
// type and English help, with the Spanish help of the embedded es.toml; and one option of a base
// as a form shows it. Keys of maps (the classes of a rules file, say) are rows under "*".
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "creator/studio/option.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::catalog {

struct Row {
  std::string Type;
  std::string English;
};

struct Found {
  std::string Type;
  std::string English;
  std::string Spanish;
  std::string Key;  // the row that matched: file, "|", dotted key with its "*" segments
  bool Found = false;
};

using RowTest = std::function<bool(std::string_view row)>;
// The catalogue key ("*" segments and all) that a file's dotted key matches, of the rows that
// `known` knows by "file|key".
std::optional<std::string> Match(const RowTest& known, std::string_view file, std::string_view key);

// Depth first over the key's segments, each tried as itself before "*". Every "text/" file reads
// the rows of "text/es.toml".
Found Lookup(std::string_view file, std::string_view key);

struct Explained {
  std::string Type;
  std::string Help;  // Spanish when there is a translation, else English
};
Explained Explain(std::string_view file, std::string_view key);

// One option of a base folder; a key the file lacks is no error (Found stays false).
Result<studio::Option> OptionOf(const files::Path& folder, std::string_view file, std::string_view key);

// Every row, by "file|key": for tests and listings.
const std::map<std::string, Row, std::less<>>& Rows();
// The Spanish table: file → dotted key → text, and the titles of the files.
struct Spanish {
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> Docs;
  std::map<std::string, std::string, std::less<>> Titles;
};
const Spanish& SpanishTexts();

}  // namespace tarvik::catalog
