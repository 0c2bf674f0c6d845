// The sample asset library: every graphic of the sample base filed into the library's folder
// tree (the generator knows what it drew), with groups of variants, Spanish names and search
// words, uses counted on the sample maps, the base's graphic numbers and a licence, its
// pictures packed onto sheets. Read from the base that the generator laid out; a second run
// writes the same bytes.
#pragma once

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/biblioteca/mod_index.h"
#include "sample/base.h"
#include "sample/output.h"

#include <map>

namespace tarvik::sample {

// What the builder knows beyond the files: for each data set, the library id that shows each of
// the base's graphic numbers (recoloured for the stand-ins), and each data set's index.
struct LibraryMade {
  std::map<std::string, std::map<int64_t, biblioteca::ID>> ByData;
  std::map<std::string, biblioteca::ModIndex> Indexes;
};

// Every file of the library, for the base laid out in `base` (its shared/anim.json and
// graphics/*.png), filed by what `world` drew, with four stand-in data sets beside it.
Result<Output> MakeLibrary(const World& world, const files::Path& base, LibraryMade* made = nullptr);

}  // namespace tarvik::sample
