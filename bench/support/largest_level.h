// The shipped level with the most slots: the benchmarks' heaviest board.
#pragma once

#include <cstdint>

#include "content/content.h"

namespace bench {

// 0-based index; the first of equal size wins, or with `last` the last (the campaign's final
// board). Needs LoadGameContent first.
inline int32_t LargestLevel(bool last = false) {
  int32_t best = 0, bestArea = 0;
  for (int32_t i = 0; i < railslide::GameLevels().LevelsCount(); ++i) {
    const railslide::Level& l = railslide::GameLevels().GetLevel(i);
    if (l.size.x * l.size.y > bestArea || (last && l.size.x * l.size.y == bestArea)) {
      bestArea = l.size.x * l.size.y;
      best = i;
    }
  }
  return best;
}

}  // namespace bench
