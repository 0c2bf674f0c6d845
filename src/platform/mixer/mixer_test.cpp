/*
 * These tests check the sounds and voices of the mixer with generated Ogg tones and constant
 * sample buffers, whose results can be worked out by hand. The sound tests decode or stream a tone
 * and compare frame counts, levels and error kinds. The mixer test calls Mix itself, so it decides
 * exactly which frame each voice has reached. The context test instead lets playback run on its
 * own and polls until a voice is done.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>

#include "platform/mixer/mixer.h"
#include "support/tone.h"

namespace tarvik::mixer {
namespace {

std::vector<std::byte> tone(int rate, int channels, double seconds, double hz, float level) {
  return testsupport::ToneOgg(rate, channels, seconds, hz, level);
}

// The loudest absolute sample of the left channel in frames from..to, with the range cut at the
// sound's end.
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
    // The window stays clear of both ends of the roughly 22050 frames, so that only the steady
    // tone is measured.
    EXPECT_NEAR(peak(**sound, 2000, 20000), 0.5, 0.06);
    // Mono is heard on both sides.
    EXPECT_NEAR((*sound)->Samples[10000], (*sound)->Samples[10001], 0.02);
  }
}

// A sound longer than the frames it may take is refused by the length its file claims, before
// any of it is decoded.
TEST(MixerSound, ASoundPastItsLimitIsRefusedByItsClaim) {
  // Half a second at 22050 Hz is 11025 source frames, which claim 22050 frames once converted to
  // 44100 Hz.
  const auto file = tone(22050, 1, 0.5, 220, 0.5f);
  const auto refused = Decode(file, 1000);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(kTooLong));
  EXPECT_EQ(refused.error().Text(),
            "mixer: 22050 frames or more, and at most 1000 are decoded whole (0.0 s)");
  // One frame above the claim, which passes the check made before decoding and leaves room for
  // rounding in the resampler.
  const auto whole = Decode(file, 22051);
  ASSERT_TRUE(whole) << whole.error().Text();
  EXPECT_NEAR(static_cast<double>((*whole)->Frames()), 22050, 2);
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
  // 0.5 * 0.5 from the first voice plus 0.5 * 1.0 from the second.
  EXPECT_FLOAT_EQ(out[0], 0.75f);
  b->SetVolume(0.2f);  // live
  mixer.Mix(out);
  // The new volume counts from this mix on: 0.5 * 0.5 + 0.5 * 0.2.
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
  // Both handles must be kept, as a dropped one would silence its voice; together they sum to 1.8,
  // well over the limit.
  auto c = mixer.Play(loud, 1), d = mixer.Play(loud, 1);
  mixer.Mix(out);
  EXPECT_EQ(out[0], 1.f);
}

TEST(MixerContext, PlaysToTheEndWithoutADevice) {
  // The last argument of 0 keeps a driver already chosen in the environment.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto ctx = Context::Open();
  auto sound = Decode(tone(44100, 2, 0.2, 220, 0.5f));
  ASSERT_TRUE(sound.has_value());
  auto voice = ctx->Play(*sound, 1);
  auto music = ctx->Play(Stream::Open(tone(22050, 1, 0.1, 220, 0.5f), true).value(), 0.5f);
  EXPECT_TRUE(voice->Playing());
  // Bounds the polling, so that a voice that never finishes fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (voice->Playing() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(voice->Playing());
  EXPECT_TRUE(music->Playing());  // the loop goes on
}

}  // namespace
}  // namespace tarvik::mixer
