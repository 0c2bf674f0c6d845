/*
 * Turns lists of voices into encoded audio held in memory. Tune makes voices from note numbers,
 * Render mixes voices into one buffer of floats at kRate, and EncodeVorbis passes such a buffer
 * through libvorbis and gathers the Ogg pages in a string. No state outlives a call: the noise
 * generator and the encoder are made anew each time.
 */
#include "sample/sound.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

#include "sample/art.h"

namespace tarvik::sample {
namespace {

constexpr int kRate = 22050;

// Frees the encoder's parts in the reverse order of their making, whatever path leaves.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // How many steps of the setup are done; the destructor clears just those. The last three parts
  // share stage 3 because no return lies between their making.
  int stage = 0;
  ~Encoder() {
    if (stage >= 3) ogg_stream_clear(&stream), vorbis_block_clear(&block), vorbis_dsp_clear(&dsp);
    if (stage >= 2) vorbis_comment_clear(&comment);
    if (stage >= 1) vorbis_info_clear(&info);
  }
};

// A page points into the stream's own memory, which later calls on the stream reuse, so its bytes
// are copied at once.
void Append(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

}  // namespace

std::vector<float> Render(const std::vector<Voice>& voices) {
  double end = 0.05;
  for (const Voice& v : voices) end = std::max(end, v.Start + v.Length);
  // The last voice to end sets the length, with 0.05 s as the least: no voices give 1103 samples
  // of silence.
  std::vector<float> out(size_t(end * kRate) + 1, 0.0f);
  // A fixed seed repeats the same noise on each call. The voices draw from it in turn, so their
  // order matters.
  Rng noise(0x50f7);
  for (const Voice& v : voices) {
    const size_t first = size_t(v.Start * kRate), count = size_t(v.Length * kRate);
    double phase = 0, held = 0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
      const double t = double(i) / kRate, k = double(i) / double(count);
      const double pitch = v.From + (v.To - v.From) * k;
      // Phase counts cycles and is summed sample by sample, so a gliding pitch bends the wave
      // without jumps.
      phase += pitch / kRate;
      double s;
      if (v.Noise) {
        // Noise held for a pitch-long step: low pitches rumble, high ones hiss.
        if (pitch <= 0 || std::fmod(phase, 1.0) < pitch / kRate)
          held = double(noise.Below(2001)) / 1000.0 - 1.0;
        s = held;
      } else if (v.Square) {
        s = std::fmod(phase, 1.0) < 0.5 ? 0.6 : -0.6;
      } else {
        s = std::sin(phase * 6.283185307);
      }
      // The floor on the attack avoids a division by zero. The decay runs over the whole length,
      // not from the attack's end: halfway through, 0.5 to the power 1.5 leaves about 0.35.
      const double envelope = std::min(1.0, t / std::max(v.Attack, 1e-3)) * std::pow(1.0 - k, 1.5);
      out[first + i] += float(s * envelope * v.Volume);
    }
  }
  // Overlapping voices add up and may pass full scale.
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  return out;
}

Result<std::string> EncodeVorbis(const std::vector<float>& samples) {
  Encoder e;
  vorbis_info_init(&e.info);
  e.stage = 1;
  if (vorbis_encode_init_vbr(&e.info, 1, kRate, 0.3f) != 0)
    return Fail("vorbis: the encoder refused its settings");
  vorbis_comment_init(&e.comment);
  e.stage = 2;
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  ogg_stream_init(&e.stream, 0x7a1);
  e.stage = 3;

  std::string out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
  ogg_stream_packetin(&e.stream, &header);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&e.stream, &page) != 0) Append(out, page);

  constexpr size_t kChunk = 4096;
  for (size_t at = 0; at <= samples.size(); at += kChunk) {
    const size_t n = std::min(kChunk, samples.size() - std::min(at, samples.size()));
    if (n == 0) {
      vorbis_analysis_wrote(&e.dsp, 0);  // the end of the stream
    } else {
      float** buffer = vorbis_analysis_buffer(&e.dsp, int(n));
      std::copy_n(samples.begin() + ptrdiff_t(at), n, buffer[0]);
      vorbis_analysis_wrote(&e.dsp, int(n));
    }
    // The encoder gathers samples until a block is full, so one chunk may give no block or
    // several.
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      vorbis_analysis(&e.block, nullptr);
      vorbis_bitrate_addblock(&e.block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
        ogg_stream_packetin(&e.stream, &packet);
        while (ogg_stream_pageout(&e.stream, &page) != 0) Append(out, page);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&e.stream, &page) != 0) Append(out, page);
  return out;
}

std::vector<Voice> Tune(const std::vector<int>& notes, double beat, bool square) {
  std::vector<Voice> voices;
  // Twelve semitones double the pitch: 69 gives 440 Hz, 81 gives 880 Hz.
  auto hz = [](int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
  for (size_t i = 0; i < notes.size(); ++i) {
    if (notes[i] == 0) continue;
    const double start = double(i) * beat;
    voices.push_back({.From = hz(notes[i]),
                      .To = hz(notes[i]),
                      .Start = start,
                      .Length = beat * 1.6,
                      .Volume = 0.28,
                      .Attack = 0.02,
                      .Square = square});
    // The bass sounds for four beats, until the next one is due. When the note at such an index is
    // a rest, those beats have no bass.
    if (i % 4 == 0)
      voices.push_back({.From = hz(notes[i] - 19),
                        .To = hz(notes[i] - 19),
                        .Start = start,
                        .Length = beat * 4,
                        .Volume = 0.22,
                        .Attack = 0.05});
  }
  return voices;
}

}  // namespace tarvik::sample
