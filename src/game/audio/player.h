// The sound of one opened game: its looping music, an ambient loop on each channel (rain,
// campfire) and its one-shot sounds, all Ogg Vorbis files below the game's content folder
// ("music/<n>.ogg", "sounds/<n>.ogg", "sounds/<name>.ogg"). The play screen says each frame which
// music and loops should sound and which sounds were heard; a file that cannot be read or decoded
// is logged once and simply not heard. Everything runs on the frame loop; the mixer reads the
// voices on its own thread. A game opened without sound holds no player.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/tree.h"
#include "foundation/log/log.h"
#include "platform/mixer/mixer.h"

namespace tarvik::audio {

// The process's one audio context, opened on first need.
class Context {
 public:
  // The audio device, opened the first time a player plays something.
  Context() = default;
  // A mixer that the caller drives, with no device behind it.
  explicit Context(mixer::Mixer& mixer) : mixer_(&mixer) {}
  mixer::Mixer& Mixer();

 private:
  std::unique_ptr<mixer::Context> device_;
  mixer::Mixer* mixer_ = nullptr;
};

// An ambient loop slot.
using Channel = uint8_t;
inline constexpr Channel kRainChannel = 0;
inline constexpr Channel kCampfireChannel = 1;

inline constexpr size_t kMostVoices = 16;  // numbered sounds playing at once
// What the sounds of one game may hold at once: the numbered sounds decoded (128 MiB is some six
// minutes of sound) and the files of the effects playing. A few seconds of file can decode to
// minutes, and the server names which sounds are heard.
inline constexpr int64_t kSoundBudget = int64_t{128} << 20;
inline constexpr ErrorKind kOverBudget{"audio: over the sounds' budget"};

// Files the client asks for by fixed names; a game may leave any of them out and is then silent
// there. The rain loops, heard under a roof or in the open, end with the effect of the loop's name
// followed by kLoopEnd.
inline constexpr std::string_view kRainUnderRoof = "lluviain";
inline constexpr std::string_view kRainInTheOpen = "lluviaout";
inline constexpr std::string_view kLoopEnd = "end";
inline constexpr std::string_view kCampfire = "fuego";
inline constexpr int64_t kCreationMusic = 2;

// The gain of a volume level from 0 to 1 over a 40 dB range: level 0 is one hundredth of full
// gain, quiet but not silent.
double GainOf(double level);

class Player {
 public:
  // `content` is the game's content folder; `context` and `log` outlive the player. A sound
  // or effect that would take the sounds past `budget` bytes is not heard (and logged).
  Player(std::shared_ptr<const files::Tree> content, Context& context, log::Logger& log,
         int64_t budget = kSoundBudget);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void SetVolumes(double musicLevel, double soundLevel);
  void Sound(int64_t n) { SoundGain(n, 1); }
  // Numbered sound n once, at `gain` (0 to 1) times the sound gain.
  void SoundGain(int64_t n, double gain);
  // Music n as the looping music; 0 none. Asking again for the music playing changes nothing.
  void Music(int64_t n);
  // The named loop as the channel's ambient sound; empty silences the channel.
  void Ambient(Channel channel, std::string_view name);
  // The named sound once, read afresh each time and outside the voice limit.
  void Effect(std::string_view name);
  void SetMusic(bool on);
  void SetSound(bool on);
  bool ToggleMusic();
  bool ToggleSound();
  // Stops and releases everything.
  void Close();

  bool MusicOn() const { return musicOn_; }
  bool SoundOn() const { return soundOn_; }
  int64_t MusicID() const { return musicID_; }
  double MusicGain() const { return musicGain_; }
  double SoundGain() const { return soundGain_; }
  // What is sounding now: the music, the channel's loop, the one-shot voices still playing.
  const mixer::Voice* MusicVoice() const { return music_.get(); }
  const mixer::Voice* AmbientVoice(Channel channel) const;
  size_t Playing() const;
  // Bytes the decoded numbered sounds take, and the files of the effects still playing.
  int64_t Decoded() const { return decodedBytes_; }
  int64_t EffectBytes() const { return effectBytes_; }

 private:
  struct Ambience {
    std::string name;
    std::unique_ptr<mixer::Voice> voice;
  };

  std::shared_ptr<const mixer::Sound> decoded(int64_t n);
  std::unique_ptr<mixer::Voice> loop(std::string_view folder, std::string_view name, double gain);
  void dropFinished();
  std::string taken() const;

  std::shared_ptr<const files::Tree> content_;
  Context& context_;
  log::Logger& log_;
  int64_t budget_;
  int64_t decodedBytes_ = 0;
  int64_t effectBytes_ = 0;
  std::map<const mixer::Voice*, int64_t> effects_;                 // the file bytes each playing effect holds
  std::map<int64_t, std::shared_ptr<const mixer::Sound>> sounds_;  // null: failed to load
  std::vector<std::unique_ptr<mixer::Voice>> voices_;
  std::unique_ptr<mixer::Voice> music_;
  int64_t musicID_ = 0;
  std::map<Channel, Ambience> loops_;
  bool musicOn_ = true;
  bool soundOn_ = true;
  double musicGain_ = 1;
  double soundGain_ = 1;
};

}  // namespace tarvik::audio
