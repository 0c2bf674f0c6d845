// What a stack's layers make together, built the same way each time: the base's own, then each
// mod laid over it in stack order, a later mod winning. Mods change graphics (by a delta file),
// map grids (by whole files under shared/maps) and game texts (by key); everything else comes
// from the base alone. Nothing is written back to any folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/content/shared.h"
#include "model/stack/stack.h"
#include "model/texts/texts.h"

namespace tarvik::stack {

// Graphic numbers of a composed content go up to the largest signed 32-bit number.
inline constexpr int64_t kMaxGraphic = 2147483647;

// The base's shared content with each mod's graphics delta and map files.
Result<content::Shared> ComposeShared(const Stack& stack);

// The base's texts of the language with each mod's text/<language>.toml laid over them.
Result<texts::Texts> ComposeTexts(const Stack& stack, std::string_view language);

// Every non-folder entry under `folder` of the layer, at any depth, as clean "/"-separated
// paths relative to the layer, in name order. Read beneath the layer, so links do not lead out;
// a missing or unreadable folder gives nothing.
std::vector<std::string> LayerFiles(const files::Path& layer, std::string_view folder);

}  // namespace tarvik::stack
