// Star rating.
#include "board/rating.h"

namespace railslide {

int32_t StarsForMoves(int32_t movesCount, int32_t maxMoves) {
  if (maxMoves < 1) return 1;
  // Widened to 64 bits because five times a large 32-bit count would overflow before the
  // comparison.
  const int64_t moves = movesCount;
  const int64_t allowance = maxMoves;
  if (5 * moves <= allowance) return 3;
  if (2 * moves <= allowance) return 2;
  return 1;
}

}  // namespace railslide
