// Opening the studio over a game connection: the editor carrier bound to the connection, and the
// server's studio greeted. What else a session carries (tools, library, prefabs) the caller adds.
#pragma once

#include <memory>
#include <string_view>

#include "creator/studio/request.h"
#include "foundation/clock/clock.h"
#include "game/clientcore/link.h"
#include "ui/studio/session.h"

namespace tarvik::studiomode {

inline constexpr std::string_view kNoStudioServer =
    "el servidor no contestó: puede ser de una versión sin Studio";
inline constexpr clock::Nanos kGreetLimit = 10 * clock::kSecond;

// The greeting: {"op":"hello"} within 10 seconds.
Result<studio::Reply> GreetStudio(const studio::ByteCall& call, const clock::Monotonic& clock,
                                  const tasks::StopToken& stop);

struct Opened {
  std::shared_ptr<StudioSession> Session;  // Call and Close set
  studio::Reply Hello;
};
// The clock must outlive the session.
Result<Opened> OpenSession(clientcore::Link& link, const clock::Monotonic& clock,
                           const tasks::StopToken& stop);

}  // namespace tarvik::studiomode
