// The launcher: its options, its log, the game object it runs in the window, and what happens
// when the window's loop ends.
#pragma once

#include <span>
#include <string>

#include "foundation/error/error.h"
#include "foundation/log/log.h"
#include "online/install/library.h"
#include "ui/entry/options.h"
#include "ui/shell/shell.h"

namespace tarvik::skarnclient {

// The revision of a build made from a clean checkout; "desarrollo" for any other.
std::string RunningVersion();

// The visit of a server before it is played, over the library (the launcher's and the game
// process's).
shell::ShellConfig::VisitFunction VisitorOf(const install::Library& library);

// What the program ends with: 0 after a normal end (and after the list of options was asked
// for), 1 when start-up or the loop failed, 2 for a bad option.
int RunLauncher(std::span<const std::string> args, const std::string& argv0, const entry::Environment& env,
                log::Logger& log);

}  // namespace tarvik::skarnclient
