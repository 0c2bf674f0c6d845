/*
 * Builds a game's graphics folder and records from opened packs, or renews them. Compose loads the
 * stored pack table or starts an empty one, settles numbers and sheet places in it, and then
 * derives three texts from it on a second thread while the calling thread verifies and copies
 * sheets. Records are written after the sheets have succeeded, and the pack table last, so a run
 * that fails on a sheet does not reach the table file.
 */
#include "model/packs/compose.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "model/biblioteca/licences.h"
#include "model/packs/merge.h"
#include "model/packs/piped_hash.h"
#include "model/packs/replace.h"

namespace tarvik::packs {
namespace {

constexpr json::WriteOptions kGameJson{.Indent = 1, .FinalNewline = true};

std::string sheetName(int64_t number) { return std::to_string(number) + ".png"; }

// A path that cannot be looked up counts as no link, so a folder that does not exist yet passes.
bool isLink(const files::Path& path) {
  const Result<files::FileInfo> info = files::LinkInfo(path);
  return info.has_value() && info->Type == files::FileType::kLink;
}

// A link where the game keeps its records or sheets would lead the writes out of the game.
Result<void> refuseLinks(const files::Path& game) {
  for (const std::string_view folder : {"shared", "graphics"}) {
    if (isLink(game / folder))
      return Fail("{}: es un enlace y un juego de packs no lo sigue", files::SlashText(game / folder));
  }
  return {};
}

// The digests of sheets already in place, hashed beside the reading; empty for one that cannot
// be read or is a link.
std::vector<std::string> sumFiles(const std::vector<files::Path>& paths) {
  PipedHash hasher;
  std::vector<bool> read(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    Result<files::File> file = isLink(paths[i]) ? Fail("a link") : files::File::Open(paths[i]);
    read[i] = file.has_value();
    while (read[i]) {
      const Result<size_t> got = file->Read(hasher.Next());
      read[i] = got.has_value();
      // Zero bytes is the end of the file and leaves read[i] true; an error has set it to false,
      // which discards the partial digest below.
      if (!read[i] || *got == 0) break;
      hasher.Push(*got);
    }
    // Called for unopened files too: one End per path keeps sums[i] the digest of paths[i].
    hasher.End();
  }
  std::vector<std::string> sums = hasher.Finish();
  // Without this, a file that failed would carry the digest of the bytes read so far, or of none.
  for (size_t i = 0; i < paths.size(); ++i)
    if (!read[i]) sums[i].clear();
  return sums;
}

Result<void> copySheets(const files::Path& folder, const TablePack& entry, const Pack& pack) {
  // Sheets already in place with the digests checked at opening need nothing from the archive.
  std::vector<files::Path> paths;
  // Hoja is the pack's first sheet number in the game: with Hoja 3, sheets 1 and 2 go to 3.png and
  // 4.png.
  for (int64_t k = 1; k <= std::ssize(pack.SheetSums); ++k)
    paths.push_back(folder / sheetName(entry.Hoja + k - 1));
  const std::vector<std::string> sums = sumFiles(paths);
  std::vector<bool> inPlace;
  for (size_t i = 0; i < sums.size(); ++i) inPlace.push_back(sums[i] == pack.SheetSums[i]);
  // The size is compared as well because all_of holds for an empty list; a pack whose sheets and
  // manifest disagree must go on to the count below.
  if (std::ssize(inPlace) == pack.Manifest.Hojas && std::ranges::all_of(inPlace, [](bool b) { return b; }))
    return {};
  int64_t count = 0;
  SheetCopier copier;
  TRY_VOID(pack.Sheets([&](int64_t k, files::Reader& reader) -> Result<void> {
    count = k;
    // The archive is read again here and may have changed since opening. This test also keeps the
    // two k - 1 lookups in range.
    if (k > std::ssize(pack.SheetSums)) return Fail("tiene más hojas que cuando se abrió");
    if (inPlace[k - 1]) return {};
    return copier.Copy(folder / sheetName(entry.Hoja + k - 1), reader, pack.SheetSums[k - 1]);
  }));
  // Finished before the count is judged, so a copying error is reported ahead of a wrong count.
  TRY_VOID(copier.Finish());
  if (count != pack.Manifest.Hojas) {
    return Fail("tiene {} hojas y su manifiesto dice {}", count, pack.Manifest.Hojas);
  }
  return {};
}

Result<void> writeSheets(const files::Path& game, const Table& table, std::span<const Pack> packs) {
  const files::Path folder = game / "graphics";
  TRY_VOID(files::MakeFolders(folder, files::kFolderMode));
  std::set<std::string, std::less<>> wanted;
  for (size_t p = 0; p < packs.size(); ++p) {
    // Table entries and packs are paired by position, so table.Packs must be in the order of
    // packs.
    const TablePack& entry = table.Packs[p];
    for (int64_t n = entry.Hoja; n < entry.Hoja + entry.Hojas; ++n) wanted.insert(sheetName(n));
    TRY_VOID(copySheets(folder, entry, packs[p]).transform_error(Wrap(packs[p].Manifest.ID)));
  }
  std::error_code error;
  // Collected first and removed after the walk, since deleting entries during it leaves open what
  // the iterator still reports. It runs once all packs are copied, so a failed copy removes
  // nothing.
  std::vector<files::Path> stale;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = files::ToUtf8(it->path().filename());
    if (name.ends_with(".png") && !wanted.contains(name)) stale.push_back(it->path());
  }
  if (error) return Fail("{}: {}", files::SlashText(folder), error.message());
  for (const files::Path& path : stale) TRY_VOID(files::Remove(path));
  return {};
}

Result<void> writeJSON(const files::Path& path, std::string_view bytes) {
  TRY_VOID(files::MakeFolders(path.parent_path(), files::kFolderMode));
  return replaceFile(path, bytes);
}

}  // namespace

