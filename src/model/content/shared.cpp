#include "model/content/shared.h"

#include "foundation/files/caps.h"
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
  if (!found && found.error().Is(kNotFound)) return NumberedFiles{};
  return found;
}

Result<void> loadInto(const files::Path& folder, Shared& shared, crypto::Sha256& hash) {
  TRY(LoadedShape shape, LoadShape(folder));
  shared.WorldShape = std::move(shape.Value);
  hash.Update(shape.Bytes);

  TRY(const std::string anim, ReadHashed(folder, kAnimFile, files::kDataCap, hash));
  TRY(shared.Animations, DecodeJson<Anim>(anim).transform_error(
                             [](const Error& e) { return Wrapf(e, "decode {}", kAnimFile); }));

  TRY(const NumberedFiles maps, ListNumbered(folder, kMapsFolder, ".map"));
  for (const int64_t number : maps.Numbers) {
    TRY(const std::string bytes, ReadHashed(folder, maps.Names.at(number), kMapFileCap, hash));
    TRY(grid::Grid map, grid::ReadGrid(bytes, shared.WorldShape).transform_error([number](const Error& e) {
      return Wrapf(e, "map {}", number);
    }));
    shared.Maps.insert_or_assign(number, std::move(map));
  }

  auto particles = ReadHashed(folder, kParticlesFile, files::kDataCap, hash);
  if (particles) {
    TRY(shared.Particles,
        DecodeJson<std::map<int64_t, particles::ParticleSystem>>(*particles)
            .transform_error([](const Error& e) { return Wrapf(e, "decode {}", kParticlesFile); }));
  } else if (!particles.error().Is(kNotFound)) {
    return Fail(particles.error());
  }

  TRY(const NumberedFiles effects, optionalListing(folder, kEffectsFolder, ".json"));
  for (const int64_t number : effects.Numbers) {
    TRY(const std::string bytes, ReadHashed(folder, effects.Names.at(number), files::kDataCap, hash));
    TRY(MapEffects map, DecodeJson<MapEffects>(bytes).transform_error([number](const Error& e) {
      return Wrapf(e, "decode effects of map {}", number);
    }));
    shared.Effects.insert_or_assign(number, std::move(map));
  }
  return {};
}

}  // namespace

Result<LoadedShared> LoadShared(const files::Path& folder) {
  LoadedShared loaded;
  crypto::Sha256 hash;
  TRY_VOID(loadInto(folder, loaded.Content, hash));
  loaded.Hash = text::Hex(hash.Finish());
  return loaded;
}

Result<void> SaveShared(const files::Path& folder, const Shared& shared) {
  TRY_VOID(WriteJson(folder, kAnimFile, shared.Animations));
  for (const auto& [number, map] : shared.Maps) {
    // A header of a negative size, or one above the file's limit, could not be read back.
    const bool fits = map.Width() >= 1 && map.Width() <= grid::kMaxMapSide && map.Height() >= 1 &&
                      map.Height() <= grid::kMaxMapSide;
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
