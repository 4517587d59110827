// A decorative prop: pops up after a random delay when lent, hides when the board closes.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
}  // namespace engine

namespace railslide {

class EnvironmentBehaviour : public engine::Component {
 public:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Waits 0 to 0.7 s of game time, then fires "Appear": props taken together pop up in a scatter.
  engine::Routine DelayedAppearingAnimation();

 protected:
  engine::Animator* animator = nullptr;
  int32_t appearParameter = 0;
  int32_t hideParameter = 0;

 private:
  // Stays registered after hiding; only deactivation withdraws it.
  void OnEnvironmentHide();
};

}  // namespace railslide
