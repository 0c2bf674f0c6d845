/*
 * Finds a library on disk and answers questions about its ids, folders, records and groups. An id
 * goes first to the sorted id table, whose folder byte points into the root record's folder list;
 * that folder's index then supplies the record. Lookups that load take the mutex once and hand the
 * work to the Locked steps, which call each other freely. Tables are stored only after they pass
 * their checks, so a failed read is tried again, except that a data set's missing index is
 * remembered.
 */
#include "model/biblioteca/library.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/json/budget.h"
#include "foundation/json/json.h"
#include "foundation/text/quote.h"
#include "model/biblioteca/folders.h"

namespace tarvik::biblioteca {
namespace {

// The head is these 8 bytes and a 4-byte count, 12 in all; each record after it is 7 key bytes and
// a folder byte.
constexpr std::string_view kIdsHead = "BIBIDS1\n";
constexpr size_t kIdsHeadSize = 12;
constexpr size_t kRecord = 8;

// Decodes one of the library's JSON files, wrapping a failure as "biblioteca: <what>: <cause>".
template <class T>
Result<T> decodeFile(std::string_view text, std::string_view what) {
  auto value = json::Decode<T>(text, {.MaxDecoded = json::kFileBudget});
  if (!value) return Fail(value.error().Wrap(fmt::format("biblioteca: {}", what)));
  return std::move(*value);
}

std::string joined(const std::vector<std::string>& items, std::string_view by) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += by;
    out += item;
  }
  return out;
}

}  // namespace

std::vector<files::Path> DefaultDirs(const std::optional<files::Path>& userCache) {
  std::vector<files::Path> dirs{files::FromUtf8("build/biblioteca")};
  if (userCache && !userCache->empty()) dirs.push_back(*userCache / "vexal" / "biblioteca");
  return dirs;
}

files::Path Locate(const std::vector<files::Path>& dirs) {
  // A setting wins without a check that the folder exists, so a wrong one surfaces in Open and
  // does not fall back to the other folders.
  if (const char* set = std::getenv(std::string(kEnvironment).c_str()); set != nullptr && *set != '\0')
    return files::FromUtf8(set);
  for (const auto& dir : dirs)
    if (!dir.empty() && files::Exists(dir / "biblioteca.json")) return dir;
  return {};
}

Library::Library(files::Path dir, biblioteca::Root root) : dir_(std::move(dir)), root_(std::move(root)) {}

Result<std::unique_ptr<Library>> Library::Open(const files::Path& dir) {
  auto text = files::ReadBeneath(dir, "biblioteca.json", files::kDataCap);
  if (!text)
    return Fail(Error::Caused(fmt::format("no hay una biblioteca en {} (make biblioteca): {}",
                                          files::SlashText(dir), text.error().Text()),
                              {text.error()}));
  TRY(auto root, decodeFile<biblioteca::Root>(*text, "biblioteca.json"));
  if (root.Version != 1)
    return Fail("biblioteca: la de {} es de la versión {} y esta lee la {}", files::SlashText(dir),
                root.Version, 1);
  return std::unique_ptr<Library>(new Library(dir, std::move(root)));
}

std::vector<std::string> Library::Under(std::string_view path) const {
  std::vector<std::string> out;
  // Folders with no records are dropped, but "prefabs" stays even at a count of 0.
  for (const auto& folder : root_.Carpetas)
    if (InFolder(folder.Ruta, path) && (folder.Fichas > 0 || folder.Ruta == "prefabs"))
      out.push_back(folder.Ruta);
  return out;
}

Result<Place> Library::Where(std::string_view id) {
  std::lock_guard lock(mu_);
  return whereLocked(id);
}

