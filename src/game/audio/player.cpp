/*
 * Plays a game's sounds, effects, music and ambient loops from .ogg files of the content tree.
 * Numbered sounds are decoded once and kept; effects, music and loops are streamed from their
 * file's bytes. Decoded sounds and the files of playing effects share one byte budget, so finished
 * voices are dropped before a new sound or effect is started. Music and loops remember what was
 * asked for even while switched off, and the toggles use that to start them again. Failures to
 * load are logged and leave silence.
 */
#include "game/audio/player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/files/caps.h"

namespace tarvik::audio {
namespace {

// The bytes of "<folder>/<name>.ogg"; names from scripts are checked by the tree.
Result<std::vector<std::byte>> ReadOgg(const files::Tree& tree, std::string_view folder,
                                       std::string_view name) {
  TRY(const std::string text,
      tree.ReadFile(files::JoinName(folder, std::string(name) + ".ogg"), files::kSoundCap));
  std::vector<std::byte> bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

Result<std::unique_ptr<mixer::Stream>> OpenOgg(const files::Tree& tree, std::string_view folder,
                                               std::string_view name, bool loop) {
  return ReadOgg(tree, folder, name).and_then([&](std::vector<std::byte> bytes) {
    return mixer::Stream::Open(std::move(bytes), loop);
  });
}

float VolumeOf(double gain) { return static_cast<float>(std::clamp(gain, 0.0, 1.0)); }

}  // namespace

// The device is opened at the first use, so a player that never starts a voice never opens it.
mixer::Mixer& Context::Mixer() {
  if (!mixer_) {
    device_ = mixer::Context::Open();
    mixer_ = &device_->Mix();
  }
  return *mixer_;
}

// An exponential curve over two decades: level 1 gives 1, 0.5 gives 0.1 and 0 gives 0.01. NaN is
// taken as 0 first, because clamp would let it through.
double GainOf(double level) {
  const double l = std::isnan(level) ? 0 : std::clamp(level, 0.0, 1.0);
  return std::pow(10.0, -2 * (1 - l));
}

Player::Player(std::shared_ptr<const files::Tree> content, Context& context, log::Logger& log, int64_t budget)
    : content_(std::move(content)), context_(context), log_(log), budget_(budget) {}

Player::~Player() { Close(); }

// The gains are stored as well as applied, so that voices started later use them. A channel has no
// voice when sounds are off, its name is empty or its file failed to load.
void Player::SetVolumes(double musicLevel, double soundLevel) {
  musicGain_ = GainOf(musicLevel);
  soundGain_ = GainOf(soundLevel);
  if (music_) music_->SetVolume(VolumeOf(musicGain_));
  for (auto& voice : voices_) voice->SetVolume(VolumeOf(soundGain_));
  for (auto& [channel, ambience] : loops_) {
    if (ambience.voice) ambience.voice->SetVolume(VolumeOf(soundGain_));
  }
}

void Player::dropFinished() {
  std::erase_if(voices_, [this](const auto& voice) {
    if (voice->Playing()) return false;
    // Only effects have an entry here; decoded sounds are counted elsewhere. The entry must go
    // along with its voice, because the key is the voice's address and a later voice may get the
    // same one.
    if (const auto held = effects_.find(voice.get()); held != effects_.end()) {
      effectBytes_ -= held->second;
      effects_.erase(held);
    }
    return true;
  });
}

// Counts one-shot voices only, not music or loops. Finished ones stay in the list until the next
// sound or effect, hence the check of each.
size_t Player::Playing() const {
  return std::ranges::count_if(voices_, [](const auto& voice) { return voice->Playing(); });
}

std::shared_ptr<const mixer::Sound> Player::decoded(int64_t n) {
  if (const auto found = sounds_.find(n); found != sounds_.end()) return found->second;
  std::shared_ptr<const mixer::Sound> sound;
  constexpr int64_t kFrameBytes = 2 * sizeof(float);
  // The room left, in stereo float frames of 8 bytes: 2 MiB left allows 262144 frames. The floor
  // of 0 matters, as a negative number would turn into a huge size_t.
  const int64_t room = std::max<int64_t>(budget_ - decodedBytes_ - effectBytes_, 0) / kFrameBytes;
  const size_t most = std::min<size_t>(mixer::kMostWholeFrames, static_cast<size_t>(room));
  auto result = ReadOgg(*content_, "sounds", std::to_string(n)).and_then([&](std::vector<std::byte> bytes) {
    return mixer::Decode(bytes, most).transform_error([&](const Error& e) {
      // The error is reworded only when the budget set the lower cap. Otherwise the sound is too
      // long for the mixer's own limit, whatever else is loaded.
      if (!e.Is(mixer::kTooLong) || most == mixer::kMostWholeFrames) return e;
      return Wrapf(e, "sounds/{}.ogg: {}", n, taken()).As(kOverBudget);
    });
  });
  if (result) {
    sound = std::move(*result);
    // Capacity, not size, is what the samples really hold in memory. These bytes are never given
    // back, as decoded sounds stay for the life of the player.
    decodedBytes_ += static_cast<int64_t>(sound->Samples.capacity() * sizeof(float));
  } else {
    log_.Printf("audio: sound unavailable id={} err={}", n, result.error().Text());
  }
  // A sound that failed is tried once per player.
  sounds_.emplace(n, sound);
  return sound;
}

// Finished voices go first, which frees both budget for decoding and places under the voice limit.
// A sound refused for want of a place has still been decoded and is ready next time.
void Player::SoundGain(int64_t n, double gain) {
  if (!soundOn_ || n <= 0) return;
  dropFinished();
  std::shared_ptr<const mixer::Sound> sound = decoded(n);
  if (!sound || sound->Frames() == 0 || voices_.size() >= kMostVoices) return;
  // The inner clamp keeps a gain above 1 from exceeding the player's sound level: with a level
  // gain of 0.1, a gain of 0.5 gives 0.05 and a gain of 3 gives 0.1.
  voices_.push_back(context_.Mixer().Play(std::move(sound), VolumeOf(VolumeOf(gain) * soundGain_)));
}

std::unique_ptr<mixer::Voice> Player::loop(std::string_view folder, std::string_view name, double gain) {
  auto stream = OpenOgg(*content_, folder, name, true);
  if (!stream) {
    log_.Printf("audio: loop unavailable folder={} name={} err={}", folder, name, stream.error().Text());
    return nullptr;
  }
  return context_.Mixer().Play(std::move(*stream), VolumeOf(gain));
}

// Asking for the current piece again doesn't restart it. The number is kept even when music is off
// or the file fails; 0 or less means silence.
void Player::Music(int64_t n) {
  if (n == musicID_) return;
  music_.reset();
  musicID_ = n;
  if (musicOn_ && n > 0) music_ = loop("music", std::to_string(n), musicGain_);
}

// Works as Music does, per channel: the same name plays on, and an empty name stops the loop.
void Player::Ambient(Channel channel, std::string_view name) {
  Ambience& ambience = loops_[channel];
  if (ambience.name == name) return;
  ambience.voice.reset();
  ambience.name = name;
  if (soundOn_ && !name.empty()) ambience.voice = loop("sounds", name, soundGain_);
}

void Player::Effect(std::string_view name) {
  if (!soundOn_) return;
  dropFinished();
  // A playing effect holds its whole file, and effects have no voice limit: the files held count
  // against the budget with the decoded sounds.
  auto stream = ReadOgg(*content_, "sounds", name).and_then([&](std::vector<std::byte> bytes) {
    const auto size = static_cast<int64_t>(bytes.size());
    // Compared by subtraction, so the file fits only in what decoded sounds and playing effects
    // leave over.
    if (size > budget_ - decodedBytes_ - effectBytes_) {
      return Result<std::pair<std::unique_ptr<mixer::Stream>, int64_t>>(
          Fail(kOverBudget, "sounds/{}.ogg: {}", name, taken()));
    }
    return mixer::Stream::Open(std::move(bytes), false).transform([size](std::unique_ptr<mixer::Stream> s) {
      return std::pair{std::move(s), size};
    });
  });
  if (!stream) {
    log_.Printf("audio: sound unavailable name={} err={}", name, stream.error().Text());
    return;
  }
  voices_.push_back(context_.Mixer().Play(std::move(stream->first), VolumeOf(soundGain_)));
  // The voice's address is known only once it is in the list. dropFinished uses it to give these
  // bytes back.
  effects_.emplace(voices_.back().get(), stream->second);
  effectBytes_ += stream->second;
}

std::string Player::taken() const {
  constexpr double kMiB = 1 << 20;
  return fmt::format("the sounds take {:.1f} MiB of the {:.1f} MiB they may",
                     static_cast<double>(decodedBytes_ + effectBytes_) / kMiB,
                     static_cast<double>(budget_) / kMiB);
}

void Player::SetMusic(bool on) {
  if (on != musicOn_) ToggleMusic();
}

void Player::SetSound(bool on) {
  if (on != soundOn_) ToggleSound();
}

// The piece starts again from its beginning when music comes back on.
bool Player::ToggleMusic() {
  musicOn_ = !musicOn_;
  music_.reset();
  // The number is set to 0 before Music runs, or Music would see the same piece and return at
  // once. Music then stores it again, even when switched off.
  Music(std::exchange(musicID_, 0));
  return musicOn_;
}

// Loops restart when sounds come back on; one-shot sounds already playing finish.
bool Player::ToggleSound() {
  soundOn_ = !soundOn_;
  for (auto& [channel, ambience] : loops_) {
    ambience.voice.reset();
    std::string name = std::exchange(ambience.name, {});
    // The name was emptied above so that Ambient doesn't take it for unchanged. The channel
    // already has its entry, so this adds none to the map being walked.
    Ambient(channel, name);
    if (!soundOn_) loops_[channel].name = std::move(name);
  }
  return soundOn_;
}

// Stops everything but keeps the decoded sounds, their byte count and the on/off switches, so the
// player can be used again.
void Player::Close() {
  music_.reset();
  musicID_ = 0;
  loops_.clear();
  voices_.clear();
  effects_.clear();
  effectBytes_ = 0;
}

// Null both for a channel never used and for one without a voice. The player keeps ownership, and
// the pointer ends with the channel's current loop.
const mixer::Voice* Player::AmbientVoice(Channel channel) const {
  const auto found = loops_.find(channel);
  return found == loops_.end() ? nullptr : found->second.voice.get();
}

}  // namespace tarvik::audio
