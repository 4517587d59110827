// The keys of the small values kept outside the save file; every reader and writer uses these.
#pragma once

namespace railslide {

// Preference store, integer. 1 asks the next start of the game scene to play the progress
// record's selectedLevel; the game scene writes 0 back once it has honoured it. Only 0 and 1.
inline constexpr const char* kPickedLevelKey = "sl";
inline constexpr int kPickedLevelDefault = 0;

// Preference store, integer: the vehicle the shop shows first. Every save rewrites it with the
// equipped vehicle.
inline constexpr const char* kSelectedTrainKey = "selectedTrain";
inline constexpr int kSelectedTrainDefault = 0;

// Preference store, float in [0, 1]: the last volume handed to the music manager.
inline constexpr const char* kSavedVolumeKey = "savedVolume";
inline constexpr float kSavedVolumeDefault = 1.0f;

// Settings store entry (its third key, after Vibration and Volume), integer: the 0-based level a
// normal start of the game scene plays. Reached only through the settings store, which keeps it
// under its own prefix.
inline constexpr const char* kCurrentLevelEntry = "CurrentLevel";

}  // namespace railslide
