// The desktop around the program: the system's browser and file manager, and clipboard text.
#pragma once

#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"

namespace tarvik::os {

// Opens an address in the system's browser, or a folder in its file manager, without waiting
// for it; only a failure to start is reported.
Result<void> OpenInSystem(std::string_view urlOrFolder);

// The clipboard's text, line ends kept. Runs the system's clipboard programs in turn, each
// within 2 seconds, and takes the first one's output that succeeds; with every one failed, the
// last failure. Blocks: call it from a background job.
Result<std::string> ReadClipboard(const tasks::StopToken& stop = {});

}  // namespace tarvik::os
