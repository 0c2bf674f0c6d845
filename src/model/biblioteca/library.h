// The asset library: a read-only folder that catalogues the graphics of the family's games in a
// fixed tree of folders. `Open` reads the root record only; the id table, the search list, each
// folder's index and each data set's graphic index load on first use and stay. One lock guards
// every lookup, search and picture; it is not re-entrant, so the `...Locked` steps never take it.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/biblioteca/ids.h"
#include "model/biblioteca/mod_index.h"
#include "model/biblioteca/records.h"
#include "platform/image/picture.h"

namespace tarvik::biblioteca {

inline constexpr std::string_view kEnvironment = "VEXAL_BIBLIOTECA";

// "build/biblioteca", then <cache>/vexal/biblioteca when the user's cache folder is known.
std::vector<files::Path> DefaultDirs(const std::optional<files::Path>& userCache);
// VEXAL_BIBLIOTECA when set and not empty, else the first folder that holds biblioteca.json,
// else the empty path (no library).
files::Path Locate(const std::vector<files::Path>& dirs);

// Where an id lives: its folder, and whether it has a record of its own there (else it is only
// a frame that other assets of the folder use).
struct Place {
  std::string_view Folder;  // a path of the library's root record, which lives as long as it
  bool Own = false;
};

struct Query {
  std::string Texto, Carpeta, Mod;
  int64_t Capa = 0, Limite = 0;
};

struct SearchResult {
  biblioteca::Ficha Ficha;
  int64_t Variantes = 0;
  int64_t Score = 0;
};

// What a search gives: the results made, and the error that ended it early (if any).
struct Found {
  std::vector<SearchResult> Results;
  std::optional<Error> Err;
};

class Library {
 public:
  static Result<std::unique_ptr<Library>> Open(const files::Path& dir);

  const files::Path& Dir() const { return dir_; }
  const biblioteca::Root& Root() const { return root_; }

  // The shared index of one folder; callers only read it.
  Result<std::shared_ptr<const Index>> Folder(std::string_view path);
  // The library's folders at or under a path that hold assets, and "prefabs" when listed.
  std::vector<std::string> Under(std::string_view path) const;
  Result<Place> Where(std::string_view id);
  Result<Ficha> Asset(std::string_view id);
  Result<Grupo> Group(std::string_view id);

  Found Find(const Query& query);
  // Find with five values, the records alone.
  std::pair<std::vector<Ficha>, std::optional<Error>> Search(std::string_view text, std::string_view folder,
                                                             std::string_view mod, int64_t layer,
                                                             int64_t limit);

  // The picture of an asset, group, animation or directional asset: a view of its sheet's
  // pixels that stays valid after the cache drops the sheet.
  Result<image::Picture> Draw(std::string_view id);

  // Translates the data sets' graphic numbers, loading each index on first use.
  const biblioteca::Resolver& Resolver() const { return resolver_; }

  // Sheets kept decoded (below 1 counts as 1).
  void SetSheetLimit(int limit) { sheetLimit_ = limit < 1 ? 1 : limit; }
  // Sheets decoded so far, for tests of the cache.
  int64_t SheetsDecoded() const { return decoded_; }

 private:
  explicit Library(files::Path dir, biblioteca::Root root);

  struct LoadedFolder {
    std::shared_ptr<const Index> index;
    std::unordered_map<std::string, size_t> positions;  // id to its place in fichas
  };
  class LazyMods final : public biblioteca::Resolver {
   public:
    explicit LazyMods(Library& library) : library_(library) {}
    std::optional<int64_t> Graphic(std::string_view mod, std::string_view id) const override;
    std::optional<ID> IDOf(std::string_view mod, int64_t graphic) const override;

   private:
    std::shared_ptr<const ModIndex> load(std::string_view mod) const;
    Library& library_;
  };

  Result<Place> whereLocked(std::string_view id);
  Result<const LoadedFolder*> folderLocked(std::string_view path);
  Result<Ficha> assetLocked(std::string_view id);
  Result<void> loadHitsLocked();
  Result<Ficha> leadLocked(const Hit& hit, std::string_view mod);
  Result<ID> faceLocked(const LoadedFolder& folder, std::string_view path, std::string_view id, int depth);
  Result<image::Picture> sheetLocked(const std::string& key);  // the sheet's name beneath the library

  files::Path dir_;
  biblioteca::Root root_;
  LazyMods resolver_{*this};

  std::mutex mu_;
  std::map<std::string, LoadedFolder, std::less<>> folders_;
  std::optional<std::vector<Hit>> hits_;
  std::optional<std::string> ids_;  // the id table's records, after its head
  std::map<std::string, std::shared_ptr<const ModIndex>, std::less<>> mods_;  // null: absent

  int sheetLimit_ = 8;
  int64_t decoded_ = 0;
  std::list<std::string> sheetOrder_;  // most recently used first
  std::unordered_map<std::string, std::pair<std::list<std::string>::iterator, image::Picture>> sheets_;
};

}  // namespace tarvik::biblioteca
