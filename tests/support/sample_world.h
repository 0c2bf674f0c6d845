// The sample world for tests: the base "ferrow" and its autumn mod, generated into a folder by
// the same code that `make assets` runs, so a test reads exactly what a newcomer sees.
#pragma once

#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::testsupport {

struct SampleWorld {
  files::Path Base;  // dir/ferrow
  files::Path Mod;   // dir/mods/ferrow-otono
};

// Generates both below `dir`, reads the base back through the program's loaders and opens the
// two as a stack.
Result<SampleWorld> WriteSampleWorld(const files::Path& dir);

}  // namespace tarvik::testsupport
