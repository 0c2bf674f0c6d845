// The Spanish text a player reads when connecting to a server, signing in or entering the world
// failed. The test looks through wrapped errors, so context added on the way up keeps the
// server's own refusal recognisable.
#pragma once

#include <string>

#include "foundation/error/error.h"

namespace tarvik::widgets {

// A server's refusal: the text of its code ("El servidor rechazó el pedido." for a code without
// one); anything else: "No se pudo conectar: " and the error's text.
std::string Problem(const Error& error);

}  // namespace tarvik::widgets
