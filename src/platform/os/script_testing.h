// For tests whose stand-in for another program is a shell script: whether this system starts
// one as a program at all. Windows does not (a script's first line names no interpreter there),
// and such tests skip with the reason rather than fail.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "foundation/files/file.h"
#include "foundation/files/scratch.h"
#include "platform/os/process.h"

namespace tarvik::os::testing {

// Why a shell script cannot be started here as a program, or nothing when it can; probed once,
// with a script that only ends well.
inline const std::optional<std::string>& ScriptsRefused() {
  static const std::optional<std::string> refused = []() -> std::optional<std::string> {
    const files::ScratchFolder probe("script-probe");
    const files::Path script = probe.Root() / "probe.sh";
    if (auto written = files::WriteInPlace(script, "#!/bin/sh\nexit 0\n", files::Mode{0755}); !written) {
      return "cannot write the probing script: " + written.error().Text();
    }
    auto ran = Run(Command{.program = files::ToUtf8(script)}, {.time = std::chrono::seconds(30)});
    if (ran && ran->exit.Success()) return std::nullopt;
    return "this system cannot start a shell script as a program: " +
           (ran ? ran->exit.Text() + " " + ran->err : ran.error().Text());
  }();
  return refused;
}

}  // namespace tarvik::os::testing
