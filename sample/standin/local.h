// The stand-in as an own game's server: the command line the launcher's host gives the outside
// server program, and the faults a test asks of it through STANDIN_FAULT.
#pragma once

namespace tarvik::standin {

// Whether the arguments are the host's named ones (they start with "--base").
bool LocalCommandLine(int argc, char** argv);
// Serves the game until interrupted; the exit code.
int ServeLocal(int argc, char** argv);

}  // namespace tarvik::standin
