// The Spanish text a player reads when connecting to a server, signing in or entering the world
// failed, when reading a server before play, when downloading its content, and when the
// identity service refused or could not be reached. Every test looks through wrapped errors, so
// context added on the way up keeps the original failure recognisable.
#pragma once

#include <string>

#include "foundation/error/error.h"

namespace tarvik::widgets {

// A server's refusal: the text of its code ("El servidor rechazó el pedido." for a code without
// one); anything else: "No se pudo conectar: " and the error's text.
std::string Problem(const Error& error);
// Reading a server before play: its changed base, its full download room, a changed
// certificate, a server that does not answer; else "No se pudo leer el servidor: ".
std::string CardProblem(const Error& error);
// Downloading a server's content: the first two of CardProblem, a cut stream; else
// "No se pudo bajar el servidor: ".
std::string DownloadProblem(const Error& error);
// Calls to the identity service: its own reason, a connection failure, else the error's text.
std::string IdProblem(const Error& error);

}  // namespace tarvik::widgets
