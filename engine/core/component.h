// Components: game logic attached to nodes, called by the engine through a fixed lifecycle.
//
// Lifecycle, in this order for one component:
//   OnCreate      once, when created (at the end of the construction batch when one is open:
//                 scene builders and template copies, so siblings exist by then);
//   OnEnable      each time the component becomes effectively active (node active in hierarchy,
//                 component enabled); a component created on an inactive node gets it when the
//                 node first becomes active;
//   OnStart       once, on the first frame step after creation at which it is active, before
//                 its first OnUpdate; ordered by ExecutionOrder(), then creation;
//   OnUpdate, OnLateUpdate   every frame while active, same order;
//   OnDisable     each time it stops being effectively active (also before destruction); its
//                 routines are stopped;
//   OnDestroy     once, when the engine frees it at the end of the frame it was destroyed in.
// OnApplicationPause and OnTriggerContactBegin arrive while active. A component marked for
// destruction receives no further callbacks except OnDisable and OnDestroy.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Node;
class Collider;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  Node& node() const { return *node_; }

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnTriggerContactBegin(Collider& /*other*/) {}

  // Lower runs earlier in the start, update and late-update passes. Read once, at creation.
  virtual int ExecutionOrder() const { return 0; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Effectively active: created, enabled, node active in hierarchy, neither it nor its node
  // marked for destruction.
  bool IsActiveAndEnabled() const;
  bool IsDestroying() const { return destroying_; }
  // Removes this component at the end of the frame.
  void Destroy();

  // Runs `routine` at once up to its first wait, hosted by this component: it ends when this
  // component is deactivated or destroyed, and so does any routine it awaits. A chain also ends,
  // as a whole, when the component of any routine in it (the one whose member function it is)
  // goes inactive or is destroyed, so no step outlives what it drives. On an inactive component
  // nothing runs and the returned handle is empty.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

 private:
  friend class Node;
  friend class Engine;
  Node* node_ = nullptr;
  uint64_t sequence_ = 0;
  int order_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool enableNotified_ = false;
  bool started_ = false;
  bool destroying_ = false;
  bool registered_ = false;
};

}  // namespace engine
