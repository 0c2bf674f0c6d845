// The first line of each text a game server signs, set when the program is built: one line of
// printable ASCII each, all five distinct (the build refuses anything else).
#pragma once

namespace tarvik::idclient::tags {
extern const char* const kRegister;
extern const char* const kRegisterEngine;
extern const char* const kRegisterUnlisted;
extern const char* const kBeat;
extern const char* const kCharacters;
}  // namespace tarvik::idclient::tags
