// The prefab catalogue: the prefab files carried inside the program, read once, every one
// checked, the whole set refused when any file is wrong or misplaced, sorted by folder and id.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/tree.h"
#include "model/prefabs/prefab.h"

namespace tarvik::prefabs {

struct Catalog {
  std::vector<std::shared_ptr<const Prefab>> All;  // by carpeta, then id
  std::map<std::string, std::shared_ptr<const Prefab>, std::less<>> ByID;

  // Prefabs matching every word (name hits count 2, other text 1), of a kind and fitting a base
  // ("id@version" is cut at "@"), best first, equal points in catalogue order.
  std::vector<std::shared_ptr<const Prefab>> Search(std::string_view words, std::string_view kind,
                                                    std::string_view base) const;
};

// Reads every ".json" file under the root, skipping any folder named "mods".
Result<Catalog> Read(const files::Tree& tree, std::string_view root);

// The catalogue of the program's own prefab files, read on the first call; every later call,
// from any task, returns the same catalogue or error.
const Result<Catalog>& Load();

// The program's own prefab tree (the catalogue under "data", the mod graphic indexes under
// "data/mods").
const files::Tree& Shipped();

}  // namespace tarvik::prefabs
