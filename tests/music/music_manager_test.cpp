// The music cross-fader: fade steps in real time, repeated and mid-fade requests, the sound switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "audio/music_manager.h"

#include "audio/music_library.h"
#include "audio/music_loader.h"
#include "audio/sequencer.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/framework/sound_player.h"

namespace railslide {
namespace {

engine::ClipPtr Track(const char* name) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->samples.assign(44100 * 2 * 40, 0);  // 40 s
  return clip;
}

class MusicManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir =
        std::filesystem::temp_directory_path() / ("railslide-music-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine::DataFolder::SetOverride(dir.string());
    music = engine.ActiveScene().CreateNode("Music")->AddComponent<MusicManager>();
    run.Step();  // its first frame: registers for the sound switch
  }
  void TearDown() override {
    engine.Shutdown();
    engine::DataFolder::Reset();
    std::filesystem::remove_all(dir);
  }
  float Volume(int i) const { return music->aud[static_cast<size_t>(i)]->Volume(); }

  std::filesystem::path dir;
  engine::Engine engine;
  engine::HeadlessRunner run{engine, 0.1};
  MusicManager* music = nullptr;
  engine::ClipPtr menu = Track("menu"), levelA = Track("level-a"), levelB = Track("level-b");
};

TEST_F(MusicManagerTest, FirstRequestFadesPlayerZeroInOverTwoPointOneRealSeconds) {
  engine::Time::SetTimeScale(0);  // the fade runs on real time
  music->BlendToMusic(menu, false);
  EXPECT_EQ(music->aud[0]->Clip(), menu);
  EXPECT_TRUE(music->aud[0]->IsPlaying());
  EXPECT_EQ(Volume(0), 0.0f);
  EXPECT_EQ(Volume(1), 1.0f);  // the empty player ramps down
  run.Steps(10);
  EXPECT_NEAR(Volume(0), 0.5f, 1e-6f);
  EXPECT_NEAR(Volume(1), 0.5f, 1e-6f);
  run.Steps(10);
  EXPECT_EQ(Volume(0), 1.0f);
  EXPECT_EQ(Volume(1), 0.0f);
  EXPECT_FALSE(music->activeMusicSource);  // flips only after the last wait
  run.Step();
  EXPECT_TRUE(music->activeMusicSource);
  EXPECT_FALSE(music->musicTransition);
  EXPECT_FALSE(music->aud[1]->IsPlaying());
}

TEST_F(MusicManagerTest, RepeatedAndMidFadeRequests) {
  music->BlendToMusic(menu, false);
  run.Steps(21);
  ASSERT_TRUE(music->activeMusicSource);
  music->BlendToMusic(levelA, false);
  const engine::RoutineHandle fade = music->musicTransition;
  run.Steps(5);
  music->BlendToMusic(levelA, false);  // the same track again: nothing
  EXPECT_EQ(music->musicTransition, fade);
  EXPECT_NEAR(Volume(1), 0.25f, 1e-6f);

  // A new track mid-fade restarts the same incoming player from silence.
  music->BlendToMusic(levelB, false);
  EXPECT_EQ(music->aud[1]->Clip(), levelB);
  EXPECT_EQ(Volume(1), 0.0f);
  EXPECT_EQ(Volume(0), 1.0f);
  run.Steps(21);
  EXPECT_FALSE(music->activeMusicSource);
  EXPECT_FALSE(music->aud[0]->IsPlaying());

  // During a fade to the menu, asking for the track the outgoing player still holds turns the
  // fade round from where it stands: no jump in either volume, and that track is the one left.
  music->BlendToMusic(menu, false);
  run.Steps(5);
  const float menuAt = Volume(0), levelAt = Volume(1);
  music->BlendToMusic(levelB, false);
  EXPECT_EQ(music->currentClip, levelB);
  run.Step();
  EXPECT_NEAR(Volume(0), menuAt - 0.05f, 1e-6f);
  EXPECT_NEAR(Volume(1), levelAt + 0.05f, 1e-6f);
  run.Steps(30);
  EXPECT_FALSE(music->musicTransition);
  EXPECT_TRUE(music->aud[1]->IsPlaying());
  EXPECT_EQ(music->aud[1]->Clip(), levelB);
  EXPECT_EQ(Volume(1), 1.0f);
  EXPECT_FALSE(music->aud[0]->IsPlaying());
}

