// Engine voices mirrored onto SDL_mixer channels, on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "audio/music_manager.h"
#include "engine/audio/audio.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/backend/sdl/sdl_mixer_output.h"
#include "engine/core/engine.h"

namespace railslide::testing {
namespace {

// Voices are created and controlled in the engine's audio system, and the tests check what the
// mixer reports for the matching channels. Fed hands the current voice state to the mixer before
// reading the report, so a check sees the change just made. All voices made by the Voice helper
// share one short tone built in SetUp.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this when audio is initialised, so it must be set before the mixer opens.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(mixer.Open(error)) << error;
    // Half a second of a 440 Hz tone, mono at 22.05 kHz: the mixer has to convert it.
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "tone";
    clip->sampleRate = 22050;
    clip->channels = 1;
    // 11025 samples at 22050 per second last half a second, and 0.1254 is 2 pi times 440 / 22050,
    // the phase step per sample.
    for (int i = 0; i < 11025; ++i)
      clip->samples.push_back(static_cast<int16_t>(8000 * std::sin(i * 0.1254)));
    tone = clip;
  }
  // The voice is only prepared here; the caller still has to play it.
  uint32_t Voice(bool loop) {
    const uint32_t id = engine.Audio().CreateVoice();
    engine.Audio().Get(id)->clip = tone;
    engine.Audio().Get(id)->loop = loop;
    return id;
  }
  engine::sdl::SdlMixerOutput::ChannelReport Fed(uint32_t id) {
    engine.Audio().Feed(mixer);
    return mixer.Report(id);
  }

  engine::Engine engine;
  engine::sdl::SdlMixerOutput mixer;
  engine::ClipPtr tone;
};

TEST_F(MixerTest, MusicCrossFadeReachesTheChannelVolumes) {
  railslide::MusicManager* music =
      engine.ActiveScene().CreateNode("Music")->AddComponent<railslide::MusicManager>();
  engine::HeadlessRunner run(engine, 0.1);
  run.Step();
  // A separate clip object with the same samples, so the second blend gets a different pointer.
  auto other = std::make_shared<engine::AudioClip>(*tone);
  music->BlendToMusic(tone, false);
  const uint32_t incoming = music->aud[0]->VoiceId();
  // The two names fit the first blend only. In the second the roles swap: this voice rises to 128
  // and the other one stops.
  const uint32_t outgoing = music->aud[1]->VoiceId();
  std::vector<int> rising;
  // Each volume is read before its step, so entry i is the level after i steps of 0.1 s: 0 at the
  // start, 64 after 1 s and 128 after 2 s.
  for (int i = 0; i < 21; ++i) {
    rising.push_back(Fed(incoming).volume);
    run.Step();
  }
  EXPECT_EQ(rising.front(), 0);
  EXPECT_EQ(rising[10], 64);  // half way: 0.5 of 128
  EXPECT_EQ(rising.back(), 128);
  EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end()));
  EXPECT_TRUE(Fed(incoming).playing);
  // The next track fades in on the other channel while this one fades out and stops.
  music->BlendToMusic(other, false);
  run.Steps(10);
  EXPECT_EQ(Fed(outgoing).volume, 64);
  EXPECT_EQ(Fed(incoming).volume, 64);
  // With the ten steps above this makes 21, one past the 2 s fade, so the faded voice has had time
  // to stop.
  run.Steps(11);
  EXPECT_EQ(Fed(outgoing).volume, 128);
  EXPECT_FALSE(Fed(incoming).playing);
}

TEST_F(MixerTest, PlayPauseResumeStopAndReleaseReachTheChannel) {
  engine::AudioSystem& audio = engine.Audio();
  const uint32_t id = Voice(true);
  audio.Play(id);
  auto r = Fed(id);
  ASSERT_GE(r.channel, 0);
  EXPECT_TRUE(r.playing);
  EXPECT_FALSE(r.paused);
  audio.Pause(id);
  EXPECT_TRUE(Fed(id).paused);
  audio.Resume(id);
  r = Fed(id);
  EXPECT_TRUE(r.playing);
  EXPECT_FALSE(r.paused);
  audio.Stop(id);
  EXPECT_FALSE(Fed(id).playing);
  audio.ReleaseVoice(id);
  EXPECT_EQ(Fed(id).channel, -1);
}

TEST_F(MixerTest, ApplicationPauseHoldsEverythingAndResumesOnlyWhatTheEnginePlays) {
  engine::AudioSystem& audio = engine.Audio();
  const uint32_t music = Voice(true), paused = Voice(true);
  audio.Play(music);
  audio.Play(paused);
  audio.Pause(paused);
  engine.Audio().Feed(mixer);
  mixer.Suspend(true);
  // Report is read without another feed, so what it shows comes from Suspend and not from fresh
  // engine state.
  EXPECT_TRUE(mixer.Report(music).paused);
  EXPECT_TRUE(mixer.Report(paused).paused);
  mixer.Suspend(false);
  EXPECT_FALSE(mixer.Report(music).paused);
  EXPECT_TRUE(mixer.Report(paused).paused);
}

TEST_F(MixerTest, EveryVoiceGetsItsOwnChannelBeyondTheFirstSixteen) {
  std::set<int> channels;
  std::vector<uint32_t> ids;
  for (int i = 0; i < 24; ++i) {
    // Looping keeps the early voices from running out before the last is checked.
    ids.push_back(Voice(true));
    engine.Audio().Play(ids.back());
  }
  engine.Audio().Feed(mixer);
  for (uint32_t id : ids) {
    const auto r = mixer.Report(id);
    EXPECT_TRUE(r.playing);
    channels.insert(r.channel);
  }
  // A set drops duplicates, so two voices sharing a channel would leave 23 entries for 24 voices.
  EXPECT_EQ(channels.size(), ids.size());
}

}  // namespace
}  // namespace railslide::testing
