// Stars for a solved level: shared by the moves counter and the level validator.
#pragma once

#include <cstdint>

namespace railslide {

// Moves made against the allowance, compared exactly in integers: up to one fifth gives 3 stars,
// up to one half 2, more than half 1. Both boundaries go to the better tier so the tiers stay
// monotone (2 of 10 is 3 stars, 5 of 10 is 2). movesCount may be negative after extra moves were
// granted. An allowance below 1 cannot rate a ratio and gives 1 star.
int32_t StarsForMoves(int32_t movesCount, int32_t maxMoves);

}  // namespace railslide
