// The sample content packs, cut from the base that the generator laid out and numbered by the
// sample library's ids: the classic terrain (grounds, terrain rules, a thumbnail), the classic
// characters (every other graphic, the characters' pieces as parts, and the base's numbers), a
// pack of animations that uses the characters, and one complete pack of the whole base.
#pragma once

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "sample/library.h"
#include "sample/output.h"

namespace tarvik::sample {

inline constexpr std::string_view kTerrainPack = "tarvik/terreno-clasico";
inline constexpr std::string_view kCharactersPack = "tarvik/personajes-clasicos";
inline constexpr std::string_view kAnimationsPack = "tarvik/animados-clasicos";
inline constexpr std::string_view kCompletePack = "tarvik/ferrow-completo";

// One `.skarnpack` file per pack, for the base laid out in `base` and its library.
Result<Output> MakePacks(const files::Path& base, const LibraryMade& library);

}  // namespace tarvik::sample
