// Level database look-ups.
#include "board/level.h"

#include <algorithm>

#include "engine/core/log.h"

namespace railslide {

Level& LevelsDatabase::GetLevel(int32_t index) {
  if (levels.empty()) {
    // Reset on each call, because the caller gets a mutable reference and may have written to it.
    blank_ = Level{};
    return blank_;
  }
  // The clamp needs at least one level; index -1 then yields the first.
  return levels[static_cast<size_t>(std::clamp(index, 0, LevelsCount() - 1))];
}

const Level& LevelsDatabase::GetLevel(int32_t index) const {
  if (levels.empty()) return blank_;
  return levels[static_cast<size_t>(std::clamp(index, 0, LevelsCount() - 1))];
}

void LevelsDatabase::Init() {
  engine::Log::Info("Init Levels Database");
}

}  // namespace railslide
