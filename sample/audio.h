// Every sound and piece of music the sample world's data names, as files of the base.
#pragma once

#include "foundation/error/error.h"
#include "sample/output.h"

namespace tarvik::sample {

// sounds/N.ogg for every sound number, the rain and fire loops, and music/N.ogg for each map.
Result<void> PutAudio(Output& out);

}  // namespace tarvik::sample
