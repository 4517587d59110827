// Board colour fade: the appearing and hiding fades over the shared cell materials.
#include "presentation/colors_controller.h"

#include <algorithm>
#include <utility>

#include "engine/core/time.h"
#include "engine/framework/player_options.h"
#include "engine/render/material.h"

namespace railslide {

using engine::RGBA;

namespace {

// Recolours the board by writing to a few shared materials instead of to each cell. The static
// entry points halve the time for reduced motion and hand a coroutine to the live instance, where
// StartFade lets only one fade run. Each frame the coroutine turns its timer into a fraction, and
// ShowFade blends the colours with Lerp and writes them. A last step after the loop sets the exact
// end colours, whatever the frame times were.
RGBA Lerp(const RGBA& from, const RGBA& to, float c) {
  if (c >= 1) return to;  // the end colours exactly, not a rounding step away
  // Each channel moves by the same fraction: from 0.2 to 0.6 with c = 0.25 gives 0.3.
  return {from.r + (to.r - from.r) * c, from.g + (to.g - from.g) * c, from.b + (to.b - from.b) * c,
          from.a + (to.a - from.a) * c};
}

RGBA WithAlpha(RGBA color, float alpha) {
  color.a = alpha;
  return color;
}

void SetColor(const std::shared_ptr<engine::Material>& material, const RGBA& color) {
  if (material) material->color = color;
}

// A fade of no length would divide by zero; it shows its end colours at once instead.
float Fraction(float timer, float time) {
  return time > 0 ? timer / time : 1.0f;
}

}  // namespace

void ColorsController::OnCreate() {
  instance = this;
  // All the cells start in the ground colour, so the board looks like plain ground until a fade
  // runs. The fades never write groundMaterial, so it keeps this colour.
  SetColor(invisibleCellMaterial, WithAlpha(groundColor, 0));
  SetColor(staticCellMaterial, groundColor);
  SetColor(pathCellMaterial, groundColor);
  SetColor(groundMaterial, groundColor);
}

void ColorsController::AppearingAnimation(float time, std::function<void()> onComplete) {
  if (engine::PlayerOptions::ReducedMotion()) time *= 0.5f;
  ColorsController* controller = instance.Get();
  if (controller && controller->IsActiveAndEnabled()) {
    controller->StartFade(controller->AppearingAnimationCoroutine(time, std::move(onComplete)));
  } else if (onComplete) {
    // Nothing to fade; the caller still gets its board finished.
    onComplete();
  }
}

// Unlike the appearing fade it reports nothing back, and without an active controller it does
// nothing.
void ColorsController::HideAnimation(float time) {
  if (engine::PlayerOptions::ReducedMotion()) time *= 0.5f;
  ColorsController* controller = instance.Get();
  if (controller && controller->IsActiveAndEnabled())
    controller->StartFade(controller->HideAnimationCoroutine(time));
}

void ColorsController::StartFade(engine::Routine fade) {
  // The old fade is stopped before its end, so an appearing fade that is replaced never runs its
  // onComplete.
  StopRoutine(fade_);
  fade_ = StartRoutine(std::move(fade));
}

void ColorsController::ShowFade(bool appearing, float c, float invisibleAlpha) {
  SetColor(pathCellMaterial,
           appearing ? Lerp(groundColor, pathColor, c) : Lerp(pathColor, groundColor, c));
  SetColor(staticCellMaterial,
           appearing ? Lerp(groundColor, staticColor, c) : Lerp(staticColor, groundColor, c));
  SetColor(invisibleCellMaterial, WithAlpha(groundColor, invisibleAlpha));
}

engine::Routine ColorsController::AppearingAnimationCoroutine(float time,
                                                              std::function<void()> onComplete) {
  float timer = 0;
  while (timer <= time) {
    const float t = Fraction(timer, time);
    // The empty slot starts as opaque ground and clears as the others take their colour: at 0.5 s
    // of a 2 s fade t is 0.25 and its alpha 0.75.
    ShowFade(true, std::clamp(t, 0.0f, 1.0f), 1 - t);
    timer += engine::Time::deltaTime();
    co_await engine::NextFrame();
  }
  // The last step inside the loop usually falls short of the end, for example at t = 0.97, so the
  // end state is set before the caller is told.
  ShowFade(true, 1, 0);
  if (onComplete) onComplete();
}

engine::Routine ColorsController::HideAnimationCoroutine(float time) {
  float timer = 0;
  while (timer <= time) {
    const float t = Fraction(timer, time);
    // The alpha rises with t here, so the hole fills with ground while the other cells fade back
    // to it.
    ShowFade(false, std::clamp(t, 0.0f, 1.0f), t);
    timer += engine::Time::deltaTime();
    co_await engine::NextFrame();
  }
  ShowFade(false, 1, 1);
}

}  // namespace railslide
