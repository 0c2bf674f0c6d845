/*
 * Turns the world file into a shared, constant grid shape: LoadShape reads the text and falls back
 * to the default, DecodeShape parses and checks it.
 */
#include "model/content/world_file.h"

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/toml/toml.h"
#include "model/content/folder.h"

namespace tarvik::content {

Result<LoadedShape> LoadShape(const files::Path& folder) {
  auto bytes = files::ReadBeneath(folder, kWorldFile, files::kDataCap);
  if (!bytes) {
    // Only a missing file means the default, so one that exists but cannot be read is not mistaken
    // for it.
    if (bytes.error().Is(kNotFound))
      return LoadedShape{std::make_shared<const grid::Shape>(grid::DefaultShape()), {}};
    return Fail(bytes.error());
  }
  TRY(std::shared_ptr<const grid::Shape> shape, DecodeShape(*bytes));
  // The bytes are moved out only now, because DecodeShape reads them through a view.
  return LoadedShape{std::move(shape), std::move(*bytes)};
}

Result<std::shared_ptr<const grid::Shape>> DecodeShape(std::string_view text) {
  auto wrap = [](const Error& e) { return Wrapf(e, "{}", kWorldFile); };
  TRY(grid::Shape shape, toml::Decode<grid::Shape>(text).transform_error(wrap));
  TRY_VOID(shape.Check().transform_error(wrap));
  return std::make_shared<const grid::Shape>(std::move(shape));
}

}  // namespace tarvik::content
