// The sample world's sounds and music: short tones and noises made from a recipe and encoded as
// Ogg Vorbis in memory. The encoder is fed the same samples and the same stream serial every
// time, so the bytes are the same on every run.
#pragma once

#include <string>
#include <vector>

#include "foundation/error/error.h"

namespace tarvik::sample {

// One voice of a sound: a tone gliding from one pitch to another (0 Hz: noise), over its
// length, shaped by an attack and a decay.
struct Voice {
  double From = 440, To = 440;     // Hz
  double Start = 0, Length = 0.3;  // seconds
  double Volume = 0.5;
  double Attack = 0.01;
  bool Noise = false;
  bool Square = false;  // a hollow, chiptune-like tone
};

// Samples at 22050 Hz, mono.
std::vector<float> Render(const std::vector<Voice>& voices);

// Ogg Vorbis bytes of the samples.
Result<std::string> EncodeVorbis(const std::vector<float>& samples);

// A tune of notes (MIDI numbers, 0 a rest) at a tempo, with a bass an octave and a fifth below.
std::vector<Voice> Tune(const std::vector<int>& notes, double beat, bool square);

}  // namespace tarvik::sample
