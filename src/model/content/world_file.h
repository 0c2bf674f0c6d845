// Reading a game's world shape from shared/world.toml of its content folder.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/grid/shape.h"

namespace tarvik::content {

struct LoadedShape {
  std::shared_ptr<const grid::Shape> Value;
  std::string Bytes;  // the file as read, for the content hash; empty without a file
};

// Without the file, a fresh copy of the default shape. A present file is decoded strictly (a key
// that matches no field fails) into a zero shape, so it must give at least the view and the
// layers, and then checked.
Result<LoadedShape> LoadShape(const files::Path& folder);

// The text of a world.toml, decoded and checked as LoadShape does.
Result<std::shared_ptr<const grid::Shape>> DecodeShape(std::string_view text);

}  // namespace tarvik::content
