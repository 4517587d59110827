// The rider: drives lists of world points with a looping drive sound, turning to face its way.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/types.h"

namespace engine {
class Animator;
class Collider;
class Node;
class TrailRenderer;
}  // namespace engine

namespace railslide {

// More gold bars than any board holds.
inline constexpr size_t kGoldBarsRidden = 8;

// Paths are taken by value: a routine keeps its arguments in its own frame, so the caller's list
// is never changed and never has to outlive the drive.
class PlayerController : public engine::Component {
 public:
  // --- authored ---
  float movementSpeed = 5.0f;  // world units per second
  static constexpr float kReducedMotionSpeedUp = 3.0f;
  engine::TrailRenderer* trailRenderer = nullptr;

  // The rider of the running scene; the last one created wins. A dead one reads empty.
  static inline engine::Handle<PlayerController> instance;

  // Places the rider on the first point, shows it and drives the path.
  static void Initialize(std::vector<engine::WorldPoint> startMovementPath);
  // Starts a drive hosted by the rider itself.
  static void Move(std::vector<engine::WorldPoint> positions);
  // A drive cut short: the rider stands at `end` at once.
  static void JumpTo(engine::WorldPoint end);
  // The rider's drive for the caller to await; an empty routine when there is no rider.
  static engine::Routine MoveCoroutine(std::vector<engine::WorldPoint> positions);
  static engine::Routine MoveWithMinesCoroutine(std::vector<engine::WorldPoint> beforeMinePath,
                                                std::vector<engine::WorldPoint> afterMinePath);

  engine::Routine MovementCoroutine(std::vector<engine::WorldPoint> positions);
  // `beforeMinePath` ends at the mouth the rider dives into; `afterMinePath` starts at the one it
  // comes out of.
  engine::Routine MovementWithMinesCoroutine(std::vector<engine::WorldPoint> beforeMinePath,
                                             std::vector<engine::WorldPoint> afterMinePath);
  engine::Routine LookForwardCoroutine();
  // The first active trail renderer on the rider's node or below it (the spawned model's too).
  void GetTrailRenderer();
  engine::Routine LateTrailInit();

  void OnCreate() override;
  void OnTriggerContactBegin(engine::Collider& other) override;

 private:
  struct DriveGuard;
  // Starts the tween of one segment; returns its duration, or a negative value when there is
  // nothing to wait for.
  float StartSegment(DriveGuard& guard, const engine::WorldPoint& from,
                     const engine::WorldPoint& to);
  // Ends the drive under way, if any, before another one starts.
  void EndDrive();
  // Turns the rider to look along the first turn-free stretch of `path`.
  void FaceAlong(const std::vector<engine::WorldPoint>& path);
  engine::TrailRenderer* LiveTrail() const;

  engine::Animator* animator = nullptr;
  engine::Node* transformRef = nullptr;
  std::vector<engine::WorldPoint> movePoints;  // kept for the content; no drive reads it
  bool lookingForward = false;
  bool pauseLookingForward = false;
  [[maybe_unused]] bool movementEnabled = false;  // kept for the content; no drive reads it
  int32_t enterMineParameter = 0;
  int32_t exitMineParameter = 0;
  [[maybe_unused]] int32_t nextPointIndex = 0;  // kept for the content; no drive reads it
  // Where the heading last saw the rider; moved on at a tunnel's far mouth.
  engine::WorldPoint headingFrom_{0, 0, 0};
  // Tells a trail renderer that has been destroyed since it was found from a live one.
  engine::Handle<engine::TrailRenderer> trailLife_;
};

}  // namespace railslide