Result<Composed> Compose(const files::Path& game, std::string_view gameID, std::span<const Pack> packs,
                         const std::optional<KitParts>& kit) {
  if (packs.empty()) return Fail("un juego de packs usa al menos uno");
  TRY_VOID(refuseLinks(game));
  Result<Table> loaded = LoadTable(game);
  Table table;
  if (loaded.has_value()) {
    table = std::move(*loaded);
  } else if (!loaded.error().Is(kNotPacks)) {
    return Fail(std::move(loaded).error());
  }
  table.Juego = std::string(gameID);
  if (kit && table.Kit.empty()) {
    table.Kit = kit->Base;
    // Runs before number, so that the kit's part numbers are taken when new ones are handed out.
    // The Kit name set above keeps later runs out of this branch.
    kitParts(table, *kit, packs);
  }
  TRY_VOID(number(table, packs));
  placeSheets(table, packs);
  std::vector<std::string> licences;
  for (const Pack& pack : packs) licences.push_back(pack.Manifest.Licencia);
  table.Licencia = biblioteca::Strictest(licences);
  const biblioteca::Licence* licence = biblioteca::FindLicence(table.Licencia);
  // A licence that is not found counts as not commercial.
  table.Comercial = licence != nullptr && licence->Commercial;

  // The three records are made while the sheets are checked and copied: neither reads the other.
  AnimRecord record;
  terreno::Rules rules;
  Result<std::string> animText, rulesText, tableText;
  // Until the join, the encoder owns record, rules and the three texts, while table and packs are
  // read by both threads and must not change.
  std::jthread encoder([&] {
    record = animOf(table, packs);
    animText = json::Encode(record.Anim, kGameJson);
    rules = gameRules(table, packs);
    rulesText = terreno::Encode(rules);
    tableText = table.Encode();
  });
  const Result<void> sheets = writeSheets(game, table, packs);
  encoder.join();
  // The sheets' result is looked at first, so their error wins over an encoding error and no
  // record is written.
  TRY_VOID(sheets);
  TRY_VOID(animText);
  TRY_VOID(writeJSON(game / "shared" / "anim.json", *animText));
  TRY_VOID(rulesText);
  TRY_VOID(writeJSON(game / "shared" / "terreno.json", *rulesText));
  TRY_VOID(tableText);
  TRY_VOID(writeJSON(game / files::FromUtf8(kTableFile), *tableText));

  Composed composed;
  composed.GraphicCount = std::ssize(record.Anim.Graphics);
  for (const TablePack& entry : table.Packs) composed.SheetCount += entry.Hojas;
  composed.Missing = record.Missing;
  for (const terreno::Terrain& terrain : terreno::Items(rules.Terrains)) {
    if (!terrain.Water) continue;
    composed.Water.insert(composed.Water.end(), terreno::Items(terrain.Graphics).begin(),
                          terreno::Items(terrain.Graphics).end());
  }
  // The moves come last because the loops above still read rules and table.
  composed.Rules = std::move(rules);
  composed.Table = std::move(table);
  return composed;
}

}  // namespace tarvik::packs
