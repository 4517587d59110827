// The game's own mixer: engine voices summed, ramped and faded, checked sample by sample; and the
// SDL device around it on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/music_manager.h"
#include "engine/audio/audio.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/backend/sdl/sdl_audio_output.h"
#include "engine/backend/sdl/voice_mixer.h"
#include "engine/core/engine.h"

namespace railslide::testing {
namespace {

using engine::sdl::VoiceMixer;

// A constant level: any step in the output comes from the mixer, not from the sound.
engine::ClipPtr Level(int16_t value, int frames, int rate = VoiceMixer::kRate, int channels = 1) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = "level";
  clip->sampleRate = rate;
  clip->channels = channels;
  clip->samples.assign(static_cast<size_t>(frames * channels), value);
  return clip;
}

class MixerTest : public ::testing::Test {
 protected:
  uint32_t Voice(const engine::ClipPtr& clip, bool loop) {
    const uint32_t id = engine.Audio().CreateVoice();
    engine.Audio().Get(id)->clip = clip;
    engine.Audio().Get(id)->loop = loop;
    return id;
  }
  void Feed() { mixer.Apply(engine.Audio().Voices()); }
  // The left channel of the next `frames` frames.
  std::vector<int> Mix(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    mixer.Mix(out.data(), frames);
    std::vector<int> left;
    for (int i = 0; i < frames; ++i) left.push_back(out[static_cast<size_t>(i) * 2]);
    return left;
  }
  // A linear ramp from `level` to silence over `frames` frames, rounded.
  static int RampStep(int level, int frames) { return level / frames + 1; }
  static int LargestStep(const std::vector<int>& s, int from) {
    int step = std::abs(s.front() - from);
    for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
  }

  engine::Engine engine;
  VoiceMixer mixer;
};

TEST_F(MixerTest, ApplicationPauseFadesOutOverTensOfMillisecondsHoldsAndFadesBackIn) {
  const uint32_t music = Voice(Level(10000, VoiceMixer::kRate), true);
  const uint32_t held = Voice(Level(3000, VoiceMixer::kRate), true);
  engine.Audio().Play(music);
  engine.Audio().Play(held);
  engine.Audio().Pause(held);
  Feed();
  ASSERT_EQ(Mix(2 * VoiceMixer::kRampFrames).back(), 10000);  // the held voice is silent
  mixer.Suspend(true);
  const std::vector<int> out = Mix(VoiceMixer::kSuspendFadeFrames + 64);
  // 40 ms down, no step a listener hears as a click (a cut would be one step of 10000).
  EXPECT_GT(out[VoiceMixer::kSuspendFadeFrames / 2], 4000);
  EXPECT_LT(out[VoiceMixer::kSuspendFadeFrames / 2], 6000);
  EXPECT_EQ(out[VoiceMixer::kSuspendFadeFrames], 0);
  EXPECT_LE(LargestStep(out, 10000), RampStep(10000, VoiceMixer::kSuspendFadeFrames));
  const int64_t position = mixer.Report(music).position;
  Mix(4096);
  EXPECT_EQ(mixer.Report(music).position, position) << "a suspended voice must keep its place";
  mixer.Suspend(false);
  const std::vector<int> back = Mix(VoiceMixer::kSuspendFadeFrames + 64);
  EXPECT_LE(LargestStep(back, 0), RampStep(10000, VoiceMixer::kSuspendFadeFrames));
  EXPECT_EQ(back.back(), 10000);
  EXPECT_EQ(mixer.Report(music).position, position + VoiceMixer::kSuspendFadeFrames + 64);
  EXPECT_EQ(mixer.Report(held).gain, 0) << "the voice the engine paused stays paused";
}

TEST_F(MixerTest, PauseFadesAndHoldsResumeCarriesOnStopAndReleaseEnd) {
  engine::AudioSystem& audio = engine.Audio();
  const uint32_t id = Voice(Level(8000, VoiceMixer::kRate), true);
  audio.Play(id);
  Feed();
  EXPECT_EQ(Mix(100).front(), 8000) << "a sound starts at its first sample, unramped";
  audio.Pause(id);
  Feed();
  const std::vector<int> fading = Mix(VoiceMixer::kRampFrames + 16);
  EXPECT_LE(LargestStep(fading, 8000), RampStep(8000, VoiceMixer::kRampFrames));
  EXPECT_EQ(fading.back(), 0);
  const int64_t held = mixer.Report(id).position;
  Mix(2000);
  EXPECT_EQ(mixer.Report(id).position, held);
  audio.Resume(id);
  Feed();
  const std::vector<int> rising = Mix(VoiceMixer::kRampFrames + 16);
  EXPECT_LE(LargestStep(rising, 0), RampStep(8000, VoiceMixer::kRampFrames));
  EXPECT_EQ(rising.back(), 8000);
  EXPECT_EQ(mixer.Report(id).position, held + VoiceMixer::kRampFrames + 16)
      << "resume carries on, it does not start again";
  audio.Stop(id);
  Feed();
  EXPECT_FALSE(mixer.Report(id).playing);
  EXPECT_EQ(Mix(10).front(), 0);
  audio.ReleaseVoice(id);
  Feed();
  EXPECT_FALSE(mixer.Report(id).exists);
}

// A stream whose readers count themselves: each is a track's echo history in the game.
struct CountedStream final : engine::ClipStream {
  struct Reader final : engine::ClipReader {
    explicit Reader(int& n) : live(n) { ++live; }
    ~Reader() override { --live; }
    void Read(int16_t* out, int frames) override { std::fill_n(out, frames * 2, int16_t{500}); }
    int& live;
  };
  std::unique_ptr<engine::ClipReader> Open() const override {
    return std::make_unique<Reader>(live);
  }
  mutable int live = 0;
};

TEST_F(MixerTest, AStoppedStreamLetsGoOfItsReaderAndAPauseKeepsIt) {
  auto stream = std::make_shared<CountedStream>();
  auto clip = std::make_shared<engine::AudioClip>();
  clip->stream = stream;
  clip->streamFrames = VoiceMixer::kRate;
  engine::AudioSystem& audio = engine.Audio();
  const uint32_t id = Voice(clip, true);
  audio.Play(id);
  Feed();
  EXPECT_EQ(Mix(10).back(), 500);
  EXPECT_EQ(stream->live, 1);
  audio.Pause(id);
  Feed();
  EXPECT_EQ(stream->live, 1) << "a paused stream resumes where it was";
  audio.Resume(id);
  audio.Stop(id);
  Feed();
  EXPECT_EQ(stream->live, 0);
  EXPECT_EQ(Mix(10).back(), 0);
  audio.Play(id);
  Feed();
  EXPECT_EQ(stream->live, 1);
  EXPECT_EQ(Mix(10).back(), 500);
  audio.ReleaseVoice(id);
  Feed();
  EXPECT_EQ(stream->live, 0);
}

TEST_F(MixerTest, MusicCrossFadeReachesTheMixedGains) {
  MusicManager* music = engine.ActiveScene().CreateNode("Music")->AddComponent<MusicManager>();
  engine::HeadlessRunner run(engine, 0.1);
  run.Step();
  const engine::ClipPtr first = Level(1000, VoiceMixer::kRate), second = Level(1000, 4410);
  music->BlendToMusic(first, false);
  const uint32_t incoming = music->aud[0]->VoiceId();
  const uint32_t outgoing = music->aud[1]->VoiceId();
  std::vector<float> rising;
  for (int i = 0; i < 21; ++i) {
    engine.Audio().Feed(mixer);
    Mix(VoiceMixer::kRampFrames);
    rising.push_back(mixer.Report(incoming).gain);
    run.Step();
  }
  EXPECT_EQ(rising.front(), 0);
  EXPECT_FLOAT_EQ(rising[10], 0.5f);
  EXPECT_FLOAT_EQ(rising.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end()));
  music->BlendToMusic(second, false);
  run.Steps(10);
  engine.Audio().Feed(mixer);
  Mix(VoiceMixer::kRampFrames);
  EXPECT_FLOAT_EQ(mixer.Report(outgoing).gain, 0.5f);
  EXPECT_FLOAT_EQ(mixer.Report(incoming).gain, 0.5f);
  run.Steps(11);
  engine.Audio().Feed(mixer);
  EXPECT_FALSE(mixer.Report(incoming).playing);
}

