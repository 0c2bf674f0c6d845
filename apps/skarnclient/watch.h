// Watching a recording: the game of the base it was played on, opened as for a normal play and
// fed a replay of the recording through an in-memory connection, so that the ordinary play
// screen with its spectator views shows it.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/log/log.h"
#include "foundation/tasks/crew.h"
#include "game/audio/player.h"
#include "ui/app/app.h"
#include "ui/widgets/text.h"

namespace tarvik::skarnclient {

struct WatchRequest {
  std::string Recording;  // the file
  std::string Base;       // id or folder; empty: the one the recording names
  std::string Follow;     // the character to watch first; empty: the first of the cast
  std::chrono::nanoseconds At{};
};

struct Watching {
  std::unique_ptr<app::App> App;
  gfx::Size Size;  // the window's
};

// The serving task runs on `crew`; `sound` none mutes the game.
Result<Watching> WatchRecording(const WatchRequest& request, const files::Path& program, tasks::Crew& crew,
                                audio::Context* sound, const widgets::Sans& text, app::WindowControl window,
                                log::Logger& log);

// The texts of the recording's version, when the header's stack hash differs from the base's.
std::string VersionWarning(std::string_view base);

}  // namespace tarvik::skarnclient