// Whatever the order and timing of the requests, the track asked for last is the one playing,
// alone and at full volume, once the fades are over.
TEST_F(MusicManagerTest, TheLastRequestWinsWhateverTheTiming) {
  const std::vector<std::vector<std::pair<engine::ClipPtr, int>>> scripts = {
      {{menu, 21}, {levelA, 3}, {menu, 0}},
      {{menu, 21}, {levelA, 10}, {menu, 4}, {levelA, 0}},
      {{menu, 2}, {levelA, 2}, {levelB, 2}, {menu, 0}},
      {{menu, 21}, {levelA, 19}, {menu, 1}, {levelA, 1}, {menu, 0}},
  };
  for (size_t k = 0; k < scripts.size(); ++k) {
    SCOPED_TRACE(k);
    for (const auto& [clip, wait] : scripts[k]) {
      music->BlendToMusic(clip, false);
      run.Steps(wait);
    }
    run.Steps(45);
    const engine::ClipPtr last = scripts[k].back().first;
    int playing = 0;
    for (engine::AudioPlayer* p : music->aud) {
      if (!p->IsPlaying()) continue;
      ++playing;
      EXPECT_EQ(p->Clip(), last);
      EXPECT_EQ(p->Volume(), 1.0f);
    }
    EXPECT_EQ(playing, 1);  // each script starts where the one before left off
  }
}

// A start takes over the streamed track's warmed-up reader; asked for again later, the track is
// warmed up again on the synthesis thread, and the fade waits for that rather than warm it up on
// the frame loop.
TEST_F(MusicManagerTest, ATrackPlayedBeforeWaitsToBeWarmedUpAgainOffTheFrameLoop) {
  StartMusicSynthesis();
  FinishMusicSynthesis();
  const engine::ClipPtr first = MusicLibrary::Find("menu");
  const engine::ClipPtr second = MusicLibrary::Find("level-a");
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(ReadyToStart(*first));
  music->BlendToTrack("menu", false);
  run.Steps(25);
  EXPECT_EQ(music->aud[0]->Clip(), first);
  // What the mixer does when the player starts.
  std::unique_ptr<engine::ClipReader> playing = first->stream->Open();
  EXPECT_FALSE(ReadyToStart(*first));
  // Asked for while it plays, it is not warmed up beside the reader it has.
  EXPECT_FALSE(RequestMusicTrack("menu"));
  music->BlendToTrack("level-a", false);
  run.Steps(25);
  playing.reset();  // the fade is over, and the mixer lets a stopped voice's reader go
  EXPECT_EQ(music->currentClip, second);
  EXPECT_FALSE(ReadyToStart(*first));

  music->BlendToTrack("menu", false);
  run.Step();
  EXPECT_EQ(music->currentClip, second) << "started before it was warmed up again";
  FinishMusicSynthesis();  // waits for the synthesis thread
  EXPECT_TRUE(ReadyToStart(*first));
  run.Step();
  EXPECT_EQ(music->currentClip, first);
  EXPECT_EQ(music->aud[0]->Clip(), first);
  EXPECT_TRUE(music->aud[0]->IsPlaying());
  EXPECT_EQ(music->aud[1]->Clip(), second);
}

TEST_F(MusicManagerTest, VolumeAtOrBelowATenthPausesAndAboveItPlays) {
  music->BlendToMusic(menu, false);
  run.Steps(21);
  music->BlendToMusic(levelA, false);
  run.Steps(21);  // player 1 plays level-a, player 0 holds the stopped menu track
  engine::LogCapture log;
  engine::SoundPlayer::RaiseVolumeChanged(0.1f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "New volume: 0.1"));
  EXPECT_FALSE(music->aud[1]->IsPlaying());
  EXPECT_TRUE(music->aud[1]->IsPaused());
  EXPECT_EQ(engine::Preferences::GetFloat("savedVolume", 1), 0.1f);
  music->OnVolumeChanged(0.11f);
  EXPECT_TRUE(music->aud[1]->IsPlaying());
  EXPECT_TRUE(music->aud[0]->IsPlaying());  // both are told to play, the silent one too
  EXPECT_EQ(Volume(0), 0.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "New volume: 0.11"));
}

TEST_F(MusicManagerTest, StoredVolumeAppliesAtStartAndASecondManagerRemovesItself) {
  engine::Preferences::SetFloat("savedVolume", 0.0f);
  engine::Handle<MusicManager> second(
      engine.ActiveScene().CreateNode("Music2")->AddComponent<MusicManager>());
  run.Step();
  EXPECT_EQ(MusicManager::Instance(), music);
  EXPECT_FALSE(second);  // removed itself
  // A fresh manager reads the stored volume in its first frame.
  engine.Shutdown();
  auto* fresh = engine.ActiveScene().CreateNode("Music")->AddComponent<MusicManager>();
  run.Step();
  EXPECT_FALSE(fresh->aud[0]->Enabled());
  EXPECT_EQ(engine.PersistentScene().RootCount(), 1u);  // kept across scene loads
}

}  // namespace
}  // namespace railslide
