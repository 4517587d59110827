// The board's colour fade: animates a few shared materials so every cell recolours at once.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/types.h"

namespace engine {
class Material;
}  // namespace engine

namespace railslide {

class ColorsController : public engine::Component {
 public:
  // --- authored ---
  engine::RGBA groundColor;
  engine::RGBA pathColor;
  engine::RGBA staticColor;
  std::shared_ptr<engine::Material> groundMaterial;
  std::shared_ptr<engine::Material> pathCellMaterial;
  std::shared_ptr<engine::Material> staticCellMaterial;
  std::shared_ptr<engine::Material> invisibleCellMaterial;

  // Set at creation and never cleared; the last one created wins. A dead one reads empty.
  static inline engine::Handle<ColorsController> instance;

  // Fades from plain ground to the board's colours over `time` seconds; the first step runs
  // inside the call. `onComplete` runs one frame after the timer passes `time`, or at once when
  // there is no active controller to run the fade.
  static void AppearingAnimation(float time, std::function<void()> onComplete);
  static void HideAnimation(float time);

  void OnCreate() override;

 private:
  engine::Routine AppearingAnimationCoroutine(float time, std::function<void()> onComplete);
  engine::Routine HideAnimationCoroutine(float time);
  // One step of either fade: `c` is how far the faces have gone from the fade's start colours
  // towards its end colours (0 to 1), `invisibleAlpha` the empty slot's face alpha.
  void ShowFade(bool appearing, float c, float invisibleAlpha);
  // Both fades write the same materials: a new one ends the one under way.
  void StartFade(engine::Routine fade);

  engine::RoutineHandle fade_;
};

}  // namespace railslide
