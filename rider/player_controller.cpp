// The rider's drives (plain and through a tunnel), heading smoothing, trail lookup and marker contacts.
#include "rider/player_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/framework/animator.h"
#include "engine/framework/collider.h"
#include "engine/framework/sound_player.h"
#include "engine/framework/tween.h"
#include "engine/render/trail_renderer.h"
#include "presentation/path_highlight.h"

namespace railslide {

using engine::WorldPoint;

// A drive awaited by another component's routine outlives the rider if the rider dies first, and
// a drive cut short (its host deactivated) never reaches its last steps. Either way the loop
// must stop and the heading routine must end.
struct PlayerController::DriveGuard {
  engine::Handle<PlayerController> rider;
  engine::SoundHandle sound;
  ~DriveGuard() {
    sound.Stop();
    if (PlayerController* p = rider.Get()) p->lookingForward = false;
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
  rider->node().SetActive(true);
  rider->GetTrailRenderer();
  rider->StartRoutine(rider->MovementCoroutine(std::move(startMovementPath)));
}

void PlayerController::Move(std::vector<WorldPoint> positions) {
  if (PlayerController* rider = instance.Get()) rider->StartRoutine(rider->MovementCoroutine(std::move(positions)));
}

engine::Routine PlayerController::MoveCoroutine(std::vector<WorldPoint> positions) {
  PlayerController* rider = instance.Get();
  return rider ? rider->MovementCoroutine(std::move(positions)) : engine::Routine{};
}

engine::Routine PlayerController::MoveWithMinesCoroutine(std::vector<WorldPoint> beforeMinePath,
                                                         std::vector<WorldPoint> afterMinePath) {
  PlayerController* rider = instance.Get();
  return rider ? rider->MovementWithMinesCoroutine(std::move(beforeMinePath), std::move(afterMinePath))
               : engine::Routine{};
}

float PlayerController::StartSegment(const WorldPoint& from, const WorldPoint& to) {
  const float d = glm::distance(from, to);
  if (d == 0) return -1;
  // A rider with no usable speed cannot take any time over a segment; it jumps instead.
  if (!(movementSpeed > 0) || !std::isfinite(d / movementSpeed)) {
    node().SetPosition(to);
    return -1;
  }
  const float t = d / movementSpeed;
  engine::Tweens::Move(node(), to, t);
  return t;
}

engine::Routine PlayerController::MovementCoroutine(std::vector<WorldPoint> positions) {
  DriveGuard guard{this, engine::SoundPlayer::Play("cartMovementClip", 1, 1)};
  guard.sound.SetLoop(true);
  if (engine::TrailRenderer* trail = LiveTrail()) trail->Clear();
  StartRoutine(LookForwardCoroutine());
  positions.insert(positions.begin(), node().Position());
  for (size_t i = 1; i < positions.size(); ++i) {
    const float t = StartSegment(positions[i - 1], positions[i]);
    if (t < 0) continue;
    co_await engine::WaitSeconds(t);
    if (!guard.rider) co_return;
  }
  lookingForward = false;
  guard.sound.Stop();
}

engine::Routine PlayerController::MovementWithMinesCoroutine(std::vector<WorldPoint> beforeMinePath,
                                                             std::vector<WorldPoint> afterMinePath) {
  DriveGuard guard{this, engine::SoundPlayer::Play("cartMovementClip", 1, 1)};
  guard.sound.SetLoop(true);
  StartRoutine(LookForwardCoroutine());
  beforeMinePath.insert(beforeMinePath.begin(), node().Position());
  for (size_t i = 1; i < beforeMinePath.size(); ++i) {
    // The dive starts as the rider sets off on the segment that ends in the mine.
    if (i == beforeMinePath.size() - 1 && animator) animator->SetTrigger(enterMineParameter);
    const float t = StartSegment(beforeMinePath[i - 1], beforeMinePath[i]);
    if (t < 0) continue;
    co_await engine::WaitSeconds(t);
    if (!guard.rider) co_return;
  }
  pauseLookingForward = true;
  co_await engine::WaitSeconds(0.4);
  if (!guard.rider) co_return;
  if (!afterMinePath.empty()) node().SetPosition(afterMinePath.front());
  pauseLookingForward = false;
  if (animator) animator->SetTrigger(exitMineParameter);
  co_await engine::WaitSeconds(0.3);
  if (!guard.rider) co_return;
  for (size_t i = 1; i < afterMinePath.size(); ++i) {
    const float t = StartSegment(afterMinePath[i - 1], afterMinePath[i]);
    if (t < 0) continue;
    co_await engine::WaitSeconds(t);
    if (!guard.rider) co_return;
  }
  lookingForward = false;
  guard.sound.Stop();
}

engine::Routine PlayerController::LookForwardCoroutine() {
  lookingForward = true;
  WorldPoint prev = node().Position();
  while (lookingForward) {
    if (!pauseLookingForward) {
      const WorldPoint position = node().Position();
      const WorldPoint v = position - prev;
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
      prev = position;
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
