#include "game/audio/player.h"

#include <gtest/gtest.h>

#include "foundation/files/memory_tree.h"
#include "support/tone.h"

namespace tarvik::audio {
namespace {

std::string Text(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A content folder with sounds 1 and 2 (a tenth of a second), music 3 and 4 and the loop
// "lluviain"; sound 7 is missing and sound 8 is no Vorbis file. The mixer is driven by hand.
class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() {
    const std::string shortTone = Text(testsupport::ToneOgg(44100, 1, 0.1, 440, 0.5f));
    const std::string longTone = Text(testsupport::ToneOgg(22050, 1, 0.5, 220, 0.5f));
    auto tree = std::make_shared<files::MemoryTree>();
    EXPECT_TRUE(tree->Add("sounds/1.ogg", shortTone));
    EXPECT_TRUE(tree->Add("sounds/2.ogg", shortTone));
    EXPECT_TRUE(tree->Add("sounds/8.ogg", "not a sound"));
    EXPECT_TRUE(tree->Add("sounds/" + std::string(kRainUnderRoof) + ".ogg", longTone));
    EXPECT_TRUE(tree->Add("music/3.ogg", longTone));
    EXPECT_TRUE(tree->Add("music/4.ogg", longTone));
    player = std::make_unique<Player>(tree, context, logger);
  }
  // Plays `seconds` of sound through the mixer.
  void play(double seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * mixer::kRate) * 2);
    mixer.Mix(out);
  }
  size_t warnings(std::string_view what) const {
    size_t n = 0;
    for (size_t at = console.Text().find(what); at != std::string::npos;
         at = console.Text().find(what, at + 1))
      ++n;
    return n;
  }

  mixer::Mixer mixer;
  Context context{mixer};
  clock::ManualWall wall;
  files::StringWriter console;
  log::Logger logger{wall, &console};
  std::unique_ptr<Player> player;
};

TEST(Gain, FortyDecibelsOfLevel) {
  struct Case {
    double Level, Gain;
  };
  for (const Case c : {Case{1, 1}, Case{0.5, 0.1}, Case{0, 0.01}, Case{1.5, 1}, Case{-1, 0.01}})
    EXPECT_DOUBLE_EQ(GainOf(c.Level), c.Gain) << c.Level;
}

TEST_F(PlayerTest, VolumesReachWhatPlaysAtOnce) {
  player->Music(3);
  player->Ambient(kRainChannel, kRainUnderRoof);
  player->Sound(1);
  player->SetVolumes(0, 0);
  EXPECT_FLOAT_EQ(player->MusicVoice()->Volume(), 0.01f);  // quiet, not silent
  EXPECT_FLOAT_EQ(player->AmbientVoice(kRainChannel)->Volume(), 0.01f);
  player->SetVolumes(1, 0.5);
  EXPECT_FLOAT_EQ(player->MusicVoice()->Volume(), 1.f);
  EXPECT_FLOAT_EQ(player->AmbientVoice(kRainChannel)->Volume(), 0.1f);
  player->SoundGain(2, 0.5);
  EXPECT_EQ(player->Playing(), 2u);
}

TEST_F(PlayerTest, AtMostSixteenSoundsPlayAtOnce) {
  for (int i = 0; i < 17; ++i) player->Sound(1 + i % 2);
  EXPECT_EQ(player->Playing(), kMostVoices);
  EXPECT_EQ(mixer.Voices(), kMostVoices);
  player->Effect(kRainUnderRoof);  // effects are not held to the limit
  EXPECT_EQ(mixer.Voices(), kMostVoices + 1);
  play(0.2);  // the sounds have finished, the effect has not
  player->Sound(1);
  EXPECT_EQ(player->Playing(), 2u);
  player->Sound(0);
  player->Sound(-3);
  EXPECT_EQ(player->Playing(), 2u);
}

TEST_F(PlayerTest, AMissingSoundIsTriedOnce) {
  player->Sound(7);
  player->Sound(7);
  player->Sound(8);
  player->Sound(8);
  EXPECT_EQ(warnings("sound unavailable id=7"), 1u);
  EXPECT_EQ(warnings("sound unavailable id=8"), 1u);
  EXPECT_EQ(player->Playing(), 0u);
  player->Effect("nada");
  player->Ambient(kCampfireChannel, kCampfire);
  player->Music(9);
  EXPECT_EQ(warnings("sound unavailable name=nada"), 1u);
  EXPECT_EQ(warnings("loop unavailable folder=sounds name=fuego"), 1u);
  EXPECT_EQ(warnings("loop unavailable folder=music name=9"), 1u);
  player->Effect("../sounds/1");  // names stay inside the content folder
  EXPECT_EQ(player->Playing(), 0u);
}

TEST_F(PlayerTest, MusicChangesOnlyWhenAskedForAnother) {
  player->Music(3);
  const mixer::Voice* first = player->MusicVoice();
  ASSERT_NE(first, nullptr);
  player->Music(3);
  EXPECT_EQ(player->MusicVoice(), first);
  play(1);  // it loops
  EXPECT_TRUE(player->MusicVoice()->Playing());
  player->Music(0);
  EXPECT_EQ(player->MusicVoice(), nullptr);
  play(0.01);
  EXPECT_EQ(mixer.Voices(), 0u);
}

