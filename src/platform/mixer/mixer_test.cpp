#include <SDL.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>

#include "platform/mixer/mixer.h"

namespace tarvik::mixer {
namespace {

// An Ogg Vorbis file of a steady tone: `seconds` long at `rate`, the same on every channel.
std::vector<std::byte> tone(int rate, int channels, double seconds, double hz, float level) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  EXPECT_EQ(vorbis_encode_init_vbr(&vi, channels, rate, 0.4f), 0);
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
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) put(page);
  const long total = static_cast<long>(rate * seconds);
  for (long done = 0; done <= total;) {
    const long n = std::min<long>(1024, total - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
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
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

double peak(const Sound& s, size_t from, size_t to) {
  double most = 0;
  for (size_t f = from; f < to && f < s.Frames(); ++f)
    most = std::max(most, std::abs(double{s.Samples[f * 2]}));
  return most;
}

TEST(MixerSound, ResamplesEveryRateAndChannelCountTo44100Stereo) {
  struct Case {
    int rate, channels;
  };
  for (Case c : {Case{22050, 1}, Case{44100, 2}, Case{48000, 2}, Case{8000, 1}}) {
    auto sound = Decode(tone(c.rate, c.channels, 0.5, 220, 0.5f));
    ASSERT_TRUE(sound.has_value()) << sound.error().Text();
    EXPECT_NEAR(static_cast<double>((*sound)->Frames()), kRate * 0.5, kRate * 0.01)
        << c.rate << " Hz, " << c.channels << " channels";
    EXPECT_NEAR(peak(**sound, 2000, 20000), 0.5, 0.06);
    // Mono is heard on both sides.
    EXPECT_NEAR((*sound)->Samples[10000], (*sound)->Samples[10001], 0.02);
  }
}

TEST(MixerSound, StreamsLoopWithoutEnd) {
  auto stream = Stream::Open(tone(44100, 1, 0.1, 220, 0.5f), true);
  ASSERT_TRUE(stream.has_value());
  std::vector<float> out(size_t{kRate} * 2);  // one second: ten times the file
  EXPECT_EQ((*stream)->Read(out), static_cast<size_t>(kRate));
  EXPECT_FALSE((*stream)->Ended());
  auto once = Stream::Open(tone(44100, 1, 0.1, 220, 0.5f), false);
  EXPECT_NEAR(static_cast<double>((*once)->Read(out)), kRate * 0.1, 50);
  EXPECT_TRUE((*once)->Ended());
}

TEST(MixerSound, RefusesWhatIsNotVorbis) {
  std::vector<std::byte> junk(200, std::byte{1});
  EXPECT_TRUE(Decode(junk).error().Is(kBadSound));
  EXPECT_TRUE(Decode({}).error().Is(kBadSound));
  auto cut = tone(44100, 1, 0.5, 220, 0.5f);
  cut.resize(cut.size() / 2);  // a file cut short is refused, not half-read
  EXPECT_TRUE(Decode(cut).error().Is(kBadSound));
}

TEST(Mixer, MixesVoicesAtTheirVolumes) {
  auto flat = std::make_shared<Sound>();
  flat->Samples.assign(200, 0.5f);  // 100 frames
  Mixer mixer;
  auto a = mixer.Play(flat, 0.5f);
  auto b = mixer.Play(flat, 1.0f, true);
  std::vector<float> out(120);  // 60 frames
  mixer.Mix(out);
  EXPECT_FLOAT_EQ(out[0], 0.75f);
  b->SetVolume(0.2f);  // live
  mixer.Mix(out);
  EXPECT_FLOAT_EQ(out[0], 0.35f);   // frame 60 of both
  EXPECT_FLOAT_EQ(out[100], 0.1f);  // frame 110: the first has ended, the loop goes on
  EXPECT_FALSE(a->Playing());
  EXPECT_TRUE(b->Playing());
  EXPECT_EQ(mixer.Voices(), 1u);
  b.reset();  // dropping the handle stops the voice
  mixer.Mix(out);
  EXPECT_EQ(out[0], 0.f);
  EXPECT_EQ(mixer.Voices(), 0u);
  // Loud sums are clipped, not wrapped.
  auto loud = std::make_shared<Sound>();
  loud->Samples.assign(20, 0.9f);
  auto c = mixer.Play(loud, 1), d = mixer.Play(loud, 1);
  mixer.Mix(out);
  EXPECT_EQ(out[0], 1.f);
}

TEST(MixerContext, PlaysToTheEndWithoutADevice) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto ctx = Context::Open();
  auto sound = Decode(tone(44100, 2, 0.2, 220, 0.5f));
  ASSERT_TRUE(sound.has_value());
  auto voice = ctx->Play(*sound, 1);
  auto music = ctx->Play(Stream::Open(tone(22050, 1, 0.1, 220, 0.5f), true).value(), 0.5f);
  EXPECT_TRUE(voice->Playing());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (voice->Playing() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(voice->Playing());
  EXPECT_TRUE(music->Playing());  // the loop goes on
}

}  // namespace
}  // namespace tarvik::mixer
