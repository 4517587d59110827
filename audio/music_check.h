// Checks that every level's music names a track the game has.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board/level.h"

namespace railslide {

// The first level whose music the music library does not hold, as one line naming the source, the
// level (from 1), the track and the tracks there are; none when every level's track exists.
std::optional<std::string> CheckLevelMusic(const LevelsDatabase& levels, std::string_view source);

}  // namespace railslide
