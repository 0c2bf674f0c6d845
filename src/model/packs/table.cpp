/*
 * Reads, checks, queries and writes the pack table. Loading reads the bytes beneath the game
 * folder, decodes them and refuses a wrong format or part number; saving encodes the table and
 * hands it to replaceFile. Forward lookups search the public maps directly, while lookups from
 * graphic number to id use an index built once from Graficos. Lookups that take a reference first
 * check that it names this game, then go on to the Any versions.
 */
#include "model/packs/table.h"

#include <algorithm>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/json/budget.h"
#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "model/packs/replace.h"

namespace tarvik::packs {
namespace {

constexpr json::WriteOptions kTableForm{.Indent = 1, .FinalNewline = true};

// A leading zero is refused, so 7 and 07 cannot both name one part, while 0 alone is accepted. The
// length cap keeps the parsed number small: 65536 has five digits and passes the first two checks,
// then fails the last.
bool isPartNumber(std::string_view text) {
  if (text.empty() || text.size() > 5 || (text.size() > 1 && text[0] == '0')) return false;
  if (!std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return false;
  return text::ParseInt(text).value_or(kMaxPartNumber + 1) <= kMaxPartNumber;
}

// Without an @, find gives npos and the whole reference is the id; "@2" gives an empty id.
std::string_view idOf(std::string_view ref) { return ref.substr(0, ref.find('@')); }

}  // namespace

std::optional<int64_t> AnyBaseResolver::Graphic(std::string_view, std::string_view id) const {
  return table_.AnyGraphic(id);
}

std::optional<biblioteca::ID> AnyBaseResolver::IDOf(std::string_view, int64_t graphic) const {
  return table_.AnyID(graphic);
}

// reverse_ is not in the list, so it gets its default, a new empty index. A field added to Table
// must be added here too, or copies will lose it.
Table::Table(const Table& other)
    : Formato(other.Formato),
      Juego(other.Juego),
      Kit(other.Kit),
      Licencia(other.Licencia),
      Comercial(other.Comercial),
      Packs(other.Packs),
      Graficos(other.Graficos),
      Partes(other.Partes) {}

Table& Table::operator=(const Table& other) {
  // The copy is built first and then moved in, index included; an index already built here would
  // otherwise go on answering from the old numbers.
  if (this != &other) *this = Table(other);
  return *this;
}

bool Table::Mine(std::string_view ref) const {
  const std::string_view id = idOf(ref);
  return id.empty() || id == Juego;
}

std::optional<int64_t> Table::Graphic(std::string_view ref, std::string_view id) const {
  if (!Mine(ref)) return std::nullopt;
  return AnyGraphic(id);
}

std::optional<std::string> Table::ID(std::string_view ref, int64_t graphic) const {
  if (!Mine(ref)) return std::nullopt;
  return AnyID(graphic);
}

std::optional<int64_t> Table::AnyGraphic(std::string_view id) const {
  // The map's comparison takes only std::string keys, so the view is copied for the search.
  const auto found = Graficos.find(std::string(id));
  if (found == Graficos.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> Table::AnyID(int64_t graphic) const {
  // Threads may make the first reverse lookup at the same time: one fills the index and the others
  // wait until it is ready.
  std::call_once(reverse_->once, [&] {
    // Of two ids sharing a number (only a hand-edited file has them), the first by id wins.
    for (const auto& [id, number] : Graficos) reverse_->ids.emplace(number, id);
  });
  const auto found = reverse_->ids.find(graphic);
  if (found == reverse_->ids.end()) return std::nullopt;
  return found->second;
}

std::optional<int64_t> Table::Part(std::string_view kind, std::string_view id) const {
  const auto numbering = Partes.find(std::string(kind));
  if (numbering == Partes.end()) return std::nullopt;
  // Parts have no reverse index, so this scans in key order, which is text order: an id under both
  // "10" and "2" gives 10.
  for (const auto& [number, partID] : numbering->second) {
    if (partID == id) return text::ParseInt(number).value_or(0);
  }
  return std::nullopt;
}

bool Table::Draws(std::span<const std::string> ids) const {
  return std::ranges::all_of(ids, [&](const std::string& id) { return Graficos.contains(id); });
}

Result<std::string> Table::Encode() const { return json::Encode(*this, kTableForm); }

Result<void> Table::Save(const files::Path& game) const {
  // Encoded before the disk is touched, so a failure here leaves the folder and the old table as
  // they were.
  TRY(const std::string bytes, Encode());
  TRY_VOID(files::MakeFolders(game / "shared", files::kFolderMode));
  return replaceFile(game / files::FromUtf8(kTableFile), bytes);
}

Result<Table> DecodeTable(std::string_view bytes) {
  Table table;
  TRY_VOID(json::DecodeInto(bytes, table, {.MaxDecoded = json::kFileBudget})
               .transform_error(Wrap(std::string(kTableFile))));
  if (table.Formato != 1) return Fail("{} es del formato {} y este lee el {}", kTableFile, table.Formato, 1);
  for (const auto& [kind, numbering] : table.Partes) {
    for (const auto& entry : numbering) {
      if (!isPartNumber(entry.first)) {
        return Fail("{}: partes: {}: {} no es un número de parte (0 a {})", kTableFile, kind,
                    text::Q{entry.first}, kMaxPartNumber);
      }
    }
  }
  return table;
}

Result<Table> LoadTable(const files::Path& game) {
  // Read beneath the game, as a link there may lead out of it (a cloned game's).
  Result<std::string> bytes = files::ReadBeneath(game, kTableFile, files::kDataCap);
  if (!bytes.has_value()) {
    // Only a missing file means a game without packs; other read errors keep their own kind, so
    // callers can tell them apart.
    if (bytes.error().Is(kNotFound)) return Fail(Error(kNotPacks, std::string(kNotPacks.name)));
    return Fail(std::move(bytes).error());
  }
  return DecodeTable(*bytes);
}

}  // namespace tarvik::packs
