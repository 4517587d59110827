// A gold bar: lights up when the route misses it, and rides off with the rider that collects it.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
class Collider;
class Node;
}  // namespace engine

namespace railslide {

class GoldItemBehaviour : public engine::Component {
 public:
  void HighlightItem();

  void OnCreate() override;
  // The rider's volume carries the tag "Player", compared exactly.
  void OnTriggerContactBegin(engine::Collider& other) override;

 private:
  // Waits while the rider still comes closer, then hangs the bar under the rider's node.
  engine::Routine GoldPickAnimationCoroutine(engine::Handle<engine::Node> player);

  engine::Animator* animator = nullptr;
  int32_t collectParameter = 0;
  int32_t highlightParameter = 0;
};

}  // namespace railslide