TEST_F(MixerTest, VoicesAddUpAndTheSumIsClampedNotWrapped) {
  struct Case {
    int voices;
    int expected;
  };
  for (const Case c : {Case{24, 24000}, Case{40, 32767}}) {
    VoiceMixer m;
    const engine::ClipPtr clip = Level(1000, 1000);
    std::vector<uint32_t> ids;
    for (int i = 0; i < c.voices; ++i) {
      ids.push_back(Voice(clip, true));
      engine.Audio().Play(ids.back());
    }
    m.Apply(engine.Audio().Voices());
    std::vector<int16_t> out(200);
    m.Mix(out.data(), 100);
    EXPECT_EQ(out[0], c.expected) << c.voices << " voices";
    EXPECT_EQ(out[1], c.expected) << c.voices << " voices, right channel";
    for (uint32_t id : ids) engine.Audio().ReleaseVoice(id);
    engine.Audio().ForgetReleased();
  }
}

TEST_F(MixerTest, AClipOfAnotherRateLastsItsOwnTimeThenEnds) {
  // Half a second at 22.05 kHz, stereo with the channels apart.
  auto clip = std::make_shared<engine::AudioClip>(*Level(0, 11025, 22050, 2));
  for (size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = static_cast<int16_t>(i % 2 == 0 ? 500 : -500);
  const uint32_t id = Voice(clip, false);
  engine.Audio().Play(id);
  Feed();
  std::vector<int16_t> out(static_cast<size_t>(VoiceMixer::kRate) * 2);
  mixer.Mix(out.data(), VoiceMixer::kRate);
  EXPECT_EQ(out[0], 500);
  EXPECT_EQ(out[1], -500);
  EXPECT_EQ(out[(VoiceMixer::kRate / 2 - 10) * 2], 500);
  EXPECT_EQ(out[(VoiceMixer::kRate / 2 + 10) * 2], 0) << "played past its end";
  EXPECT_FALSE(mixer.Report(id).playing);
}

TEST(SdlAudioOutputTest, OpensTheDummyDeviceAndTakesVoices) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::Engine engine;
  engine::sdl::SdlAudioOutput output;
  std::string error;
  ASSERT_TRUE(output.Open(error)) << error;
  const uint32_t id = engine.Audio().CreateVoice();
  engine.Audio().Get(id)->clip = Level(100, 441);
  engine.Audio().Play(id);
  engine.Audio().Feed(output);
  output.Suspend(true);
  output.Suspend(false);
  engine.Audio().ReleaseVoice(id);
  engine.Audio().Feed(output);
  EXPECT_TRUE(output.IsOpen());
}

}  // namespace
}  // namespace railslide::testing
