// The animation clips of the board pieces and the rider, bound to their trigger names.
#pragma once

#include <functional>
#include <memory>

#include "engine/framework/animator.h"

namespace railslide::animations {

// Seconds a tile takes to slide one cell.
inline constexpr float kSlideSeconds = 0.16f;

// "MoveLeft", "MoveRight", "MoveUp", "MoveDown": carry the tile one cell and call `onArrived`
// once it stands on its new slot; "Final": a little hop and squash.
void AddCellStates(engine::Animator& animator, std::function<void()> onArrived);
// "Appear" (pop up from nothing) and "Hide" (shrink away), for rails, props and mines.
void AddAppearHideStates(engine::Animator& animator);
// "Collect" (a spin and a shrink into the rider) and "Highlight" (two hops).
void AddGoldStates(engine::Animator& animator);
// "EnterMine" (sink out of sight) and "ExitMine" (grow back).
void AddRiderStates(engine::Animator& animator);
// "ToLowPosition" for path markers.
void AddMarkerStates(engine::Animator& animator);

}  // namespace railslide::animations
