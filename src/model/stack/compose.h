// What a stack's layers make together, built the same way each time: the base's own, then each
// mod laid over it in stack order, a later mod winning. Mods change graphics (by a delta file),
// map grids (by whole files under shared/maps), game texts (by key) and interface widgets (by
// adding); everything else, the layout itself and the key bindings included, comes from the
// base alone. Nothing is written back to any folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/content/shared.h"
#include "model/stack/stack.h"
#include "model/texts/texts.h"
#include "model/uilayout/keys.h"
#include "model/uilayout/layout.h"

namespace tarvik::stack {

// Graphic numbers of a composed content go up to the largest signed 32-bit number.
inline constexpr int64_t kMaxGraphic = 2147483647;

// The base's shared content with each mod's graphics delta and map files; the maps of the base
// and of every mod together stay within the budget.
Result<content::Shared> ComposeShared(const Stack& stack, const content::Budget& budget = {});

// The base's texts of the language with each mod's text/<language>.toml laid over them.
Result<texts::Texts> ComposeTexts(const Stack& stack, std::string_view language);

struct Interface {
  uilayout::Layout Layout;
  uilayout::Keys Keys;
};

// The base's layout (or the built-in one) with each mod's ui/widgets.toml appended after its
// widgets, checked as a whole, and the base's key bindings. A mod's bad widget is reported by
// its place in the combined list.
Result<Interface> ComposeInterface(const Stack& stack);

// Every non-folder entry under `folder` of the layer, at any depth, as clean "/"-separated
// paths relative to the layer, in name order. Read beneath the layer, so links do not lead out;
// a missing or unreadable folder gives nothing.
std::vector<std::string> LayerFiles(const files::Path& layer, std::string_view folder);

}  // namespace tarvik::stack
