/*
 * Mixes playing sounds and streams into interleaved stereo floats. Play creates a state shared by
 * the returned Voice and the mixer's list; the handle changes it through atomics, and Mix reads it
 * and drops finished voices under the lock. Context drives Mix from SDL's audio callback or, when
 * no device opens, from a thread that discards the frames but keeps voices advancing in real time.
 */
#include "platform/mixer/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tarvik::mixer {

struct detail::VoiceState {
  std::shared_ptr<const Sound> sound;  // or
  std::unique_ptr<Stream> stream;
  bool loop = false;
  size_t at = 0;  // next frame of `sound`
  // Atomic because Voice reads and writes these two without taking the mixer's lock.
  std::atomic<float> volume{1};
  std::atomic<bool> playing{true};
};

// Dropping the handle silences the voice, so a caller must keep it for as long as the sound should
// be heard. The next Mix removes the state.
Voice::~Voice() { Stop(); }
void Voice::SetVolume(float volume) { state_->volume = std::clamp(volume, 0.f, 1.f); }
float Voice::Volume() const { return state_->volume; }
bool Voice::Playing() const { return state_->playing; }
void Voice::Stop() { state_->playing = false; }

std::unique_ptr<Voice> Mixer::Play(std::shared_ptr<const Sound> sound, float volume, bool loop) {
  auto state = std::make_shared<detail::VoiceState>();
  state->loop = loop;
  state->volume = std::clamp(volume, 0.f, 1.f);
  // Must come before the move below, which empties `sound`. Refusing sounds of no frames also lets
  // Mix wrap a loop to frame 0 without checking again.
  state->playing = sound && sound->Frames() > 0;
  state->sound = std::move(sound);
  std::lock_guard lock(mu_);
  if (state->playing) voices_.push_back(state);
  return std::unique_ptr<Voice>(new Voice(std::move(state)));
}

std::unique_ptr<Voice> Mixer::Play(std::unique_ptr<Stream> stream, float volume) {
  auto state = std::make_shared<detail::VoiceState>();
  state->volume = std::clamp(volume, 0.f, 1.f);
  state->playing = stream != nullptr;
  state->stream = std::move(stream);
  std::lock_guard lock(mu_);
  if (state->playing) voices_.push_back(state);
  return std::unique_ptr<Voice>(new Voice(std::move(state)));
}

size_t Mixer::Voices() const {
  std::lock_guard lock(mu_);
  return voices_.size();
}

void Mixer::Mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.f);
  std::lock_guard lock(mu_);
  const size_t frames = out.size() / 2;
  scratch_.resize(frames * 2);
  for (auto& v : voices_) {
    if (!v->playing) continue;
    const float gain = v->volume;
    if (v->stream) {
      const size_t n = v->stream->Read(scratch_);
      for (size_t i = 0; i < n * 2; ++i) out[i] += scratch_[i] * gain;
      // A short read marks the end of the stream; what it did deliver has already been mixed.
      if (n < frames) v->playing = false;
      continue;
    }
    const std::vector<float>& s = v->sound->Samples;
    const size_t total = v->sound->Frames();
    for (size_t f = 0; f < frames; ++f) {
      // Tested before each frame, so a sound ending exactly with the buffer stays listed until the
      // next Mix.
      if (v->at >= total) {
        if (!v->loop) {
          v->playing = false;
          break;
        }
        v->at = 0;
      }
      out[f * 2] += s[v->at * 2] * gain;
      out[f * 2 + 1] += s[v->at * 2 + 1] * gain;
      ++v->at;
    }
  }
  std::erase_if(voices_, [](const auto& v) { return !v->playing; });
  // Clamped after summing: two voices at 0.8 and 0.7 reach 1.5 and come out as 1.
  for (float& x : out) x = std::clamp(x, -1.f, 1.f);
}

// Where mixed frames go: the audio device, or a thread that keeps time without one.
struct Context::Output {
  SDL_AudioDeviceID device = 0;
  std::jthread pump;
};

namespace {

void feed(void* mixer, Uint8* stream, int bytes) {
  static_cast<Mixer*>(mixer)->Mix(
      {reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float)});
}

}  // namespace

std::unique_ptr<Context> Context::Open() {
  std::unique_ptr<Context> ctx(new Context());
  ctx->output_ = std::make_unique<Output>();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = feed;
    // The context lives on the heap, so this address stays valid when the unique_ptr is returned.
    want.userdata = &ctx->mixer_;
    SDL_AudioSpec got{};
    // SDL converts if the device wants another rate or format.
    ctx->output_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (ctx->output_->device != 0) {
      // SDL opens devices paused; no callback runs until this call.
      SDL_PauseAudioDevice(ctx->output_->device, 0);
      return ctx;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  ctx->output_->pump = std::jthread([mixer = &ctx->mixer_](const std::stop_token& stop) {
    constexpr size_t kFrames = kRate / 100;  // 10 ms
    std::vector<float> sink(kFrames * 2);
    auto next = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
      mixer->Mix(sink);
      // Advancing a fixed deadline, not sleeping 10 ms after each mix, keeps mixing time from
      // adding up as drift.
      next += std::chrono::milliseconds(10);
      std::this_thread::sleep_until(next);
    }
  });
  return ctx;
}

Context::~Context() {
  if (output_ && output_->device != 0) {
    // Closing the device ends the callbacks before the mixer they use is destroyed.
    SDL_CloseAudioDevice(output_->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  output_.reset();  // joins the pump
}

bool Context::HasDevice() const { return output_ && output_->device != 0; }

}  // namespace tarvik::mixer
