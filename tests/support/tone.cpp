/*
 * Synthesises a sine wave and encodes it in memory: samples go to the Vorbis encoder in blocks,
 * its packets go into an Ogg stream, and finished pages are appended to the returned bytes.
 */
#include "support/tone.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvik::testsupport {

std::vector<std::byte> ToneOgg(int rate, int channels, double seconds, double hz, float level) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return {};
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  std::vector<std::byte> out;
  auto put = [&](const ogg_page& page) {
    auto add = [&](const unsigned char* p, long n) {
      for (long i = 0; i < n; ++i) out.push_back(static_cast<std::byte>(p[i]));
    };
    add(page.header, page.header_len);
    add(page.body, page.body_len);
  };
  ogg_packet header, comments, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &code);
  // Flushing closes the page after the headers, so audio starts on a fresh one as the format
  // requires.
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) put(page);
  const long total = static_cast<long>(rate * seconds);
  // The bound is inclusive so that a last pass with n = 0 runs: writing 0 samples tells the
  // encoder the stream has ended, and ++done then leaves the loop. A total of 2050 goes in as
  // 1024, 1024, 2 and 0.
  for (long done = 0; done <= total;) {
    const long n = std::min<long>(1024, total - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        // The phase counts from the start of the tone, not of the block, so the wave has no jump
        // between blocks.
        const float v = level * static_cast<float>(std::sin(2 * std::numbers::pi * hz * (done + i) / rate));
        for (int c = 0; c < channels; ++c) buffer[c][i] = v;
      }
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    done += n;
    if (n == 0) ++done;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) put(page);
      }
    }
  }
  while (ogg_stream_flush(&os, &page)) put(page);
  // The info is cleared last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace tarvik::testsupport
