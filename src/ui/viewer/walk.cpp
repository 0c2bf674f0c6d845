#include "ui/viewer/walk.h"

#include "foundation/text/numbers.h"
#include "model/base/base.h"
#include "model/stack/compose.h"
#include "model/stack/stack.h"
#include "ui/app/open_game.h"

namespace tarvik::viewer {

Result<std::unique_ptr<OfflineWalk>> Walk(std::string_view baseName, int64_t map, int64_t x, int64_t y,
                                          const files::Path& program, log::Logger& log) {
  TRY(base::Base base, base::Open(baseName, program).transform_error([](const Error& e) {
    return Error::Caused(e.Text() + " (run `make assets` first)", {e});
  }));
  // The base alone as a stack, taken as it is: the engine ranges and mod rules of a stack that a
  // server runs do not stand between a creator and a look at the world.
  const std::string folder = files::SlashText(base.Dir.lexically_normal());
  const stack::Stack stack{std::move(base), {}};
  TRY(app::OpenedStack opened, app::OpenStack(stack, "load content from " + folder));

  auto walk = std::make_unique<OfflineWalk>();
  walk->Files = std::move(opened.Files);
  walk->Images = std::make_unique<render::Images>(*walk->Files, render::kImageBudget, &log);
  const uilayout::Layout& layout = opened.Interface.Layout;
  walk->Size = {text::SatCast<int>(layout.Screen.Width), text::SatCast<int>(layout.Screen.Height)};
  TRY(walk->Viewer, viewer::Viewer::New(*walk->Images, map, x, y, std::move(opened.Shared),
                                        std::move(opened.Interface.Layout)));
  return walk;
}

}  // namespace tarvik::viewer
