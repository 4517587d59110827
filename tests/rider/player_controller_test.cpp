// The rider: drive timing, the looping sound, heading, the tunnel drive, trail and marker contacts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/preferences.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/framework/animator.h"
#include "engine/framework/collider.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"
#include "engine/render/trail_renderer.h"
#include "presentation/path_highlight.h"
#include "rider/player_controller.h"

namespace railslide {
namespace {

using engine::Node;
using engine::Vec3;
using engine::WorldPoint;
using Path = std::vector<WorldPoint>;

// Stands in for the level-complete sequence: runs a drive as one of its own steps.
class DriveHost : public engine::Component {
 public:
  engine::Routine Plain(Path path) {
    engine::Routine drive = PlayerController::MoveCoroutine(std::move(path));
    co_await drive;
    endedAt = engine::Time::time();
  }
  engine::Routine ThroughMine(Path before, Path after) {
    engine::Routine drive =
        PlayerController::MoveWithMinesCoroutine(std::move(before), std::move(after));
    co_await drive;
    endedAt = engine::Time::time();
  }
  double endedAt = -1;
};

// Runs an action from inside the next frame's update pass, where the game starts its drives.
class FrameHook : public engine::Component {
 public:
  void OnUpdate() override {
    if (!action) return;
    const std::function<void()> a = std::move(action);
    action = nullptr;
    a();
  }
  std::function<void()> action;
};

int Fired(const Node& n, const char* trigger) {
  const auto& h = n.GetComponent<engine::Animator>()->TriggerHistory();
  return static_cast<int>(std::count(h.begin(), h.end(), engine::Animator::StringToHash(trigger)));
}

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class RiderTest : public ::testing::Test {
 protected:
  RiderTest() {
    dir = std::filesystem::temp_directory_path() / "railslide-rider-test";
    std::filesystem::remove_all(dir);
    engine::DataFolder::SetOverride(dir.string());
    engine::Settings::SetDefault(engine::SettingKey::Volume, 1);
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "cartMovementClip";
    clip->samples.assign(44100 * 2, 0);
    driveClip = clip;
    engine::SoundPlayer::AddToBank("cartMovementClip", driveClip);

    engine.BeginConstruction();
    Node* n = engine.ActiveScene().CreateNode("Rider");
    n->tag = "Player";
    n->AddComponent<engine::Animator>();
    n->AddComponent<engine::Collider>()->radius = 0.2f;
    rider = n->AddComponent<PlayerController>();
    rider->movementSpeed = 6;
    trail = n->CreateChild("Model")->AddComponent<engine::TrailRenderer>();
    rider->trailRenderer = trail;
    host = engine.ActiveScene().CreateNode("Host")->AddComponent<DriveHost>();
    hook = host->node().AddComponent<FrameHook>();
    engine.EndConstruction();
  }

  // Steps one frame, running `action` in its update pass; returns that frame's time.
  double InFrame(std::function<void()> action) {
    hook->action = std::move(action);
    run.Step();
    return engine::Time::time();
  }
  double Drive(Path path) {
    return InFrame([this, path] { host->StartRoutine(host->Plain(path)); });
  }
  double DriveThroughMine(Path before, Path after) {
    return InFrame([this, before, after] { host->StartRoutine(host->ThroughMine(before, after)); });
  }
  ~RiderTest() override {
    engine.Shutdown();
    engine::DataFolder::Reset();
    std::filesystem::remove_all(dir);
  }

  // Drive voices playing now, and drive cues started so far.
  int DriveSoundsPlaying() {
    int n = 0;
    for (const engine::Voice& v : engine.Audio().Voices())
      n += v.clip == driveClip && v.playing && v.loop ? 1 : 0;
    return n;
  }
  int DriveSoundsStarted() {
    int n = 0;
    for (const engine::Voice& v : engine.Audio().Voices()) n += v.clip == driveClip ? 1 : 0;
    return n;
  }
  Vec3 Position() const { return rider->node().Position(); }

  std::filesystem::path dir;
  engine::Engine engine;
  engine::HeadlessRunner run{engine, 0.1};
  engine::ClipPtr driveClip;
  PlayerController* rider = nullptr;
  engine::TrailRenderer* trail = nullptr;
  DriveHost* host = nullptr;
  FrameHook* hook = nullptr;
};

TEST_F(RiderTest, CreationPublishesTheLastRider) {
  EXPECT_EQ(PlayerController::instance.Get(), rider);
  auto* second = engine.ActiveScene().CreateNode("Second")->AddComponent<PlayerController>();
  EXPECT_EQ(PlayerController::instance.Get(), second);
  second->node().Destroy();
  run.Step();
  EXPECT_FALSE(PlayerController::instance);
  PlayerController::Initialize({{1, 0, 1}});  // no rider: nothing to drive, and no fault
  PlayerController::Move({{1, 0, 1}});
}

TEST_F(RiderTest, DriveLastsThePathLengthOverTheSpeedSkippingEqualPoints) {
  const struct {
    Path path;
    float speed;
    double seconds;
  } cases[] = {
      {{{0, 0, 3}}, 6, 0.5},
      {{{0, 0, 0}, {0, 0, 3}, {0, 0, 3}, {0, 0, 3}}, 6, 0.5},
      {{{0, 0, 3}, {4, 0, 3}}, 10, 0.7},
      {{{0, 0, 0}}, 6, 0.0},
  };
  for (const auto& c : cases) {
    rider->node().SetPosition({0, 0, 0});
    rider->movementSpeed = c.speed;
    host->endedAt = -1;
    const double start = Drive(c.path);
    if (host->endedAt < 0) {
      ASSERT_TRUE(run.RunUntil([&] { return host->endedAt >= 0; }, 50));
    }
    EXPECT_NEAR(host->endedAt - start, c.seconds, 1e-6) << c.path.size();
    ExpectNear(Position(), c.path.back());
  }
}

TEST_F(RiderTest, DrivePassesEveryPointAndPlaysOneLoopingSoundUntilItEnds) {
  rider->movementSpeed = 10;
  Drive({{0, 0, 3}, {4, 0, 3}});
  EXPECT_EQ(DriveSoundsPlaying(), 1);
  run.Steps(2);
  ExpectNear(Position(), {0, 0, 3});  // the corner, 0.3 s in
  EXPECT_EQ(DriveSoundsPlaying(), 1);
  run.Steps(4);
  EXPECT_EQ(host->endedAt, -1);
  run.Step();  // 0.7 s
  EXPECT_GE(host->endedAt, 0);
  ExpectNear(Position(), {4, 0, 3});
  EXPECT_EQ(DriveSoundsPlaying(), 0);
  EXPECT_EQ(DriveSoundsStarted(), 1);
  run.Step();
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);  // the heading routine ended with the drive
}

TEST_F(RiderTest, InitializePlacesShowsFindsTheTrailAndDrivesTheLeadIn) {
  rider->node().SetActive(false);
  rider->trailRenderer = nullptr;
  rider->movementSpeed = 10;  // a cell per frame
  InFrame([this] {
    PlayerController::Initialize({{2, 0, -4}, {2, 0, -3}, {2, 0, -2}});
    EXPECT_TRUE(rider->node().ActiveSelf());
    ExpectNear(Position(), {2, 0, -4});
  });
  EXPECT_EQ(rider->trailRenderer, trail);
  EXPECT_EQ(DriveSoundsPlaying(), 1);
  ExpectNear(Position(), {2, 0, -3});
  run.Step();
  ExpectNear(Position(), {2, 0, -2});
  EXPECT_EQ(DriveSoundsPlaying(), 1);
  run.Step();
  EXPECT_EQ(DriveSoundsPlaying(), 0);
}

TEST_F(RiderTest, AOnePointPathStopsTheSoundInTheSameCallAndDoesNotTurn) {
  rider->node().SetEulerAngles({0, 30, 0});
  PlayerController::Initialize({{1, 0, 1}});
  ExpectNear(Position(), {1, 0, 1});
  EXPECT_EQ(DriveSoundsStarted(), 1);
  EXPECT_EQ(DriveSoundsPlaying(), 0);
  run.Steps(3);
  EXPECT_NEAR(rider->node().EulerAngles().y, 30.0f, 1e-3f);
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(RiderTest, HeadingEasesTowardsTheDirectionOfTravel) {
  run.SetDt(1.0 / 30);
  rider->movementSpeed = 3;
  InFrame([] { PlayerController::Move({{2, 0, 0}}); });  // along +x, while facing +z
  EXPECT_EQ(rider->node().Forward(), Vec3(0, 0, 1));     // the heading follows a frame behind
  run.Step();
  const Vec3 f = rider->node().Forward();
  EXPECT_GT(f.x, 0.5f);  // most of the way at 30 frames per second, not all of it
  EXPECT_GT(f.z, 0.05f);
  run.Steps(20);
  ExpectNear(rider->node().Forward(), {1, 0, 0}, 1e-3f);
  ExpectNear(rider->node().Rotation() * Vec3(0, 1, 0), {0, 1, 0}, 1e-5f);
}

TEST_F(RiderTest, APlainDriveClearsTheTrailAndAMineDriveDoesNot) {
  run.SetDt(0.05);
  Drive({{0, 0, 2}});
  run.Steps(8);
  ASSERT_GT(trail->PositionCount(), 1u);
  const size_t before = trail->PositionCount();
  DriveThroughMine({{0, 0, 2.5f}}, {{4, 0, 3}});
  EXPECT_GE(trail->PositionCount(), before);
  run.Steps(30);
  InFrame([this] {
    host->StartRoutine(host->Plain({{4, 0, 5}}));
    EXPECT_EQ(trail->PositionCount(), 0u);
  });
}

TEST_F(RiderTest, MineDriveDivesOnTheLastSegmentWaitsJumpsSurfacesAndDrivesOn) {
  run.SetDt(0.05);
  rider->movementSpeed = 10;
  Node& n = rider->node();
  // Times below are from the frame the drive starts in.
  DriveThroughMine({{0, 0, 1}, {0, 0, 2}}, {{5, 0, 2}, {5, 0, 3}});
  EXPECT_EQ(Fired(n, "EnterMine"), 0);
  run.Step();
  EXPECT_EQ(Fired(n, "EnterMine"), 0);
  run.Step();  // 0.1 s: off on the segment into the mine
  EXPECT_EQ(Fired(n, "EnterMine"), 1);
  run.Steps(2);  // 0.2 s: in the mouth; heading frozen from here
  ExpectNear(n.Position(), {0, 0, 2});
  const engine::Quat frozen = n.Rotation();
  run.Step();
  n.SetPosition({0.3f, 0, 2});  // as a dive animation might: the heading must not follow
  run.Steps(6);                 // 0.55 s
  EXPECT_EQ(n.Rotation(), frozen);
  EXPECT_EQ(Fired(n, "ExitMine"), 0);
  run.Step();  // 0.6 s: the jump
  ExpectNear(n.Position(), {5, 0, 2});
  EXPECT_EQ(Fired(n, "ExitMine"), 1);
  run.Steps(5);  // 0.85 s: still standing at the other mouth
  ExpectNear(n.Position(), {5, 0, 2});
  EXPECT_EQ(DriveSoundsPlaying(), 1);
  run.Step();  // 0.9 s: off again, 0.1 s for the last cell
  EXPECT_EQ(host->endedAt, -1);
  run.Steps(2);
  EXPECT_GE(host->endedAt, 0);
  ExpectNear(n.Position(), {5, 0, 3});
  EXPECT_EQ(DriveSoundsPlaying(), 0);
  EXPECT_EQ(DriveSoundsStarted(), 1);
}

TEST_F(RiderTest, AMineDriveWithOnlyTheMouthBeforeItDivesAtOnce) {
  DriveThroughMine({{0, 0, 1}}, {{3, 0, 1}});
  EXPECT_EQ(Fired(rider->node(), "EnterMine"), 1);
}

TEST_F(RiderTest, TouchingAMarkerSwitchesItOffAndOtherVolumesAreIgnored) {
  auto marker = [&](const char* tag, float z) {
    engine.BeginConstruction();
    Node* m = engine.ActiveScene().CreateNode(tag);
    m->tag = tag;
    m->SetPosition({0, 0, z});
    m->AddComponent<engine::Collider>()->radius = 0.2f;
    m->AddComponent<PathHighlight>();
    engine.EndConstruction();
    return m;
  };
  Node* lit = marker("PathHighlight", 1);
  Node* gold = marker("Player", 2);
  Node* other = marker("pathhighlight", 3);
  rider->movementSpeed = 10;
  InFrame([] { PlayerController::Move({{0, 0, 4}}); });
  run.Steps(6);
  EXPECT_FALSE(lit->ActiveSelf());
  EXPECT_TRUE(gold->ActiveSelf());
  EXPECT_TRUE(other->ActiveSelf());
}

TEST_F(RiderTest, ARiderDestroyedDuringAnAwaitedDriveEndsTheCallersSequenceAndStopsTheSound) {
  Drive({{0, 0, 6}});
  run.Steps(2);
  rider->node().Destroy();
  run.Steps(12);
  EXPECT_EQ(host->endedAt, -1);  // nothing is left for the caller to go on with
  EXPECT_EQ(DriveSoundsPlaying(), 0);
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

// A closing drive started while the lead-in still runs takes over from where the rider stands:
// no second tween pulls it off the rails, one drive sound plays, and the heading keeps turning.
TEST_F(RiderTest, ADriveStartedDuringTheLeadInTakesOverWithoutAJump) {
  run.SetDt(0.05);
  InFrame([] { PlayerController::Initialize({{0, 0, 0}, {0, 0, 3}}); });  // 0.5 s at speed 6
  run.Steps(3);
  const Vec3 from = Position();
  ASSERT_GT(from.z, 0.5f);
  ASSERT_LT(from.z, 2.5f);
  Drive({{0, 0, 3}, {4, 0, 3}});
  float longest = glm::distance(from, Position());
  for (int i = 0; i < 40 && host->endedAt < 0; ++i) {
    const Vec3 before = Position();
    run.Step();
    longest = std::max(longest, glm::distance(before, Position()));
    EXPECT_LE(DriveSoundsPlaying(), 1);
  }
  EXPECT_GE(host->endedAt, 0);
  EXPECT_LE(longest, 6 * 0.05f + 1e-4f);
  ExpectNear(Position(), {4, 0, 3});
  ExpectNear(rider->node().Forward(), {1, 0, 0}, 1e-2f);
}

// Coming out of a tunnel the rider faces along the track at once, and the trail does not span
// the jump between the two mouths.
TEST_F(RiderTest, LeavingATunnelFacesAlongTheTrackAndBreaksTheTrail) {
  run.SetDt(0.05);
  rider->node().SetPosition({0, 0, 0});
  DriveThroughMine({{0, 0, 1}}, {{5, 0, 1}, {5, 0, 3}});
  for (int i = 0; i < 60 && host->endedAt < 0; ++i) {
    run.Step();
    if (Position().x < 4.9f) continue;
    // From the jump on: heading north (+z), never back towards the mouth it came from.
    EXPECT_GT(rider->node().Forward().z, 0.99f) << "frame " << i;
    float westmost = 5;
    for (const auto& p : trail->Points()) westmost = std::min(westmost, p.position.x);
    EXPECT_GT(westmost, 4.9f) << "frame " << i;
  }
  EXPECT_GE(host->endedAt, 0);
}

TEST_F(RiderTest, ADriveCutShortByItsHostStopsTheSoundAndTheHeading) {
  Drive({{0, 0, 6}});
  run.Steps(2);
  host->node().SetActive(false);
  EXPECT_EQ(DriveSoundsPlaying(), 0);
  run.Steps(2);
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(RiderTest, WithoutARiderTheCallerAwaitsNothing) {
  rider->node().Destroy();
  run.Step();
  host->StartRoutine(host->Plain({{0, 0, 6}}));
  EXPECT_GE(host->endedAt, 0);
}

TEST_F(RiderTest, ARiderWithNoSpeedJumpsInsteadOfWaitingForever) {
  rider->movementSpeed = 0;
  host->StartRoutine(host->Plain({{0, 0, 2}, {1, 0, 2}}));
  EXPECT_GE(host->endedAt, 0);
  ExpectNear(Position(), {1, 0, 2});
}

}  // namespace
}  // namespace railslide
