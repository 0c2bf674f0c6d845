// The pictures of the studio panel's "skarn://lib/" and "skarn://prefab/" addresses: the loader
// that the painter's library-picture cache runs on its own task, and the hand-over of that cache
// to the play screen's painter while studio mode lives. The loader co-owns the asset library and
// the prefab index, so the cache's task may outlive studio mode safely.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/tasks/crew.h"
#include "model/biblioteca/library.h"
#include "platform/image/picture.h"
#include "ui/studio/prefab_index.h"

namespace tarvik::play {
class PlayHost;
}

namespace tarvik::studiomode {

class Studio;

// The picture of one body of a prefab, drawn from the library's graphics.
using PrefabPicture = std::function<Result<image::Picture>(biblioteca::Library&, const PrefabBody&)>;

// One picture by its name without the scheme: "lib/" and an asset id, or "prefab/", a prefab's
// id, "/" and a variant number.
Result<image::Picture> LibraryPicture(biblioteca::Library* library, const PrefabIndex& prefabs,
                                      const PrefabPicture& prefabPicture, std::string_view name);

// Gives the painter a library-picture cache once the session has a library, and takes it away
// when studio mode closes.
class PictureLoader {
 public:
  // Without a crew of the program's the loader counts its task in one of its own.
  explicit PictureLoader(tasks::Crew* crew) : crew_(crew != nullptr ? crew : &own_) {}
  PrefabPicture Prefabs;  // absent: prefab pictures fail

  void Use(play::PlayHost& host, const Studio& studio);
  void Drop(play::PlayHost& host);

 private:
  tasks::Crew own_;
  tasks::Crew* crew_;
  bool given_ = false;
};

}  // namespace tarvik::studiomode
