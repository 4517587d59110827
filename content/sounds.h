// Sound effects synthesised at start-up: the swipe, the button click and the rider's rumble.
#pragma once

#include "engine/audio/audio.h"

namespace railslide::sounds {

engine::ClipPtr SwipeClip();
engine::ClipPtr ButtonClip();
// Loops seamlessly: a whole number of wheel clacks.
engine::ClipPtr CartMovementClip();

// Puts the three cues in the sound player's bank under the names the game plays them by:
// "swipeClip", "buttonSound" and "cartMovementClip".
void RegisterSoundBank();

}  // namespace railslide::sounds
