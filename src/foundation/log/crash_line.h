// The report line for std::terminate, shared by the POSIX and Windows handlers. Used only
// inside this package.
#pragma once

#include <string>

namespace tarvik::log {

// "fatal: terminate called[ after an uncaught exception[: what]]\n"
std::string TerminateLine();

}  // namespace tarvik::log
