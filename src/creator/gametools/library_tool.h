// "biblioteca_buscar": the assistant's look-up in the asset library, answered in Spanish with a
// contact sheet of what it found. In a game built on a base it searches what that data set has
// and gives its numbers; in a game made of packs, what the packs bring, with the game's numbers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "creator/studio/tool.h"
#include "model/biblioteca/library.h"
#include "model/packs/table.h"

namespace tarvik::gametools {

// At most this many pictures on one sheet.
inline constexpr size_t kSheetPictures = 24;

studio::Tool BibliotecaGameTool(std::shared_ptr<biblioteca::Library> library, std::string_view base,
                                std::shared_ptr<const packs::Table> table);

// The text first, then, with records, their contact sheet as a PNG picture.
Result<std::vector<studio::Content>> WithSheet(biblioteca::Library& library, std::string text,
                                               std::string_view title,
                                               std::span<const biblioteca::Ficha> records);

}  // namespace tarvik::gametools
