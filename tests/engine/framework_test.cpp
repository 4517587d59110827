// Object pools, the sound player with its settings, and trigger contacts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/audio/audio.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/preferences.h"
#include "engine/framework/collider.h"
#include "engine/framework/object_pool.h"
#include "engine/framework/settings.h"
#include "engine/framework/settings_panel.h"
#include "engine/framework/sound_player.h"

namespace engine {
namespace {

// Drives pooled nodes, sound cues and overlapping colliders through a headless engine that
// advances 0.1 s per step, and checks what components on those nodes observe. One small component
// counts its enables and records the tag of each collider it meets, which serves both the pool and
// the trigger tests. The fixture points the data folder at a temporary directory named after the
// process, so settings stored by the sound test land there and are deleted afterwards. Finished
// clips and new contacts show up in the checks only after the runner has stepped.
class Counter : public Component {
 public:
  void OnEnable() override { ++enables; }
  void OnTriggerContactBegin(Collider& other) override { touched.push_back(other.node().tag); }
  int enables = 0;
  std::vector<std::string> touched;
};

class FrameworkTest : public ::testing::Test {
 protected:
  // The engine and runner members are constructed before this runs, so the override is not yet in
  // place during their construction. The folder is emptied first because a reused process id could
  // otherwise bring back old settings.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("railslide-framework-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    DataFolder::SetOverride(dir.string());
  }
  void TearDown() override {
    DataFolder::Reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  Engine engine;
  HeadlessRunner run{engine, 0.1};
};

TEST_F(FrameworkTest, PoolLendsFirstInactiveInCreationOrderAndTakesAllBack) {
  Template cell("Cell", [](Node& n) { n.AddComponent<Counter>(); });
  Node* host = engine.ActiveScene().CreateNode("pools");
  auto* pool = host->AddComponent<ObjectPool>("Cell", cell, 3);
  ASSERT_EQ(ObjectPool::Find("Cell"), pool);
  EXPECT_EQ(ObjectPool::Find("Nope"), nullptr);
  EXPECT_EQ(pool->Size(), 3u);
  EXPECT_EQ(pool->Object(0)->GetComponent<Counter>()->enables, 0);  // created inactive

  Node* a = pool->Take({1, 0, 2});
  Node* b = pool->Take({2, 0, 2});
  EXPECT_EQ(a, pool->Object(0));
  EXPECT_EQ(b, pool->Object(1));
  EXPECT_EQ(a->Position(), Vec3(1, 0, 2));
  EXPECT_EQ(a->GetComponent<Counter>()->enables, 1);

  Node* elsewhere = engine.ActiveScene().CreateNode("elsewhere");
  // Moved out from under the host to check that the pool still finds an object that is no longer
  // the host's child.
  a->SetParent(elsewhere);
  pool->ReturnAll(false);
  EXPECT_EQ(pool->ActiveCount(), 0u);
  EXPECT_EQ(a->Parent(), elsewhere);    // kept its parent
  EXPECT_EQ(pool->Take({0, 0, 0}), a);  // same objects again, in the same order

  pool->ReturnAll(true);
  EXPECT_EQ(a->Parent(), host);
  // All three objects are inactive again, so three takes reuse them and the fourth finds none
  // free, which takes the size from 3 to 4.
  for (int i = 0; i < 4; ++i) pool->Take({0, 0, 0});
  EXPECT_EQ(pool->Size(), 4u);  // grew by one
  host->Destroy();
  run.Step();
  EXPECT_EQ(ObjectPool::Find("Cell"), nullptr);
}

TEST_F(FrameworkTest, CuesLoopStopAndFollowTheSoundSwitch) {
  auto clip = std::make_shared<AudioClip>();
  // 44100 * 2 / 10 gives 8820 samples, 4410 for each of the two channels.
  clip->samples.assign(44100 * 2 / 10, 0);  // 0.1 s of stereo silence
  SoundPlayer::AddToBank("swipe", clip);
  HeadlessMixer mixer;

  SoundHandle once = SoundPlayer::Play("swipe", 0.8f, 1);
  SoundHandle loop = SoundPlayer::Play(clip, 1, 1);
  loop.SetLoop(true);
  run.Steps(2);
  EXPECT_FALSE(once.IsPlaying());  // a 0.1 s clip is over after 0.2 s
  EXPECT_TRUE(loop.IsPlaying());

  Node* n = engine.ActiveScene().CreateNode("panel");
  auto* panel = n->AddComponent<SettingsPanel>();
  struct Listener : Component {
    void OnVolume(float v) { got.push_back(v); }
    std::vector<float> got;
  };
  auto* l = n->AddComponent<Listener>();
  SoundPlayer::VolumeChanged().Add(l, &Listener::OnVolume);
  panel->SetSound(false);
  // This mixer belongs to the test, so the engine's voices are handed to it before the muted flag
  // can be looked up by voice.
  engine.Audio().Feed(mixer);
  EXPECT_TRUE(mixer.Find(loop.voice)->muted);
  EXPECT_EQ(Settings::GetInt(SettingKey::Volume), 0);
  // The default of 9 tells a stored 0 apart from a missing entry.
  EXPECT_EQ(Preferences::GetInt("settings_Volume", 9), 0);
  panel->ToggleSound();
  EXPECT_EQ(l->got, (std::vector<float>{0.0f, 1.0f}));

  SoundPlayer::StopAll();
  EXPECT_FALSE(loop.IsPlaying());
  EXPECT_EQ(SoundPlayer::ActiveCueCount(), 0u);
  panel->Hide(true);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(SettingsPanel::Instance(), panel);
}

TEST_F(FrameworkTest, TriggerContactBeginsOnceForBothSides) {
  Node* rider = engine.ActiveScene().CreateNode("rider");
  rider->tag = "Player";
  rider->AddComponent<Collider>()->radius = 0.3f;
  auto* riderSeen = rider->AddComponent<Counter>();
  Node* gold = engine.ActiveScene().CreateNode("gold");
  gold->tag = "Gold";
  gold->AddComponent<Collider>()->radius = 0.3f;
  auto* goldSeen = gold->AddComponent<Counter>();
  gold->SetPosition({2, 0, 0});
  run.Step();
  EXPECT_TRUE(goldSeen->touched.empty());
  // The radii add up to 0.6 and the gap is now 0.5, so the two overlap; at the earlier gap of 2
  // they did not.
  rider->SetPosition({1.5f, 0, 0});
  run.Steps(3);  // overlapping for three frames: one contact
  EXPECT_EQ(goldSeen->touched, (std::vector<std::string>{"Player"}));
  EXPECT_EQ(riderSeen->touched, (std::vector<std::string>{"Gold"}));
  rider->SetPosition({0, 0, 0});
  // The parting has to be seen by a step of its own; without it the colliders would overlap on
  // consecutive frames and no second contact would begin.
  run.Step();
  rider->SetPosition({1.5f, 0, 0});
  run.Step();
  EXPECT_EQ(goldSeen->touched.size(), 2u);  // parted and met again
}

}  // namespace
}  // namespace engine
