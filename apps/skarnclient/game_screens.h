// The in-game screens of the game process, as the application's factories make them: the enter
// screen, character creation over the base interface (with no second join: the process was
// handed one ticket), and the play screen.
#pragma once

#include <functional>
#include <string>

#include "foundation/tasks/crew.h"
#include "ui/app/app.h"
#include "ui/studio/session.h"
#include "ui/widgets/text.h"

namespace tarvik::skarnclient {

// How the screens open a web address in the system's browser; none: they open nothing.
using URLOpener = std::function<Result<void>(std::string)>;

// The crew runs the screens' background jobs and outlives them; the face writes their texts.
// Each play screen gets the studio mode over the opener (none: the client has no studio) and the
// way of opening addresses (play mode's is the system browser; elsewhere none).
app::ScreenFactories GameScreens(tasks::Crew& crew, const widgets::Sans& sans,
                                 const studiomode::StudioOpener& studio = {}, const URLOpener& openURL = {});

}  // namespace tarvik::skarnclient
