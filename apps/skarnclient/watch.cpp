/*
 * Loads a recording, opens its base as a game and joins the two with an in-memory pipe: a job on
 * the crew serves the recording at one end and the app plays from the other. A failure to load,
 * open or start playback is returned to the caller, while a failure of the serving job goes to the
 * log.
 */
#include "watch.h"

#include <fmt/format.h>

#include "foundation/tasks/job.h"
#include "game/botmind/notes.h"
#include "game/playback/server.h"
#include "game/recording/recording.h"
#include "game_screens.h"
#include "model/base/base.h"
#include "model/stack/stack.h"
#include "platform/net/pipe.h"
#include "ui/app/open_game.h"

namespace tarvik::skarnclient {

std::string VersionWarning(std::string_view base) {
  return fmt::format("the recording was played on another version of {}: some things may look different",
                     base);
}

Result<Watching> WatchRecording(const WatchRequest& request, const files::Path& program, tasks::Crew& crew,
                                audio::Context* sound, const widgets::Sans& text, app::WindowControl window,
                                log::Logger& log) {
  TRY(std::shared_ptr<recording::Recording> rec,
      recording::Recording::Load(files::FromUtf8(request.Recording)));
  const recording::Header& header = rec->Header();
  const std::string baseName = request.Base.empty() ? header.Base : request.Base;
  TRY(base::Base base, base::Open(baseName, program).transform_error(Wrap("the base of the recording")));
  // The base alone, taken as it is: a recording is watched whatever engine range its base names.
  const stack::Stack stack{std::move(base), {}};
  // A recording without a hash skips the comparison. A mismatch does no more than warn, and the
  // warning names the recording's own base even when the request chose another.
  if (!header.Hash.empty() && header.Hash != stack.Hash()) log.Print(VersionWarning(header.Base));

  TRY(app::Opened opened,
      app::OpenGame({.Sound = sound}, stack, GameScreens(crew, text), std::move(window), log));
  app::App& app = *opened.App;
  app.Assets().Text = text;
  app.UsePrefsOf({});

  auto [server, client] = net::Pipe(playback::kPipeCapacity);
  std::shared_ptr<const recording::Recording> shared = rec;
  // The job is never read: it ends when the client's end closes, with the program.
  (void)tasks::Job<bool>::Start(crew,
                                [conn = std::move(server), shared, follow = request.Follow, at = request.At,
                                 &log](const tasks::StopToken&) mutable -> Result<bool> {
                                  // The job holds log by reference, so the logger must outlive it;
                                  // the recording is held by a shared pointer and the connection
                                  // is moved in.
                                  if (auto served = playback::Serve(std::move(conn), shared, follow, at);
                                      !served) {
                                    // This line is the one trace of a failed replay, since the job
                                    // returns true either way.
                                    log.Printf("playback: {}", served.error().Text());
                                  }
                                  return true;
                                });
  TRY_VOID(app.Playback(std::move(client), botmind::Open(shared), shared));
  const gfx::Size size = app.WindowSize();
  return Watching{.App = std::move(opened.App), .Size = size};
}

}  // namespace tarvik::skarnclient
