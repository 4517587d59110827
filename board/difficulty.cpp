// The difficulty score.
#include "board/difficulty.h"

#include <algorithm>
#include <bit>

namespace railslide {

int32_t DifficultyScore(const BoardModel& board, const SolveResult& solved) {
  if (solved.status != SolveStatus::Solved) return -1;
  const auto searched = static_cast<int32_t>(
      std::bit_width(static_cast<uint64_t>(std::max<int64_t>(solved.statesExpanded, 0))));
  const int32_t walks = solved.optimum - solved.railSlides;
  return walks + 3 * solved.railSlides + 3 * board.GoldBarsAmount() + (board.HasMines() ? 4 : 0) +
         searched;
}

}  // namespace railslide
