/*
 * Tells what an option key means, from two tables embedded in the program: rows.tsv with types and
 * English help, and es.toml with the Spanish. Both are parsed on first use and kept until the
 * process ends; a table that can't be read aborts it. Lookup finds the row name "file|key" through
 * Match, which may put "*" for some segments, and reads both tables under that name. Explain then
 * picks the language, and OptionOf adds the value that a base's own file holds.
 */
#include "creator/catalog/catalog.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "creator/studio/tomldoc.h"
#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/embedded.h"
#include "foundation/toml/toml.h"

TARVIK_EMBEDDED(Catalog)

namespace tarvik::catalog {

namespace {

std::string embedded(std::string_view name) {
  const auto bytes = embedded::Catalog().Bytes(name);
  if (!bytes) {
    // A string_view need not end in a null character, so its length goes along as the precision,
    // which printf takes as an int.
    std::fprintf(stderr, "catalog: %.*s: %s\n", static_cast<int>(name.size()), name.data(),
                 bytes.error().Text().c_str());
    std::abort();
  }
  return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// Being noreturn, it lets callers use the parsed value or the tab positions after their check
// without another branch.
[[noreturn]] void broken(std::string_view what) {
  std::fprintf(stderr, "catalog: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// rows.tsv: "file|key", the type and the English help, separated by tabs, one row a line.
std::map<std::string, Row, std::less<>> readRows() {
  std::map<std::string, Row, std::less<>> rows;
  const std::string text = embedded("rows.tsv");
  std::string_view rest = text;
  while (!rest.empty()) {
    // A last line without a line feed gives npos; both minimums then cap at what is left, so the
    // loop ends with `rest` empty.
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.empty() || line.starts_with('#')) continue;
    const size_t tab = line.find('\t');
    // A missing first tab is passed on as npos, because `tab + 1` would wrap to 0 and search from
    // the start. Tabs after the second belong to the help, and a repeated key keeps its last row.
    const size_t second = tab == std::string_view::npos ? tab : line.find('\t', tab + 1);
    if (second == std::string_view::npos) broken(fmt::format("rows.tsv: {}: want key, type and help", line));
    rows[std::string(line.substr(0, tab))] =
        Row{std::string(line.substr(tab + 1, second - tab - 1)), std::string(line.substr(second + 1))};
  }
  return rows;
}

Spanish readSpanish() {
  const auto parsed = toml::Parse(embedded("es.toml"));
  if (!parsed) broken("es.toml: " + parsed.error().Text());
  Spanish out;
  for (const json::Member& table : parsed->Members()) {
    auto& into = table.Key == "titles" ? out.Titles : out.Docs[table.Key];
    for (const json::Member& row : table.Val.Members()) into[row.Key] = row.Val.Text();
  }
  return out;
}

// Extends `key` in place and cuts it back to `mark` when a branch fails, so on success it holds
// the matched row's key. With rows x.b and x.*.y, the key x.b.y first tries x.b.y and x.b.*,
// returns to x and then finds x.*.y.
bool find(const RowTest& known, std::string_view file, const std::vector<std::string_view>& segments,
          size_t at, std::string& key) {
  if (at == segments.size()) return known(std::string(file) + "|" + key);
  const std::string_view own = segments[at];
  for (const std::string_view candidate : {own, std::string_view("*")}) {
    // When the key itself has a "*" both candidates read the same, and only the first shares its
    // data pointer with `own`. The second is skipped, as it would repeat the same search.
    if (candidate == "*" && own == "*" && candidate.data() != own.data()) break;  // tried as itself
    const size_t mark = key.size();
    if (at > 0) key += '.';
    key += candidate;
    if (find(known, file, segments, at + 1, key)) return true;
    key.resize(mark);
  }
  return false;
}

}  // namespace

const std::map<std::string, Row, std::less<>>& Rows() {
  static const auto rows = readRows();
  return rows;
}

const Spanish& SpanishTexts() {
  static const Spanish spanish = readSpanish();
  return spanish;
}

// Empty segments are kept: "a..b" splits into "a", "" and "b", and an empty key is one empty
// segment.
std::optional<std::string> Match(const RowTest& known, std::string_view file, std::string_view key) {
  std::vector<std::string_view> segments;
  for (size_t from = 0;;) {
    const size_t dot = key.find('.', from);
    segments.push_back(key.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from));
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  std::string matched;
  if (!find(known, file, segments, 0, matched)) return std::nullopt;
  return matched;
}

Found Lookup(std::string_view file, std::string_view key) {
  std::string catalogued(file);
  if (file.starts_with("text/") && file.ends_with(".toml")) catalogued = "text/es.toml";
  const auto& rows = Rows();
  const auto known = [&](std::string_view row) { return rows.contains(row); };
  const auto match = Match(known, catalogued, key);
  if (!match) return {};
  const std::string& matched = *match;
  // The find can't miss, as Match returns only keys that `known` accepted from these same rows.
  const Row& row = Rows().find(catalogued + "|" + matched)->second;
  Found found{row.Type, row.English, "", catalogued + "|" + matched, true};
  const Spanish& spanish = SpanishTexts();
  if (const auto table = spanish.Docs.find(catalogued); table != spanish.Docs.end()) {
    if (const auto text = table->second.find(matched); text != table->second.end())
      found.Spanish = text->second;
  }
  return found;
}

Explained Explain(std::string_view file, std::string_view key) {
  const Found found = Lookup(file, key);
  return {found.Type, found.Spanish.empty() ? found.English : found.Spanish};
}

Result<studio::Option> OptionOf(const files::Path& folder, std::string_view file, std::string_view key) {
  // The name must already be in its one clean spelling, so "rules//combat.toml" is refused too.
  // The prefix tests are still needed because "../x.toml" is clean as it stands.
  const bool clean = files::CleanSlash(file) == file && !file.starts_with('/') && !file.starts_with("../") &&
                     file != ".." && file != ".";
  if (!clean || !files::SafeJoin(folder, file)) return Fail("{}: no es un archivo de la base", file);
  TRY(const std::string bytes, files::ReadBeneath(folder, file, files::kDataCap));
  TRY(const studio::Doc doc, studio::ParseDoc(bytes).transform_error(Wrap(std::string(file))));
  studio::Option option;
  option.File = std::string(file);
  option.Key = std::string(key);
  const Explained explained = Explain(file, key);
  option.Type = explained.Type;
  option.Help = explained.Help;
  // Entries hold table and key apart, so the last dot divides them: "limits.max_level" gives
  // "limits" and "max_level", while "luck" gives an empty table.
  const size_t dot = key.rfind('.');
  option.Table = dot == std::string_view::npos ? std::string() : std::string(key.substr(0, dot));
  option.KeyName = std::string(dot == std::string_view::npos ? key : key.substr(dot + 1));
  // The first match ends the search. With none, the type and help set above remain, so a form can
  // still describe an option the file lacks.
  for (const studio::Entry& entry : doc.Entries) {
    if (entry.Table == option.Table && entry.Key == option.KeyName && entry.Item == 0) {
      option.Value = entry.Value;
      option.Comment = entry.Comment;
      option.Found = true;
      break;
    }
  }
  return option;
}

}  // namespace tarvik::catalog
