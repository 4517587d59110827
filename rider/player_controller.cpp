// The rider's drives (plain and through a tunnel), heading smoothing, trail lookup and marker
// contacts.
#include "rider/player_controller.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/framework/animator.h"
#include "engine/framework/collider.h"
#include "engine/framework/player_options.h"
#include "engine/framework/sound_player.h"
#include "engine/framework/tween.h"
#include "engine/render/trail_renderer.h"
#include "presentation/path_highlight.h"

namespace railslide {

using engine::WorldPoint;

namespace {

// Built once: a drive starts its sound without building the name again.
const std::string& DriveSound() {
  static const std::string name = "cartMovementClip";
  return name;
}

}  // namespace

// What one drive leaves running: its sound, its segment tween and its heading. A drive cut short
// (a new drive, its chain ended with the rider or with its caller) must take them all with it.
struct PlayerController::DriveGuard {
  engine::Handle<PlayerController> rider;
  engine::SoundHandle sound;
  engine::TweenId segment;
  engine::RoutineHandle heading;
  ~DriveGuard() {
    sound.Stop();
    engine::Tweens::Cancel(segment);
    if (PlayerController* p = rider.Get()) p->StopRoutine(heading);
  }
};

void PlayerController::OnCreate() {
  instance = this;
  transformRef = &node();
  animator = node().GetComponent<engine::Animator>();
  enterMineParameter = engine::Animator::StringToHash("EnterMine");
  exitMineParameter = engine::Animator::StringToHash("ExitMine");
  trailLife_ = trailRenderer;
}

void PlayerController::Initialize(std::vector<WorldPoint> startMovementPath) {
  PlayerController* rider = instance.Get();
  if (!rider) return;
  if (!startMovementPath.empty()) rider->node().SetPosition(startMovementPath.front());
  // The gold bars it picks up ride under its node.
  rider->node().ReserveChildren(rider->node().ChildCount() + kGoldBarsRidden);
  rider->node().SetActive(true);
  rider->GetTrailRenderer();
  rider->EndDrive();
  rider->StartRoutine(rider->MovementCoroutine(std::move(startMovementPath)));
}

void PlayerController::Move(std::vector<WorldPoint> positions) {
  if (PlayerController* rider = instance.Get()) {
    rider->EndDrive();
    rider->StartRoutine(rider->MovementCoroutine(std::move(positions)));
  }
}

void PlayerController::JumpTo(WorldPoint end) {
  if (PlayerController* rider = instance.Get()) {
    rider->EndDrive();
    rider->node().SetPosition(end);
  }
}

engine::Routine PlayerController::MoveCoroutine(std::vector<WorldPoint> positions) {
  PlayerController* rider = instance.Get();
  if (!rider) return {};
  rider->EndDrive();
  return rider->MovementCoroutine(std::move(positions));
}

engine::Routine PlayerController::MoveWithMinesCoroutine(std::vector<WorldPoint> beforeMinePath,
                                                         std::vector<WorldPoint> afterMinePath) {
  PlayerController* rider = instance.Get();
  if (!rider) return {};
  rider->EndDrive();
  return rider->MovementWithMinesCoroutine(std::move(beforeMinePath), std::move(afterMinePath));
}

void PlayerController::EndDrive() {
  // One drive at a time: two would tween the same node towards different points and share one
  // heading flag. Ending every routine of the rider also ends a caller's sequence that awaits
  // the old drive, since that sequence cannot go on as planned.
  StopAllRoutines();
}

float PlayerController::StartSegment(DriveGuard& guard, const WorldPoint& from,
                                     const WorldPoint& to) {
  const float d = glm::distance(from, to);
  if (d == 0) return -1;
  // A rider with no usable speed cannot take any time over a segment; it jumps instead.
  if (!(movementSpeed > 0) || !std::isfinite(d / movementSpeed)) {
    node().SetPosition(to);
    return -1;
  }
  // Reduced motion: the same way, driven faster.
  const float speed =
      movementSpeed * (engine::PlayerOptions::ReducedMotion() ? kReducedMotionSpeedUp : 1.0f);
  const float t = d / speed;
  guard.segment = engine::Tweens::Move(node(), to, t);
  return t;
}

void PlayerController::FaceAlong(const std::vector<WorldPoint>& path) {
  const WorldPoint up(0, 1, 0);
  for (size_t i = 1; i < path.size(); ++i) {
    const WorldPoint v = path[i] - path.front();
    if (glm::length(glm::cross(up, v)) > 1e-6f) {
      node().SetRotation(glm::quatLookAtLH(glm::normalize(v), up));
      return;
    }
  }
}

engine::Routine PlayerController::MovementCoroutine(std::vector<WorldPoint> positions) {
  DriveGuard guard{this, engine::SoundPlayer::Play(DriveSound(), 1, 1), {}, {}};
  guard.sound.SetLoop(true);
  if (engine::TrailRenderer* trail = LiveTrail()) trail->Clear();
  guard.heading = StartRoutine(LookForwardCoroutine());
  positions.insert(positions.begin(), node().Position());
  for (size_t i = 1; i < positions.size(); ++i) {
    const float t = StartSegment(guard, positions[i - 1], positions[i]);
    if (t >= 0) co_await engine::WaitSeconds(t);
  }
  lookingForward = false;
  guard.sound.Stop();
}

engine::Routine PlayerController::MovementWithMinesCoroutine(
    std::vector<WorldPoint> beforeMinePath, std::vector<WorldPoint> afterMinePath) {
  DriveGuard guard{this, engine::SoundPlayer::Play(DriveSound(), 1, 1), {}, {}};
  guard.sound.SetLoop(true);
  guard.heading = StartRoutine(LookForwardCoroutine());
  beforeMinePath.insert(beforeMinePath.begin(), node().Position());
  for (size_t i = 1; i < beforeMinePath.size(); ++i) {
    // The dive starts as the rider sets off on the segment that ends in the mine.
    if (i == beforeMinePath.size() - 1 && animator) animator->SetTrigger(enterMineParameter);
    const float t = StartSegment(guard, beforeMinePath[i - 1], beforeMinePath[i]);
    if (t >= 0) co_await engine::WaitSeconds(t);
  }
  pauseLookingForward = true;
  co_await engine::WaitSeconds(0.4);
  if (!afterMinePath.empty()) {
    node().SetPosition(afterMinePath.front());
    // It comes up facing its way out, and its heading and trail start afresh at this mouth: a
    // heading eased from the other mouth would swing round, a trail would span the board.
    FaceAlong(afterMinePath);
    headingFrom_ = afterMinePath.front();
    if (engine::TrailRenderer* trail = LiveTrail()) trail->Clear();
  }
  pauseLookingForward = false;
  if (animator) animator->SetTrigger(exitMineParameter);
  co_await engine::WaitSeconds(0.3);
  for (size_t i = 1; i < afterMinePath.size(); ++i) {
    const float t = StartSegment(guard, afterMinePath[i - 1], afterMinePath[i]);
    if (t >= 0) co_await engine::WaitSeconds(t);
  }
  lookingForward = false;
  guard.sound.Stop();
}

engine::Routine PlayerController::LookForwardCoroutine() {
  lookingForward = true;
  headingFrom_ = node().Position();
  while (lookingForward) {
    if (!pauseLookingForward) {
      const WorldPoint position = node().Position();
      const WorldPoint v = position - headingFrom_;
      const float length = glm::length(v);
      const WorldPoint dir = length > 0.00001f ? v / length : WorldPoint(0, 0, 0);
      const WorldPoint up(0, 1, 0);
      // A heading straight up or down has no look rotation about world up; keep the last one.
      if (glm::dot(dir, dir) >= 1e-10f && glm::length(glm::cross(up, dir)) > 1e-6f) {
        const engine::Quat from = node().Rotation();
        engine::Quat to = glm::quatLookAtLH(dir, up);
        if (glm::dot(from, to) < 0) to = -to;
        const float f = std::clamp(engine::Time::deltaTime() * 20.0f, 0.0f, 1.0f);
        node().SetRotation(glm::normalize(from * (1 - f) + to * f));
      }
      headingFrom_ = position;
    }
    co_await engine::NextFrame();
  }
}

void PlayerController::GetTrailRenderer() {
  trailRenderer = node().GetComponentInChildren<engine::TrailRenderer>();
  trailLife_ = trailRenderer;
}

engine::Routine PlayerController::LateTrailInit() {
  co_await engine::NextFrame();
  GetTrailRenderer();
  if (engine::TrailRenderer* trail = LiveTrail()) trail->Clear();
}

engine::TrailRenderer* PlayerController::LiveTrail() const {
  return trailRenderer && trailLife_.Get() == trailRenderer ? trailRenderer : nullptr;
}

void PlayerController::OnTriggerContactBegin(engine::Collider& other) {
  if (other.node().tag != "PathHighlight") return;
  if (PathHighlight* marker = other.node().GetComponent<PathHighlight>()) marker->Disable();
}

}  // namespace railslide
