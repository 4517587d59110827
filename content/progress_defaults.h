// The authored starting values of a scene's progress record, shared by both scenes.
#pragma once

namespace railslide {

class LevelData;

inline constexpr int kLevelsPerPage = 10;

// No stars, vehicle 0 owned and equipped, level 0 to play and open, per-level arrays covering
// every level rounded up to whole pages of the level selector.
void AuthorProgress(LevelData& record);

}  // namespace railslide