Result<Place> Library::whereLocked(std::string_view id) {
  if (!ids_) {
    TRY(std::string bytes, files::ReadBeneath(dir_, "ids.bin", files::kFileCap));
    if (bytes.size() < kIdsHead.size() || !bytes.starts_with(kIdsHead) || bytes.size() < kIdsHeadSize)
      return Fail("biblioteca: ids.bin no es de esta versión");
    uint32_t n = 0;
    // The count is stored low byte first: 04 01 00 00 gives 0x104, or 260 records.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<uint8_t>(bytes[8 + i]);
    // 12 + 8 × N in 64 bits: N is 32-bit and the product must not wrap.
    if (uint64_t(bytes.size()) != uint64_t(kIdsHeadSize) + uint64_t(kRecord) * uint64_t(n))
      return Fail("biblioteca: ids.bin cortado");
    ids_ = bytes.substr(kIdsHeadSize);
  }
  const auto missing = [&] { return Fail("no hay un asset {} en la biblioteca", id); };
  const auto key = KeyOf(id);
  // A malformed id reads the same as an unknown one, but only once the table itself has loaded.
  if (!key) return missing();
  // A binary search over the records in place: the first whose 7 key bytes are not below the key.
  const auto* records = reinterpret_cast<const uint8_t*>(ids_->data());
  size_t lo = 0, hi = ids_->size() / kRecord;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (std::memcmp(records + mid * kRecord, key->data(), key->size()) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // lo equals the record count when every key is below the one sought, so that is tested before a
  // record is read.
  if (lo == ids_->size() / kRecord || std::memcmp(records + lo * kRecord, key->data(), key->size()) != 0)
    return missing();
  // The low 7 bits index Carpetas and the top bit marks a frame without a record: 131 is 0x83, so
  // folder 3 and Own false. The order of Carpetas must therefore match the one ids.bin was written
  // for.
  const uint8_t byte = records[lo * kRecord + 7];
  const size_t folder = byte & 0x7f;
  if (folder >= root_.Carpetas.size()) return missing();
  return Place{root_.Carpetas[folder].Ruta, (byte & 0x80) == 0};
}

Result<std::shared_ptr<const Index>> Library::Folder(std::string_view path) {
  std::lock_guard lock(mu_);
  TRY(const LoadedFolder* folder, folderLocked(TrimSlashes(path)));
  return folder->index;
}

Result<const Library::LoadedFolder*> Library::folderLocked(std::string_view path) {
  // Map nodes do not move when others are added, so the returned pointer outlasts later loads. The
  // path must arrive trimmed, or the lookup misses.
  if (const auto it = folders_.find(path); it != folders_.end()) return &it->second;
  if (FindKnownFolder(path) == nullptr) {
    if (IsFolder(path)) return Fail("{} tiene subcarpetas: {}", path, joined(Under(path), ", "));
    return Fail("no hay una carpeta {}", text::Q(path));
  }
  TRY(const std::string text, files::ReadBeneath(dir_, fmt::format("{}/indice.json", path), files::kDataCap));
  TRY(auto index, decodeFile<Index>(text, path));
  LoadedFolder loaded{std::make_shared<const Index>(std::move(index)), {}};
  // Positions index the list of the shared index, which is const from here on; if an id occurs
  // twice, the later place wins.
  for (size_t i = 0; i < loaded.index->Fichas.size(); ++i) loaded.positions[loaded.index->Fichas[i].Id] = i;
  const auto [it, added] = folders_.emplace(std::string(path), std::move(loaded));
  return &it->second;
}

Result<Ficha> Library::Asset(std::string_view id) {
  std::lock_guard lock(mu_);
  return assetLocked(id);
}

Result<Ficha> Library::assetLocked(std::string_view id) {
  TRY(const Place place, whereLocked(id));
  if (!place.Own) return Fail("{} es un cuadro de otros assets de {}, sin ficha propia", id, place.Folder);
  TRY(const LoadedFolder* folder, folderLocked(place.Folder));
  // The id table matched on packed bytes but this map matches on text, so an id with upper-case
  // digits can be found there and not here.
  const auto it = folder->positions.find(std::string(id));
  if (it == folder->positions.end()) return Fail("biblioteca: {} no está en {}", id, place.Folder);
  return folder->index->Fichas[it->second];
}

Result<void> Library::loadHitsLocked() {
  if (hits_) return {};
  TRY(const std::string text, files::ReadBeneath(dir_, "buscar.json", files::kDataCap));
  TRY(auto hits, decodeFile<std::vector<Hit>>(text, "buscar.json"));
  hits_ = std::move(hits);
  return {};
}

Result<Grupo> Library::Group(std::string_view id) {
  std::lock_guard lock(mu_);
  TRY_VOID(loadHitsLocked());
  for (const auto& hit : *hits_) {
    if (hit.G != id) continue;
    // Hits of one group may name several folders: an index without the group lets the scan go on,
    // while a folder that fails to load ends it.
    TRY(const LoadedFolder* folder, folderLocked(hit.C));
    for (const auto& group : folder->index->Grupos)
      if (group.Id == id) return group;
  }
  return Fail("no hay un grupo {}", text::Q(id));
}

std::optional<int64_t> Library::LazyMods::Graphic(std::string_view mod, std::string_view id) const {
  const auto index = load(mod);
  if (!index) return std::nullopt;
  return index->Graphic(id);
}

std::optional<ID> Library::LazyMods::IDOf(std::string_view mod, int64_t graphic) const {
  const auto index = load(mod);
  if (!index) return std::nullopt;
  return index->IDOf(graphic);
}

std::shared_ptr<const ModIndex> Library::LazyMods::load(std::string_view mod) const {
  // This takes the library's lock, so a Locked step must not call the resolver. The lock is
  // released before the caller searches the index, which the shared pointer keeps alive.
  std::lock_guard lock(library_.mu_);
  if (const auto it = library_.mods_.find(mod); it != library_.mods_.end()) return it->second;
  std::shared_ptr<const ModIndex> index;
  // The data-set name becomes a file name: one that does not name a file beneath mods has no index.
  if (mod.find('/') == std::string_view::npos)
    if (auto loaded = LoadModIndex(library_.dir_, fmt::format("mods/{}.json", mod)))
      index = std::make_shared<const ModIndex>(std::move(*loaded));
  // A failed load is stored as null too, so later calls do not go back to the disk.
  library_.mods_.emplace(std::string(mod), index);
  return index;
}

}  // namespace tarvik::biblioteca
