// Sound effects synthesised at start-up: the swipe, the button click and the rider's rumble.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"

namespace railslide::sounds {

engine::ClipPtr SwipeClip();
engine::ClipPtr ButtonClip();
// Loops seamlessly: a whole number of wheel clacks.
engine::ClipPtr CartMovementClip();

using SoundBankClips = std::vector<std::pair<std::string, engine::ClipPtr>>;
// The three cues under the names the game plays them by: "swipeClip", "buttonSound" and
// "cartMovementClip". Touches no engine state, so any thread may make them.
SoundBankClips MakeSoundBank();
// Puts the cues in the sound player's bank (made now when not given).
void RegisterSoundBank(SoundBankClips clips = MakeSoundBank());

}  // namespace railslide::sounds
