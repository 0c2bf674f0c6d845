// The visit of a server before it is played, over the installer: it reads the base manifest the
// server hands out, how much of the base the library lacks and the server's early client
// scripts, then closes the connection; its install dials again. The reacher tells whether a
// server answers at all.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "online/install/library.h"
#include "online/install/session.h"
#include "ui/shell/shell.h"
#include "wire/transport/conn.h"

namespace tarvik::shell {

// Dials a game server by address and key.
using DialFunction = std::function<Result<std::unique_ptr<transport::Conn>>(const std::string& address,
                                                                            const std::string& key)>;

// The screens' text for an installer stage; empty for a stage it does not know.
std::string_view StageText(std::string_view stage);
// An installer report as the screens show it: files counted while the bytes are unknown.
tasks::Progress ProgressOf(const install::Progress& report);

// The visitor start-up hands the shell.
std::function<Result<std::shared_ptr<const ServerVisit>>(const Context&, const Server&)> Visitor(
    install::Library library, install::Setup setup, DialFunction dial);

// No error when the server answers the engine preamble within the context's time (60 s
// without a deadline); a context that ends first answers its own error at once.
std::function<Result<void>(const Context&, const Server&)> Reacher(DialFunction dial);

}  // namespace tarvik::shell