TEST_F(PlayerTest, MusicAskedForWhileOffStartsWhenSwitchedOn) {
  EXPECT_FALSE(player->ToggleMusic());
  player->Music(4);
  EXPECT_EQ(player->MusicVoice(), nullptr);
  EXPECT_EQ(player->MusicID(), 4);
  player->SetMusic(true);
  ASSERT_NE(player->MusicVoice(), nullptr);
  const mixer::Voice* playing = player->MusicVoice();
  player->SetMusic(true);  // already on: nothing changes
  EXPECT_EQ(player->MusicVoice(), playing);
}

TEST_F(PlayerTest, LoopsWaitForSoundsToComeOn) {
  player->Sound(1);
  player->SetSound(false);
  EXPECT_EQ(player->Playing(), 1u);  // a sound already playing finishes
  player->Ambient(kRainChannel, kRainUnderRoof);
  EXPECT_EQ(player->AmbientVoice(kRainChannel), nullptr);
  player->Sound(2);
  player->Effect(kRainUnderRoof);
  EXPECT_EQ(player->Playing(), 1u);
  EXPECT_TRUE(player->ToggleSound());
  ASSERT_NE(player->AmbientVoice(kRainChannel), nullptr);
  player->SetSound(false);
  EXPECT_EQ(player->AmbientVoice(kRainChannel), nullptr);
  player->SetSound(true);
  EXPECT_NE(player->AmbientVoice(kRainChannel), nullptr);
  player->Ambient(kRainChannel, "");
  EXPECT_EQ(player->AmbientVoice(kRainChannel), nullptr);
}

TEST_F(PlayerTest, CloseStopsEverything) {
  player->Music(3);
  player->Ambient(kRainChannel, kRainUnderRoof);
  player->Sound(1);
  player->Close();
  EXPECT_EQ(player->MusicID(), 0);
  EXPECT_EQ(player->MusicVoice(), nullptr);
  EXPECT_EQ(player->AmbientVoice(kRainChannel), nullptr);
  play(0.01);
  EXPECT_EQ(mixer.Voices(), 0u);
}

// A content folder of tenth-of-a-second sounds, for players with budgets of a few of them.
class PlayerBudget : public ::testing::Test {
 protected:
  PlayerBudget() {
    EXPECT_TRUE(tree->Add("sounds/1.ogg", tenth));
    EXPECT_TRUE(tree->Add("sounds/2.ogg", tenth));
    EXPECT_TRUE(tree->Add("sounds/boom.ogg", tenth));
  }
  bool logged(std::string_view line) const { return console.Text().find(line) != std::string::npos; }

  mixer::Mixer mixer;
  Context context{mixer};
  clock::ManualWall wall;
  files::StringWriter console;
  log::Logger logger{wall, &console};
  const std::string tenth = Text(testsupport::ToneOgg(44100, 1, 0.1, 440, 0.5f));
  std::shared_ptr<files::MemoryTree> tree = std::make_shared<files::MemoryTree>();
};

// The decoded numbered sounds stay within the player's budget: one that would pass it is not
// heard and says why, naming its file; what was decoded before still plays.
TEST_F(PlayerBudget, ASoundPastTheBudgetIsNotDecoded) {
  constexpr int64_t kBudget = 50'000;  // a tenth of a second takes 35 kB
  Player player(tree, context, logger, kBudget);
  player.Sound(1);
  EXPECT_EQ(player.Playing(), 1u);
  const int64_t one = player.Decoded();
  EXPECT_GT(one, 30'000);
  player.Sound(2);
  EXPECT_EQ(player.Playing(), 1u);
  EXPECT_EQ(player.Decoded(), one);
  EXPECT_TRUE(logged("audio: sound unavailable id=2 err=sounds/2.ogg: the sounds take")) << console.Text();
  player.Sound(1);
  EXPECT_EQ(player.Playing(), 2u);
}

// Effects have no voice limit, and each holds its whole file while it plays: the files held
// count against the budget, and give their room back once their effect has ended.
TEST_F(PlayerBudget, EffectsHoldTheirFilesWithinTheBudget) {
  const auto file = static_cast<int64_t>(tenth.size());
  Player player(tree, context, logger, 3 * file + file / 2);
  for (int i = 0; i < 5; ++i) player.Effect("boom");
  EXPECT_EQ(mixer.Voices(), 3u);
  EXPECT_EQ(player.EffectBytes(), 3 * file);
  EXPECT_TRUE(logged("audio: sound unavailable name=boom err=sounds/boom.ogg: the sounds take"))
      << console.Text();
  std::vector<float> out(size_t{mixer::kRate} / 5 * 2);  // they have ended
  mixer.Mix(out);
  player.Effect("boom");
  EXPECT_EQ(player.EffectBytes(), file);
  EXPECT_EQ(player.Playing(), 1u);
  player.Close();
  EXPECT_EQ(player.EffectBytes(), 0);
}

}  // namespace
}  // namespace tarvik::audio
