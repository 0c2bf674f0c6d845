/*
 * Loads a game's shape by reading, decoding and checking in that order, so a shape that came from
 * the file has passed Check before it is shared as const.
 */
#include "model/grid/shape_file.h"

#include "foundation/files/file.h"
#include "foundation/toml/toml.h"

namespace tarvik::grid {
namespace {

constexpr std::string_view kWorldFile = "shared/world.toml";

}  // namespace

Result<LoadedShape> LoadShape(const files::Path& folder) {
  auto bytes = files::Read(folder / files::FromUtf8(kWorldFile));
  if (!bytes) {
    // Falling back is for a missing file alone; another read error is passed on.
    if (bytes.error().Is(kNotFound)) return LoadedShape{std::make_shared<const Shape>(DefaultShape()), {}};
    return Fail(bytes.error());
  }
  auto wrap = [](const Error& e) { return Wrapf(e, "{}", kWorldFile); };
  TRY(Shape shape, toml::Decode<Shape>(*bytes).transform_error(wrap));
  TRY_VOID(shape.Check().transform_error(wrap));
  return LoadedShape{std::make_shared<const Shape>(std::move(shape)), std::move(*bytes)};
}

}  // namespace tarvik::grid
