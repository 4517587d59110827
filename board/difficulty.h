// A difficulty score beside the optimum, so a set of levels can be ordered into a rising curve.
#pragma once

#include <cstdint>

#include "board/board_model.h"
#include "board/solver.h"

namespace railslide {

// For a solved board it counts decisions: 3 for each rail slide of the optimal line and 1 for
// each walk of the empty slot between them (a walk only carries out a choice made), plus 3 per
// gold bar and 4 for a tunnel (each adds a condition the route must meet), plus the bit length of
// the arrangements the solver had to expand before it was sure (how far the obvious moves
// mislead). Integers only, so it is the same everywhere. -1 for a board that was not solved.
int32_t DifficultyScore(const BoardModel& board, const SolveResult& solved);

}  // namespace railslide
