// The sample world opened as a game, for the tests that draw it: written into a folder, its base
// and autumn mod opened as a stack, and the stack opened as an application with the text face
// carried inside the program and the base's own client scripts declined, so that the built-in
// interface kit draws. Only the user interface layer's tests link it.
#pragma once

#include <memory>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/log/log.h"
#include "support/sample_world.h"
#include "ui/app/app.h"

namespace tarvik::testsupport {

struct SampleGame {
  SampleWorld World;
  std::unique_ptr<app::App> App;
};

Result<SampleGame> OpenSampleGame(const files::Path& folder, log::Logger& log);

}  // namespace tarvik::testsupport
