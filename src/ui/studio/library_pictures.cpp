/*
 * Turns a picture name into an image, drawn from the asset library or from one variant of a
 * prefab, and lends the painter a cache that loads through that function. The cache is handed over
 * once, when a session with a library exists, and withdrawn by Drop.
 */
#include "ui/studio/library_pictures.h"

#include <charconv>

#include "ui/painter/lib_pictures.h"
#include "ui/play/play_host.h"
#include "ui/studio/studio.h"

namespace tarvik::studiomode {

Result<image::Picture> LibraryPicture(biblioteca::Library* library, const PrefabIndex& prefabs,
                                      const PrefabPicture& prefabPicture, std::string_view name) {
  if (library == nullptr) return Fail("sin biblioteca");
  if (name.starts_with("lib/")) return library->Draw(name.substr(4));
  if (name.starts_with("prefab/")) {
    const std::string_view rest = name.substr(7);
    // Splits at the last slash, so an id may contain slashes itself: "casas/roble/2" gives the id
    // "casas/roble" and the variant 2, counted from zero. Without a slash the number stays empty
    // and the name is refused below, as is "2x", where parsing stops before the end.
    const size_t slash = rest.rfind('/');
    const std::string_view id = rest.substr(0, slash);
    const std::string_view number =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    size_t n = 0;
    const auto [end, failed] = std::from_chars(number.data(), number.data() + number.size(), n);
    const std::shared_ptr<const StudioPrefab> prefab = prefabs.Find(id);
    if (!prefab || number.empty() || failed != std::errc() || end != number.data() + number.size() ||
        n >= prefab->Variants.size())
      return Fail("no hay un prefab {}", rest);
    if (!prefabPicture) return Fail("no sé dibujar {}", name);
    return prefabPicture(*library, prefab->Variants[n]);
  }
  return Fail("no sé dibujar {}", name);
}

void PictureLoader::Use(play::PlayHost& host, const Studio& studio) {
  // Until a library turns up a call changes nothing, so calling again is harmless; afterwards
  // given_ keeps a second cache from replacing the first.
  if (given_) return;
  const StudioSession* session = studio.Session();
  if (session == nullptr || !session->Library) return;
  given_ = true;
  // Copies of the handles: the cache's task may read after studio mode is gone.
  auto load = [library = session->Library, prefabs = studio.ByID, draw = Prefabs](std::string_view name) {
    return LibraryPicture(library.get(), *prefabs, draw, name);
  };
  host.App().Painter().UseLibrary(
      painter::LibPictures::New(std::move(load), *crew_, painter::kLibraryBudget));
}

void PictureLoader::Drop(play::PlayHost& host) {
  if (!given_) return;
  given_ = false;
  host.App().Painter().UseLibrary(nullptr);
}

}  // namespace tarvik::studiomode
