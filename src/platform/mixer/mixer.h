// Playing sounds: voices made from decoded sounds or from streams, each with its own volume
// that may change while it plays, mixed to 44100 Hz stereo. The Mixer does the arithmetic and
// may be driven by hand; a Context feeds it to the audio device on the device's own thread, or,
// when the machine has no audio device, to nowhere at the same pace, so that voices still
// start, play and finish.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/mixer/sound.h"

namespace tarvik::mixer {

namespace detail {
struct VoiceState;
}

// A playing sound. Dropping the handle stops it.
class Voice {
 public:
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  void SetVolume(float volume);  // a gain, clamped to 0..1
  float Volume() const;
  // False once a sound that does not loop has played to its end, or after Stop.
  bool Playing() const;
  void Stop();

 private:
  friend class Mixer;
  explicit Voice(std::shared_ptr<detail::VoiceState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::VoiceState> state_;
};

class Mixer {
 public:
  std::unique_ptr<Voice> Play(std::shared_ptr<const Sound> sound, float volume, bool loop = false);
  std::unique_ptr<Voice> Play(std::unique_ptr<Stream> stream, float volume);
  // Adds every voice into `out` (interleaved stereo) after clearing it. Any thread.
  void Mix(std::span<float> out);
  size_t Voices() const;

 private:
  mutable std::mutex mu_;
  std::vector<std::shared_ptr<detail::VoiceState>> voices_;
  std::vector<float> scratch_;
};

class Context {
 public:
  // Opens the default audio device at 44100 Hz; never fails: without a device the context
  // plays to nothing. The process needs one.
  static std::unique_ptr<Context> Open();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  bool HasDevice() const;
  Mixer& Mix() { return mixer_; }
  std::unique_ptr<Voice> Play(std::shared_ptr<const Sound> sound, float volume, bool loop = false) {
    return mixer_.Play(std::move(sound), volume, loop);
  }
  std::unique_ptr<Voice> Play(std::unique_ptr<Stream> stream, float volume) {
    return mixer_.Play(std::move(stream), volume);
  }

 private:
  Context() = default;
  struct Output;
  Mixer mixer_;
  std::unique_ptr<Output> output_;
};

}  // namespace tarvik::mixer
