// Decorative prop: random pop-up delay and the hide handler.
#include "presentation/environment_behaviour.h"

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/framework/animator.h"
#include "presentation/board_signals.h"

namespace railslide {

// Plays a prop's "Appear" trigger a random moment after it is enabled and its "Hide" trigger when
// the board raises OnDisableEnvironment. The subscription lasts from OnEnable to OnDisable, so a
// prop resting in its pool does not react.
void EnvironmentBehaviour::OnCreate() {
  appearParameter = engine::Animator::StringToHash("Appear");
  hideParameter = engine::Animator::StringToHash("Hide");
  animator = node().GetComponent<engine::Animator>();
}

void EnvironmentBehaviour::OnEnable() {
  StartRoutine(DelayedAppearingAnimation());
  BoardSignals::OnDisableEnvironment.Add(this, &EnvironmentBehaviour::OnEnvironmentHide);
}

void EnvironmentBehaviour::OnDisable() {
  BoardSignals::OnDisableEnvironment.Remove(this, &EnvironmentBehaviour::OnEnvironmentHide);
}

void EnvironmentBehaviour::OnDestroy() {
  BoardSignals::OnDisableEnvironment.Remove(this, &EnvironmentBehaviour::OnEnvironmentHide);
}

engine::Routine EnvironmentBehaviour::DelayedAppearingAnimation() {
  // The delay is drawn anew each time the prop is enabled.
  co_await engine::WaitSeconds(engine::Random::Range(0.0f, 0.7f));
  if (animator) animator->SetTrigger(appearParameter);
}

void EnvironmentBehaviour::OnEnvironmentHide() {
  if (animator) animator->SetTrigger(hideParameter);
}

}  // namespace railslide
