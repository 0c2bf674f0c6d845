/*
 * Builds the game in a chain from folder to application, where each TRY hands the first error back
 * to the caller, so later steps run only on what earlier ones produced.
 */
#include "support/sample_game.h"

#include "model/base/base.h"
#include "model/stack/stack.h"
#include "ui/app/open_game.h"

namespace tarvik::testsupport {

Result<SampleGame> OpenSampleGame(const files::Path& folder, log::Logger& log) {
  TRY(SampleWorld world, WriteSampleWorld(folder));
  TRY(base::Base base, base::Open(files::ToUtf8(world.Base), folder / "skarnclient"));
  TRY(stack::Stack stack, stack::Open(std::move(base), {world.Mod}));
  TRY(app::Opened opened, app::OpenGame({}, stack, {}, {}, log));
  opened.App->DeclineScripts();
  return SampleGame{std::move(world), std::move(opened.App)};
}

}  // namespace tarvik::testsupport
