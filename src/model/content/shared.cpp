/*
 * Loads a content folder's shared files into one record while feeding their bytes to a running
 * SHA-256, and writes such a record back. LoadShared owns the record and the hash and hands both
 * to loadInto, whose reading order is also the hash order, so moving a read changes the hash of
 * the same folder. The shape must come first, because every grid is decoded against it. TileBudget
 * keeps a sum by map number, so that a replaced map counts only by its difference.
 */
#include "model/content/shared.h"

#include "foundation/files/file.h"
#include "foundation/text/encoding.h"
#include "model/content/folder.h"
#include "model/content/world_file.h"
#include "model/grid/map_file.h"

namespace tarvik::content {
namespace {

// A folder that may be missing: absent means nothing to read.
Result<NumberedFiles> optionalListing(const files::Path& folder, std::string_view listed,
                                      std::string_view suffix) {
  auto found = ListNumbered(folder, listed, suffix);
  // Only kNotFound becomes an empty listing; any other error is passed on.
  if (!found && found.error().Is(kNotFound)) return NumberedFiles{};
  return found;
}

// A JSON file beneath the folder through ReadHashed, refused unread when its size passes the
// budget, which is its read limit as well.
Result<std::string> readJson(const files::Path& folder, std::string_view name, const Budget& budget,
                             crypto::Sha256& hash) {
  // A failed Info is not reported here: ReadHashed then opens the name itself and gives the error,
  // such as the kNotFound that loadInto accepts for the particles. The read limit below still
  // holds if the file grows after this check.
  if (const auto info = files::Info(Under(folder, name)))
    TRY_VOID(CheckSize(name, uint64_t(info->Size), budget));
  return ReadHashed(folder, name, static_cast<size_t>(budget.JsonFile), hash);
}

// Fills `shared` in place, so after a failure it is partly filled and has to be dropped, as
// LoadShared does.
Result<void> loadInto(const files::Path& folder, const Budget& budget, Shared& shared, crypto::Sha256& hash) {
  TRY(LoadedShape shape, LoadShape(folder));
  shared.WorldShape = std::move(shape.Value);
  // Without a world file Bytes is empty, and the update leaves the hash as it was.
  hash.Update(shape.Bytes);

  TRY(const std::string anim, readJson(folder, kAnimFile, budget, hash));
  TRY(shared.Animations, DecodeJson<Anim>(anim, budget).transform_error([](const Error& e) {
    return Wrapf(e, "decode {}", kAnimFile);
  }));

  // The files are small beside their tiles: all are read and their headers judged before the
  // first grid is made, so that too many large maps fail at once instead of after seconds.
  TRY(const NumberedFiles maps, ListNumbered(folder, kMapsFolder, ".map"));
  std::vector<std::string> files;
  files.reserve(maps.Numbers.size());
  TileBudget tiles(budget, shared.Maps);
  for (const int64_t number : maps.Numbers) {
    // The name as found on disk: 07.map has the number 7 but is read and hashed as 07.map.
    const std::string& name = maps.Names.at(number);
    TRY(std::string bytes, ReadHashed(folder, name, kMapFileCap, hash));
    TRY_VOID(tiles.Take(name, number, bytes));
    files.push_back(std::move(bytes));
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const int64_t number = maps.Numbers[i];
    TRY(grid::Grid map, grid::ReadGrid(files[i], shared.WorldShape).transform_error([number](const Error& e) {
      return Wrapf(e, "map {}", number);
    }));
    // Swapping with a temporary frees the buffer at once, where clear() may keep its capacity;
    // otherwise all the file texts would stay in memory beside the growing grids.
    std::string().swap(files[i]);
    shared.Maps.insert_or_assign(number, std::move(map));
  }

  // Kept as a Result instead of going through TRY, since kNotFound is fine here and leaves
  // Particles empty.
  auto particles = readJson(folder, kParticlesFile, budget, hash);
  if (particles) {
    TRY(shared.Particles,
        DecodeJson<std::map<int64_t, particles::ParticleSystem>>(*particles, budget)
            .transform_error([](const Error& e) { return Wrapf(e, "decode {}", kParticlesFile); }));
  } else if (!particles.error().Is(kNotFound)) {
    return Fail(particles.error());
  }

  TRY(const NumberedFiles effects, optionalListing(folder, kEffectsFolder, ".json"));
  // An effects number needs no map of the same number.
  for (const int64_t number : effects.Numbers) {
    TRY(const std::string bytes, readJson(folder, effects.Names.at(number), budget, hash));
    TRY(MapEffects map, DecodeJson<MapEffects>(bytes, budget).transform_error([number](const Error& e) {
      return Wrapf(e, "decode effects of map {}", number);
    }));
    shared.Effects.insert_or_assign(number, std::move(map));
  }
  return {};
}

}  // namespace

TileBudget::TileBudget(const Budget& budget, const std::map<int64_t, grid::Grid>& held)
    : limit_(budget.MapTiles) {
  // The sum is not compared with the limit here; that waits for the first Take.
  for (const auto& [number, map] : held) {
    const uint64_t bytes = uint64_t{map.TileCount()} * sizeof(grid::Tile);
    bytes_[number] = bytes;
    used_ += bytes;
  }
}

Result<void> TileBudget::Take(std::string_view name, int64_t number, std::string_view file) {
  const uint64_t bytes = grid::TilesOf(file) * sizeof(grid::Tile);
  uint64_t& slot = bytes_[number];
  // With a limit of 100, 60 held for map 1 and 30 for map 2, a file of 50 for map 2 gives 90 - 30
  // + 50 = 110 and fails. A number not held yet has a slot of 0. used_ and the slot's value change
  // only on success, so a refused file leaves the sum as it was.
  const uint64_t next = used_ - slot + bytes;
  if (next > limit_) {
    return Fail("{}: the maps' tiles would take {}, over the budget of {}", name, SizeText(next),
                SizeText(limit_));
  }
  used_ = next;
  slot = bytes;
  return {};
}

Result<LoadedShared> LoadShared(const files::Path& folder, const Budget& budget) {
  LoadedShared loaded;
  crypto::Sha256 hash;
  TRY_VOID(loadInto(folder, budget, loaded.Content, hash));
  loaded.Hash = text::Hex(hash.Finish());
  return loaded;
}

Result<void> SaveShared(const files::Path& folder, const Shared& shared) {
  TRY_VOID(WriteJson(folder, kAnimFile, shared.Animations));
  for (const auto& [number, map] : shared.Maps) {
    // A header of a negative size, or one above the file's limit, could not be read back.
    const bool fits = map.Width() >= 1 && map.Width() <= grid::kMaxMapSide && map.Height() >= 1 &&
                      map.Height() <= grid::kMaxMapSide;
    // Both conditions are needed: -2 by -3 with 6 tiles is whole, since the product matches, but
    // its sides do not fit, while 3 by 3 with no tiles fits but is not whole.
    if (!map.Whole() || !fits) return Fail("map {} has {} tiles", number, map.TileCount());
    TRY_VOID(WriteFile(folder, fmt::format("{}/{}.map", kMapsFolder, number), grid::EncodeGrid(map)));
  }
  if (!shared.Particles.empty()) TRY_VOID(WriteJson(folder, kParticlesFile, shared.Particles));
  for (const auto& [number, effects] : shared.Effects) {
    if (effects.Empty()) continue;
    TRY_VOID(WriteJson(folder, fmt::format("{}/{}.json", kEffectsFolder, number), effects));
  }
  return {};
}

}  // namespace tarvik::content
