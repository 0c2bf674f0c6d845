// Ogg Vorbis files made on the spot, for tests of whatever plays sound: a steady sine tone of a
// given length, rate, channel count, pitch and level.
#pragma once

#include <cstddef>
#include <vector>

namespace tarvik::testsupport {

// The same tone on every channel; empty when the encoder refuses the settings.
std::vector<std::byte> ToneOgg(int rate, int channels, double seconds, double hz, float level);

}  // namespace tarvik::testsupport
