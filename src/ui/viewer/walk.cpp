#include "ui/viewer/walk.h"

#include "foundation/files/disk_tree.h"
#include "foundation/files/overlay_tree.h"
#include "foundation/text/numbers.h"
#include "model/base/base.h"
#include "model/stack/compose.h"
#include "model/stack/stack.h"

namespace tarvik::viewer {

Result<std::unique_ptr<OfflineWalk>> Walk(std::string_view baseName, int64_t map, int64_t x, int64_t y,
                                          const files::Path& program, log::Logger& log) {
  TRY(base::Base base, base::Open(baseName, program).transform_error([](const Error& e) {
    return Error::Caused(e.Text() + " (run `make assets` first)", {e});
  }));
  const std::string folder = files::SlashText(base.Dir.lexically_normal());
  // The base alone as a stack, and its shared content: either failing is the content's failure.
  const auto content = Wrap("load content from " + folder);
  TRY(const stack::Stack stack, stack::Open(std::move(base), {}).transform_error(content));
  TRY(content::Shared shared, stack::ComposeShared(stack).transform_error(content));
  TRY(stack::Interface ui, stack::ComposeInterface(stack));

  auto walk = std::make_unique<OfflineWalk>();
  std::vector<std::unique_ptr<const files::Tree>> layers;
  const stack::Overlay overlay = stack::Overlay::Of(stack);
  for (const files::Path& dir : overlay.Dirs()) layers.push_back(std::make_unique<files::DiskTree>(dir));
  walk->Files = std::make_unique<files::OverlayTree>(std::move(layers));
  walk->Images = std::make_unique<render::Images>(*walk->Files, render::kImageBudget, &log);
  walk->Size = {text::SatCast<int>(ui.Layout.Screen.Width), text::SatCast<int>(ui.Layout.Screen.Height)};
  TRY(walk->Viewer, viewer::Viewer::New(*walk->Images, map, x, y, std::move(shared), std::move(ui.Layout)));
  return walk;
}

}  // namespace tarvik::viewer
