// The offline walk: a base opened alone, with no server, its maps walked in the map viewer. The
// walk owns everything the viewer draws from, so it lives as long as the window's loop.
#pragma once

#include <memory>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/files/tree.h"
#include "foundation/log/log.h"
#include "game/render/images.h"
#include "platform/gfx/window.h"
#include "ui/viewer/viewer.h"

namespace tarvik::viewer {

struct OfflineWalk {
  std::shared_ptr<const files::Tree> Files;  // the stack's folders, the base's lowest
  std::unique_ptr<render::Images> Images;
  std::unique_ptr<viewer::Viewer> Viewer;
  gfx::Size Size;  // of the window: the layout's screen
};

// Opens the base (an id or a folder; ids are looked for relative to the program too), composes
// its shared content and interface and stands the viewer on the map's tile.
Result<std::unique_ptr<OfflineWalk>> Walk(std::string_view base, int64_t map, int64_t x, int64_t y,
                                          const files::Path& program, log::Logger& log);

}  // namespace tarvik::viewer
