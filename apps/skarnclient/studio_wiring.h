// The studio as the game process builds it: the opener that makes the editor carrier over the
// game connection, greets the server's studio, and hands the studio mode its session with the
// game tools, the asset library and the prefab catalogue. This client has no assistant and no
// studio web page.
#pragma once

#include <string>
#include <vector>

#include "creator/studio/remote.h"
#include "creator/studio/request.h"
#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/tasks/stop.h"
#include "ui/studio/session.h"

namespace tarvik::skarnclient {

inline constexpr std::string_view kNoStudioServer =
    "el servidor no contestó: puede ser de una versión sin Studio";

// The greeting: {"op":"hello"} within 10 seconds.
Result<studio::Reply> GreetStudio(const studio::ByteCall& call, const clock::Monotonic& clock,
                                  const tasks::StopToken& stop);
// Where the asset library is looked for: the library's defaults, then "biblioteca" beside the
// program.
std::vector<files::Path> LibraryDirs(const files::Path& program);
studiomode::StudioOpener MakeStudioOpener(files::Path program);

}  // namespace tarvik::skarnclient
