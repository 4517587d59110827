// Gold bar: the highlight and the pick-up by the rider.
#include "presentation/gold_item_behaviour.h"

#include <utility>

#include "engine/core/node.h"
#include "engine/framework/animator.h"
#include "engine/framework/collider.h"

namespace railslide {

// Plays the highlight on request and, once a node tagged "Player" touches the bar, the collect
// animation. A coroutine then follows the rider's distance and attaches the bar once the rider
// stops coming closer.
void GoldItemBehaviour::OnCreate() {
  animator = node().GetComponent<engine::Animator>();
  collectParameter = engine::Animator::StringToHash("Collect");
  highlightParameter = engine::Animator::StringToHash("Highlight");
}

void GoldItemBehaviour::HighlightItem() {
  if (animator) animator->SetTrigger(highlightParameter);
}

void GoldItemBehaviour::OnTriggerContactBegin(engine::Collider& other) {
  if (other.node().tag != "Player") return;
  StartRoutine(GoldPickAnimationCoroutine(engine::Handle<engine::Node>(&other.node())));
}

engine::Routine GoldItemBehaviour::GoldPickAnimationCoroutine(engine::Handle<engine::Node> player) {
  if (animator) animator->SetTrigger(collectParameter);
  float previousDistance = 1000;
  bool decreasing = true;
  do {
    engine::Node* rider = player.Get();
    // The rider may be destroyed during the wait; the bar then stays under its present parent.
    if (!rider) co_return;
    const engine::Vec3 d = node().Position() - rider->Position();
    const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
    // Distances are squared, which keeps their order without a root. With 4, 1, 0.25, 0.5 the
    // fourth pass ends the approach, and a rider standing still ends it too.
    decreasing = distance < previousDistance;
    previousDistance = distance;
    co_await engine::NextFrame();
  } while (decreasing);
  if (engine::Node* rider = player.Get()) node().SetParent(rider, true);
}

}  // namespace railslide
